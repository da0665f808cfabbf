/*
 * Drives ConnectionFlow against simulated devices and checks what it reports through a
 * ConnectionHost whose callbacks write into fixture fields: status texts, panels shown,
 * device-list openings, menu state and firmware image text. Each test sets the global program,
 * bulk-update and connection state and builds the flow with CreateFlow. It then either arms the
 * sequencer and polls with WaitUntil until the recorded state shows the outcome, or calls
 * trmVLInitialize_Timer directly for one synchronous tick. The onDeviceList and onUpdateFlash
 * hooks stand in for the operator, and message boxes are scripted with boxes.expect and read back
 * from boxes.shown().
 */
#include "shell/ConnectionFlow.h"

#include "shell/AppState.h"
#include "shell/GeneralInformationPanel.h"
#include "utilities/BulkUpdateLog.h"

#include "common/MasterLoginPassPhrase.h"
#include "sim/Device.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vl::test {
namespace {

using vl::app::ConnectionFlow;
using vl::app::ConnectionHost;

// Addresses handed to StartDevice; no test starts a device at kAbsentIP, so every connection
// attempt there fails.
const QString kDeviceIP = QStringLiteral("10.77.0.21");
const QString kSecondIP = QStringLiteral("10.77.0.22");
const QString kAbsentIP = QStringLiteral("10.77.0.29");

// A controller, the flow over it with a recording host, and simulated devices on demand.
class ConnectionFlowTest : public ::testing::Test {
protected:
    // Link timings are set before the controller exists, and the three global states are reset, so
    // each test starts from defaults whatever the previous test left behind.
    void SetUp() override
    {
        vl::link::SetTimings(ShortLinkTimings());
        vl::app::ProgramState() = {};
        vl::app::BFUState() = {};
        vl::app::ProgramConnectionGlobals() = {};
        controller = std::make_unique<clsEthernetController>();
    }

    // The flow holds a reference to the controller and the panel's host calls into it, so both are
    // destroyed before the controller. The devices are cleared only after that, and the globals
    // are reset last so nothing still running writes into them.
    void TearDown() override
    {
        flow.reset();
        panel.reset();
        controller.reset();
        devices.clear();
        vl::app::ProgramState() = {};
        vl::app::BFUState() = {};
        vl::app::ProgramConnectionGlobals() = {};
        vl::link::ResetTimings();
        ClearVLImages();
    }

    // The config index is the number of devices already started: 0 for the first, 1 for the
    // second. The address is assigned before FillIdentityFromAddress runs. A failed power-on is
    // only a non-fatal failure, so the test goes on with the device returned.
    vl::sim::Device& StartDevice(const QString& ip, int rebootMs = 3000)
    {
        vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(static_cast<int>(devices.size()));
        config.address = QHostAddress(ip);
        config.FillIdentityFromAddress();
        config.rebootMs = rebootMs;
        // Each device is heap-owned, so the returned reference stays valid when a later
        // StartDevice grows the vector.
        devices.push_back(std::make_unique<vl::sim::Device>(config));
        QString error;
        EXPECT_TRUE(devices.back()->PowerOn(&error)) << error.toStdString();
        return *devices.back();
    }

