/*
 * Tests the main window against a simulated device. Each test gets its own data folder, settings
 * file and instance lock, shortened link timings and reset program state, then drives frmMain
 * through Form_Activate, show and close. The tests check four things: the first activation
 * connects and fills the general information panel, the self-test listener holds the local port, a
 * taken port stops start-up with a message box, and closing saves options and position. TearDown
 * puts back what SetUp changed and destroys the window before the device.
 */
#include "shell/frmMain.h"

#include "shell/AppState.h"
#include "shell/CommandLine.h"
#include "shell/GeneralInformationPanel.h"
#include "shell/MainWindowBody.h"

#include "platform/SettingsStore.h"
#include "sim/Device.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/clsEthernetController.h>

#include <QHostAddress>
#include <QLineEdit>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vl::test {
namespace {

using vl::app::frmMain;

// A private data folder, settings file and instance lock per test; the shortened link timings.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT here stops the test before any path is built from an invalid folder.
        ASSERT_TRUE(home.isValid());
        qputenv("VANTELO_HOME", home.path().toLocal8Bit());
        // The previous path is kept so TearDown can restore it for later tests in the same
        // process.
        previousSettings = SetSettingsFile(home.filePath(QStringLiteral("settings.ini")));
        previousLock = vl::app::SetInstanceLockPath(home.filePath(QStringLiteral("instance.lock")));
        vl::link::SetTimings(ShortLinkTimings());
        // Program state and connection globals are reset to defaults so values left by an earlier
        // test do not carry over.
        vl::app::ProgramState() = {};
        vl::app::ProgramConnectionGlobals() = {};
    }

    void TearDown() override
    {
        // The window is released while the simulated device is still alive, and the device only
        // afterwards.
        window.reset();
        device.reset();
        vl::app::ProgramState() = {};
        vl::app::ProgramConnectionGlobals() = {};
        vl::link::ResetTimings();
        ClearVLImages();
        vl::app::SetInstanceLockPath(previousLock);
        SetSettingsFile(previousSettings);
        qunsetenv("VANTELO_HOME");
    }

    void StartDevice(const QString& ip, const QString& serial)
    {
        // The preset for index 0 is the base; only address and serial are overridden before the
        // identity is filled in.
        vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
        config.address = QHostAddress(ip);
        config.serialNumber = serial;
        config.FillIdentityFromAddress();
        device = std::make_unique<vl::sim::Device>(config);
        QString error;
        // A failed ASSERT here returns only from StartDevice; the calling test body keeps running.
        ASSERT_TRUE(device->PowerOn(&error)) << error.toStdString();
    }

    QTemporaryDir home;
    QString previousSettings;
    QString previousLock;
    ScriptedMsgBoxes boxes;
    std::unique_ptr<vl::sim::Device> device;
    std::unique_ptr<frmMain> window;
};

TEST_F(MainWindowTest, FirstActivationWithSpecifiedAddressReachesInitializedAndShowsTheDevice)
{
    StartDevice(QStringLiteral("10.77.0.11"), QStringLiteral("VX-MAIN7"));
    // The address in the command line is the one the simulated device was started on.
    ASSERT_TRUE(vl::app::ReadCommandLine(QStringLiteral("nss sip10.77.0.11"), vl::app::ProgramSwitches()));
    window = std::make_unique<frmMain>();
    window->Form_Activate();

    ASSERT_TRUE(window->FirstActivationDone());
    ASSERT_NE(window->gobjVL(), nullptr);
    EXPECT_EQ(window->Body()->PanelWidget(0), window->GeneralInformation());
    EXPECT_EQ(window->mlngCurrentPanel(), 0);
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Vexlo Vantelo  (v")));
    // Polls for up to 10000 ms; on timeout the message prints all three status panels.
    ASSERT_TRUE(WaitUntil([&] { return window->StatusText(2) == QLatin1String("Initialized"); }, 10000))
        << window->StatusText(0).toStdString() << " / " << window->StatusText(1).toStdString() << " / "
        << window->StatusText(2).toStdString();
    EXPECT_EQ(window->StatusText(1), QStringLiteral("Connected"));
    EXPECT_EQ(window->gobjVL()->ConnectionState(), vlConnected);
    EXPECT_EQ(window->GeneralInformation()->GI_txtSerialNumber->text(), QStringLiteral("VX-MAIN7"));

    // A later activation does not start the run again: the controller stays the same object.
    const auto* controller = window->gobjVL();
    // The controller pointer taken before this call must be unchanged after it.
    window->Form_Activate();
    EXPECT_EQ(window->gobjVL(), controller);
}

TEST_F(MainWindowTest, SelfTestHoldsTheLocalPortForTheRun)
{
    window = std::make_unique<frmMain>();
    window->Form_Activate();
    ASSERT_NE(window->TCPClient(), nullptr);
    EXPECT_TRUE(window->TCPClient()->isListening());
    EXPECT_EQ(window->TCPClient()->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(window->TCPClient()->serverPort(), vl::app::kSelfTestPort);
}

TEST_F(MainWindowTest, SelfTestPortTakenShowsTheBoxAndStopsTheStartUp)
{
    QTcpServer holder;
    // Holding the port on localhost before the window exists makes the window's own listen fail.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, vl::app::kSelfTestPort));
    // The scripted box must see exactly this text and answers it with vbOK.
    boxes.expect("The TCP/IP protocol stack has errors that will make it impossible to run the \r\n"
                 "Vantelo on this computer. Please install/fix TCP/IP before continuing.",
                 vbOK);
    window = std::make_unique<frmMain>();
    // Showing first means the isVisible check below proves that the failed start-up hid the
    // window.
    window->show();
    window->Form_Activate();
    EXPECT_FALSE(window->FirstActivationDone());
    EXPECT_EQ(window->gobjVL(), nullptr);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, ClosingSavesTheOptionsAndThePosition)
{
    window = std::make_unique<frmMain>();
    window->Form_Activate();
    // Options are changed after activation so that only the close path can write them.
    vl::app::ProgramState().options.glngSortBy = 2;
    vl::app::ProgramState().options.glngLocalVLsOnly = 1;
    window->move(120, 90);
    window->show();
    window->close();

    EXPECT_EQ(GetSetting(QStringLiteral("Options"), QStringLiteral("SortBy")), QStringLiteral("2"));
    EXPECT_EQ(GetSetting(QStringLiteral("Options"), QStringLiteral("LocalVlsOnly")), QStringLiteral("1"));
    EXPECT_FALSE(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainLeft")).isEmpty());
    EXPECT_FALSE(GetSetting(QStringLiteral("Settings"), QStringLiteral("MainTop")).isEmpty());

    // The next window reads them back.
    vl::app::ProgramState() = {};
    // State was cleared just before, so values seen here can only come from the settings file read
    // at construction.
    window = std::make_unique<frmMain>();
    EXPECT_EQ(vl::app::ProgramState().options.glngSortBy, 2);
    EXPECT_EQ(vl::app::ProgramState().options.glngLocalVLsOnly, 1);
}

}  // namespace
}  // namespace vl::test
