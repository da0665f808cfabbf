#include "program/ConnectionFlow.h"

#include "editor/ProfileStore.h"
#include "editor/SaveSettings.h"

#include "program/AppState.h"
#include "program/BulkUpdateLog.h"
#include "program/FirmwareBuildLevel.h"
#include "program/FlashResultMessages.h"
#include "program/Panels.h"
#include "shell/GeneralInformationPanel.h"

#include "common/MasterLoginPassPhrase.h"
#include "sim/Device.h"
#include "sim/Fault.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/SimDevices.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/UnitNotIdentified.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"
#include "controller/frmLogin.h"
#include "controller/frmMain.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace vl::test {
namespace {

using vl::app::ConnectionFlow;
using vl::app::ConnectionHost;
using vl::app::clsWirelessProfile;

const QString kDeviceIP = QStringLiteral("10.77.0.21");
const QString kSecondIP = QStringLiteral("10.77.0.22");
const QString kAbsentIP = QStringLiteral("10.77.0.29");

// A controller, the flow over it with a recording host, and simulated devices on demand.
class ConnectionFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vl::link::SetTimings(ShortLinkTimings());
        ProgramTestHome::ResetGlobals();
        controller = std::make_unique<clsEthernetController>();
    }

    void TearDown() override
    {
        flow.reset();
        panel.reset();
        controller.reset();
        devices.clear();
        ProgramTestHome::ResetGlobals();
        vl::link::ResetTimings();
        ClearVLImages();
    }

    vl::sim::Device& StartDevice(const QString& ip, int rebootMs = 3000,
                                 const std::function<void(vl::sim::DeviceConfig&)>& adjust = {})
    {
        devices.push_back(StartSimDevice(ip, static_cast<int>(devices.size()), [&](vl::sim::DeviceConfig& config) {
            config.rebootMs = rebootMs;
            if (adjust)
                adjust(config);
        }));
        return *devices.back();
    }

    // The flow with a host that records what the program would show; the General Information
    // panel is the real one.
    void CreateFlow(int sequencerInterval = 10)
    {
        vl::app::GeneralInformationHost giHost;
        giHost.controller = [this] {
            return controller->ConnectionState() == vlConnected ? controller.get() : nullptr;
        };
        giHost.suspendPolling = [] { return true; };
        giHost.currentPanel = [] { return 1; };
        giHost.selectedVLIP = [] { return vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP; };
        panel = std::make_unique<vl::app::GeneralInformationPanel>(giHost);

        ConnectionHost host;
        host.setStatusText = [this](int index, const QString& text) {
            status[static_cast<std::size_t>(index)] = text;
            statusHistory.push_back(text);
        };
        host.ShowPanel = [this](qint32 index, bool) { panels.push_back(index); };
        host.showSelectVL = [this](const QString&) {
            ++deviceListOpened;
            if (onDeviceList)
                onDeviceList();
        };
        host.GI_ShowInformation = [this] { panel->GI_ShowInformation(); };
        host.GC_ShowConnectionInfo = [this] { panel->GC_ShowConnectionInfo(); };
        host.GC_ShowHostInfo = [this] { panel->GC_ShowHostInfo(); };
        host.enableLoginMenus = [this](bool enabled) { menusEnabled = enabled; };
        host.FU_cmdUpdateFlash_Click = [this] {
            if (onUpdateFlash)
                onUpdateFlash();
        };
        host.setFirmwareImage = [this](const QString& text, const QString& path) { firmwareImage = text + "|" + path; };
        host.tickRestoreFactoryDefaults = [this] {
            ++restoreTicked;
            return firmwarePanelShown;
        };
        host.untickRestoreFactoryDefaults = [this] { ++restoreUnticked; };
        host.WZ_ConfigureSecondVL = [this] { ++wizardSecondVL; };
        host.endWizardRun = [this] { wizardRunEndedAt = static_cast<int>(panels.size()); };
        host.wizardConnectionLost = [this] {
            wizardToldOfLossAt = static_cast<int>(panels.size());
            boxesBeforeWizardLoss = boxes.shown().size();
        };
        host.deviceWriteRunning = [this] { return writing; };
        host.isMinimized = [this] { return minimized; };
        host.isEnabled = [this] { return windowEnabled; };
        host.flashWindow = [this] { ++flashed; };
        host.connectionSettled = [this](bool completed) {
            settled.push_back({completed, Initialized(), flow->ConnectionBeingMade(), controller->ConnectionState()});
        };
        flow = std::make_unique<ConnectionFlow>(*controller, host, sequencerInterval);
    }

    // The flow connects its sequencer to `ip` and the controller is unlocked for writes.
    void ConnectForWrites(const QString& ip)
    {
        vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = ip;
        CreateFlow();
        flow->trmVLInitialize_Timer();
        ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
    }

    // A firmware image of four MAIN pages in the test's own folder; empty when it cannot be written.
    QString ImageFile()
    {
        const QString path = imageFolder.filePath(QStringLiteral("image.mem"));
        return WriteFile(path, ImageFileBytes(4 * 256)) ? path : QString();
    }

    // The device drops the link when it is asked to write the page at `address`.
    static void CutWriteAt(vl::sim::Device& device, quint32 address)
    {
        vl::sim::FaultRule cut;
        cut.fault = vl::sim::Fault::CutWrite;
        cut.value = static_cast<int>(address);
        cut.times = 1;
        device.SetFault(cut);
    }

    int Count(const QString& text) const
    {
        return static_cast<int>(std::count(statusHistory.begin(), statusHistory.end(), text));
    }
    bool Initialized() const { return status[2] == QLatin1String("Initialized"); }

    ScriptedMsgBoxes boxes;
    QTemporaryDir imageFolder;
    std::vector<std::unique_ptr<vl::sim::Device>> devices;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<vl::app::GeneralInformationPanel> panel;
    std::unique_ptr<ConnectionFlow> flow;
    std::array<QString, 3> status;
    QStringList statusHistory;
    std::vector<qint32> panels;
    int deviceListOpened = 0;
    std::function<void()> onDeviceList;
    std::function<void()> onUpdateFlash;
    bool menusEnabled = false;
    QString firmwareImage;
    int restoreTicked = 0;
    int restoreUnticked = 0;
    bool firmwarePanelShown = true;  // the panel takes the memory fault's tick at once
    int wizardSecondVL = 0;
    int wizardRunEndedAt = -1;  // panels shown before the wizard run was ended; -1: not ended
    int wizardToldOfLossAt = -1;  // panels shown before the wizard was told of a loss; -1: not told
    std::size_t boxesBeforeWizardLoss = 0;
    bool writing = false;
    bool minimized = false;
    bool windowEnabled = true;
    int flashed = 0;
    // Each settling of a connection being made, with what the flow showed then.
    struct Settled {
        bool completed;
        bool initialized;
        bool stillBeingMade;
        vl::ConnectionState state;
    };
    std::vector<Settled> settled;
};

TEST_F(ConnectionFlowTest, SpecifiedAddressConnectsWithoutTheDeviceListAndReconnectsAfterALoss)
{
    vl::sim::Device& device = StartDevice(kDeviceIP);
    vl::app::ProgramState().switches.gblnUseSpecifiedIP = true;
    vl::app::ProgramState().switches.gstrSpecifiedIP = kDeviceIP;
    // A longer sequencer delay leaves time to bring the device back before the reconnection.
    CreateFlow(300);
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

    boxes.expect("VL has been disconnected!");
    device.PowerOff();
    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 1; }, 15000));
    EXPECT_EQ(boxes.shown().front().style, vbOKOnly + vbCritical);
    EXPECT_EQ(status[2], "Not Initialized");
    EXPECT_TRUE(flow->trmVLInitialize().Enabled());
    ASSERT_TRUE(device.PowerOn());

    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
    EXPECT_EQ(deviceListOpened, 0);
    EXPECT_EQ(controller->GeneralInformation() ? true : false, true);
    EXPECT_TRUE(vl::app::ProgramState().switches.gblnUseSpecifiedIP);
}

TEST_F(ConnectionFlowTest, FailedAttemptAtTheSpecifiedAddressOpensTheDeviceList)
{
    vl::app::ProgramState().switches.gblnUseSpecifiedIP = true;
    vl::app::ProgramState().switches.gstrSpecifiedIP = kAbsentIP;
    CreateFlow();
    flow->ArmSequencer();

    // The operator closes the list without choosing a device.
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 1; }, 15000));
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
    onDeviceList = [] { vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP; };
    flow->ArmSequencer();
    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
    EXPECT_EQ(deviceListOpened, 1);
    EXPECT_FALSE(flow->mblnConnecting);
}

// How the log-in of a connection sets the menus that need write access, and the slow log-in's box.
struct LoginMenuCase {
    const char* name;
    QString typedPassword;  // typed into the component's login dialog; empty: unprotected device
    int slowReplyMs;        // >0: every download reply comes this late, past the slow-download limit
    bool menusEnabled;
    bool timeoutBox;
};

class LoginMenuTest : public ConnectionFlowTest, public ::testing::WithParamInterface<LoginMenuCase> {};