    // The flow with a host that records what the program would show; the General Information
    // panel is the real one.
    void CreateFlow(int sequencerInterval = 10)
    {
        vl::app::GeneralInformationHost giHost;
        // The panel is given the controller only while it is vlConnected; in every other state it
        // gets nullptr.
        giHost.controller = [this] {
            return controller->ConnectionState() == vlConnected ? controller.get() : nullptr;
        };
        giHost.suspendPolling = [] { return true; };
        giHost.currentPanel = [] { return 1; };
        giHost.selectedVLIP = [] { return vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP; };
        panel = std::make_unique<vl::app::GeneralInformationPanel>(giHost);

        ConnectionHost host;
        // status keeps the last text per index, which the tests read as 0 panel name, 1
        // connection, 2 initialization. statusHistory keeps every text in order, so that texts
        // already replaced can still be counted.
        host.setStatusText = [this](int index, const QString& text) {
            status[static_cast<std::size_t>(index)] = text;
            statusHistory.push_back(text);
        };
        host.ShowPanel = [this](qint32 index, bool) { panels.push_back(index); };
        // Every opening is counted before the hook runs. A hook that sets gudtSelectedVL.IP acts
        // as choosing a device; no hook, or one that sets nothing, acts as closing the list
        // without a choice.
        host.showSelectVL = [this] {
            ++deviceListOpened;
            if (onDeviceList)
                onDeviceList();
        };
        host.GI_ShowInformation = [this] { panel->GI_ShowInformation(); };
        host.GC_ShowConnectionInfo = [this] { panel->GC_ShowConnectionInfo(); };
        host.GC_ShowHostInfo = [this] { panel->GC_ShowHostInfo(); };
        host.enableLoginMenus = [this](bool enabled) { menusEnabled = enabled; };
        // The bulk test does its firmware step here, inside the flow's handler, so the flow sees
        // the step finish before it continues.
        host.FU_cmdUpdateFlash_Click = [this] {
            if (onUpdateFlash)
                onUpdateFlash();
        };
        host.setFirmwareImageText = [this](const QString& text) { firmwareImage = text; };
        // sequencerInterval is the sequencer delay handed to the flow; 10 by default, longer where
        // a test must act between ticks.
        flow = std::make_unique<ConnectionFlow>(*controller, host, sequencerInterval);
    }

    // Counts every time text was set, including texts already overwritten, such as the transient
    // "Connecting".
    int Count(const QString& text) const
    {
        return static_cast<int>(std::count(statusHistory.begin(), statusHistory.end(), text));
    }
    bool Initialized() const { return status[2] == QLatin1String("Initialized"); }

    ScriptedMsgBoxes boxes;
    std::vector<std::unique_ptr<vl::sim::Device>> devices;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<vl::app::GeneralInformationPanel> panel;
    std::unique_ptr<ConnectionFlow> flow;
    std::array<QString, 3> status;
    QStringList statusHistory;
    std::vector<qint32> panels;
    int deviceListOpened = 0;
    // Empty by default: the device list then closes without a choice and the firmware step does
    // nothing.
    std::function<void()> onDeviceList;
    std::function<void()> onUpdateFlash;
    bool menusEnabled = false;
    QString firmwareImage;
};

// With gblnUseSpecifiedIP set, the flow connects straight to gstrSpecifiedIP. It also reconnects
// there after the loss, so the device list is opened neither time.
TEST_F(ConnectionFlowTest, SpecifiedAddressConnectsWithoutTheDeviceListAndReconnectsAfterALoss)
{
    vl::sim::Device& device = StartDevice(kDeviceIP);
    vl::app::ProgramState().switches.gblnUseSpecifiedIP = true;
    vl::app::ProgramState().switches.gstrSpecifiedIP = kDeviceIP;
    // A longer sequencer delay leaves time to bring the device back before the reconnection.
    CreateFlow(300);
    // From here the connection proceeds from the sequencer's timer while WaitUntil polls the
    // recorded state.
    flow->ArmSequencer();

    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
    EXPECT_EQ(deviceListOpened, 0);
    EXPECT_EQ(status[0], "General Information");
    EXPECT_EQ(status[1], "Connected");
    EXPECT_GE(Count("Connecting"), 1);
    EXPECT_GE(Count("Initializing"), 1);
    EXPECT_TRUE(flow->ConnectionEstablished());
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());
    EXPECT_EQ(panel->GI_txtSerialNumber->text(), device.Record().serialNumber);
    EXPECT_EQ(vl::app::ProgramConnectionGlobals().glngFirmwareBuildLevel, 8);  // firmware 3.15

