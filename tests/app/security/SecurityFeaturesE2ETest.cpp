// Tools > Security Features in the program's main window, against a vexlo-sim device: the
// passwords set there reach the device with Save Settings and decide the next login (an empty
// read/write password too); the master password stands in for either old password; the lock-out
// warning and the login-control refusal come where the operator would meet them.

#include "tests/app/e2e/ProgramE2ETest.h"
#include "tests/app/e2e/SimProcess.h"
#include "tests/app/security/SecurityFeaturesScript.h"

#include "program/ConnectionFlow.h"
#include "security/frmSetPassword.h"
#include "shell/frmMain.h"

#include "tests/support/ShortLinkTimings.h"
#include "tests/support/TypeText.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace vl::test {
namespace {

using vl::app::frmSetPassword;

// Types `password` into each login dialog that opens, from a timer inside the dialog's own loop,
// with the key presses that typed it into Security Features.
// A dialog still open after the answer was refused is cancelled, and so is the window the
// program opens next (the device list), so that the test ends.
class LoginTyper {
public:
    explicit LoginTyper(QString password) : m_password(std::move(password))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* login = QApplication::activeModalWidget();
            if (login && m_refused) {
                login->close();
                return;
            }
            auto* box = login && login->objectName() == QLatin1String("frmLogin") ? login->findChild<QLineEdit*>() : nullptr;
            if (!box)
                return;
            if (login == m_answered) {
                m_refused = true;
                login->close();
                return;
            }
            m_answered = login;
            ++m_logins;
            TypeText(box, m_password);
            QTest::keyClick(box, Qt::Key_Return);
        });
        m_timer.start();
    }
    int Logins() const { return m_logins; }

private:
    QString m_password;
    QTimer m_timer;
    QPointer<QWidget> m_answered;
    bool m_refused = false;
    int m_logins = 0;
};

class SecurityFeaturesE2ETest : public ProgramE2ETest {
protected:
    QAction* Item(const char* name) const { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    clsParameter_1& Par() const { return *window->gobjVL()->Parameter_1(); }

    // Tools > Security Features; `script` runs on the window once it is open, from a timer inside
    // its modal loop. A window the script leaves open is closed. False when it never opened.
    bool ChooseSecurityFeatures(const std::function<void(frmSetPassword&)>& script)
    {
        QAction* item = Item("mnuToolsSetPassword");
        if (!item || !item->isEnabled())
            return false;
        bool opened = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<frmSetPassword*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            opened = true;
            deferredWhileOpen = window->Flow()->LossHandlingDeferred();
            script(*dialog);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the Security Features window was left open";
                dialog->reject();
            }
        });
        poll.start();
        item->trigger();
        return opened;
    }

    bool deferredWhileOpen = false;
};

