#include "ControllerFixture.h"

#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include "controller/ComponentState.h"
#include "controller/frmLogin.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vl::test {
namespace {

using vl::link::frmLogin;

// Works the modal login dialog from a timer: each step runs on the open dialog, one per tick; a
// dialog still open after the last step is cancelled, and the test fails.
class LoginDriver {
public:
    using Step = std::function<void(frmLogin&)>;

    explicit LoginDriver(QList<Step> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start(0);
    }

    QString title;
    QString label;
    QStringList selectedAfterStep;
    QStringList textAfterStep;
    int shown = 0;

private:
    void tick()
    {
        auto* dialog = qobject_cast<frmLogin*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (m_steps.isEmpty()) {
            // A login the steps did not end would wait for the operator.
            ADD_FAILURE() << "the login dialog is still open after the last step";
            dialog->reject();
            return;
        }
        if (shown++ == 0) {
            title = dialog->windowTitle();
            label = dialog->lblPasswordMessage->text();
        }
        const Step step = m_steps.takeFirst();
        step(*dialog);
        selectedAfterStep << dialog->txtPassword->selectedText();
        textAfterStep << dialog->txtPassword->text();
    }

    QList<Step> m_steps;
    QTimer m_timer;
};

LoginDriver::Step TypeAndClickOK(const QString& text)
{
    return [text](frmLogin& d) {
        d.txtPassword->setText(text);
        d.cmdOK->click();
    };
}

LoginDriver::Step TypeAndPressEnter(const QString& text)
{
    return [text](frmLogin& d) {
        d.txtPassword->setText(text);
        QTest::keyClick(d.txtPassword, Qt::Key_Return);
    };
}

LoginDriver::Step ClickCancel()
{
    return [](frmLogin& d) { d.cmdCancel->click(); };
}

LoginDriver::Step CloseWindow()
{
    return [](frmLogin& d) { d.close(); };
}

const DeviceRecords kProtected = Protection(1, "RwPass", "RoPass", "MasterPass", "Dock 7");

struct LoginCase {
    const char* name;
    DeviceRecords records;
    QString firmware;
    QString connectPassword;
    QList<LoginDriver::Step> steps;  // empty: no dialog may open
    int invalidBoxes;
    LoginMode mode;
};

const LoginCase kLogins[] = {
    {"Unprotected", Protection(0, "RwPass"), "3.15", "", {}, 0, Read_Write},
    {"ConnectPasswordRight", kProtected, "3.15", "RwPass", {}, 0, Read_Write},
    {"ConnectPasswordWrong", kProtected, "3.15", "rwpass", {}, 0, Failed_Login},
    {"ConnectWithReadOnlyPassword", kProtected, "3.15", "RoPass", {}, 0, Failed_Login},
    {"ConnectWithMasterPassword", kProtected, "3.15", "MasterPass", {}, 0, Failed_Login},
    {"DialogMaster", kProtected, "3.15", "", {TypeAndClickOK("MasterPass")}, 0, Master},
    {"DialogReadWriteByEnter", kProtected, "3.15", "", {TypeAndPressEnter("RwPass")}, 0, Read_Write},
    {"DialogReadOnlyOnFirmware230", kProtected, "2.30", "", {TypeAndClickOK("RoPass")}, 0, Read_Only},
    {"DialogReadOnlyOnFirmware225", kProtected, "2.25", "", {TypeAndClickOK("RoPass"), ClickCancel()}, 1, Failed_Login},
    {"DialogReadOnlyOnUnreadableFirmware", kProtected, "V3.1", "", {TypeAndClickOK("RoPass"), ClickCancel()}, 1, Failed_Login},
    {"DialogWrongThenRight", kProtected, "3.15", "", {TypeAndClickOK("nope"), TypeAndClickOK("RwPass")}, 1, Read_Write},
    {"DialogCancel", kProtected, "3.15", "", {ClickCancel()}, 0, Failed_Login},
    {"DialogWindowClosed", kProtected, "3.15", "", {CloseWindow()}, 0, Failed_Login},
    // An empty stored read/write or read-only password is matched by an empty answer (protection
    // switched on without a password); an empty master password grants nothing.
    {"DialogEmptyMasterGrantsNothing", Protection(1, "RwPass", "RoPass"), "3.15", "",
     {TypeAndClickOK(""), ClickCancel()}, 1, Failed_Login},
    {"DialogEmptyReadWriteRefusesATextThenMatchesAnEmptyAnswer", Protection(1, "", "RoPass", "MasterPass"), "3.15", "",
     {TypeAndClickOK("RwPass"), TypeAndPressEnter("")}, 1, Read_Write},
    {"DialogEmptyReadOnlyMatchesAnEmptyAnswer", Protection(1, "RwPass", "", "MasterPass"), "3.15", "",
     {TypeAndClickOK("")}, 0, Read_Only},
    {"DialogNothingStoredGivesReadWrite", Protection(1, ""), "3.15", "", {TypeAndClickOK("")}, 0, Read_Write},
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class LoginTest : public ControllerTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginTest, DecidesTheLoginMode)
{
    const LoginCase& c = GetParam();
    WriteDeviceRecords(c.records);
    device.firmwareVersion = c.firmware;
    for (int i = 0; i < c.invalidBoxes; ++i)
        boxes.expect("Invalid Password, try again!");
    LoginDriver driver(c.steps);
    ASSERT_TRUE(ConnectAndWait(c.connectPassword));

    EXPECT_EQ(controller->Get_LogInMode(), c.mode);
    EXPECT_EQ(driver.shown, c.steps.size()) << "every step ran on an open dialog";
    const bool refused = c.mode == Failed_Login;
    EXPECT_EQ(states.back(), refused ? vlConnectionAttemptFailed : vlConnected);
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), refused ? QString() : c.records.vlName);
    for (const MsgBoxCall& box : boxes.shown()) {
        EXPECT_EQ(box.title, "Login");
        EXPECT_EQ(box.buttons(), vbOKOnly);
    }
    if (!c.steps.isEmpty()) {
        EXPECT_EQ(driver.title, c.records.vlName + " - Login");
        EXPECT_EQ(driver.label, "Password required for access!");
    }
    if (c.invalidBoxes > 0) {
        ASSERT_FALSE(driver.selectedAfterStep.isEmpty());
        EXPECT_EQ(driver.selectedAfterStep[0], driver.textAfterStep[0]) << "the wrong password is selected again";
    }
}