    // The loss box must be scripted before the power-off, since it is raised while WaitUntil is
    // waiting.
    boxes.expect("VL has been disconnected!");
    device.PowerOff();
    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 1; }, 15000));
    EXPECT_EQ(boxes.shown().front().style, vbOKOnly + vbCritical);
    EXPECT_EQ(status[2], "Not Initialized");
    // After the loss the sequencer timer is enabled again; that is what makes the reconnection at
    // the next WaitUntil happen.
    EXPECT_TRUE(flow->trmVLInitialize().Enabled());
    ASSERT_TRUE(device.PowerOn());

    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
    EXPECT_EQ(deviceListOpened, 0);
    EXPECT_EQ(controller->GeneralInformation() ? true : false, true);
    EXPECT_TRUE(vl::app::ProgramState().switches.gblnUseSpecifiedIP);
}

TEST_F(ConnectionFlowTest, FailedAttemptAtTheSpecifiedAddressOpensTheDeviceList)
{
    // No device answers at kAbsentIP, so the attempt fails and the flow falls back to the device
    // list.
    vl::app::ProgramState().switches.gblnUseSpecifiedIP = true;
    vl::app::ProgramState().switches.gstrSpecifiedIP = kAbsentIP;
    CreateFlow();
    flow->ArmSequencer();

    // The operator closes the list without choosing a device.
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 1; }, 15000));
    // The failure clears the specified-address switch, and the list closed without a choice leaves
    // the timer off and nothing connecting.
    EXPECT_FALSE(vl::app::ProgramState().switches.gblnUseSpecifiedIP);
    EXPECT_TRUE(vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP.isEmpty());
    EXPECT_EQ(status[0], "General Information");
    EXPECT_EQ(status[1], "Not Connected");
    EXPECT_EQ(status[2], "Not Initialized");
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());
    EXPECT_FALSE(flow->ConnectionEstablished());
    EXPECT_FALSE(flow->mblnConnecting);
}

TEST_F(ConnectionFlowTest, DeviceChosenInTheListIsConnected)
{
    StartDevice(kDeviceIP);
    CreateFlow();
    // A first opening that picks kDeviceIP gives exactly one list opening before Initialized.
    onDeviceList = [] { vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP; };
    flow->ArmSequencer();
    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
    EXPECT_EQ(deviceListOpened, 1);
    EXPECT_FALSE(flow->mblnConnecting);
}

TEST_F(ConnectionFlowTest, RefusedConnectOfTheChosenDeviceShowsItsBoxAndDropsTheWizardDevice)
{
    CreateFlow();
    // A text that is no address makes the connect call refuse, which raises the scripted box. A
    // single direct tick is enough, with no sequencer armed.
    onDeviceList = [] { vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = QStringLiteral("no address"); };
    vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending = true;
    boxes.expect("Could not connect to Selected VL");
    flow->trmVLInitialize_Timer();
    EXPECT_FALSE(vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending);
    EXPECT_FALSE(flow->mblnConnecting);
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());
}

TEST_F(ConnectionFlowTest, SkipFlagOnlyClearsItself)
{
    CreateFlow();
    // A tick with the flag set only clears the flag: the list is not opened and the timer stays
    // off.
    flow->mblnSkipVLInitialize = true;
    flow->trmVLInitialize_Timer();
    EXPECT_FALSE(flow->mblnSkipVLInitialize);
    EXPECT_EQ(deviceListOpened, 0);
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());
}