TEST_P(LoginMenuTest, LoginModeSetsTheWriteMenus)
{
    const LoginMenuCase& c = GetParam();
    vl::link::LinkTimings timings = ShortLinkTimings();
    // The download's own time is at least the delays the unit adds to its replies, and it makes
    // many more than two download requests: the slow case is over this limit however fast the
    // machine. The other cases are not about the limit; however long a loaded machine takes over
    // their download, it is never slow.
    timings.slowDownload = c.slowReplyMs > 0 ? 2 * c.slowReplyMs : std::numeric_limits<int>::max();
    vl::link::SetTimings(timings);
    vl::sim::Device& device = StartDevice(kDeviceIP, 3000, [&c](vl::sim::DeviceConfig& config) {
        if (!c.typedPassword.isEmpty()) {
            config.passwordStatus = 1;
            config.password = QStringLiteral("RwPass");
            config.readOnlyPassword = QStringLiteral("RoPass");
        }
    });
    if (c.slowReplyMs > 0) {
        vl::sim::FaultRule slow;
        slow.fault = vl::sim::Fault::SlowDownload;
        slow.value = c.slowReplyMs;
        device.SetFault(slow);
    }
    // The login dialog, when it opens, gets the case's password.
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&c] {
        auto* dialog = qobject_cast<vl::link::frmLogin*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            dialog->txtPassword->setText(c.typedPassword);
            dialog->cmdOK->click();
        }
    });
    typist.start(10);
    if (c.timeoutBox)
        boxes.expect(vl::app::kLoginTimeoutText);
    menusEnabled = !c.menusEnabled;
    CreateFlow();
    onDeviceList = [] { vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP; };
    flow->ArmSequencer();

    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 20000));
    EXPECT_EQ(menusEnabled, c.menusEnabled);
    EXPECT_EQ(boxes.shown().size(), c.timeoutBox ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginMenuTest,
    ::testing::Values(LoginMenuCase{"Unprotected", QString(), 0, true, false},
                      LoginMenuCase{"ReadWritePassword", QStringLiteral("RwPass"), 0, true, false},
                      LoginMenuCase{"ReadOnlyPassword", QStringLiteral("RoPass"), 0, false, false},
                      LoginMenuCase{"SlowLogin", QString(), 60, false, true}),
    [](const ::testing::TestParamInfo<LoginMenuCase>& row) { return std::string(row.param.name); });

TEST_F(ConnectionFlowTest, RefusedConnectOfTheChosenDeviceShowsItsBoxAndDropsTheWizardDevice)
{
    CreateFlow();
    onDeviceList = [] { vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = QStringLiteral("no address"); };
    vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending = true;
    boxes.expect("Could not connect to Selected VL");
    flow->trmVLInitialize_Timer();
    EXPECT_FALSE(vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending);
    EXPECT_FALSE(flow->mblnConnecting);
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());
    // The run that waited for the partner ends, and General Information is shown after it.
    ASSERT_GE(wizardRunEndedAt, 0);
    EXPECT_EQ(std::vector<qint32>(panels.begin() + wizardRunEndedAt, panels.end()),
              std::vector<qint32>{vl::app::kGeneralInformationPanel});
}

// A loss is told to the wizard after its box and before the restart asks for General
// Information, so that a run holding the views has let go of them by then.
TEST_F(ConnectionFlowTest, ALossIsToldToTheWizardBeforeTheRestartShowsGeneralInformation)
{
    vl::sim::Device& device = StartDevice(kDeviceIP);
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
    CreateFlow();
    flow->trmVLInitialize_Timer();
    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
    EXPECT_EQ(wizardToldOfLossAt, -1);
    panels.clear();
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));

    device.PowerOff();
    ASSERT_TRUE(WaitUntil([this] { return wizardToldOfLossAt >= 0; }, 15000));

    EXPECT_EQ(boxesBeforeWizardLoss, 1U);
    EXPECT_EQ(wizardToldOfLossAt, 0);
    ASSERT_FALSE(panels.empty());
    EXPECT_EQ(panels.front(), vl::app::kGeneralInformationPanel);
}

// The device list closed without a choice while the wizard waited for its second device: the
// run ends (the finishing page goes with it) and General Information is shown after the box.
TEST_F(ConnectionFlowTest, NoDeviceChosenForThePendingWizardDeviceEndsTheRun)
{
    CreateFlow();
    onDeviceList = [] { vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP.clear(); };
    vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending = true;
    boxes.expect(QString::fromLatin1(vl::app::kWizardAbortedText));
    flow->trmVLInitialize_Timer();
    EXPECT_FALSE(vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending);
    ASSERT_GE(wizardRunEndedAt, 0);
    EXPECT_EQ(std::vector<qint32>(panels.begin() + wizardRunEndedAt, panels.end()),
              std::vector<qint32>{vl::app::kGeneralInformationPanel});
}

// Each kind of tick waits while a write to a device runs (its result box included): the tick
// re-arms without acting, and acts once the write has ended.
struct WriteWaitCase {
    const char* name;
    bool startupAddress;
    bool bulkRun;
    const char* action;  // what the tick does once the write has ended
};

class TickDuringWriteTest : public ConnectionFlowTest, public ::testing::WithParamInterface<WriteWaitCase> {};

TEST_P(TickDuringWriteTest, WaitsUntilTheWriteHasEnded)
{
    const WriteWaitCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vl::app::ProgramState().switches.gblnUseSpecifiedIP = c.startupAddress;
    vl::app::ProgramState().switches.gstrSpecifiedIP = kAbsentIP;
    vl::app::BulkUpdateState& bfu = vl::app::BFUState();
    if (c.bulkRun) {
        bfu.gcolBFUTargets = {vl::app::clsBFU(kAbsentIP, QString())};
        bfu.glngBFUIndex = 0;
        bfu.gblnBFURunning = true;
        bfu.gstrBFULogFile = dir.filePath(QStringLiteral("bfu.log"));
    }
    CreateFlow();
    int ticks = 0;
    QObject::connect(&flow->trmVLInitialize(), &VBTimer::Timer, [&ticks] { ++ticks; });
    // The first thing a tick does of each kind: open the list, take the next bulk target, or take
    // the start-up address to connect to.
    const auto action = [this, &bfu]() -> QString {
        if (deviceListOpened > 0)
            return QStringLiteral("list");
        if (bfu.glngBFUIndex > 0)
            return QStringLiteral("bulk target");
        if (!vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP.isEmpty())
            return QStringLiteral("address");
        return {};
    };

    writing = true;
    flow->ArmSequencer();
    ASSERT_TRUE(WaitUntil([&ticks] { return ticks >= 3; }));
    EXPECT_EQ(action(), QString());
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    EXPECT_TRUE(flow->trmVLInitialize().Enabled());

    writing = false;
    ASSERT_TRUE(WaitUntil([&action] { return !action().isEmpty(); }));
    EXPECT_EQ(action(), QLatin1String(c.action));
    // Before a refused attempt can come back to the flow.
    flow.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, TickDuringWriteTest,
                         ::testing::Values(WriteWaitCase{"DeviceList", false, false, "list"},
                                           WriteWaitCase{"StartupAddress", true, false, "address"},
                                           WriteWaitCase{"BulkTarget", false, true, "bulk target"}),
                         [](const ::testing::TestParamInfo<WriteWaitCase>& row) { return std::string(row.param.name); });

TEST_F(ConnectionFlowTest, SkipFlagOnlyClearsItself)
{
    CreateFlow();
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
    device.ClearLog();

    flow->mblnResetOnLeave = true;
    flow->DisconnectAndRescan();
    EXPECT_FALSE(flow->mblnResetOnLeave);
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 2; }, 15000));
    EXPECT_TRUE(device.Log().TcpCodes().contains(vl::protocol::Cmd_Reboot));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_NE(controller->ConnectionState(), vlConnected);
}

// A unit whose firmware update was cut, then scanned: Scan for VL's lets go of it without the
// reset the scan asked for (it would not start again).
TEST_F(ConnectionFlowTest, ARescanDoesNotRestartAUnitWhoseFirmwareIsIncomplete)
{
    const QString image = ImageFile();
    ASSERT_FALSE(image.isEmpty());
    vl::sim::Device& device = StartDevice(kDeviceIP, 50);
    ASSERT_NO_FATAL_FAILURE(ConnectForWrites(kDeviceIP));
    CutWriteAt(device, vl::protocol::kMainBase);
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
    writing = true;
    ASSERT_EQ(controller->Write_Flash(false, image, false), Flash_Error);
    boxes.expect(QString::fromLatin1(vl::app::kInterruptedFirmwareText));
    writing = false;
    ASSERT_TRUE(WaitUntil([this] { return Count(QStringLiteral("Initialized")) == 2; }, 15000));
    ASSERT_TRUE(controller->InterruptedFirmwareWrite());

    const int boots = device.Boots();
    device.ClearLog();
    flow->mblnResetOnLeave = true;  // as a network scan leaves it
    flow->DisconnectAndRescan();
    EXPECT_FALSE(flow->mblnResetOnLeave);
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 2; }, 15000));
    EXPECT_FALSE(device.Log().TcpCodes().contains(vl::protocol::Cmd_Reboot));
    EXPECT_EQ(device.Boots(), boots);
    EXPECT_NE(controller->ConnectionState(), vlConnected);
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// Any write that ends the link (the restart it asks for) leaves nothing for the leave's reset:
// Scan for VL's after it does not restart the unit again.
TEST_F(ConnectionFlowTest, AWriteThatRestartsTheUnitDropsTheResetAScanAskedFor)
{
    const QString image = ImageFile();
    ASSERT_FALSE(image.isEmpty());
    vl::sim::Device& device = StartDevice(kDeviceIP, 50);
    ASSERT_NO_FATAL_FAILURE(ConnectForWrites(kDeviceIP));
    flow->mblnResetOnLeave = true;  // as a network scan leaves it
    writing = true;  // the Parameter List's Save All: the sequencer waits
    flow->mblnExpectDisconnect = true;  // the restart it asks for is no loss to tell
    ASSERT_EQ(controller->Write_Flash(false, image, false), No_Errors);
    EXPECT_FALSE(flow->mblnResetOnLeave);
    writing = false;
    ASSERT_TRUE(WaitUntil([this] { return Count(QStringLiteral("Initialized")) == 2; }, 15000));

    device.ClearLog();
    flow->DisconnectAndRescan();
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened >= 1; }, 15000));
    EXPECT_FALSE(device.Log().TcpCodes().contains(vl::protocol::Cmd_Reboot));
}