INSTANTIATE_TEST_SUITE_P(Logins, LoginTest, ::testing::ValuesIn(kLogins),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- a protected unit whose which-parameter-set reply is odd -------------------------------------

// How the unit answers "which parameter set are you running" (the lines after the reply's header).
struct WhichSetCase {
    const char* name;
    const char* body;
};

const WhichSetCase kOddWhichSets[] = {
    {"KeyLeftOut", ""},
    {"EmptyValue", "which_par: []\n"},
    {"CapitalisedReal", "which_par: [Real]\n"},
    {"AnotherWord", "which_par: [default]\n"},
};

void PrintTo(const WhichSetCase& c, std::ostream* os) { *os << c.name; }

class OddWhichSetTest : public ControllerTest, public ::testing::WithParamInterface<WhichSetCase> {};

// Protection is the records': a unit whose password status is on is opened only with a password,
// whatever its which-set reply says short of exactly "backup": a password given to Connect is
// checked (an empty one too, for a client nobody can type for), the login window asks otherwise,
// and each password opens with its own mode. The same reply from an unprotected unit opens it.
TEST_P(OddWhichSetTest, OpensAProtectedUnitOnlyWithItsPassword)
{
    const QByteArray body = GetParam().body;
    const struct {
        const char* name;
        DeviceRecords records;
        QString connectPassword;
        bool unattended;
        QList<LoginDriver::Step> steps;
        int invalidBoxes;
        LoginMode mode;
    } logins[] = {
        {"given right", kProtected, "RwPass", false, {}, 0, Read_Write},
        {"given wrong", kProtected, "rwpass", false, {}, 0, Failed_Login},
        {"given empty, unattended", kProtected, "", true, {}, 0, Failed_Login},
        {"typed empty, then cancelled", kProtected, "", false, {TypeAndClickOK(""), ClickCancel()}, 1, Failed_Login},
        {"typed wrong, then cancelled", kProtected, "", false, {TypeAndClickOK("nope"), ClickCancel()}, 1, Failed_Login},
        {"typed read/write", kProtected, "", false, {TypeAndClickOK("RwPass")}, 0, Read_Write},
        {"typed read-only", kProtected, "", false, {TypeAndClickOK("RoPass")}, 0, Read_Only},
        {"typed master", kProtected, "", false, {TypeAndClickOK("MasterPass")}, 0, Master},
        {"unprotected", Protection(0, "RwPass"), "", false, {}, 0, Read_Write},
    };
    for (const auto& login : logins) {
        SCOPED_TRACE(login.name);
        WriteDeviceRecords(login.records);
        device.editText = [body](quint8 command, const QByteArray& standard) {
            return command == vl::protocol::Cmd_ActiveParameterSet ? body : standard;
        };
        if (!controller)
            CreateController();
        controller->set_Unattended(login.unattended);
        for (int i = 0; i < login.invalidBoxes; ++i)
            boxes.expect("Invalid Password, try again!");
        LoginDriver driver(login.steps);
        ASSERT_TRUE(ConnectAndWait(login.connectPassword));
        EXPECT_EQ(controller->Get_LogInMode(), login.mode);
        EXPECT_EQ(driver.shown, login.steps.size()) << "the login window";
        EXPECT_EQ(states.back(), login.mode == Failed_Login ? vlConnectionAttemptFailed : vlConnected);
        controller->Disconnect();
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, OddWhichSetTest, ::testing::ValuesIn(kOddWhichSets),
                         [](const auto& p) { return std::string(p.param.name); });

// The link dies while the login window is open; the window is answered afterwards. A Disconnect
// closes the window itself.
struct LossInLoginCase {
    const char* name;
    QList<LoginDriver::Step> answer;
    int invalidBoxes;
    bool clientDisconnects = false;
};

const LossInLoginCase kLossesInLogin[] = {
    {"RightPassword", {TypeAndClickOK("RwPass")}, 0},
    {"MasterPassword", {TypeAndClickOK("MasterPass")}, 0},
    {"WrongPasswordThenCancel", {TypeAndClickOK("nope"), ClickCancel()}, 1},
    {"Cancel", {ClickCancel()}, 0},
    {"Disconnect", {}, 0, true},
};

void PrintTo(const LossInLoginCase& c, std::ostream* os) { *os << c.name; }

class LossInLoginTest : public ControllerTest, public ::testing::WithParamInterface<LossInLoginCase> {
protected:
    // The first step: the device closes the connection (or the client disconnects), and the
    // controller's socket has seen it.
    LoginDriver::Step LoseTheLink(bool clientDisconnects)
    {
        return [this, clientDisconnects](frmLogin&) {
            if (clientDisconnects)
                controller->Disconnect();
            else
                device.DropConnection();
            EXPECT_TRUE(WaitUntil([this] { return form->tcpClient.state() == QAbstractSocket::UnconnectedState; }));
        };
    }
};

TEST_P(LossInLoginTest, EndsTheConnectionAndOnlyANewConnectReachesTheUnitAgain)
{
    const LossInLoginCase& c = GetParam();
    // A TCP timer left running would find the socket closed and reconnect within a few ticks.
    timings.tcpWhileConnected = 50;
    vl::link::SetTimings(timings);
    WriteDeviceRecords(kProtected);
    for (int i = 0; i < c.invalidBoxes; ++i)
        boxes.expect("Invalid Password, try again!");
    const QList<LoginDriver::Step> steps = QList<LoginDriver::Step>{LoseTheLink(c.clientDisconnects)} + c.answer;
    LoginDriver driver(steps);
    CreateController();
    ASSERT_TRUE(controller->Connect("10.77.0.11", "", ""));
    ASSERT_TRUE(WaitUntil([this] { return Ended() || (!states.isEmpty() && states.back() == vlNotConnected); }, 15000));
    EXPECT_EQ(driver.shown, steps.size());
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlInitializing, vlNotConnected}));
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "") << "images cleared";
    EXPECT_EQ(controller->GeneralInformation()->strFirmware_Version(), "");
    EXPECT_FALSE(form->trmTCPConnection.Enabled());

    // The unit answers at the address all along: nothing connects to it by itself.
    vl::Delay(10 * timings.tcpWhileConnected);
    EXPECT_EQ(states.size(), 3);
    EXPECT_FALSE(device.HasConnection());

    ASSERT_TRUE(ConnectAndWait("RwPass"));
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlInitializing, vlConnected}));
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), "Dock 7");
}