TEST_F(ConnectionFlowTest, RescanAfterANetworkScanResetsTheDeviceWithoutTheLossBox)
{
    vl::sim::Device& device = StartDevice(kDeviceIP);
    CreateFlow();
    onDeviceList = [this] {
        // First opening: choose the device; later openings: close the list.
        if (deviceListOpened == 1)
            vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
    };
    flow->ArmSequencer();
    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
    ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
    // The log is cleared after the login, so the Cmd_Reboot check below can only match a command
    // sent by the rescan.
    device.ClearLog();

    // mblnResetOnLeave makes DisconnectAndRescan reset the device and then clear the flag. The
    // disconnect that follows raises no loss box; an unexpected box would fail the test.
    flow->mblnResetOnLeave = true;
    flow->DisconnectAndRescan();
    EXPECT_FALSE(flow->mblnResetOnLeave);
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 2; }, 15000));
    EXPECT_TRUE(device.Log().TcpCodes().contains(vl::protocol::Cmd_Reboot));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_NE(controller->ConnectionState(), vlConnected);
}

TEST_F(ConnectionFlowTest, RescanMenuGoesOnOnlyWhenTheChangesAreSettled)
{
    vl::app::ProgramState().switches.gblnUseSpecifiedIP = true;
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
    bool goOn = false;
    CreateFlow();
    // The flow is rebuilt over a host that sets only AskToSaveChanges and showSelectVL, so goOn
    // alone decides whether the rescan goes on.
    ConnectionHost host;
    // Rebuilt with an AskToSaveChanges answer.
    flow.reset();
    host.AskToSaveChanges = [&goOn] { return goOn; };
    host.showSelectVL = [this] { ++deviceListOpened; };
    flow = std::make_unique<ConnectionFlow>(*controller, host, 10);

    // goOn false: the click changes nothing, and both the specified switch and the selected
    // address survive.
    flow->mnuFileScanForVLs_Click();
    EXPECT_TRUE(vl::app::ProgramState().switches.gblnUseSpecifiedIP);
    EXPECT_EQ(vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP, kDeviceIP);
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());

    // goOn true: both addresses are dropped, the disconnect is flagged as expected, and the
    // sequencer opens the list once.
    goOn = true;
    flow->mnuFileScanForVLs_Click();
    EXPECT_FALSE(vl::app::ProgramState().switches.gblnUseSpecifiedIP);
    EXPECT_TRUE(vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP.isEmpty());
    EXPECT_TRUE(flow->mblnExpectDisconnect);
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 1; }, 5000));
}

TEST_F(ConnectionFlowTest, RestartWithChangedAddressSettingsLeavesTheReconnectionToTheSequencer)
{
    // The selected address is kAbsentIP, so no reconnection can succeed. With changed settings,
    // RestartVL returns true, leaves the controller vlNotConnected and arms the sequencer.
    CreateFlow();
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kAbsentIP;
    flow->blnIPSettingsChanged = true;
    EXPECT_TRUE(flow->RestartVL(false, true));
    EXPECT_TRUE(flow->trmVLInitialize().Enabled());
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);

    flow->blnIPSettingsChanged = false;
    EXPECT_FALSE(flow->RestartVL(false, true));  // reconnecting at once
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());

    // While unloading, a restart with its first argument true also returns false and leaves the
    // timer off.
    flow->mblnUnloading = true;
    EXPECT_FALSE(flow->RestartVL(true, true));
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());
}