// The reset a network scan asks for belongs to the unit scanned: another unit connected since is
// not reset when the program leaves it; the scanned unit connected again still is.
TEST_F(ConnectionFlowTest, TheResetAScanAsksForIsOnlyForTheUnitScanned)
{
    vl::sim::Device& scanned = StartDevice(kDeviceIP);
    vl::sim::Device& other = StartDevice(kSecondIP);
    const struct {
        const char* name;
        vl::sim::Device& next;
        bool reset;
    } rows[] = {{"another unit connected since", other, false}, {"the scanned unit connected again", scanned, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        flow.reset();
        CreateFlow();
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
        flow->trmVLInitialize_Timer();
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000));
        flow->mblnResetOnLeave = true;  // a network scan ran on it

        const QString next = &row.next == &scanned ? kDeviceIP : kSecondIP;
        flow->mblnDeferDisconnect = true;
        controller->Disconnect();
        flow->mblnDeferDisconnect = false;
        ASSERT_TRUE(controller->Connect(next, QString(), QString()));
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected && Initialized(); }, 15000));
        row.next.ClearLog();
        flow->DisconnectAndRescan();
        EXPECT_EQ(row.next.Log().TcpCodes().contains(vl::protocol::Cmd_Reboot), row.reset);
        EXPECT_FALSE(flow->mblnResetOnLeave);
        flow.reset();
        controller->Disconnect();
    }
}

TEST_F(ConnectionFlowTest, RescanMenuGoesOnOnlyWhenTheChangesAreSettled)
{
    vl::app::ProgramState().switches.gblnUseSpecifiedIP = true;
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
    bool goOn = false;
    CreateFlow();
    ConnectionHost host;
    // Rebuilt with an AskToSaveChanges answer.
    flow.reset();
    host.AskToSaveChanges = [&goOn] { return goOn; };
    host.showSelectVL = [this](const QString&) { ++deviceListOpened; };
    flow = std::make_unique<ConnectionFlow>(*controller, host, 10);

    flow->mnuFileScanForVLs_Click();
    EXPECT_TRUE(vl::app::ProgramState().switches.gblnUseSpecifiedIP);
    EXPECT_EQ(vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP, kDeviceIP);
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());

    goOn = true;
    flow->mnuFileScanForVLs_Click();
    EXPECT_FALSE(vl::app::ProgramState().switches.gblnUseSpecifiedIP);
    EXPECT_TRUE(vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP.isEmpty());
    // The end the scan made was expected; a loss of a connection made after it is a loss.
    EXPECT_FALSE(flow->mblnExpectDisconnect);
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 1; }, 5000));
}