TEST_F(SecurityFeaturesE2ETest, PasswordsSavedToTheDeviceDecideTheNextLogin)
{
    vl::link::SetTimings(ReconnectTimings());
    StartSim({QStringLiteral("--reboot-ms"), QStringLiteral("500")});
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    ASSERT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);

    ASSERT_TRUE(ChooseSecurityFeatures([](frmSetPassword& d) {
        EXPECT_EQ(d.chkEnablePassword->checkState(), Qt::Unchecked);
        EXPECT_TRUE(d.chkFlow->isEnabled()) << "firmware 3.15 has the data-flow box";
        d.chkEnablePassword->click();
        TypePair(d, RW, QStringLiteral("Writer-1"));
        TypePair(d, RO, QStringLiteral("Reader-1"));
        d.cmdOK->click();
    }));
    EXPECT_TRUE(deferredWhileOpen) << "the window was not opened with the dialog guard";
    EXPECT_FALSE(window->Flow()->LossHandlingDeferred());
    EXPECT_EQ(Par().strPassword(), QStringLiteral("Writer-1"));
    EXPECT_EQ(Par().strPassword_Read_Only(), QStringLiteral("Reader-1"));
    EXPECT_EQ(Par().lngPassword_Status(), 1);
    EXPECT_TRUE(window->gobjVL()->ParameterChanged());

    // Save Settings writes the record and the device restarts; the program connects again and,
    // the device now protected, asks for a password: the read-only one gives read-only access.
    LoginTyper typer(QStringLiteral("Reader-1"));
    Item("mnuCommandsSaveSettings")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return typer.Logins() > 0 && Initialized(); }, kConnectLimitMs))
        << "no login after the save; simulator: " << sim->Output().toStdString();
    EXPECT_EQ(sim->Boots(1), 2);
    EXPECT_EQ(typer.Logins(), 1);
    EXPECT_EQ(window->gobjVL()->Get_LogInMode(), Read_Only);
    EXPECT_FALSE(Item("mnuToolsSetPassword")->isEnabled());
    // What the program downloaded is what the device now holds.
    EXPECT_EQ(Par().strPassword(), QStringLiteral("Writer-1"));
    EXPECT_EQ(Par().strPassword_Read_Only(), QStringLiteral("Reader-1"));
    EXPECT_EQ(Par().lngPassword_Status(), 1);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(SecurityFeaturesE2ETest, MasterPasswordReplacesBothPasswordsAndTheWiredSideIsGuarded)
{
    StartSim({QStringLiteral("--password-status"), QStringLiteral("1"), QStringLiteral("--password"), QStringLiteral("secret"),
              QStringLiteral("--read-only-password"), QStringLiteral("viewer"), QStringLiteral("--master-password"),
              QStringLiteral("Master-Key")});
    // The device as chosen from the device list, which found it on the PC's wired side.
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.Direction = QStringLiteral("Local");
    LoginTyper typer(QStringLiteral("secret"));
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    ASSERT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
    ASSERT_EQ(window->gobjVL()->GeneralInformation()->lngDirection(), 2);

    // Disabling the wired login over the wire warns; the box stays unchecked and OK keeps it.
    boxes.expect(LockOut().text);
    ASSERT_TRUE(ChooseSecurityFeatures([](frmSetPassword& d) {
        d.chkLocalConfiguration->click();
        EXPECT_FALSE(d.chkLocalConfiguration->isChecked());
        d.cmdOK->click();
    }));
    EXPECT_EQ(Par().lngLogin_Dialog_Control(), 1);

    // The next opening warns before the window shows; with both sides disabled OK is refused.
    // Then the master password opens both frames.
    boxes.expect(LockOut().text);
    boxes.expect(NeedLoginControl().text);
    ASSERT_TRUE(ChooseSecurityFeatures([&](frmSetPassword& d) {
        EXPECT_EQ(boxes.shown().size(), 2u) << "no warning while the window opened";
        EXPECT_FALSE(d.chkLocalConfiguration->isChecked());
        d.chkWirelessConfiguration->click();
        d.cmdOK->click();
        ASSERT_TRUE(d.isVisible());
        d.chkLocalConfiguration->click();
        Type(d.txtOldPassword[RW], QStringLiteral("Master-Key"));
        TypePair(d, RW, QStringLiteral("fresh-rw"));
        Type(d.txtOldPassword[RO], QStringLiteral("Master-Key"));
        TypePair(d, RO, QStringLiteral("fresh-ro"));
        d.cmdOK->click();
    }));
    ExpectShown(boxes.shown(), {LockOut(), LockOut(), NeedLoginControl()});
    EXPECT_EQ(Par().strPassword(), QStringLiteral("fresh-rw"));
    EXPECT_EQ(Par().strPassword_Read_Only(), QStringLiteral("fresh-ro"));
    EXPECT_EQ(Par().lngPassword_Status(), 1);
    EXPECT_EQ(Par().lngLogin_Dialog_Control(), 2);
    EXPECT_EQ(typer.Logins(), 1);
}