// The bulk chain: each target connects, its firmware update runs inside the handler, the
// device restarts and the next tick takes the next target.
TEST_F(ConnectionFlowTest, BulkUpdateWorksThroughTheTargetsAndLogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A short reboot time lets each reset in onUpdateFlash finish before the next target is taken.
    StartDevice(kDeviceIP, 200);
    StartDevice(kSecondIP, 200);
    vl::app::BulkUpdateState& bfu = vl::app::BFUState();
    QStringList updated;
    CreateFlow();
    // The bulk run starts from the device list, as its Update button does.
    onDeviceList = [this, &bfu, &dir] {
        // Only the first opening starts the bulk run; the opening after completion just closes the
        // list.
        if (deviceListOpened > 1)
            return;
        bfu.gcolBFUTargets = {vl::app::clsBFU(kDeviceIP, QString()),
                              vl::app::clsBFU(QStringLiteral("not an address"), QString()),
                              vl::app::clsBFU(kSecondIP, QString())};
        // The index is 1-based: 1 is kDeviceIP, 2 the invalid text, 3 kSecondIP. After the third
        // target it stands at 4, which the check below expects.
        bfu.glngBFUIndex = 1;
        bfu.gblnBFURunning = true;
        bfu.gstrBFUFirmwareImage = QStringLiteral("image 3.15");
        bfu.gstrBFULogFile = dir.filePath(QStringLiteral("bfu.log"));
    };
    // Runs with each connected target. It records the target, resets it while polling is suspended
    // and the disconnect is flagged as expected, and logs the download line the chain expects.
    onUpdateFlash = [this, &updated] {
        updated << controller->Parameter_1()->strIP_Address();
        EXPECT_EQ(panels.back(), 5);
        EXPECT_TRUE(flow->mblnSuppressRestoreWarning);
        flow->blnSuspendPolling = true;
        flow->mblnExpectDisconnect = true;
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        EXPECT_EQ(controller->Write_ResetVL(true), No_Errors);
        vl::app::WriteLogEntry(QStringLiteral("Download successful"));
    };
    boxes.expect("The Bulk Firmware Update Utility has completed!");
    flow->ArmSequencer();

    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 1; }, 20000));
    EXPECT_FALSE(bfu.gblnBFURunning);
    EXPECT_EQ(updated, QStringList({kDeviceIP, kSecondIP}));
    EXPECT_EQ(firmwareImage, "image 3.15");
    EXPECT_EQ(bfu.glngBFUIndex, 4);
    // The completion re-arms the sequencer, which then opens the device list again.
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 2; }, 5000));

    QFile log(bfu.gstrBFULogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList lines;
    // mid(11) drops the 8 characters of the time plus the 3 of the separator from each line.
    for (const QString& line : QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.mid(11);  // without "hh:mm:ss - "
    EXPECT_EQ(lines, QStringList({
                         "Attempting connection -  " + kDeviceIP,
                         "Connect to Address - " + kDeviceIP + " - Successful",
                         "Download successful",
                         "Connection failed - not an address",
                         "Attempting connection -  " + kSecondIP,
                         "Connect to Address - " + kSecondIP + " - Successful",
                         "Download successful",
                         "BFU Complete",
                     }));
}

TEST_F(ConnectionFlowTest, BulkUpdateEndingOnARefusedTargetShowsTheErrorCompletion)
{
    // The targets are names that are not addresses, so each attempt fails at once. The whole chain
    // finishes inside the single trmVLInitialize_Timer call below.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vl::app::BulkUpdateState& bfu = vl::app::BFUState();
    bfu.gcolBFUTargets = {vl::app::clsBFU(QStringLiteral("w"), QString()),
                          vl::app::clsBFU(QStringLiteral("x"), QString()),
                          vl::app::clsBFU(QStringLiteral("y"), QString())};
    // A running chain: the tick advances from the target just handled.
    bfu.glngBFUIndex = 1;
    bfu.gblnBFURunning = true;
    bfu.gstrBFULogFile = dir.filePath(QStringLiteral("bfu.log"));
    CreateFlow();
    boxes.expect("The Bulk Firmare Update Utility has completed!");
    flow->trmVLInitialize_Timer();
    EXPECT_FALSE(bfu.gblnBFURunning);
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());
    QFile log(bfu.gstrBFULogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    // Target "w" at index 1 counts as already handled, so it gets no line; x and y fail, and the
    // run ends without reopening the device list.
    EXPECT_FALSE(text.contains("- w")) << text.toStdString();
    EXPECT_TRUE(text.contains("Connection failed - x\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Connection failed - y\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" - BFU Complete with error\n")) << text.toStdString();
    EXPECT_EQ(deviceListOpened, 0);
}

}  // namespace
}  // namespace vl::test