TEST_F(ConnectionFlowTest, RestartWithChangedAddressSettingsLeavesTheReconnectionToTheSequencer)
{
    CreateFlow();
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kAbsentIP;
    flow->blnIPSettingsChanged = true;
    EXPECT_TRUE(flow->RestartVL(false, true));
    EXPECT_TRUE(flow->trmVLInitialize().Enabled());
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);

    flow->blnIPSettingsChanged = false;
    EXPECT_FALSE(flow->RestartVL(false, true));  // reconnecting at once
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());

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
    StartDevice(kDeviceIP, 200);
    StartDevice(kSecondIP, 200);
    vl::app::BulkUpdateState& bfu = vl::app::BFUState();
    QStringList updated;
    CreateFlow();
    // The bulk run starts from the device list, as its Update button does.
    onDeviceList = [this, &bfu, &dir] {
        if (deviceListOpened > 1)
            return;
        bfu.gcolBFUTargets = {vl::app::clsBFU(kDeviceIP, QString()),
                              vl::app::clsBFU(QStringLiteral("not an address"), QString()),
                              vl::app::clsBFU(kSecondIP, QString())};
        bfu.glngBFUIndex = 1;
        bfu.gblnBFURunning = true;
        bfu.gstrBFUFirmwareImage = QStringLiteral("image 3.15");
        bfu.gstrBFUFirmwareImagePath = QStringLiteral("/images/image_315.mem");
        bfu.gstrBFULogFile = dir.filePath(QStringLiteral("bfu.log"));
        bfu.gstrBFUPassword = QStringLiteral("typed for the run");
    };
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
    EXPECT_TRUE(bfu.gstrBFUPassword.isEmpty());
    EXPECT_EQ(updated, QStringList({kDeviceIP, kSecondIP}));
    EXPECT_EQ(firmwareImage, "image 3.15|/images/image_315.mem");
    EXPECT_EQ(bfu.glngBFUIndex, 4);
    // The completion re-arms the sequencer, which then opens the device list again.
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 2; }, 5000));

    QFile log(bfu.gstrBFULogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList lines;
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
    bfu.gstrBFUPassword = QStringLiteral("typed for the run");
    CreateFlow();
    boxes.expect("The Bulk Firmare Update Utility has completed!");
    flow->trmVLInitialize_Timer();
    EXPECT_FALSE(bfu.gblnBFURunning);
    EXPECT_TRUE(bfu.gstrBFUPassword.isEmpty());
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());
    QFile log(bfu.gstrBFULogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    EXPECT_FALSE(text.contains("- w")) << text.toStdString();
    EXPECT_TRUE(text.contains("Connection failed - x\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Connection failed - y\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(" - BFU Complete with error\n")) << text.toStdString();
    EXPECT_EQ(deviceListOpened, 0);
}

// A bulk target whose connection attempt fails logs why and the chain goes on to its end.
struct BulkFailureCase {
    const char* name;
    const char* targetIP;
    const char* devicePassword;  // nullptr: no device at the address
    const char* expectedLine;
};

class BulkFailureTest : public ConnectionFlowTest, public ::testing::WithParamInterface<BulkFailureCase> {};

TEST_P(BulkFailureTest, LogsTheFailedAttemptAndCompletes)
{
    const BulkFailureCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (c.devicePassword) {
        vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
        config.address = QHostAddress(QString::fromLatin1(c.targetIP));
        config.FillIdentityFromAddress();
        config.passwordStatus = 1;
        config.password = QString::fromLatin1(c.devicePassword);
        devices.push_back(std::make_unique<vl::sim::Device>(config));
        ASSERT_TRUE(devices.back()->PowerOn());
    }
    vl::app::BulkUpdateState& bfu = vl::app::BFUState();
    CreateFlow();
    onDeviceList = [this, &bfu, &dir, &c] {
        if (deviceListOpened > 1)
            return;
        bfu.gcolBFUTargets = {vl::app::clsBFU(QString::fromLatin1(c.targetIP), QString())};
        bfu.glngBFUIndex = 1;
        bfu.gblnBFURunning = true;
        bfu.gstrBFUPassword = QStringLiteral("not the password");
        bfu.gstrBFULogFile = dir.filePath(QStringLiteral("bfu.log"));
    };
    onUpdateFlash = [] { ADD_FAILURE() << "no target connected"; };
    boxes.expect("The Bulk Firmware Update Utility has completed!");
    flow->ArmSequencer();
    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 1; }, 20000));
    EXPECT_FALSE(bfu.gblnBFURunning);

    QFile log(bfu.gstrBFULogFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString& line : QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.mid(11);
    EXPECT_EQ(lines, QStringList({"Attempting connection -  " + QString::fromLatin1(c.targetIP),
                                  QString::fromLatin1(c.expectedLine), "BFU Complete"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BulkFailureTest,
    ::testing::Values(BulkFailureCase{"NoDevice", "10.77.0.29", nullptr, "Connection failed"},
                      BulkFailureCase{"WrongPassword", "10.77.0.21", "secret",
                                      "Unit failed login due to invalid password"}),
    [](const ::testing::TestParamInfo<BulkFailureCase>& row) { return std::string(row.param.name); });

// What the set-up of a new connection does with the device's parameters.
struct SetUpCase {
    const char* name;
    qint32 networkType;
    qint32 channel;
    qint32 channelList;
    bool backupSet;           // the device runs from its backup parameter set
    qint32 expectedChannel;   // in the parameter record afterwards
    qint32 expectedNetworkType;
    const char* expectedBox;  // nullptr: none
    int expectedStyle;        // the box's buttons and icon
    const char* expectedTitle;
    bool firmwarePanelLocked = false;  // a profile edit keeps the firmware panel from being shown
};

class ConnectionSetUpTest : public ConnectionFlowTest, public ::testing::WithParamInterface<SetUpCase> {};

TEST_P(ConnectionSetUpTest, RepairsTheChannelAndRaisesTheMemoryFault)
{
    const SetUpCase& c = GetParam();
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
    config.address = QHostAddress(kDeviceIP);
    config.FillIdentityFromAddress();
    config.networkType = c.networkType;
    config.channel = c.channel;
    config.channelList = c.channelList;
    devices.push_back(std::make_unique<vl::sim::Device>(config));
    vl::sim::Device& device = *devices.back();
    ASSERT_TRUE(device.PowerOn());
    if (c.backupSet) {
        device.PowerOff();
        ASSERT_TRUE(device.GetFlash().Erase(2));
        ASSERT_TRUE(device.PowerOn());
    }
    vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending = true;
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
    CreateFlow();
    firmwarePanelShown = !c.firmwarePanelLocked;
    if (c.expectedBox)
        boxes.expect(QString::fromLatin1(c.expectedBox));
    flow->trmVLInitialize_Timer();
    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));

    EXPECT_EQ(controller->Parameter_1()->lngChannel_ID(), c.expectedChannel);
    EXPECT_EQ(vl::app::ProgramConnectionGlobals().glngCurrentNetworkType, c.expectedNetworkType);
    const bool fault = c.backupSet;
    // Every connection starts with the restore box unticked; the fault's tick is the panel's to
    // make (with the warning skipped), never a flag left set here.
    EXPECT_EQ(restoreUnticked, 1);
    EXPECT_EQ(restoreTicked, fault ? 1 : 0);
    EXPECT_FALSE(flow->mblnSuppressRestoreWarning);
    EXPECT_EQ(std::count(panels.begin(), panels.end(), 5), fault ? 1 : 0);
    // The memory fault drops the wizard's second device; otherwise the wizard goes on.
    EXPECT_EQ(wizardSecondVL, fault ? 0 : 1);
    // The run ends before the firmware panel is asked for, so that its lock cannot refuse it.
    if (fault) {
        ASSERT_GE(wizardRunEndedAt, 0);
        EXPECT_EQ(std::count(panels.begin() + wizardRunEndedAt, panels.end(), 5), 1);
    } else {
        EXPECT_EQ(wizardRunEndedAt, -1);
    }
    EXPECT_FALSE(flow->mblnConnecting);
    if (c.expectedBox) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown().front().title, c.expectedTitle);
        EXPECT_EQ(boxes.shown().front().style, c.expectedStyle);
    }
    // The fault box names the way to the panel only when the panel could not take the tick.
    if (fault) {
        const QString text = QString::fromLatin1(vl::app::kMemoryFaultText);
        EXPECT_EQ(boxes.shown().front().prompt,
                  c.firmwarePanelLocked ? text + "\r\n" + vl::app::kMemoryFaultPanelLockedLine : text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionSetUpTest,
    ::testing::Values(
        SetUpCase{"InfrastructureChannelZero", 4, 0, 2047, false, 3, 4, nullptr, 0, nullptr},
        SetUpCase{"SupportedChannelKept", 4, 6, 2047, false, 6, 4, nullptr, 0, nullptr},
        // Channel 0 is repaired to channel 3, which this card does not list either: the box says so.
        SetUpCase{"ChannelZeroOnACardWithoutTheDefault", 4, 0, 2047 & ~4, false, 3, 4,
                  vl::app::kUnsupportedChannelText, vbOKOnly + vbInformation, kDefaultMsgBoxTitle},
        SetUpCase{"ChannelMissingFromTheCard", 4, 12, 2047, false, 3, 4, vl::app::kUnsupportedChannelText,
                  vbOKOnly + vbInformation, kDefaultMsgBoxTitle},
        SetUpCase{"HighestChannelInTheList", 1, 31, static_cast<qint32>(0x40000000), false, 31, 1, nullptr, 0,
                  nullptr},
        // The current parameter area is erased: the record reads -1 everywhere and no channel
        // is repaired.
        SetUpCase{"BackupSetSkipsTheChannelCheck", 4, 12, 2047, true, -1, -1, vl::app::kMemoryFaultText,
                  vbOKOnly + vbCritical, "Memory Fault Error"},
        SetUpCase{"BackupSetWithTheFirmwarePanelLocked", 4, 12, 2047, true, -1, -1,
                  vl::app::kMemoryFaultPanelLockedLine, vbOKOnly + vbCritical, "Memory Fault Error", true}),
    [](const ::testing::TestParamInfo<SetUpCase>& row) { return std::string(row.param.name); });

// A settings write cut after it erased the current set leaves the unit on its backup set. The
// next connection shows what that write was saving and says so, in place of the memory fault and
// its factory defaults; a waiting wizard goes on with the unit.
TEST_F(ConnectionFlowTest, AUnitWhoseLastWriteWasCutShowsWhatThatWriteWasSavingInPlaceOfTheMemoryFault)
{
    vl::sim::Device& device = StartDevice(kDeviceIP, 50);
    ASSERT_NO_FATAL_FAILURE(ConnectForWrites(kDeviceIP));
    controller->Parameter_1()->set_strVL_Name(QStringLiteral("Being saved"));
    device.SetFault(*vl::sim::ParseFaultRule(QStringLiteral("close-after:cmd=44,value=1,times=1")));
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
    writing = true;  // the sequencer waits until the unit has restarted
    ASSERT_EQ(controller->Write_Settings(), Flash_Error);
    device.Reboot();
    ASSERT_TRUE(WaitUntil([&device] { return device.IsOn(); }, 5000));
    ASSERT_TRUE(device.Record().runsFromBackup);

    vl::app::ProgramConnectionGlobals().gblnWizardSecondVLPending = true;
    boxes.expect(QString::fromLatin1(vl::app::kInterruptedWriteText));
    panels.clear();
    writing = false;
    ASSERT_TRUE(WaitUntil([this] { return Count(QStringLiteral("Initialized")) == 2; }, 15000));

    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown().back().title, QString::fromLatin1(vl::app::kInterruptedWriteTitle));
    EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbExclamation);
    EXPECT_TRUE(controller->InterruptedWriteRestored());
    EXPECT_EQ(controller->Parameter_1()->strVL_Name(), QStringLiteral("Being saved"));
    EXPECT_EQ(restoreTicked, 0);
    EXPECT_EQ(std::count(panels.begin(), panels.end(), vl::app::kFirmwareUtilityPanel), 0);
    EXPECT_EQ(wizardSecondVL, 1);
}

// A firmware update cut after the boot block was written back: the next connection sends the
// operator to the firmware update, not to Save Settings, and a Save Settings then shows its
// refusal and writes nothing.
TEST_F(ConnectionFlowTest, AFirmwareUpdateCutIsRepeatedAsAFirmwareUpdateAndSaveSettingsIsRefused)
{
    const QString image = ImageFile();
    ASSERT_FALSE(image.isEmpty());
    vl::sim::Device& device = StartDevice(kDeviceIP, 50);
    ASSERT_NO_FATAL_FAILURE(ConnectForWrites(kDeviceIP));
    CutWriteAt(device, vl::protocol::kBootBase + 40 * 256);
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
    writing = true;  // the firmware panel's write: the sequencer waits
    ASSERT_EQ(controller->Write_Flash(false, image, false), Flash_Error);

    boxes.expect(QString::fromLatin1(vl::app::kInterruptedFirmwareText));
    writing = false;
    ASSERT_TRUE(WaitUntil([this] { return Count(QStringLiteral("Initialized")) == 2; }, 15000));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown().back().title, QString::fromLatin1(vl::app::kInterruptedWriteTitle));
    EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbExclamation);
    EXPECT_EQ(restoreTicked, 0);

    vl::app::SettingsHost host;
    host.controller = [this] { return controller.get(); };
    vl::app::SettingsActions settings(host, 0);
    const QByteArray flashBefore = device.GetFlash().Bytes();
    device.ClearLog();
    boxes.expect(QString::fromLatin1(vl::app::kInterruptedFirmwareSaveText));
    EXPECT_FALSE(settings.SaveSettings());
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown().back().title, QString::fromLatin1(vl::app::kInterruptedFirmwareSaveTitle));
    EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbCritical);
    EXPECT_TRUE(device.Log().TcpCodes().isEmpty()) << "nothing sent";
    EXPECT_EQ(device.GetFlash().Bytes(), flashBefore);
    EXPECT_EQ(controller->ConnectionState(), vlConnected);
}

