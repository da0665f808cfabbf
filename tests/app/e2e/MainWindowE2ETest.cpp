// The main window in this process against a vexlo-sim process: connection, the General
// Information panel, a lost and returning device, Commands > Reset VL, the login dialog of a
// protected device, and the device reset when the window closes.

#include "tests/app/e2e/SimProcess.h"

#include "program/AppState.h"
#include "program/CommandLine.h"
#include "shell/GeneralInformationPanel.h"
#include "shell/frmMain.h"

#include "platform/SettingsStore.h"
#include "tests/app/e2e/ProgramE2ETest.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vl::test {
namespace {

using vl::app::frmMain;

const char* const kDeviceAddress = "10.77.0.11";
const char* const kDisconnectedText = "VL has been disconnected!";

// The visible login dialog of the component, found as the operator sees it: by its caption.
QDialog* VisibleLoginDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->windowTitle().endsWith(QLatin1String(" - Login")))
            return dialog;
    }
    return nullptr;
}

// The device a vexlo-sim process; the program started with an address by default.
class MainWindowE2ETest : public ProgramE2ETest {
protected:
    void StartProgram(const QString& commandLine = QStringLiteral("nss sip10.77.0.11"))
    {
        ProgramE2ETest::StartProgram(commandLine);
    }

    vl::app::GeneralInformationPanel& Panel() const { return *window->GeneralInformation(); }
};

