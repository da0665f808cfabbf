// Windows and commands of the menus chosen while the program is still connecting to a unit: the
// real main window over a simulated unit whose download is slowed, so that the operator's choice
// comes while the connection is at vlConnecting, or at vlInitializing with the download's waits
// on the stack, or after vlConnected while the connection's set-up waits for a peer-to-peer
// unit's first status reply. A dialog that edits the unit's record opens over the completed connection and
// what the operator does there reaches the unit with the next save, exactly; a window opened from
// a menu during the download's page reads does not hold the download, whose login keeps its mode.
// A command (Save Settings, Reset VL, Constant Transmit) is carried out once, in the connection it
// was chosen in, after that connection has completed; when that connection does not complete, it
// is not carried out in any other, and a box says so.

#include "tests/app/shell/connection/MainWindowOnSimulator.h"

#include "program/ConnectionFlow.h"
#include "security/frmSetPassword.h"
#include "shell/MainMenus.h"
#include "shell/frmOptions.h"

#include "controller/frmLogin.h"
#include "sim/Fault.h"
#include "sim/RecordScope.h"
#include "tests/support/ModalOperator.h"
#include "tests/support/ParameterRecordChanges.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::app::frmOptions;
using vl::app::frmSetPassword;

constexpr int kParameterArea = 2;  // PAR1 in the unit's flash
constexpr int kRecordPages = 3;    // the parameter record's pages

class MenuWindowsWhileConnectingTest : public MainWindowOnSimulator {
protected:
    void TearDown() override
    {
        QObject::disconnect(watch);
        MainWindowOnSimulator::TearDown();
    }

    // Unit 1 with `fault`, started, and the program started with the unit's address: it connects
    // to it at once, without the device list.
    void StartWithSlowUnit(const vl::sim::FaultRule& fault)
    {
        AddUnit(1);
        Unit(1).SetFault(fault);
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        recordBefore = UnitRecordBytes();
        ASSERT_NO_FATAL_FAILURE(StartProgram(QStringLiteral("nss sip") + DeviceIP(1)));
    }

    // The operator chooses `item` the first time the connection reaches `state`, from the event
    // loop, as a key press would reach it; chosenIn notes the state it was chosen in.
    void ChooseWhenTheConnectionIs(ConnectionState state, const char* item)
    {
        watch = QObject::connect(window->gobjVL(), &clsEthernetController::ConnectionChanged, window.get(),
                                 [this, state, item](ConnectionState now) {
                                     if (now != state || chosen)
                                         return;
                                     chosen = true;
                                     QTimer::singleShot(0, window.get(), [this, item] {
                                         chosenIn = window->gobjVL()->ConnectionState();
                                         Choose(item);
                                     });
                                 });
    }

    // The parameter record as the unit's flash holds it now.
    QByteArray UnitRecordBytes() { return Unit(1).GetFlash().Area(kParameterArea).left(kRecordPages * kImagePageSize); }

    // A property of the unit's parameter record, read as the record class reads it.
    QVariant UnitParameter(const char* property)
    {
        const QByteArray bytes = Unit(1).GetFlash().Area(kParameterArea);
        const vl::sim::RecordScope scope;
        for (std::size_t page = 0; page < bytPar1Image.size(); ++page) {
            const auto from = static_cast<qsizetype>(page) * kImagePageSize;
            std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()) + from, kImagePageSize, bytPar1Image[page].begin());
        }
        return clsParameter_1().Property(QLatin1String(property));
    }

    QMetaObject::Connection watch;
    bool chosen = false;
    ConnectionState chosenIn = vlNotConnected;
    QByteArray recordBefore;
};

// A dialog that edits the unit's record, chosen while the connection is being made, then edited by
// the operator and saved: the unit's record afterwards is its record before plus the edit.
struct EarlyDialogRow {
    const char* name;
    ConnectionState chosenIn;
    const char* item;
    const char* window;
    std::function<void(QWidget&)> edit;  // the operator's edit, ending with OK
    std::vector<std::pair<const char*, QVariant>> written;  // every field the save changes
};

class EarlyDialogTest : public MenuWindowsWhileConnectingTest, public ::testing::WithParamInterface<EarlyDialogRow> {};

void PrintTo(const EarlyDialogRow& row, std::ostream* os) { *os << row.name; }