// A unit whose boot block reads erased, at the address of another unit's cut settings write: the
// copy is not its own, and the operator is told that the unit cannot be identified.
TEST_F(ConnectionFlowTest, AnErasedUnitAtTheAddressOfAnotherUnitsCutWriteIsToldItCannotBeIdentified)
{
    vl::sim::Device& other = StartDevice(kDeviceIP, 50);
    ASSERT_NO_FATAL_FAILURE(ConnectForWrites(kDeviceIP));
    controller->Parameter_1()->set_strVL_Name(QStringLiteral("The other unit"));
    CutWriteAt(other, vl::protocol::kPar1Base + 256);
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
    writing = true;
    ASSERT_EQ(controller->Write_Settings(), Flash_Error);
    other.PowerOff();
    vl::sim::Device& erased = StartDevice(kDeviceIP, 50);
    ASSERT_TRUE(erased.GetFlash().Erase(vl::protocol::Area_Boot));

    // No copy there can be its own: the box lists it and sends the operator to the factory.
    boxes.expect(QStringLiteral("This VL cannot be identified: its boot block is erased, and\r\n"
                                "none of the interrupted writes kept for its address can be\r\n"
                                "its own:\r\n"
                                "  - a settings write to the VL with MAC %1\r\n"
                                "Nothing kept from those writes was used for it, and none of\r\n"
                                "them was removed.\r\n"
                                "If the VL has no valid settings or firmware, update its\r\n"
                                "firmware with the Factory Defaults. Its MAC address and\r\n"
                                "serial number can only be restored by a factory repair.")
                     .arg(other.Record().macAddress.toUpper()));
    writing = false;
    ASSERT_TRUE(WaitUntil([this] { return Count(QStringLiteral("Initialized")) == 2; }, 15000));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown().back().title, QString::fromLatin1(vl::app::kInterruptedWriteTitle));
    EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbExclamation);
    EXPECT_FALSE(controller->InterruptedWriteRestored());
    EXPECT_NE(controller->Parameter_1()->strVL_Name(), QStringLiteral("The other unit"));
}

// Two units at one address: Y's firmware update cut at its first BOOT page (its boot block reads
// erased), then X's with its erase unanswered (X erased nothing and reads its MAC). Y cannot be
// told apart: the box names both copies and sends the operator to complete X's update first,
// which lets Y be identified and restored whole, the Factory Defaults being the last resort.
TEST_F(ConnectionFlowTest, AnErasedUnitThatMayBeIdentifiedLaterIsToldToCompleteTheOtherUnitsUpdateFirst)
{
    const QString image = ImageFile();
    ASSERT_FALSE(image.isEmpty());
    vl::sim::Device& y = StartDevice(kDeviceIP, 50);
    const QString yMac = y.Record().macAddress.toUpper();
    ASSERT_NO_FATAL_FAILURE(ConnectForWrites(kDeviceIP));
    CutWriteAt(y, vl::protocol::kBootBase);
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
    writing = true;
    ASSERT_EQ(controller->Write_Flash(false, image, false), Flash_Error);
    y.PowerOff();

    vl::sim::Device& x = StartDevice(kDeviceIP, 50);
    const QString xMac = x.Record().macAddress.toUpper();
    ASSERT_NE(xMac, yMac);
    writing = false;
    ASSERT_TRUE(WaitUntil([this] { return Count(QStringLiteral("Initialized")) == 2; }, 15000));
    ASSERT_EQ(controller->Boot_Block()->strMac_Address().toUpper(), xMac);
    vl::sim::FaultRule swallow;
    swallow.fault = vl::sim::Fault::NoReply;
    swallow.command = vl::protocol::Cmd_EraseAll;
    swallow.times = 1;
    x.SetFault(swallow);
    QObject::connect(&x, &vl::sim::Device::RequestReceived, &x, [&x](const vl::sim::RequestRecord& record) {
        if (record.code == vl::protocol::Cmd_EraseAll)
            QTimer::singleShot(0, &x, [&x] { x.PowerOff(); });
    });
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
    writing = true;
    ASSERT_EQ(controller->Write_Flash(false, image, false), Flash_Error);

    ASSERT_TRUE(y.PowerOn());
    // Nothing was restored: its erased record's channel is repaired first.
    boxes.expect(QString::fromLatin1(vl::app::kUnsupportedChannelText));
    boxes.expect(QStringLiteral("This VL cannot be identified: its boot block is erased, and\r\n"
                                "more than one of the interrupted writes kept for its address\r\n"
                                "can be its own:\r\n"
                                "  - a firmware update of the VL with MAC %1\r\n"
                                "  - a firmware update of the VL with MAC %2\r\n"
                                "Nothing kept from those writes was used for it, and none of\r\n"
                                "them was removed.\r\n"
                                "Connect each other VL listed that still shows its MAC address\r\n"
                                "and repeat its firmware update first: this VL may then be\r\n"
                                "identified and restored whole, with its MAC address, serial\r\n"
                                "number and its own settings. A firmware update with the\r\n"
                                "Factory Defaults is the last resort: it replaces the settings\r\n"
                                "kept for this VL.")
                     .arg(yMac, xMac));
    writing = false;
    ASSERT_TRUE(WaitUntil([this] { return Count(QStringLiteral("Initialized")) == 3; }, 15000));
    ASSERT_EQ(boxes.shown().size(), 4u);
    EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbExclamation);
    EXPECT_TRUE(controller->UnitNotIdentified());
}

// The same two units, Y on its backup parameter set: a memory fault, where one of the copies kept
// could be Y's own. The factory defaults would replace the settings, MAC and serial number that
// completing X's update first may give back, so nothing presets them: no tick, no memory-fault box,
// no firmware panel. Every write the program would make is refused with the same advice, and
// leaving Y after a network scan does not restart it.
TEST_F(ConnectionFlowTest, AUnitNotIdentifiedOnItsBackupSetIsOfferedNoFactoryDefaultsAndNotRestarted)
{
    const QString image = ImageFile();
    ASSERT_FALSE(image.isEmpty());
    ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
    vl::sim::Device& y = StartDevice(kDeviceIP, 50);
    ASSERT_NO_FATAL_FAILURE(CutTwoUnitsAtOneAddress(
        *controller, kDeviceIP, image, y, [this]() -> vl::sim::Device& { return StartDevice(kDeviceIP, 50); }, true));

    const QString completeFirst = QStringLiteral(
        "Connect each other VL listed that still shows its MAC address\r\n"
        "and repeat its firmware update first");
    boxes.expect(completeFirst);
    ASSERT_NO_FATAL_FAILURE(ConnectForWrites(kDeviceIP));
    ASSERT_EQ(controller->GeneralInformation()->strWhich_Par(), QStringLiteral("backup"));
    ASSERT_TRUE(controller->UnitNotIdentified());
    EXPECT_TRUE(controller->FirmwareMayBeIncomplete());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(restoreTicked, 0) << "no Restore Factory Defaults preset";
    EXPECT_EQ(std::count(panels.begin(), panels.end(), vl::app::kFirmwareUtilityPanel), 0);
    for (const MsgBoxCall& box : boxes.shown())
        EXPECT_NE(box.title, QStringLiteral("Memory Fault Error"));

    // Save Settings, Reset VL and a firmware update without the Factory Defaults.
    const QString advice = QStringLiteral(
        "First repeat the interrupted firmware update of each\r\n"
        "other VL listed when this VL was connected, while that\r\n"
        "VL shows its MAC address: this VL may then be\r\n"
        "identified and restored whole");
    const struct {
        const char* name;
        std::function<qint32()> write;
        vl::app::FlashErrorTail tail;
        const char* lead;
    } refused[] = {
        {"save", [this] { return controller->Write_Settings(); }, vl::app::FlashErrorTail::SettingsWrite,
         "The settings were not saved: this VL cannot be\r\nidentified"},
        {"reset", [this] { return controller->Write_ResetVL(false); }, vl::app::FlashErrorTail::None,
         "The VL was not restarted: it cannot be identified"},
        {"firmware update", [this, &image] { return controller->Write_Flash(false, image, false); },
         vl::app::FlashErrorTail::FirmwareWrite, "The firmware was not updated: this VL has no valid"},
    };
    const int boots = y.Boots();
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        y.ClearLog();
        boxes.expect(advice);
        const qint32 result = r.write();
        EXPECT_EQ(result, Flash_Error);
        EXPECT_TRUE(vl::app::ShowFlashResultMessage(result, r.tail, controller.get()));
        EXPECT_TRUE(boxes.shown().back().prompt.startsWith(QString::fromLatin1(r.lead)));
        EXPECT_EQ(boxes.shown().back().title, QStringLiteral("Identification Error"));
        EXPECT_TRUE(y.Log().TcpCodes().isEmpty()) << "nothing sent";
        ASSERT_EQ(controller->ConnectionState(), vlConnected);
    }

    y.ClearLog();
    flow->mblnResetOnLeave = true;  // as a network scan leaves it
    flow->DisconnectAndRescan();
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened >= 1; }, 15000));
    EXPECT_FALSE(y.Log().TcpCodes().contains(vl::protocol::Cmd_Reboot));
    EXPECT_EQ(y.Boots(), boots) << "never restarted";
    EXPECT_EQ(boxes.shown().size(), 4u);
}