// Protection switched on without a read/write password, in the two ways the window allows: the
// saved device then opens to an empty answer at the login, with read/write rights.
struct EmptyPasswordCase {
    const char* name;
    std::function<void(frmSetPassword&)> script;
    std::vector<Box> boxes;
    QString readOnly;
};

void PrintTo(const EmptyPasswordCase& row, std::ostream* os) { *os << row.name; }

class EmptyPasswordE2ETest : public SecurityFeaturesE2ETest, public ::testing::WithParamInterface<EmptyPasswordCase> {};

TEST_P(EmptyPasswordE2ETest, TheSavedDeviceOpensToAnEmptyAnswer)
{
    const EmptyPasswordCase& c = GetParam();
    vl::link::SetTimings(ReconnectTimings());
    StartSim({QStringLiteral("--reboot-ms"), QStringLiteral("500")});
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    ASSERT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);

    for (const Box& box : c.boxes)
        boxes.expect(box.text, box.answer);
    ASSERT_TRUE(ChooseSecurityFeatures(c.script));
    ExpectShown(boxes.shown(), c.boxes);
    EXPECT_EQ(Par().lngPassword_Status(), 1);
    EXPECT_EQ(Par().strPassword(), QString());
    EXPECT_EQ(Par().strPassword_Read_Only(), c.readOnly);

    LoginTyper typer{QString()};
    Item("mnuCommandsSaveSettings")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return typer.Logins() > 0 && Initialized(); }, kConnectLimitMs))
        << "no login after the save; simulator: " << sim->Output().toStdString();
    EXPECT_EQ(typer.Logins(), 1);
    EXPECT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
    EXPECT_TRUE(Item("mnuToolsSetPassword")->isEnabled());
    EXPECT_EQ(Par().lngPassword_Status(), 1);
    EXPECT_EQ(Par().strPassword(), QString());
    EXPECT_EQ(Par().strPassword_Read_Only(), c.readOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EmptyPasswordE2ETest,
    ::testing::Values(
        EmptyPasswordCase{"NothingTyped",
                          [](frmSetPassword& d) {
                              d.chkEnablePassword->click();
                              d.cmdOK->click();
                          },
                          {},
                          QString()},
        // Typing only in the read-only frame asks about the empty read/write password.
        EmptyPasswordCase{"BlankReadWriteConfirmed",
                          [](frmSetPassword& d) {
                              d.chkEnablePassword->click();
                              TypePair(d, RO, QStringLiteral("Reader-2"));
                              d.cmdOK->click();
                          },
                          {BlankQuestion(RW, vbYes)},
                          QStringLiteral("Reader-2")}),
    [](const ::testing::TestParamInfo<EmptyPasswordCase>& row) { return std::string(row.param.name); });

// A protected device ("secret" read/write, "viewer" read-only), its passwords replaced in the
// window: a password the window accepts is saved as typed, and the same keystrokes at the next
// login open the unit; one it refuses (a character more than the field holds, a character no
// record stores) writes nothing, and after a save the unit still opens to the old password.
struct SavedPasswordCase {
    const char* name;
    QString readWrite;  // typed as the new password and its confirmation
    QString readOnly;
    std::vector<Box> boxes;  // after which the window is cancelled
    QString login;           // typed at the login after the save
    LoginMode mode;
};

void PrintTo(const SavedPasswordCase& row, std::ostream* os) { *os << row.name; }

class SavedPasswordE2ETest : public SecurityFeaturesE2ETest, public ::testing::WithParamInterface<SavedPasswordCase> {};