INSTANTIATE_TEST_SUITE_P(Answers, LossInLoginTest, ::testing::ValuesIn(kLossesInLogin),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ControllerTest, LoginDialogLooksRight)
{
    WriteDeviceRecords(kProtected);
    // The dialog reads the device's name from the images, as during a download.
    bytPar1Image = device.par1;
    frmLogin dialog;
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "Dock 7 - Login");
    EXPECT_EQ(dialog.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.cmdOK->isDefault());
    const QLabel* label = dialog.lblPasswordMessage;
    EXPECT_GE(label->width(), label->sizeHint().width()) << "the message is not clipped";
    EXPECT_GE(dialog.cmdCancel->width(), dialog.cmdCancel->sizeHint().width());
    const QString path = qEnvironmentVariable("VL_SCREENSHOT_DIR");
    if (!path.isEmpty())
        dialog.grab().save(path + "/frmLogin.png");
    dialog.reject();
    EXPECT_EQ(vl::link::lngLoginMode, Failed_Login);
}

TEST(FirmwareForReadOnlyLogin, TheFirstFourCharactersMustReadAtLeast230)
{
    const struct {
        const char* version;
        bool allowed;
    } rows[] = {{"2.30", true}, {"2.3", true}, {"3.15", true}, {"10.0", true}, {"2.29", false},
                {"2.25", false}, {"", false}, {"V3.1", false}, {"2.30beta", true}, {"2.2x", false}};
    for (const auto& row : rows)
        EXPECT_EQ(vl::link::FirmwareAllowsReadOnlyLogin(row.version), row.allowed) << row.version;
}

}  // namespace
}  // namespace vl::test