TEST_F(ConnectionFlowTest, CapturedProfileReplacesTheEntryOfTheSameName)
{
    StartDevice(kDeviceIP);
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
    CreateFlow();
    flow->trmVLInitialize_Timer();
    ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
    const auto par = controller->Parameter_1();
    const QString name = par->strProfile_Name();
    ASSERT_FALSE(name.isEmpty());
    ASSERT_NE(name, "Default IS Profile");
    const auto& profiles = vl::app::ProgramConnectionGlobals().gcolProfiles;
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles.front().lngChannel_ID(), par->lngChannel_ID());
    EXPECT_EQ(profiles.front().strNetwork_Name(), par->strNetwork_Name());
    EXPECT_EQ(profiles.front().lngPower_Management(), 0);

    // The handler runs again (a second connection) with a changed channel.
    par->set_lngChannel_ID(9);
    flow->m_VL_ConnectionChanged(vlConnected);
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles.front().lngChannel_ID(), 9);
}

// The unit's profile is kept at each connection under its name, in place of a stored one of that
// name in any letter case; a unit whose profile bears the built-in profile's name, in any letter
// case, leaves the built-in entry (and the rest) as it is.
TEST_F(ConnectionFlowTest, TheCaptureKeepsTheUnitsProfileButNeverInPlaceOfTheBuiltInOne)
{
    StartDevice(kDeviceIP);
    ConnectForWrites(kDeviceIP);
    const auto par = controller->Parameter_1();
    par->set_strNetwork_Name(QStringLiteral("OfficeNet"));
    par->set_lngWEP_Status(1);
    par->set_lngWEP_Length(0, 5);
    par->set_strWEP_Key(0, QStringLiteral("abcde"));
    auto& profiles = vl::app::ProgramConnectionGlobals().gcolProfiles;
    const auto record = [](const clsWirelessProfile& p) {
        QString text;
        p.GetProfilesForFile(text);
        return text;
    };
    clsWirelessProfile home;
    home.set_strProfile_Name(QStringLiteral("Home"));
    home.set_strNetwork_Name(QStringLiteral("HomeNet"));

    const struct {
        const char* name;
        QString unitProfile;
        QStringList names;  // the collection's names afterwards, in order
    } rows[] = {
        {"the built-in name", QStringLiteral("Default IS Profile"), {"Default IS Profile", "Home"}},
        {"the built-in name in other letters", QStringLiteral("default is PROFILE"), {"Default IS Profile", "Home"}},
        {"a stored name", QStringLiteral("Home"), {"Default IS Profile", "Home"}},
        {"a stored name in other letters", QStringLiteral("HOME"), {"Default IS Profile", "HOME"}},
        {"the reserved name", QStringLiteral("Default WL Profile"), {"Default IS Profile", "Home", "Default WL Profile"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        profiles.clear();
        profiles.Add(vl::app::DefaultISProfile());
        profiles.Add(home);
        par->set_strProfile_Name(row.unitProfile);
        flow->m_VL_ConnectionChanged(vlConnected);

        QStringList names;
        for (const clsWirelessProfile& p : profiles)
            names << p.strProfile_Name();
        EXPECT_EQ(names.join(u'|').toStdString(), row.names.join(u'|').toStdString());
        EXPECT_EQ(record(profiles.front()), record(vl::app::DefaultISProfile()));
        const clsWirelessProfile* unit = profiles.Find(row.unitProfile);
        ASSERT_NE(unit, nullptr);
        if (vl::app::IsBuiltInProfileName(row.unitProfile))
            continue;
        EXPECT_EQ(record(*unit), record(clsWirelessProfile::OfUnit(*par)));
        EXPECT_EQ(unit->strNetwork_Name(), QStringLiteral("OfficeNet"));
        EXPECT_EQ(unit->lngWEP_Length(0), 5);
    }
}

// How a loss of an established connection is handled, by the window's state and the flags. A
// bulk run waits for nobody: no box, no wait for the window's restore; an unexpected loss is
// logged.
struct LossCase {
    const char* name;
    bool bulk;
    bool minimized;
    bool enabled;
    qint32 showDisconnectMessage;
    bool expectDisconnect;
    bool deferDisconnect;
    bool box;
    bool heldUntilRestored;  // the window flashes and the handling waits for its restore
    bool rearmed;
    bool logged;  // "VL has been disconnected!" in the bulk log
};

class ConnectionLossTest : public ConnectionFlowTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ConnectionLossTest, ReportsAndReArms)
{
    const LossCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    vl::app::BulkUpdateState& bfu = vl::app::BFUState();
    bfu.gblnBFURunning = c.bulk;
    bfu.gcolBFUTargets = {vl::app::clsBFU(kAbsentIP, QString())};
    bfu.glngBFUIndex = 1;
    bfu.blnTargetOpen = c.bulk;  // attempted, its result line still to come
    bfu.gstrBFULogFile = dir.filePath(QStringLiteral("bfu.log"));
    CreateFlow();
    flow->m_VL_ConnectionChanged(vlConnected);
    ASSERT_TRUE(flow->ConnectionEstablished());
    minimized = c.minimized;
    windowEnabled = c.enabled;
    vl::app::ProgramState().options.glngShowDisconnectMessage = c.showDisconnectMessage;
    flow->mblnExpectDisconnect = c.expectDisconnect;
    flow->mblnDeferDisconnect = c.deferDisconnect;
    if (c.box)
        boxes.expect("VL has been disconnected!");
    QFile::remove(bfu.gstrBFULogFile);

    flow->m_VL_ConnectionChanged(vlNotConnected);
    EXPECT_EQ(boxes.shown().size(), c.box ? 1u : 0u);
    EXPECT_EQ(flow->trmVLInitialize().Enabled(), c.rearmed);
    EXPECT_EQ(flashed, c.heldUntilRestored ? 1 : 0);
    EXPECT_EQ(flow->mblnDisconnectedWhileMinimized, c.heldUntilRestored);
    // A deferred loss leaves the connection counted as established.
    EXPECT_EQ(flow->ConnectionEstablished(), c.deferDisconnect);
    QFile log(bfu.gstrBFULogFile);
    const QString logged = log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
    EXPECT_EQ(logged.endsWith(" - VL has been disconnected!\n"), c.logged) << logged.toStdString();

    // A second report of the same loss is ignored.
    flow->trmVLInitialize().set_Enabled(false);
    flow->mblnDeferDisconnect = false;
    if (c.deferDisconnect)
        boxes.expect("VL has been disconnected!");
    flow->m_VL_ConnectionChanged(vlNotConnected);
    EXPECT_EQ(flow->trmVLInitialize().Enabled(), c.deferDisconnect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionLossTest,
    ::testing::Values(LossCase{"Reported", false, false, true, 1, false, false, true, false, true, false},
                      LossCase{"ModalDialogOpen", false, false, false, 1, false, false, false, false, true, false},
                      LossCase{"MessageSwitchedOff", false, false, true, 0, false, false, false, false, true, false},
                      LossCase{"ProgramsOwnDisconnect", false, false, true, 1, true, false, false, false, true, false},
                      LossCase{"Deferred", false, false, true, 1, false, true, false, false, false, false},
                      LossCase{"WhileMinimized", false, true, true, 1, false, false, false, true, false, false},
                      // The program's own end of the link is judged when it comes: no loss, minimized or not.
                      LossCase{"ProgramsOwnWhileMinimized", false, true, true, 1, true, false, false, false, true, false},
                      LossCase{"InABulkRun", true, false, true, 1, false, false, false, false, true, true},
                      LossCase{"ExpectedInABulkRun", true, false, true, 1, true, false, false, false, true, false},
                      LossCase{"WhileMinimizedInABulkRun", true, true, true, 1, true, false, false, false, true, false}),
    [](const ::testing::TestParamInfo<LossCase>& row) { return std::string(row.param.name); });

// The device goes away while the set-up's firmware-age box is open: once the box is answered the
// loss is handled as any other, with its box, the panels and the sequencer re-armed.
TEST_F(ConnectionFlowTest, LossWhileTheFirmwareAgeBoxIsOpenIsHandledOnceTheBoxIsAnswered)
{
    vl::sim::Device& device = StartDevice(kDeviceIP, 3000, [](vl::sim::DeviceConfig& config) {
        config.firmwareVersion = QStringLiteral("2.50");
    });
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
    // A longer sequencer delay leaves it armed long enough to be seen.
    CreateFlow(300);
    boxes.expect(QString::fromLatin1(vl::app::kOlderFirmwareText), vbOK, [&device] {
        device.PowerOff();
        EXPECT_TRUE(WaitUntil([] {
            return vl::link::CommunicationForm()->tcpClient.state() == QAbstractSocket::UnconnectedState;
        })) << "the controller saw the link die while the box was open";
    });
    boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
    flow->trmVLInitialize_Timer();
    ASSERT_EQ(deviceListOpened, 1);
    onDeviceList = [] { vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP.clear(); };

    ASSERT_TRUE(WaitUntil([this] { return boxes.shown().size() == 2; }, 15000));
    EXPECT_EQ(status[1], "Not Connected");
    EXPECT_EQ(status[2], "Not Initialized");
    EXPECT_FALSE(flow->ConnectionEstablished());
    EXPECT_EQ(controller->ConnectionState(), vlNotConnected);
    EXPECT_TRUE(flow->trmVLInitialize().Enabled());
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 2; }, 5000));
}