// Protection switched on with both passwords typed.
void ProtectWithTypedPasswords(QWidget& window)
{
    auto& d = static_cast<frmSetPassword&>(window);
    d.chkEnablePassword->click();
    d.txtNewPassword[frmSetPassword::kReadWrite]->setText(QStringLiteral("Typed-RW"));
    d.txtConfirmPassword[frmSetPassword::kReadWrite]->setText(QStringLiteral("Typed-RW"));
    d.txtNewPassword[frmSetPassword::kReadOnly]->setText(QStringLiteral("Typed-RO"));
    d.txtConfirmPassword[frmSetPassword::kReadOnly]->setText(QStringLiteral("Typed-RO"));
    d.cmdOK->click();
}

// The DHCP server filter ticked. The bar graph's mode stays off, so OK leaves the partner MAC
// field as the unit holds it.
void TickTheDhcpFilter(QWidget& window)
{
    auto& d = static_cast<frmOptions&>(window);
    d.chkFilterDHCP_SVR_BCAST->click();
    d.cmdOK->click();
}

TEST_P(EarlyDialogTest, OpensOverTheCompletedConnectionAndTheSaveWritesExactlyTheEdit)
{
    const EarlyDialogRow& row = GetParam();
    // The radio-card reply, the download's last step, comes late once: the connection stays at
    // vlInitializing for a while.
    vl::sim::FaultRule slowRadioCard;
    slowRadioCard.fault = vl::sim::Fault::Delay;
    slowRadioCard.command = proto::Cmd_RadioCard;
    slowRadioCard.value = 1500;
    slowRadioCard.times = 1;
    ASSERT_NO_FATAL_FAILURE(StartWithSlowUnit(slowRadioCard));
    ChooseWhenTheConnectionIs(row.chosenIn, row.item);

    ConnectionState shownIn = vlNotConnected;
    const ModalOperator operatorAtTheDialog(row.window, [&](QWidget& dialog) {
        shownIn = window->gobjVL()->ConnectionState();
        row.edit(dialog);
    });
    ASSERT_TRUE(WaitUntil([&] { return operatorAtTheDialog.Opened() == 1 && ConnectedTo(1); }, 20000))
        << "the dialog opened " << operatorAtTheDialog.Opened() << " times";
    EXPECT_EQ(chosenIn, row.chosenIn);
    EXPECT_EQ(shownIn, vlConnected) << "the dialog opened before the connection was complete";

    Choose("mnuCommandsSaveSettings");
    QStringList changed = ChangedParameterFields(recordBefore, UnitRecordBytes());
    // Behind its last field the simulator's record holds erased bytes, which a save writes as the
    // program's image holds them: no field of the unit's.
    changed.removeAll(QStringLiteral("bytes after the record"));
    changed.sort();
    QStringList expected;
    for (const auto& [field, value] : row.written) {
        expected << QString::fromLatin1(field);
        EXPECT_EQ(UnitParameter(field).toString().toStdString(), value.toString().toStdString()) << field;
    }
    expected.sort();
    EXPECT_EQ(changed.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EarlyDialogTest,
    ::testing::Values(
        EarlyDialogRow{"SecurityFeaturesChosenWhileConnecting", vlConnecting, "mnuToolsSetPassword", "frmSetPassword",
                       ProtectWithTypedPasswords,
                       {{"lngPassword_Status", 1}, {"strPassword", QStringLiteral("Typed-RW")},
                        {"strPassword_Read_Only", QStringLiteral("Typed-RO")}}},
        EarlyDialogRow{"SecurityFeaturesChosenWhileInitializing", vlInitializing, "mnuToolsSetPassword",
                       "frmSetPassword", ProtectWithTypedPasswords,
                       {{"lngPassword_Status", 1}, {"strPassword", QStringLiteral("Typed-RW")},
                        {"strPassword_Read_Only", QStringLiteral("Typed-RO")}}},
        EarlyDialogRow{"OptionsChosenWhileConnecting", vlConnecting, "mnuToolsOptions", "frmOptions", TickTheDhcpFilter,
                       {{"lngPower_Management", 0x500}}},
        EarlyDialogRow{"OptionsChosenWhileInitializing", vlInitializing, "mnuToolsOptions", "frmOptions",
                       TickTheDhcpFilter,
                       {{"lngPower_Management", 0x500}}}),
    [](const ::testing::TestParamInfo<EarlyDialogRow>& row) { return std::string(row.param.name); });

// The About box chosen while the download reads the unit's pages, and read by the operator until
// the unit has connected (or longer than a download may take): the download is not held by it,
// so the unit connects with its own login mode, and the box opens once the download has returned.
TEST_F(MenuWindowsWhileConnectingTest, AWindowChosenDuringThePageReadsOpensAfterTheDownloadWhoseLoginKeepsItsMode)
{
    vl::link::LinkTimings timings = ShortLinkTimings();
    timings.slowDownload = 4000;
    vl::link::SetTimings(timings);
    vl::sim::FaultRule slowPages;
    slowPages.fault = vl::sim::Fault::SlowDownload;
    slowPages.value = 20;
    ASSERT_NO_FATAL_FAILURE(StartWithSlowUnit(slowPages));

    // The choice comes once the first page has been asked for.
    QTimer choice;
    choice.setInterval(2);
    QObject::connect(&choice, &QTimer::timeout, [&] {
        if (window->gobjVL()->ConnectionState() != vlInitializing || !Unit(1).Log().TcpCodes().contains(proto::Cmd_ReadPage))
            return;
        choice.stop();
        chosenIn = vlInitializing;
        Choose("mnuHelpAbout");
    });
    choice.start();

    ConnectionState shownIn = vlNotConnected;
    LoginMode modeWhenShown = No_Login;
    const ModalOperator reader("frmAbout", [&](QWidget&) {
        shownIn = window->gobjVL()->ConnectionState();
        modeWhenShown = window->gobjVL()->Get_LogInMode();
        WaitUntil([this] { return ConnectedTo(1); }, timings.slowDownload + 1000);
    });
    ASSERT_TRUE(WaitUntil([&] { return reader.Opened() == 1 && ConnectedTo(1); }, 20000))
        << "the About box opened " << reader.Opened() << " times";
    EXPECT_EQ(chosenIn, vlInitializing);
    EXPECT_EQ(shownIn, vlConnected) << "the About box opened inside the download";
    EXPECT_EQ(modeWhenShown, Read_Write);
    EXPECT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
    EXPECT_TRUE(window->Menus()->mnuToolsSetPassword->isEnabled()) << "the write menus follow the login mode";
}


// A command of the menus chosen twice while the connection to the unit is being made.
enum class Moment {
    Download,  // at vlInitializing, with the download's waits on the stack
    SetUp,     // after vlConnected, while the connection's set-up waits for a peer-to-peer unit's late first status reply
};

struct HeldCommandRow {
    const char* name;
    const char* item;
    Moment moment;
    // Besides the late status reply of Moment::SetUp: what the unit does wrong, if anything.
    const char* fault;
    // The unit is protected and the operator logs in with its read-only password.
    bool readOnlyLogin;
    // How many requests of each of the codes that carry the commands out (reboot, erase of the
    // parameter area, test sub-command) the unit receives in all; each of them in the connection
    // the command was chosen in, after that connection had completed.
    std::map<int, int> requests;
    QStringList boxes;  // every box, in order
    // The connection does not complete: the box saying so (the last of `boxes`) comes before the
    // program has completed this many connections; then the program connects to the unit again.
    int completionsBeforeTheBox;
};

void PrintTo(const HeldCommandRow& row, std::ostream* os) { *os << row.name; }

const QString kReadOnlyPassword = QStringLiteral("look-only");
const QString kLateFirstStatus = QStringLiteral("delay:cmd=85,times=1,value=1000");

QString NotCarriedOut(const char* caption)
{
    return QString::fromLatin1(caption)
         + QStringLiteral(" was not carried out: it was chosen while the connection to the VL was being made.\r\n"
                          "That connection ended before it could be carried out.");
}

class HeldChoiceTest : public MenuWindowsWhileConnectingTest {
protected:
    void TearDown() override
    {
        login.stop();
        for (const QMetaObject::Connection& c : watches)
            QObject::disconnect(c);
        MenuWindowsWhileConnectingTest::TearDown();
    }

    // The unit as the row has it, started, and the program started on its address with the
    // engineering menus; the device list, should it open, picks the unit again.
    void Start(const HeldCommandRow& row)
    {
        vl::sim::Device& unit = AddUnit(1, [&row](vl::sim::DeviceConfig& config) {
            // The set-up asks a peer-to-peer unit its status, for its own channel.
            if (row.moment == Moment::SetUp)
                config.networkType = 3;
            if (row.readOnlyLogin) {
                config.passwordStatus = 1;
                config.password = QStringLiteral("read-write");
                config.readOnlyPassword = kReadOnlyPassword;
            }
        });
        if (row.moment == Moment::SetUp)
            unit.SetFault(*vl::sim::ParseFaultRule(kLateFirstStatus));
        if (row.fault)
            unit.SetFault(*vl::sim::ParseFaultRule(QString::fromLatin1(row.fault)));
        ASSERT_NO_FATAL_FAILURE(StartUnits());
        if (row.readOnlyLogin) {
            QObject::connect(&login, &QTimer::timeout, [] {
                auto* dialog = qobject_cast<vl::link::frmLogin*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                dialog->txtPassword->setText(kReadOnlyPassword);
                dialog->cmdOK->click();
            });
            login.start(10);
        }
        ASSERT_NO_FATAL_FAILURE(
            StartProgram(QStringLiteral("nss kwo sip") + DeviceIP(1), row.completionsBeforeTheBox >= 0
                                                                           ? EveryDeviceList::Pick(1)
                                                                           : std::function<void(vl::app::frmSelectVL&)>{}));
        clsEthernetController* vl = window->gobjVL();
        // Connected after the connection flow's handler: runs once its set-up has returned.
        watches << QObject::connect(vl, &clsEthernetController::ConnectionChanged, window.get(), [this, vl](ConnectionState now) {
            if (now == vlConnected && vl->ConnectionState() == vlConnected)
                completed.push_back(vl->ConnectionSerial());
        });
        watches << QObject::connect(&Unit(1), &vl::sim::Device::RequestReceived, window.get(),
                                    [this, vl, row](const vl::sim::RequestRecord& request) {
                                        if (row.requests.count(request.code) != 0)
                                            carriedOut.push_back({request.code, vl->ConnectionSerial(), completed});
                                        // The set-up's first status query: the choice comes while it waits.
                                        if (row.moment == Moment::SetUp && request.code == vl::protocol::Cmd_Status
                                            && !chosen) {
                                            chosen = true;
                                            QTimer::singleShot(0, window.get(), [this, row] { ChooseTwice(row.item); });
                                        }
                                    });
        if (row.moment == Moment::Download) {
            watches << QObject::connect(vl, &clsEthernetController::ConnectionChanged, window.get(),
                                        [this, row](ConnectionState now) {
                                            if (now != vlInitializing || chosen)
                                                return;
                                            chosen = true;
                                            QTimer::singleShot(0, window.get(), [this, row] { ChooseTwice(row.item); });
                                        });
        }
    }

    void ChooseTwice(const char* item)
    {
        chosenIn = window->gobjVL()->ConnectionState();
        choiceWhileConnecting = window->Flow()->mblnConnecting;
        Choose(item);
        Choose(item);
    }

    int Received(int code) const
    {
        return static_cast<int>(std::count_if(carriedOut.begin(), carriedOut.end(),
                                              [code](const Request& r) { return r.code == code; }));
    }

    struct Request {
        int code;
        quint32 connection;             // the program's connection when the unit received it
        std::vector<quint32> completed;  // the connections completed by then
    };
    QList<QMetaObject::Connection> watches;
    std::vector<quint32> completed;  // the serials of the connections completed, in order
    std::vector<Request> carriedOut;
    bool choiceWhileConnecting = false;
    QTimer login;
};

class HeldCommandTest : public HeldChoiceTest, public ::testing::WithParamInterface<HeldCommandRow> {};

const HeldCommandRow kCarriedOut[] = {
    {"ResetVLChosenDuringTheDownload", "mnuCommandsResetVL", Moment::Download, nullptr, false,
     {{proto::Cmd_Reboot, 1}, {proto::Cmd_ErasePar1, 0}, {proto::Cmd_TestSubCommand, 0}}, {}, -1},
    {"ResetVLChosenDuringTheSetUp", "mnuCommandsResetVL", Moment::SetUp, nullptr, false,
     {{proto::Cmd_Reboot, 1}, {proto::Cmd_ErasePar1, 0}, {proto::Cmd_TestSubCommand, 0}}, {}, -1},
    {"SaveSettingsChosenDuringTheDownload", "mnuCommandsSaveSettings", Moment::Download, nullptr, false,
     {{proto::Cmd_Reboot, 1}, {proto::Cmd_ErasePar1, 1}, {proto::Cmd_TestSubCommand, 0}}, {}, -1},
    {"SaveSettingsChosenDuringTheSetUp", "mnuCommandsSaveSettings", Moment::SetUp, nullptr, false,
     {{proto::Cmd_Reboot, 1}, {proto::Cmd_ErasePar1, 1}, {proto::Cmd_TestSubCommand, 0}}, {}, -1},
    {"ConstantTransmitChosenDuringTheDownload", "mnuCommandsConstantTransmit", Moment::Download, nullptr, false,
     {{proto::Cmd_Reboot, 0}, {proto::Cmd_ErasePar1, 0}, {proto::Cmd_TestSubCommand, 1}}, {}, -1},
    {"ConstantTransmitChosenDuringTheSetUp", "mnuCommandsConstantTransmit", Moment::SetUp, nullptr, false,
     {{proto::Cmd_Reboot, 0}, {proto::Cmd_ErasePar1, 0}, {proto::Cmd_TestSubCommand, 1}}, {}, -1},
    // Save Settings is offered whatever the login: carried out, the write refuses a read-only
    // login, and its box says why.
    {"SaveSettingsWithAReadOnlyLogin", "mnuCommandsSaveSettings", Moment::Download, nullptr, true,
     {{proto::Cmd_Reboot, 0}, {proto::Cmd_ErasePar1, 0}, {proto::Cmd_TestSubCommand, 0}},
     {QStringLiteral("You are not logged in with write access!")}, -1},
};

// Carried out once, after the connection it was chosen in has completed, in that connection.
TEST_P(HeldCommandTest, IsCarriedOutOnceInItsConnectionAfterItHasCompleted)
{
    const HeldCommandRow& row = GetParam();
    for (const QString& box : row.boxes)
        boxes.expect(box);
    ASSERT_NO_FATAL_FAILURE(Start(row));
    const int expected = std::max({row.requests.at(proto::Cmd_Reboot), row.requests.at(proto::Cmd_ErasePar1),
                                   row.requests.at(proto::Cmd_TestSubCommand)});
    // A reset or a save restarts the unit, which the program connects again.
    const std::size_t connections = row.requests.at(proto::Cmd_Reboot) > 0 ? 2u : 1u;
    const auto done = [&] {
        const bool sent = expected == 0 ? boxes.shown().size() == static_cast<std::size_t>(row.boxes.size())
                                        : static_cast<int>(carriedOut.size()) >= expected;
        return chosen && sent && completed.size() >= connections && ConnectedTo(1)
            && window->Menus()->HeldWindows() == 0;
    };
    ASSERT_TRUE(WaitUntil(done, 30000)) << "chosen " << chosen << ", requests " << carriedOut.size()
                                        << ", connections completed " << completed.size();

    EXPECT_EQ(chosenIn, row.moment == Moment::Download ? vlInitializing : vlConnected);
    EXPECT_TRUE(choiceWhileConnecting) << "chosen after the connection had completed";
    for (const auto& [code, count] : row.requests)
        EXPECT_EQ(Received(code), count) << "request " << code;
    for (const Request& request : carriedOut) {
        SCOPED_TRACE(request.code);
        ASSERT_FALSE(request.completed.empty()) << "sent before the connection had completed";
        EXPECT_EQ(request.connection, request.completed.front()) << "sent in another connection";
    }
    EXPECT_EQ(boxes.shown().size(), static_cast<std::size_t>(row.boxes.size()));
    if (std::string(row.item) == "mnuCommandsConstantTransmit") {
        EXPECT_TRUE(Unit(1).Radio().constantTransmit);
        EXPECT_TRUE(window->Menus()->mnuCommandsConstantTransmit->isChecked());
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, HeldCommandTest, ::testing::ValuesIn(kCarriedOut),
                         [](const auto& p) { return std::string(p.param.name); });

// A window chosen (twice) while the connection's set-up waits for the unit's late first status
// reply opens once, when the connection has completed.
TEST_F(HeldChoiceTest, AWindowChosenDuringTheSetUpOpensOnceWhenTheConnectionHasCompleted)
{
    ConnectionState shownIn = vlNotConnected;
    bool completedWhenShown = false;
    const ModalOperator reader("frmAbout", [&](QWidget&) {
        shownIn = window->gobjVL()->ConnectionState();
        completedWhenShown = !completed.empty() && window->gobjVL()->ConnectionSerial() == completed.front();
    });
    ASSERT_NO_FATAL_FAILURE(Start({"About", "mnuHelpAbout", Moment::SetUp, nullptr, false, {}, {}, -1}));
    ASSERT_TRUE(WaitUntil([&] { return reader.Opened() == 1 && window->Menus()->HeldWindows() == 0; }, 20000))
        << "the About box opened " << reader.Opened() << " times";
    QCoreApplication::processEvents();
    EXPECT_EQ(reader.Opened(), 1);
    EXPECT_EQ(chosenIn, vlConnected);
    EXPECT_TRUE(choiceWhileConnecting);
    EXPECT_EQ(shownIn, vlConnected);
    EXPECT_TRUE(completedWhenShown) << "opened before the connection had completed";
}

class HeldCommandNotCarriedOutTest : public HeldCommandTest {};

const HeldCommandRow kNotCarriedOut[] = {
    // The unit drops the link after its first page: the attempt fails, the list opens and the
    // unit is chosen and connected again.
    {"ResetVLWhenTheDownloadFails", "mnuCommandsResetVL", Moment::Download, "close-after:cmd=33,times=1", false,
     {{proto::Cmd_Reboot, 0}}, {NotCarriedOut("Reset VL")}, 0},
    {"SaveSettingsWhenTheDownloadFails", "mnuCommandsSaveSettings", Moment::Download, "close-after:cmd=33,times=1",
     false, {{proto::Cmd_ErasePar1, 0}, {proto::Cmd_Reboot, 0}}, {NotCarriedOut("Save Settings")}, 0},
    {"ConstantTransmitWhenTheDownloadFails", "mnuCommandsConstantTransmit", Moment::Download,
     "close-after:cmd=33,times=1", false, {{proto::Cmd_TestSubCommand, 0}}, {NotCarriedOut("Constant Transmit")}, 0},
    // The unit drops the link right after its late status reply: the connection is lost before
    // the command's turn, and the program connects to the unit again.
    {"ResetVLWhenTheLinkIsLostDuringTheSetUp", "mnuCommandsResetVL", Moment::SetUp, "close-after:cmd=85,times=1",
     false, {{proto::Cmd_Reboot, 0}}, {QString::fromLatin1(vl::app::kDisconnectedText), NotCarriedOut("Reset VL")}, 1},
    {"SaveSettingsWhenTheLinkIsLostDuringTheSetUp", "mnuCommandsSaveSettings", Moment::SetUp,
     "close-after:cmd=85,times=1", false, {{proto::Cmd_ErasePar1, 0}, {proto::Cmd_Reboot, 0}},
     {QString::fromLatin1(vl::app::kDisconnectedText), NotCarriedOut("Save Settings")}, 1},
    {"ConstantTransmitWhenTheLinkIsLostDuringTheSetUp", "mnuCommandsConstantTransmit", Moment::SetUp,
     "close-after:cmd=85,times=1", false, {{proto::Cmd_TestSubCommand, 0}},
     {QString::fromLatin1(vl::app::kDisconnectedText), NotCarriedOut("Constant Transmit")}, 1},
};

// Not carried out when its connection does not complete, nor in the next one: the box says so
// as soon as that is known.
TEST_P(HeldCommandNotCarriedOutTest, IsNotCarriedOutInAnyConnectionAndTheBoxSaysSo)
{
    const HeldCommandRow& row = GetParam();
    std::size_t completedAtTheBox = 99;
    for (int i = 0; i < row.boxes.size(); ++i) {
        if (i + 1 < row.boxes.size())
            boxes.expect(row.boxes[i]);
        else
            boxes.expect(row.boxes[i], vbOK, [this, &completedAtTheBox] { completedAtTheBox = completed.size(); });
    }
    ASSERT_NO_FATAL_FAILURE(Start(row));
    // The program is on the unit again, its own connection complete, nothing held any more.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return chosen && boxes.shown().size() == static_cast<std::size_t>(row.boxes.size())
                && completed.size() > static_cast<std::size_t>(row.completionsBeforeTheBox) && ConnectedTo(1)
                && window->Menus()->HeldWindows() == 0;
        },
        30000))
        << "chosen " << chosen << ", boxes " << boxes.shown().size() << ", connections completed " << completed.size();
    EXPECT_TRUE(choiceWhileConnecting) << "chosen after the connection had completed";
    EXPECT_EQ(completedAtTheBox, static_cast<std::size_t>(row.completionsBeforeTheBox));
    for (const auto& [code, count] : row.requests)
        EXPECT_EQ(Received(code), count) << "request " << code;
    EXPECT_FALSE(Unit(1).Radio().constantTransmit);
    EXPECT_FALSE(window->Menus()->mnuCommandsConstantTransmit->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Commands, HeldCommandNotCarriedOutTest, ::testing::ValuesIn(kNotCarriedOut),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vl::test