TEST_P(SavedPasswordE2ETest, TheSavedDeviceOpensToTheSameKeystrokes)
{
    const SavedPasswordCase& c = GetParam();
    const bool refused = !c.boxes.empty();
    const QString readWrite = refused ? QStringLiteral("secret") : c.readWrite;
    const QString readOnly = refused ? QStringLiteral("viewer") : c.readOnly;
    vl::link::SetTimings(ReconnectTimings());
    StartSim({QStringLiteral("--reboot-ms"), QStringLiteral("500"), QStringLiteral("--password-status"), QStringLiteral("1"),
              QStringLiteral("--password"), QStringLiteral("secret"), QStringLiteral("--read-only-password"),
              QStringLiteral("viewer")});
    auto firstLogin = std::make_unique<LoginTyper>(QStringLiteral("secret"));
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    ASSERT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
    firstLogin.reset();

    for (const Box& box : c.boxes)
        boxes.expect(box.text, box.answer);
    ASSERT_TRUE(ChooseSecurityFeatures([&](frmSetPassword& d) {
        TypeOld(d, RW, QStringLiteral("secret"));
        TypePair(d, RW, c.readWrite);
        TypeOld(d, RO, QStringLiteral("viewer"));
        TypePair(d, RO, c.readOnly);
        d.cmdOK->click();
        EXPECT_EQ(d.isVisible(), refused);
        if (d.isVisible())
            d.cmdCancel->click();
    }));
    ExpectShown(boxes.shown(), c.boxes);
    EXPECT_EQ(Par().strPassword(), readWrite);
    EXPECT_EQ(Par().strPassword_Read_Only(), readOnly);
    EXPECT_EQ(window->gobjVL()->ParameterChanged(), !refused);

    LoginTyper typer(c.login);
    Item("mnuCommandsSaveSettings")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return typer.Logins() > 0 && Initialized(); }, kConnectLimitMs))
        << "no login after the save; simulator: " << sim->Output().toStdString();
    EXPECT_EQ(typer.Logins(), 1);
    EXPECT_EQ(window->gobjVL()->Get_LogInMode(), c.mode);
    EXPECT_EQ(Par().strPassword(), readWrite);
    EXPECT_EQ(Par().strPassword_Read_Only(), readOnly);
}

const QString kAccented = QStringLiteral("pässwörd");
const QString kSpaced = QStringLiteral(" two words ");

INSTANTIATE_TEST_SUITE_P(
    Rows, SavedPasswordE2ETest,
    ::testing::Values(
        SavedPasswordCase{"ReadWritePlain", QStringLiteral("Writer-1"), QStringLiteral("viewer"), {}, QStringLiteral("Writer-1"),
                          Read_Write},
        SavedPasswordCase{"ReadWriteAccented", kAccented, QStringLiteral("viewer"), {}, kAccented, Read_Write},
        SavedPasswordCase{"ReadWriteWithSpaces", kSpaced, QStringLiteral("viewer"), {}, kSpaced, Read_Write},
        SavedPasswordCase{"ReadOnlyAccented", QStringLiteral("secret"), QStringLiteral("Çà þ"), {}, QStringLiteral("Çà þ"),
                          Read_Only},
        SavedPasswordCase{"ReadWriteOfSixtyThree", LongPassword(63), QStringLiteral("viewer"), {}, LongPassword(63), Read_Write},
        SavedPasswordCase{"ReadOnlyOfThirtyOne", QStringLiteral("secret"), LongPassword(31, 'A'), {}, LongPassword(31, 'A'),
                          Read_Only},
        SavedPasswordCase{"ReadWriteOfSixtyFourRefused", LongPassword(64), QStringLiteral("viewer"), {TooLong(63)},
                          QStringLiteral("secret"), Read_Write},
        SavedPasswordCase{"ReadOnlyOfThirtyTwoRefused", QStringLiteral("secret"), LongPassword(32, 'A'), {TooLong(31)},
                          QStringLiteral("viewer"), Read_Only},
        SavedPasswordCase{"ReadWriteWithTheEuroRefused", QStringLiteral("pa\u20ACss"), QStringLiteral("viewer"), {Characters()},
                          QStringLiteral("secret"), Read_Write}),
    [](const ::testing::TestParamInfo<SavedPasswordCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