// A step that puts off the loss handling (a dialog, a profile edit): a loss while it runs shows
// in the status bar at once, and is handled when the last such step ends as a loss is then,
// whatever the connection's state was when it began: the box, when the window takes one (the
// operator must learn that the unit was lost, also behind a dialog), then the re-arm. A
// connection made meanwhile has been set up by its own handler.
TEST_F(ConnectionFlowTest, ALossWhileTheHandlingIsPutOffIsHandledWhenTheLastStepEnds)
{
    const struct {
        const char* name;
        bool deferBeforeTheConnection;  // the step began while the connection was being made
        bool connectedAgainMeanwhile;
        bool windowTakesBoxesAtTheEnd;
    } rows[] = {
        {"begun while connected", false, false, true},
        {"begun while connecting", true, false, true},
        {"a connection made meanwhile", false, true, true},
        {"the window blocked when the last step ends", false, false, false},
    };
    vl::sim::Device& device = StartDevice(kDeviceIP);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        flow.reset();
        windowEnabled = true;
        const std::size_t boxesBefore = boxes.shown().size();
        vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
        CreateFlow(300);
        if (row.deferBeforeTheConnection)
            flow->DeferLossHandling();
        flow->trmVLInitialize_Timer();
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000));
        if (!row.deferBeforeTheConnection)
            flow->DeferLossHandling();
        flow->DeferLossHandling();  // a step inside the step

        device.PowerOff();
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() != vlConnected; }, 10000));
        EXPECT_TRUE(flow->ConnectionEstablished()) << "noted, not handled";
        EXPECT_FALSE(flow->trmVLInitialize().Enabled());
        EXPECT_EQ(status[1], "Not Connected") << "not shown at once";
        EXPECT_EQ(status[2], "Not Initialized");
        ASSERT_TRUE(device.PowerOn());
        if (row.connectedAgainMeanwhile) {
            ASSERT_TRUE(controller->Connect(kDeviceIP, QString(), QString()));
            ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000));
        }

        flow->ResumeLossHandling();
        EXPECT_TRUE(flow->LossHandlingDeferred());
        EXPECT_FALSE(flow->trmVLInitialize().Enabled()) << "a step still runs";
        EXPECT_EQ(boxes.shown().size(), boxesBefore) << "told while a step still runs";
        windowEnabled = row.windowTakesBoxesAtTheEnd;
        const bool told = !row.connectedAgainMeanwhile && row.windowTakesBoxesAtTheEnd;
        if (told)
            boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));
        flow->ResumeLossHandling();
        EXPECT_FALSE(flow->LossHandlingDeferred());
        EXPECT_EQ(boxes.shown().size() - boxesBefore, told ? 1u : 0u);
        if (row.connectedAgainMeanwhile) {
            EXPECT_TRUE(flow->ConnectionEstablished());
            EXPECT_FALSE(flow->trmVLInitialize().Enabled());
            EXPECT_EQ(status[1], "Connected");
        } else {
            EXPECT_FALSE(flow->ConnectionEstablished());
            EXPECT_TRUE(flow->trmVLInitialize().Enabled());
            EXPECT_EQ(status[1], "Not Connected");
        }
        flow.reset();
        controller->Disconnect();
    }
}

// A vlNotConnected ends a link that was open when an attempt's download or login ran on it
// (after vlInitializing): that is a loss, handled as one (the box, the wizard told, the re-arm),
// also when a step had put the handling off. One between attempts (after vlConnecting) is none,
// and an attempt that RestartVL has already handed back to the sequencer is not handled again.
TEST_F(ConnectionFlowTest, TheEndOfAnAttemptsOpenLinkIsALossOneBetweenAttemptsIsNone)
{
    const struct {
        const char* name;
        std::vector<vl::ConnectionState> before;
        bool restartedMeanwhile;  // RestartVL ran after the states, before the end
        bool putOff;              // a step puts the handling off until after the end
        bool handled;
    } rows[] = {
        {"the link closed during the login", {vlConnecting, vlInitializing}, false, false, true},
        {"between attempts", {vlConnecting}, false, false, false},
        {"between attempts after an open link", {vlConnecting, vlInitializing, vlConnecting}, false, false, false},
        {"while a step puts the handling off", {vlConnecting, vlInitializing}, false, true, true},
        {"after RestartVL re-armed the sequencer", {vlConnecting, vlInitializing}, true, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        flow.reset();
        CreateFlow();
        wizardToldOfLossAt = -1;
        const std::size_t boxesBefore = boxes.shown().size();
        flow->mblnConnecting = true;  // the sequencer's attempt
        for (const vl::ConnectionState state : row.before)
            flow->m_VL_ConnectionChanged(state);
        if (row.restartedMeanwhile) {
            flow->RestartVL(true, true);
            flow->trmVLInitialize().set_Enabled(false);
        }
        if (row.putOff)
            flow->DeferLossHandling();
        // A step that put the handling off tells the loss when it ends.
        if (row.handled)
            boxes.expect(QString::fromLatin1(vl::app::kDisconnectedText));

        flow->m_VL_ConnectionChanged(vlNotConnected);
        if (row.putOff) {
            EXPECT_FALSE(flow->trmVLInitialize().Enabled()) << "handled while put off";
            EXPECT_EQ(boxes.shown().size(), boxesBefore) << "told while put off";
            flow->ResumeLossHandling();
        }
        EXPECT_EQ(boxes.shown().size() - boxesBefore, row.handled ? 1u : 0u);
        EXPECT_EQ(wizardToldOfLossAt >= 0, row.handled);
        EXPECT_EQ(flow->trmVLInitialize().Enabled(), row.handled);
        // The attempt's hourglass ends with the attempt.
        EXPECT_EQ(flow->mblnConnecting, !row.handled && !row.restartedMeanwhile);

        // A second report of the same end is none.
        flow->trmVLInitialize().set_Enabled(false);
        flow->m_VL_ConnectionChanged(vlNotConnected);
        EXPECT_FALSE(flow->trmVLInitialize().Enabled());
    }
}

// The rescan ends an attempt whose link is open (the download runs) as the program's own doing:
// the rescan's restart is its only handling; the wizard is not told of a loss.
TEST_F(ConnectionFlowTest, ARescanWhileTheDownloadRunsIsHandledOnceAsTheProgramsOwn)
{
    vl::sim::Device& device = StartDevice(kDeviceIP);
    vl::sim::FaultRule slow;
    slow.fault = vl::sim::Fault::SlowDownload;
    slow.value = 200;
    device.SetFault(slow);
    vl::app::ProgramConnectionGlobals().gudtSelectedVL.IP = kDeviceIP;
    CreateFlow();
    // The rescan comes while the download waits for a reply.
    vl::ConnectionState stateAtTheRescan = vlConnected;
    int toldOfALoss = -1;
    bool rescanned = false;
    bool rescanReturned = false;
    const QMetaObject::Connection watch = QObject::connect(
        controller.get(), &clsEthernetController::ConnectionChanged, controller.get(), [&](vl::ConnectionState state) {
            if (state != vlInitializing || rescanned)
                return;
            rescanned = true;
            QTimer::singleShot(50, controller.get(), [&] {
                stateAtTheRescan = controller->ConnectionState();
                flow->DisconnectAndRescan();
                toldOfALoss = wizardToldOfLossAt;
                rescanReturned = true;
            });
        });
    flow->trmVLInitialize_Timer();  // the list, opened here, chose the device
    ASSERT_TRUE(WaitUntil([&] { return rescanReturned; }, 10000));
    QObject::disconnect(watch);
    ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 2; }, 5000)) << "the rescan opens the list";

    EXPECT_EQ(stateAtTheRescan, vlInitializing);
    EXPECT_EQ(toldOfALoss, -1);
    EXPECT_EQ(wizardToldOfLossAt, -1);
    EXPECT_TRUE(boxes.shown().empty());
}

// A connection made for the unit a list row names (by MAC) reaches that unit only. The unit that
// answers is compared with the row before anything of the set-up acts on it; a unit with another
// MAC, or with none (its boot block reads erased), is not taken: the link is dropped, nothing is
// set up, a box says why, and the list opens again with the wizard's partner still pending. An
// address with no row (the command line, connected while no partner is pending) and a row whose
// MAC reads erased name no unit.
struct ChosenUnitCase {
    const char* name;
    enum How { FromTheList, Reconnect, CommandLine } how;
    const char* rowMac;  // "unit": the unit's own, in lower case; nullptr: none
    bool bootErased;     // the unit's boot block reads erased
    const char* box;     // nullptr: the unit is taken
};

void PrintTo(const ChosenUnitCase& row, std::ostream* os) { *os << row.name; }

class ChosenUnitTest : public ConnectionFlowTest, public ::testing::WithParamInterface<ChosenUnitCase> {};