TEST_F(MainWindowE2ETest, ConnectsToTheGivenAddressAndShowsTheDevice)
{
    StartSim({QStringLiteral("--name"), QStringLiteral("VL-Lab"), QStringLiteral("--firmware"), QStringLiteral("3.14"),
              QStringLiteral("--mac"), QStringLiteral("02:56:58:AB:CD:EF")});
    // The address as the word after "sip", as the switch list shows it (other tests join them).
    StartProgram(QStringLiteral("nss sip 10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());

    EXPECT_EQ(window->StatusText(0), QStringLiteral("General Information"));
    EXPECT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
    // Identity: the serial number the simulator derives from the address, its model and firmware.
    EXPECT_EQ(Panel().GI_txtSerialNumber->text(), QStringLiteral("VX00011"));
    EXPECT_EQ(Panel().GI_txtModelName->text(), QStringLiteral("VL-2400"));
    EXPECT_EQ(Panel().GI_txtFirmwareVersion->text(), QStringLiteral("3.14"));
    EXPECT_EQ(Panel().GI_txtFirmwareDate->text(), QStringLiteral("03/14/2003"));
    // The panel has no MAC field; the MAC the program read is the boot block's.
    EXPECT_EQ(window->gobjVL()->Boot_Block()->strMac_Address(), QStringLiteral("02:56:58:AB:CD:EF"));
    // The connection box names the device and its address.
    EXPECT_EQ(Panel().GC_txtInformation[2]->text(), QStringLiteral("VL-Lab"));
    EXPECT_EQ(Panel().GC_txtInformation[3]->text(), QString::fromLatin1(kDeviceAddress));

    // The status poll reaches the device and shows its association (an infrastructure station).
    ASSERT_TRUE(WaitUntil([&] { return Panel().GI_lblCurrentStatus->text() == QLatin1String("Associated"); }, 10000))
        << Panel().GI_lblCurrentStatus->text().toStdString();
    EXPECT_EQ(Panel().GI_txtAPName->text(), QStringLiteral("AP-1"));
    EXPECT_EQ(Panel().GI_txtNetworkName->text(), QStringLiteral("Office"));
    EXPECT_TRUE(sim->TcpCodes(1).contains(protocol::Cmd_Status));
}

TEST_F(MainWindowE2ETest, LostDeviceShowsTheBoxAndIsFoundAgainWhenItReturns)
{
    vl::link::SetTimings(ReconnectTimings());
    StartSim({});
    StartProgram();
    ASSERT_TRUE(WaitForInitialized());

    boxes.expect(QString::fromLatin1(kDisconnectedText), vbOK);
    ASSERT_TRUE(sim->Command(QStringLiteral("stop 1")).isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !boxes.shown().empty(); }, 10000)) << "no box after the device stopped";
    EXPECT_EQ(boxes.shown()[0].icon(), vbCritical);
    EXPECT_NE(window->StatusText(2), QStringLiteral("Initialized"));
    // The program tries the address again while the device is still off.
    ASSERT_TRUE(WaitUntil([&] { return window->StatusText(1) == QLatin1String("Connecting"); }, 10000))
        << window->StatusText(1).toStdString();

    sim->Command(QStringLiteral("clear-log 1"));
    bool on = false;
    sim->Command(QStringLiteral("start 1"), &on);
    ASSERT_TRUE(on);
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_TRUE(sim->TcpCodes(1).contains(protocol::Cmd_GeneralInformation)) << "no fresh download";
    EXPECT_EQ(Panel().GI_txtSerialNumber->text(), QStringLiteral("VX00011"));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(MainWindowE2ETest, ResetVLCommandRebootsTheDeviceAndTheProgramReconnects)
{
    vl::link::SetTimings(ReconnectTimings());
    StartSim({QStringLiteral("--reboot-ms"), QStringLiteral("500")});
    StartProgram();
    ASSERT_TRUE(WaitForInitialized());

    auto* reset = window->findChild<QAction*>(QStringLiteral("mnuCommandsResetVL"));
    ASSERT_NE(reset, nullptr) << "the main window has no QAction named mnuCommandsResetVL (Commands > Reset VL)";
    sim->Command(QStringLiteral("clear-log 1"));
    reset->trigger();

    // A reset that succeeds shows no box, and the lost connection none either (the window was disabled).
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(window->isEnabled());
    const QList<int> afterReset = sim->TcpCodes(1);
    ASSERT_TRUE(afterReset.contains(protocol::Cmd_Reboot)) << "the device saw no reboot request";
    ASSERT_TRUE(WaitUntil([&] { return sim->Boots(1) == 2; }, 10000)) << "the device did not reboot";

    ASSERT_TRUE(WaitForInitialized());
    const QList<int> codes = sim->TcpCodes(1);
    EXPECT_TRUE(codes.mid(codes.indexOf(protocol::Cmd_Reboot)).contains(protocol::Cmd_GeneralInformation))
        << "no download after the reboot";
}

TEST_F(MainWindowE2ETest, ProtectedDeviceAsksForThePasswordInTheLoginDialog)
{
    StartSim({QStringLiteral("--name"), QStringLiteral("VL-Guard"), QStringLiteral("--password-status"),
              QStringLiteral("1"), QStringLiteral("--password"), QStringLiteral("secret")});

    // The dialog is modal inside the connection's download: a timer types into it from its own loop.
    // The first try differs in case only and is refused; the text stays selected, so the second
    // typing replaces it.
    boxes.expect(QStringLiteral("Invalid Password, try again!"), vbOK);
    QString caption;
    int tries = 0;
    QTimer typer;
    typer.setInterval(20);
    QObject::connect(&typer, &QTimer::timeout, [&] {
        QDialog* login = VisibleLoginDialog();
        if (!login)
            return;
        auto* password = login->findChild<QLineEdit*>();
        if (!password)
            return;
        caption = login->windowTitle();
        ++tries;
        QTest::keyClicks(password, tries == 1 ? QStringLiteral("Secret") : QStringLiteral("secret"));
        QTest::keyClick(password, Qt::Key_Return);
        if (tries == 2)
            typer.stop();
    });
    typer.start();

    StartProgram();
    ASSERT_TRUE(WaitForInitialized());
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(caption, QStringLiteral("VL-Guard - Login"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, QStringLiteral("Login"));
    EXPECT_EQ(window->gobjVL()->Get_LogInMode(), Read_Write);
    EXPECT_EQ(Panel().GC_txtInformation[2]->text(), QStringLiteral("VL-Guard"));
    EXPECT_EQ(VisibleLoginDialog(), nullptr);
}

struct CloseCase {
    const char* name;
    bool resetOnLeave;  // a network or peer scan ran on the device
    const char* commandLine;
    bool deviceReset;
};

class MainWindowCloseE2ETest : public MainWindowE2ETest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(MainWindowCloseE2ETest, ClosingResetsTheDeviceOnlyAfterAScanAndWithoutNrt)
{
    const CloseCase& row = GetParam();
    StartSim({QStringLiteral("--reboot-ms"), QStringLiteral("500")});
    StartProgram(QString::fromLatin1(row.commandLine));
    ASSERT_TRUE(WaitForInitialized());

    sim->Command(QStringLiteral("clear-log 1"));
    window->Flow()->mblnResetOnLeave = row.resetOnLeave;
    window->close();
    EXPECT_FALSE(window->isVisible());
    window.reset();

    EXPECT_EQ(sim->TcpCodes(1).contains(protocol::Cmd_Reboot), row.deviceReset);
    if (row.deviceReset)
        EXPECT_TRUE(WaitUntil([&] { return sim->Boots(1) == 2; }, 10000)) << "the device did not reboot";
    else
        EXPECT_EQ(sim->Boots(1), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, MainWindowCloseE2ETest,
                         ::testing::Values(CloseCase{"AfterAScan", true, "nss sip10.77.0.11", true},
                                           CloseCase{"AfterAScanWithNrt", true, "nss nrt sip10.77.0.11", false},
                                           CloseCase{"WithoutAScan", false, "nss sip10.77.0.11", false}),
                         [](const ::testing::TestParamInfo<CloseCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace vl::test