TEST_P(ChosenUnitTest, TheUnitAtTheAddressIsTakenOnlyWhenItIsTheOneChosen)
{
    const ChosenUnitCase& c = GetParam();
    vl::sim::Device& device = StartDevice(kDeviceIP);
    const QString unitMac = device.Record().macAddress;
    if (c.bootErased) {
        device.PowerOff();
        ASSERT_TRUE(device.GetFlash().Erase(vl::protocol::Area_Boot));
        ASSERT_TRUE(device.PowerOn());
    }
    vl::app::ConnectionGlobals& g = vl::app::ProgramConnectionGlobals();
    const QString rowMac = !c.rowMac ? QString()
                         : QLatin1String(c.rowMac) == QLatin1String("unit") ? unitMac.toLower()
                                                                              : QString::fromLatin1(c.rowMac);
    // A partner the wizard waits for is chosen in the list, never at the command line's address.
    const bool partner = c.how != ChosenUnitCase::CommandLine;
    g.gblnWizardSecondVLPending = partner;
    bool pendingAtTheNextList = false;
    onDeviceList = [&] {
        if (c.how == ChosenUnitCase::FromTheList && deviceListOpened == 1) {
            g.gudtSelectedVL.IP = kDeviceIP;
            g.gudtSelectedVL.MAC = rowMac;
            return;
        }
        // Opened again: noted, then closed as the operator who gives up on the partner.
        pendingAtTheNextList = g.gblnWizardSecondVLPending;
        g.gblnWizardSecondVLPending = false;
    };
    CreateFlow();
    if (c.box)
        boxes.expect(QString::fromLatin1(c.box).section(QLatin1Char('%'), 0, 0));
    switch (c.how) {
    case ChosenUnitCase::FromTheList:
        flow->trmVLInitialize_Timer();
        break;
    case ChosenUnitCase::Reconnect:
        g.gudtSelectedVL.IP = kDeviceIP;
        g.gudtSelectedVL.MAC = rowMac;
        EXPECT_FALSE(flow->RestartVL(false, true));
        break;
    case ChosenUnitCase::CommandLine:
        // A MAC left from a row chosen before.
        g.gudtSelectedVL.MAC = QStringLiteral("02:56:58:AA:BB:CC");
        vl::app::ProgramState().switches.gblnUseSpecifiedIP = true;
        vl::app::ProgramState().switches.gstrSpecifiedIP = kDeviceIP;
        flow->trmVLInitialize_Timer();
        EXPECT_TRUE(g.gudtSelectedVL.MAC.isEmpty());
        break;
    }

    if (!c.box) {
        ASSERT_TRUE(WaitUntil([this] { return Initialized(); }, 15000));
        EXPECT_EQ(wizardSecondVL, partner ? 1 : 0);
        EXPECT_TRUE(flow->ConnectionEstablished());
        return;
    }
    const int listsBefore = c.how == ChosenUnitCase::FromTheList ? 1 : 0;
    ASSERT_TRUE(WaitUntil([&] { return deviceListOpened == listsBefore + 1; }, 15000));
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The address, the row's MAC, then the unit's own where it shows one.
    const QString expected = c.bootErased ? QString::fromLatin1(c.box).arg(kDeviceIP, rowMac)
                                          : QString::fromLatin1(c.box).arg(kDeviceIP, rowMac, unitMac);
    EXPECT_EQ(boxes.shown().front().prompt, expected);
    EXPECT_EQ(boxes.shown().front().style, vbOKOnly + vbExclamation);
    // Nothing of the set-up ran for the unit, and the partner is still to be chosen.
    EXPECT_EQ(Count(QStringLiteral("Initialized")), 0);
    EXPECT_EQ(wizardSecondVL, 0);
    EXPECT_TRUE(g.gcolProfiles.empty());
    EXPECT_EQ(wizardToldOfLossAt, -1);
    EXPECT_TRUE(pendingAtTheNextList);
    EXPECT_FALSE(flow->ConnectionEstablished());
    EXPECT_FALSE(flow->mblnConnecting);
    EXPECT_NE(controller->ConnectionState(), vlConnected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenUnitTest,
    ::testing::Values(
        ChosenUnitCase{"TheRowsUnit", ChosenUnitCase::FromTheList, "unit", false, nullptr},
        ChosenUnitCase{"AnotherUnitAtTheRowsAddress", ChosenUnitCase::FromTheList, "02:56:58:AA:BB:CC", false,
                       vl::app::kNotTheChosenUnitText},
        ChosenUnitCase{"AUnitThatShowsNoMAC", ChosenUnitCase::FromTheList, "02:56:58:AA:BB:CC", true,
                       vl::app::kUnconfirmedUnitText},
        ChosenUnitCase{"ARowWhoseMACReadsErased", ChosenUnitCase::FromTheList, "FF:FF:FF:FF:FF:FF", true, nullptr},
        ChosenUnitCase{"AReconnectFindsAnotherUnit", ChosenUnitCase::Reconnect, "02:56:58:AA:BB:CC", false,
                       vl::app::kNotTheChosenUnitText},
        ChosenUnitCase{"AnAddressOnTheCommandLine", ChosenUnitCase::CommandLine, nullptr, false, nullptr}),
    [](const ::testing::TestParamInfo<ChosenUnitCase>& row) { return std::string(row.param.name); });

// A connection the flow asks for is being made from its Connect until it is settled, once:
// completed when its set-up has run to its end, or not when it ended first.
struct SettlingCase {
    const char* name;
    enum Unit { Answers, Absent, AnotherAtTheAddress } unit;
    enum During { Nothing, Rescan, ProgramEnd } during;  // while the download runs
    bool completed;
    const char* box;  // nullptr: none
};

void PrintTo(const SettlingCase& row, std::ostream* os) { *os << row.name; }

class SettlingTest : public ConnectionFlowTest, public ::testing::WithParamInterface<SettlingCase> {};

TEST_P(SettlingTest, TheConnectionBeingMadeIsSettledOnce)
{
    const SettlingCase& c = GetParam();
    vl::app::ConnectionGlobals& g = vl::app::ProgramConnectionGlobals();
    if (c.unit != SettlingCase::Absent) {
        vl::sim::Device& device = StartDevice(kDeviceIP);
        vl::sim::FaultRule slow;
        slow.fault = vl::sim::Fault::SlowDownload;
        slow.value = 100;
        device.SetFault(slow);
        // The row the operator chose names another unit than the one at its address.
        if (c.unit == SettlingCase::AnotherAtTheAddress)
            g.gudtSelectedVL.MAC = QStringLiteral("02:56:58:AA:BB:CC");
    }
    g.gudtSelectedVL.IP = c.unit == SettlingCase::Absent ? kAbsentIP : kDeviceIP;
    if (c.box)
        boxes.expect(QString::fromLatin1(c.box));
    CreateFlow();
    bool acted = c.during == SettlingCase::Nothing;
    const QMetaObject::Connection watch = QObject::connect(
        controller.get(), &clsEthernetController::ConnectionChanged, controller.get(), [&](vl::ConnectionState state) {
            if (state != vlInitializing || acted)
                return;
            acted = true;
            QTimer::singleShot(50, controller.get(), [&] {
                if (c.during == SettlingCase::Rescan)
                    flow->DisconnectAndRescan();
                else
                    flow->BeginProgramEnd();
            });
        });
    EXPECT_FALSE(flow->ConnectionBeingMade());
    flow->trmVLInitialize_Timer();
    EXPECT_TRUE(flow->ConnectionBeingMade());
    ASSERT_TRUE(WaitUntil([&] { return acted && !settled.empty(); }, 15000));
    // What follows the settling adds none: the list opened again, or, at the program's end, the
    // controller's own connection that the flow no longer acts on.
    if (c.during == SettlingCase::ProgramEnd) {
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000));
    } else if (!c.completed) {
        ASSERT_TRUE(WaitUntil([this] { return deviceListOpened == 2; }, 15000));
    }
    QCoreApplication::processEvents();
    QObject::disconnect(watch);

    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled.front().completed, c.completed);
    EXPECT_FALSE(settled.front().stillBeingMade);
    EXPECT_EQ(settled.front().initialized, c.completed);
    if (c.completed) {
        EXPECT_EQ(settled.front().state, vlConnected);
    }
    EXPECT_FALSE(flow->ConnectionBeingMade());
    EXPECT_EQ(boxes.shown().size(), c.box ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettlingTest,
    ::testing::Values(SettlingCase{"Completed", SettlingCase::Answers, SettlingCase::Nothing, true, nullptr},
                      SettlingCase{"TheAttemptFailed", SettlingCase::Absent, SettlingCase::Nothing, false, nullptr},
                      SettlingCase{"AnotherUnitWasRefused", SettlingCase::AnotherAtTheAddress, SettlingCase::Nothing,
                                   false, "The VL now at "},
                      SettlingCase{"TheOperatorScannedDuringTheDownload", SettlingCase::Answers, SettlingCase::Rescan,
                                   false, nullptr},
                      SettlingCase{"TheProgramsEndBeganDuringTheDownload", SettlingCase::Answers,
                                   SettlingCase::ProgramEnd, false, nullptr}),
    [](const ::testing::TestParamInfo<SettlingCase>& row) { return std::string(row.param.name); });

TEST_F(ConnectionFlowTest, LossBeforeAnyConnectionAndUnknownStatesAreIgnored)
{
    CreateFlow();
    flow->m_VL_ConnectionChanged(vlNotConnected);
    flow->m_VL_ConnectionChanged(static_cast<vl::ConnectionState>(7));
    flow->m_VL_ConnectionChanged(static_cast<vl::ConnectionState>(-1));
    EXPECT_FALSE(flow->trmVLInitialize().Enabled());
    EXPECT_TRUE(statusHistory.isEmpty());
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace vl::test
