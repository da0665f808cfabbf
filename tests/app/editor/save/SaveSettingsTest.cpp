#include "editor/SaveSettings.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"

#include "common/MasterLoginPassPhrase.h"
#include "platform/SteadyClock.h"
#include "sim/Device.h"
#include "sim/Fault.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/UnitChangingCodes.h"
#include "tests/support/WaitUntil.h"

#include "controller/KeptWrites.h"
#include "controller/Timings.h"
#include "controller/frmMain.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vl::test {
namespace {

using vl::app::ProgramState;
using vl::app::SettingsActions;

const QString kDeviceIP = QStringLiteral("10.77.0.21");
const QString kIllegalHead = QStringLiteral(
    "The configuration you have chosen is illegal. One of the two settings below need to be changed:\r\n\r\n");
const QString kDhcpConflict = QStringLiteral("DHCP Enabled = True\r\nMAC Address Selection = Dynamic MAC");
const QString kBridgeConflict = QStringLiteral("Network Type = Wireless Bridge\r\nMAC Address Selection = Dynamic MAC");
const QString kNotInitialized = QStringLiteral("The Ethernet Controller has not been initialized!");
const QString kSaveQuestion = QStringLiteral("Would you like to save the settings to the VL?");

// The main window's flags as ShowPanel found them while a save was running.
struct FlagsSeen {
    bool saving = false;
    bool suspendPolling = false;
    bool expectDisconnect = false;
    std::size_t boxesShown = 0;
};

// A controller (connected to a simulated device where a test needs one) and the procedures over
// a host that logs what the main window is asked to do.
class SaveSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vl::link::SetTimings(ShortLinkTimings());
        ProgramState() = {};
        ClearVLImages();
        vl::link::ForgetAllKeptWrites();
        controller = std::make_unique<clsEthernetController>();
        CreateActions();
    }

    void TearDown() override
    {
        actions.reset();
        controller.reset();
        device.reset();
        ProgramState() = {};
        vl::link::ResetTimings();
        ClearVLImages();
        vl::link::ForgetAllKeptWrites();
    }

    void CreateActions(int busyWaitMs = 100)
    {
        vl::app::SettingsHost host;
        host.controller = [this] { return controller.get(); };
        host.ShowPanel = [this](qint32 panel, bool skipCheck) {
            log << QStringLiteral("ShowPanel %1%2").arg(panel).arg(skipCheck ? " skip" : "");
            if (actions)
                flagsSeen.push_back({actions->mblnSavingSettings, suspendPolling, expectDisconnect, boxes.shown().size()});
            if (onShowPanel)
                onShowPanel();
            return panelValid;
        };
        host.currentPanel = [this] { return currentPanel; };
        host.setActivityText = [this](const QString& text) {
            log << "status " + text;
            if (onActivity)
                onActivity(text);
        };
        host.setWindowEnabled = [this](bool enabled) { log << (enabled ? "enabled" : "disabled"); };
        host.setBusyCursor = [this](bool busy) { log << (busy ? "hourglass" : "default pointer"); };
        host.setFocus = [this] { log << "focus"; };
        host.repaint = [this] { log << "repaint"; };
        host.stop_trmStatus = [this] { log << "stop trmStatus"; };
        host.stop_trmDiagnostic = [this] { log << "stop trmDiagnostic"; };
        host.stop_trmScanning = [this] { log << "stop trmScanning"; };
        host.mblnStatusPollBusy = [this] { return statusPollBusy; };
        host.mblnLinkTestBusy = [this] { return linkTestBusy; };
        host.RestartVL = [this](bool noReconnect, bool noWait) {
            log << QStringLiteral("RestartVL %1 %2 expect=%3").arg(noReconnect).arg(noWait).arg(expectDisconnect);
            return true;
        };
        host.blnSuspendPolling = &suspendPolling;
        host.mblnExpectDisconnect = &expectDisconnect;
        // As the main window's flow settles it, for this test's own flag.
        host.settleOwedReset = [this] { vl::app::SettleOwedReset(resetOnLeave, *controller); };
        actions = std::make_unique<SettingsActions>(host, busyWaitMs);
    }

    std::shared_ptr<clsParameter_1> Par() const { return controller->Parameter_1(); }

    void StartDevice(vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0))
    {
        config.address = QHostAddress(kDeviceIP);
        config.FillIdentityFromAddress();
        config.rebootMs = 300;
        device = std::make_unique<vl::sim::Device>(config);
        QString error;
        ASSERT_TRUE(device->PowerOn(&error)) << error.toStdString();
    }

    // Connected and unlocked for writes, as the program is after its start-up.
    void Connect()
    {
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        ASSERT_TRUE(controller->Connect(kDeviceIP, QString(), QString()));
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000));
    }

    bool Connected() const { return controller->ConnectionState() == vlConnected; }

    ScriptedMsgBoxes boxes;
    std::unique_ptr<vl::sim::Device> device;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<SettingsActions> actions;
    QStringList log;
    std::vector<FlagsSeen> flagsSeen;
    std::function<void()> onShowPanel;
    std::function<void(const QString&)> onActivity;
    bool panelValid = true;
    qint32 currentPanel = 1;
    bool statusPollBusy = false;
    bool linkTestBusy = false;
    bool suspendPolling = false;
    bool expectDisconnect = false;
    bool resetOnLeave = false;
};

// What the main window sees of a save that got past the illegal-combination checks and failed
// in the controller: quietened, written, the failure box, the panel re-shown, restored.
const QStringList kFailedSaveLog = {
    "ShowPanel 2",
    "hourglass",
    "repaint",
    "disabled",
    "status Downloading new settings...",
    "stop trmStatus",
    "stop trmDiagnostic",
    "stop trmScanning",
    "status Waiting for reboot...",
    "ShowPanel 2",
    "enabled",
    "default pointer",
    "focus",
    "repaint",
};

TEST_F(SaveSettingsTest, SaveWithoutConnectionShowsTheInitializationErrorAndRestoresTheWindow)
{
    currentPanel = 2;
    resetOnLeave = true;
    boxes.expect(kNotInitialized);

    EXPECT_FALSE(actions->SaveSettings());

    ASSERT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(boxes.shown()[0].prompt, kNotInitialized);
    EXPECT_EQ(boxes.shown()[0].title, "Initialization Error");
    EXPECT_EQ(boxes.shown()[0].style, vbOKOnly + vbCritical);
    EXPECT_EQ(log, kFailedSaveLog);
    // The panel is re-shown after the box, while the save still holds the window.
    ASSERT_EQ(flagsSeen.size(), 2U);
    EXPECT_TRUE(flagsSeen[1].saving);
    EXPECT_TRUE(flagsSeen[1].suspendPolling);
    EXPECT_TRUE(flagsSeen[1].expectDisconnect);
    EXPECT_EQ(flagsSeen[1].boxesShown, 1U);
    EXPECT_FALSE(actions->mblnSavingSettings);
    EXPECT_FALSE(suspendPolling);
    EXPECT_FALSE(expectDisconnect);
    EXPECT_TRUE(resetOnLeave) << "nothing reached a unit";

    // The menu item runs the same save and checks nothing itself.
    boxes.expect(kNotInitialized);
    actions->mnuCommandsSaveSettings_Click();
    EXPECT_EQ(boxes.shown().size(), 2U);
}

TEST_F(SaveSettingsTest, NoControllerIsReportedAsNoDevice)
{
    controller.reset();
    currentPanel = 2;
    boxes.expect(kNotInitialized);
    EXPECT_FALSE(actions->SaveSettings());
    EXPECT_EQ(log, kFailedSaveLog);
    EXPECT_EQ(actions->CalculateSerialDuration(), 0);
}

TEST_F(SaveSettingsTest, PanelThatRefusesItsContentsEndsTheSaveAtOnce)
{
    panelValid = false;
    resetOnLeave = true;
    ProgramState().options.glngEthernetMode = 7;
    Par()->set_lngEthernet_Mode(3);

    EXPECT_FALSE(actions->SaveSettings());

    EXPECT_EQ(log, QStringList{"ShowPanel 1"});
    EXPECT_EQ(Par()->lngEthernet_Mode(), 3);
    EXPECT_TRUE(resetOnLeave);
    EXPECT_FALSE(actions->mblnSavingSettings);
}

struct IllegalCase {
    const char* name;
    qint32 dhcp;
    qint32 networkType;
    qint32 whichMac;
    qint32 recordMac;  // the device's own selection, written when the option keeps it
    QString conflict;  // empty: no box, the save goes on
};

TEST_F(SaveSettingsTest, IllegalCombinationsOfDynamicMacAreRefusedWithOneBox)
{
    const IllegalCase cases[] = {
        {"DHCP with a dynamic MAC", 1, 4, 0, 1, kDhcpConflict},
        {"bridge with a dynamic MAC", 0, 6, 0, 1, kBridgeConflict},
        {"DHCP bridge: only the DHCP box", 1, 6, 0, 1, kDhcpConflict},
        {"bridge with the device's own MAC", 0, 6, 1, 0, QString()},
        // The operator's choice is judged: keeping the current setting (or an option past the
        // range) leaves the unit its own selection, dynamic or not, and refuses nothing.
        {"DHCP keeping a device's dynamic MAC", 1, 4, -1, 0, QString()},
        {"bridge keeping a device's dynamic MAC", 0, 6, -1, 0, QString()},
        {"DHCP keeping a device's fixed MAC", 1, 4, -1, 1, QString()},
        {"bridge keeping a device's fixed MAC", 0, 6, -1, 1, QString()},
        {"DHCP, option past the range, device on dynamic MAC", 1, 4, 3, 0, QString()},
        {"bridge, option past the range, device on dynamic MAC", 0, 6, 3, 0, QString()},
        {"DHCP, option past the range, device on a fixed MAC", 1, 4, 3, 1, QString()},
        {"bridge, option past the range, device on a fixed MAC", 0, 6, 3, 1, QString()},
    };
    for (const IllegalCase& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        resetOnLeave = true;
        ProgramState().options.glngWhichMAC = c.whichMac;
        ProgramState().options.glngEthernetMode = 7;
        Par()->set_lngDHCP_Enabled(c.dhcp);
        Par()->set_lngNetwork_Type(c.networkType);
        Par()->set_lngEthernet_Mode(3);
        Par()->set_lngWhich_MAC(c.recordMac);
        const std::size_t before = boxes.shown().size();
        boxes.expect(c.conflict.isEmpty() ? kNotInitialized : c.conflict);

        EXPECT_FALSE(actions->SaveSettings());

        ASSERT_EQ(boxes.shown().size(), before + 1);
        const MsgBoxCall& box = boxes.shown().back();
        if (c.conflict.isEmpty()) {
            EXPECT_EQ(box.title, "Initialization Error");
            EXPECT_EQ(Par()->lngEthernet_Mode(), 7);
            EXPECT_TRUE(resetOnLeave) << "nothing reached a unit";
            continue;
        }
        EXPECT_EQ(box.prompt, kIllegalHead + c.conflict);
        EXPECT_EQ(box.style, vbOKOnly + vbCritical);
        EXPECT_EQ(box.title, kDefaultMsgBoxTitle);
        // Refused before anything was copied or quietened.
        EXPECT_EQ(log, QStringList{"ShowPanel 1"});
        EXPECT_EQ(Par()->lngEthernet_Mode(), 3);
        EXPECT_EQ(Par()->lngWhich_MAC(), c.recordMac);
        EXPECT_TRUE(resetOnLeave);
    }
}

struct OptionsCase {
    const char* name;
    qint32 panel;
    qint32 whichMac, ethernetMode, pcCardSpeed, antenna, serialMode, serialMtu, serialTime;
    // Parameter_1 afterwards.
    qint32 recWhichMac, recEthernetMode, recPcCardSpeed, recAntenna, recMtu, recDuration;
};

// The record starts with values no option can give (9), MTU 700 and wait 9, at 9600 baud.
TEST_F(SaveSettingsTest, DeviceOptionsInRangeAreCopiedIntoTheRecord)
{
    const OptionsCase cases[] = {
        {"all keep the current setting", 1, -1, -1, -1, -1, -1, 0, 0, 9, 9, 9, 9, 700, 9},
        {"highest values, serial device defaults", 1, 2, 7, 2, 1, 0, 0, 0, 2, 7, 2, 1, 0, 0},
        {"lowest values", 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 700, 9},
        {"one past the range", 1, 3, 8, 3, 2, 2, 512, 1, 9, 9, 9, 9, 700, 9},
        {"custom serial at 9600 baud", 2, -1, -1, -1, -1, 1, 512, 1, 9, 9, 9, 9, 512, 3},
        {"custom serial without a wait", 2, -1, -1, -1, -1, 1, 256, 0, 9, 9, 9, 9, 256, 0},
        {"wizard keeps its custom serial values", 6, 2, 7, 2, 1, 1, 512, 1, 2, 7, 2, 1, 700, 9},
        {"wizard keeps its serial values over device defaults", 6, -1, -1, -1, -1, 0, 0, 0, 9, 9, 9, 9, 700, 9},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        currentPanel = c.panel;
        vl::app::ProgramOptions& options = ProgramState().options;
        options.glngWhichMAC = c.whichMac;
        options.glngEthernetMode = c.ethernetMode;
        options.glngPCCardSpeed = c.pcCardSpeed;
        options.glngAntenna = c.antenna;
        options.glngSerialMode = c.serialMode;
        options.glngSerial_MTUSize = c.serialMtu;
        options.glngSerial_Time = c.serialTime;
        const auto par = Par();
        par->set_lngDHCP_Enabled(0);
        par->set_lngNetwork_Type(4);
        par->set_lngWhich_MAC(9);
        par->set_lngEthernet_Mode(9);
        par->set_lngPC_Card_Connection_Speed(9);
        par->set_lngInternal_Antenna(9);
        par->set_lngSerial_MTU_Size_1(700);
        par->set_lngSerial_Duration_Time_1(9);
        par->set_lngBaud_Rate_1(9600);
        boxes.expect(kNotInitialized);

        EXPECT_FALSE(actions->SaveSettings());

        EXPECT_EQ(par->lngWhich_MAC(), c.recWhichMac);
        EXPECT_EQ(par->lngEthernet_Mode(), c.recEthernetMode);
        EXPECT_EQ(par->lngPC_Card_Connection_Speed(), c.recPcCardSpeed);
        EXPECT_EQ(par->lngInternal_Antenna(), c.recAntenna);
        EXPECT_EQ(par->lngSerial_MTU_Size_1(), c.recMtu);
        EXPECT_EQ(par->lngSerial_Duration_Time_1(), c.recDuration);
    }
}

TEST_F(SaveSettingsTest, WepKeysAreClearedOnlyWhenWepIsOff)
{
    const QString emptyKey = Par()->strWEP_Key(0);  // a zeroed record's key field
    for (const qint32 wepStatus : {0, 1}) {
        SCOPED_TRACE(wepStatus);
        const auto par = Par();
        par->set_lngWEP_Status(wepStatus);
        par->set_lngWEP_Index(2);
        for (qint32 key = 0; key < 4; ++key) {
            par->set_strWEP_Key(key, QStringLiteral("key-%1").arg(key));
            par->set_lngWEP_Length(key, 13);
            par->set_lngWEP_Encryption_Type(key, 1);
        }
        QStringList written;
        for (qint32 key = 0; key < 4; ++key)
            written << par->strWEP_Key(key);
        boxes.expect(kNotInitialized);

        EXPECT_FALSE(actions->SaveSettings());

        const bool cleared = wepStatus == 0;
        EXPECT_EQ(par->lngWEP_Index(), cleared ? 0 : 2);
        for (qint32 key = 0; key < 4; ++key) {
            EXPECT_EQ(par->strWEP_Key(key), cleared ? emptyKey : written[key]) << key;
            EXPECT_EQ(par->lngWEP_Length(key), cleared ? 0 : 13) << key;
            EXPECT_EQ(par->lngWEP_Encryption_Type(key), cleared ? 0 : 1) << key;
        }
    }
}

struct BusyCase {
    const char* name;
    bool statusPollBusy;
    bool linkTestBusy;
    bool waits;
};

// A poll or sample still running gets one wait, with events running, before the write; with the
// wire free (here: no connection) it does not last, as the write would wait its turn behind the
// poll's request anyway.
TEST_F(SaveSettingsTest, RunningPollOrSampleGetsOneWaitBeforeTheWrite)
{
    constexpr int kWaitMs = 150;
    CreateActions(kWaitMs);
    const BusyCase cases[] = {
        {"status poll running", true, false, true},
        {"link-test sample running", false, true, true},
        {"both", true, true, true},
        {"neither", false, false, false},
    };
    for (const BusyCase& c : cases) {
        SCOPED_TRACE(c.name);
        statusPollBusy = c.statusPollBusy;
        linkTestBusy = c.linkTestBusy;
        bool eventRan = false;
        std::uint32_t stoppedAt = 0;
        std::optional<std::uint32_t> waited;
        onActivity = [&](const QString& text) {
            if (text == "Downloading new settings...") {
                // Posted after the window's one look at its messages; only a wait runs it.
                QTimer::singleShot(0, [&eventRan] { eventRan = true; });
                stoppedAt = TickCount();
            } else if (text == "Waiting for reboot...") {
                waited = TicksSince(stoppedAt);
                EXPECT_EQ(eventRan, c.waits);
            }
        };
        boxes.expect(kNotInitialized);

        EXPECT_FALSE(actions->SaveSettings());

        ASSERT_TRUE(waited.has_value());
        EXPECT_LT(*waited, static_cast<std::uint32_t>(kWaitMs)) << "waited on a free wire";
        WaitUntil([&eventRan] { return eventRan; });
    }
}

struct DurationCase {
    qint32 serialTime;
    qint32 baud;
    qint32 expected;
};

TEST_F(SaveSettingsTest, SerialDurationIsTheOperatorValueRaisedToOneMillisecond)
{
    const DurationCase cases[] = {
        {1, 1200, 1},
        {1, 2400, 1},
        {1, 4800, 2},
        {1, 9600, 3},
        {1, 19200, 5},
        {1, 38400, 10},
        {1, 57600, 15},
        {1, 115200, 29},
        {100, 1200, 100},
        {100, 9600, 100},
        {100, 115200, 100},
        {1, 4000, 1},        // exactly one millisecond is long enough
        {1, 24000, 6},
        {1, 1012000, 254},   // 253 units come to a hair under a millisecond in this arithmetic
        {0, 9600, 0},        // no custom wait
        {3, 0, 3},           // no record loaded: any wait is long enough
        {2, -1, 2},          // an erased rate never reaches a millisecond: the operator's value
        {-4, 9600, 3},       // a negative value is raised like any short one
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 units at %2 baud").arg(c.serialTime).arg(c.baud).toStdString());
        ProgramState().options.glngSerial_Time = c.serialTime;
        Par()->set_lngBaud_Rate_1(c.baud);
        EXPECT_EQ(actions->CalculateSerialDuration(), c.expected);
    }
}

TEST_F(SaveSettingsTest, SuccessfulSaveReachesTheDeviceAndDropsTheConnectionSilently)
{
    StartDevice();
    Connect();
    resetOnLeave = true;
    ProgramState().options.glngWhichMAC = 2;
    ProgramState().options.glngAntenna = 1;
    // The open panel writes its edit when it is applied.
    onShowPanel = [this] { Par()->set_strVL_Name(QStringLiteral("Saved-VL")); };
    std::optional<bool> expectedAtLoss;
    QObject::connect(controller.get(), &clsEthernetController::ConnectionChanged, [&](vl::ConnectionState state) {
        if (state == vlNotConnected && !expectedAtLoss)
            expectedAtLoss = expectDisconnect;
    });

    EXPECT_TRUE(actions->SaveSettings());

    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(log.count("ShowPanel 1"), 1);
    ASSERT_TRUE(expectedAtLoss.has_value());
    EXPECT_TRUE(*expectedAtLoss);
    EXPECT_FALSE(Connected());
    EXPECT_EQ(log.mid(log.size() - 4), (QStringList{"enabled", "default pointer", "focus", "repaint"}));
    EXPECT_FALSE(actions->mblnSavingSettings);
    EXPECT_FALSE(suspendPolling);
    EXPECT_FALSE(expectDisconnect);
    EXPECT_FALSE(resetOnLeave);

    // The device runs with the new record after its reboot.
    ASSERT_TRUE(WaitUntil([this] { return device->Boots() == 2 && device->IsOn(); }, 10000));
    EXPECT_EQ(device->Record().vlName, "Saved-VL");
    EXPECT_EQ(device->Record().whichMac, 2);
    EXPECT_EQ(device->Record().internalAntenna, 1);
}

// A save that fails in the controller shows its box and keeps the connection. The reset a scan
// owes the unit is settled only by a write that reached it (here: erases it carried out). The
// box warns about the unit's settings only when something was erased or written: a save whose
// every erase was refused, or whose connection check was never answered, left the unit as it
// was, and its box says so.
TEST_F(SaveSettingsTest, FlashErrorShowsItsBoxAndKeepsTheConnection)
{
    const char* const kSaveFlashErrorText =
        "An error has occured during the flash up process!\r\n"
        "Please try saving the settings again before unplugging or restarting the VL!\r\n"
        "Failing to do so will cause the VL to go back to factory defaults.";
    const char* const kSaveNotStartedText =
        "An error has occured during the flash up process!\r\n"
        "The save could not start: nothing was erased or written.\r\n"
        "The VL is unchanged and keeps its settings.";
    // Eleven unanswered connection checks end quickly.
    vl::link::LinkTimings timings = ShortLinkTimings();
    timings.settingsPingWait = 200;
    vl::link::SetTimings(timings);
    const struct {
        const char* name;
        std::function<void(vl::sim::Device&)> arrange;
        const char* title;
        const char* text;
        bool owed;        // the reset a scan owes the unit, afterwards: nothing reached it
        bool sentChange;  // an erase, page write or reboot request went out (refused or not)
    } rows[] = {
        // Replaces the factory-defaults warning this row showed: nothing was erased.
        {"erases refused",
         [](vl::sim::Device& d) { d.SetFault(*vl::sim::ParseFaultRule(QStringLiteral("refuse-erase"))); },
         "Flash Error", kSaveNotStartedText, true, true},
        {"connection check never answered",
         [](vl::sim::Device& d) { d.SetFault(*vl::sim::ParseFaultRule(QStringLiteral("no-reply:cmd=19"))); },
         "Flash Error", kSaveNotStartedText, true, false},
        {"erases carried out, page writes refused",
         [](vl::sim::Device& d) { d.SetFault(*vl::sim::ParseFaultRule(QStringLiteral("nak:cmd=34"))); },
         "Flash Error", kSaveFlashErrorText, false, true},
        // A unit on neither parameter set: the device link refuses to write its erased records.
        {"records erased",
         [](vl::sim::Device& d) {
             d.GetFlash().Erase(vl::protocol::Area_Par1);
             d.GetFlash().Erase(vl::protocol::Area_Par2);
         },
         vl::app::kMemoryFaultTitle, vl::app::kMemoryFaultText, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A controller of its own, and nothing kept: what a failed write kept is not the next row's.
        vl::link::ForgetAllKeptWrites();
        actions.reset();
        controller.reset();
        ASSERT_TRUE(WaitUntil([] { return vl::link::CommunicationForm() == nullptr; }, 3000));
        controller = std::make_unique<clsEthernetController>();
        CreateActions();
        StartDevice();
        row.arrange(*device);
        Connect();
        currentPanel = 2;
        log.clear();
        resetOnLeave = true;
        device->ClearLog();
        const QByteArray flashBefore = device->GetFlash().Bytes();
        ScriptedMsgBoxes rowBoxes;
        rowBoxes.expect(QString::fromLatin1(row.text));

        EXPECT_FALSE(actions->SaveSettings());

        ASSERT_EQ(rowBoxes.shown().size(), 1U);
        EXPECT_EQ(rowBoxes.shown()[0].title, QString::fromLatin1(row.title));
        EXPECT_EQ(rowBoxes.shown()[0].prompt, QString::fromLatin1(row.text));
        EXPECT_EQ(rowBoxes.shown()[0].style, vbOKOnly + vbCritical);
        EXPECT_EQ(log, kFailedSaveLog);
        EXPECT_TRUE(Connected());
        EXPECT_FALSE(expectDisconnect);
        EXPECT_EQ(resetOnLeave, row.owed);
        EXPECT_EQ(!UnitChangingCodes(device->Log().TcpCodes()).isEmpty(), row.sentChange);
        if (row.owed) {
            EXPECT_EQ(device->GetFlash().Bytes(), flashBefore) << "the unit was changed";
            EXPECT_EQ(device->Boots(), 1) << "the unit was restarted";
        } else {
            EXPECT_NE(device->GetFlash().Bytes(), flashBefore) << "the row's fault changed nothing";
        }
        device.reset();
    }
}

TEST_F(SaveSettingsTest, DeclinedOldFirmwareWarningShowsNoBoxAndReshowsThePanel)
{
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
    config.firmwareVersion = QStringLiteral("2.1");
    StartDevice(config);
    Connect();
    currentPanel = 2;
    controller->GeneralInformation()->set_lngDirection(1);  // reached over the radio
    boxes.expect(QStringLiteral("Trying to rewrite any parts of the flash"), vbNo);
    resetOnLeave = true;

    EXPECT_FALSE(actions->SaveSettings());

    EXPECT_EQ(boxes.shown().size(), 1U);
    EXPECT_EQ(log, kFailedSaveLog);
    EXPECT_TRUE(Connected());
    EXPECT_TRUE(resetOnLeave) << "nothing reached the unit";
}

struct AskCase {
    const char* name;
    bool connect;
    bool panelValid;
    bool panelEdits;  // the open panel writes a typed value when applied
    std::optional<MsgBoxResult> answer;
    bool invalidBox;
    bool result;
    bool saves;
};

TEST_F(SaveSettingsTest, AskToSaveChangesAnswers)
{
    const AskCase cases[] = {
        {"not connected: go on, nothing asked", false, true, true, std::nullopt, false, true, false},
        {"nothing changed: go on, nothing asked", true, true, false, std::nullopt, false, true, false},
        {"typed edit, No: go on unsaved", true, true, true, vbNo, false, true, false},
        {"typed edit, Cancel: stop", true, true, true, vbCancel, false, false, false},
        {"typed edit, Yes: saved, then stop", true, true, true, vbYes, false, false, true},
        {"invalid panel, Yes: refused, stop", true, false, false, vbYes, true, false, false},
        {"invalid panel, No: go on", true, false, false, vbNo, false, true, false},
    };
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.connect) {
            StartDevice();
            Connect();
        }
        ASSERT_FALSE(controller->ParameterChanged());
        log.clear();
        panelValid = c.panelValid;
        onShowPanel = [this, &c] {
            if (c.panelEdits)
                Par()->set_strVL_Name(QStringLiteral("Typed-VL"));
        };
        if (c.answer)
            boxes.expect(kSaveQuestion, *c.answer);
        if (c.invalidBox)
            boxes.expect(QStringLiteral("Invalid settings have been selected!"));
        const std::size_t before = boxes.shown().size();

        EXPECT_EQ(actions->AskToSaveChanges(), c.result);

        if (c.answer) {
            const MsgBoxCall& question = boxes.shown()[before];
            EXPECT_EQ(question.prompt,
                      "You have made changes to the configuration of the VL. If you would like to keep "
                      "these settings,\r\nyou must save the settings before disconnecting from the VL.\r\n"
                      "Would you like to save the settings to the VL?");
            EXPECT_EQ(question.style, vbYesNoCancel);
            EXPECT_EQ(question.title, kDefaultMsgBoxTitle);
        }
        if (c.invalidBox) {
            EXPECT_EQ(boxes.shown().back().style, vbOKOnly + vbCritical);
        }
        EXPECT_EQ(log.contains("status Waiting for reboot..."), c.saves);
        EXPECT_EQ(log.count("ShowPanel 1"), c.connect ? (c.saves ? 2 : 1) : 0);
        if (c.saves) {
            EXPECT_EQ(log.first(2), (QStringList{"ShowPanel 1", "hourglass"}));
            EXPECT_EQ(log.back(), "default pointer");
            // The device is read afresh before the next request, which then goes on unasked.
            EXPECT_FALSE(Connected());
            EXPECT_TRUE(actions->AskToSaveChanges());
        } else {
            EXPECT_EQ(Connected(), c.connect);
        }

        controller.reset();
        device.reset();
        ClearVLImages();
        controller = std::make_unique<clsEthernetController>();
    }
}

// The save refuses the combination before it quietens the window; the question leaves no hourglass.
TEST_F(SaveSettingsTest, YesToTheQuestionWithAnIllegalCombinationLeavesTheDefaultPointer)
{
    StartDevice();
    Connect();
    ProgramState().options.glngWhichMAC = 0;
    onShowPanel = [this] { Par()->set_lngDHCP_Enabled(1); };
    boxes.expect(kSaveQuestion, vbYes);
    boxes.expect(kDhcpConflict);

    EXPECT_FALSE(actions->AskToSaveChanges());

    EXPECT_EQ(log, (QStringList{"ShowPanel 1", "hourglass", "ShowPanel 1", "default pointer"}));
    EXPECT_TRUE(Connected());
}

TEST_F(SaveSettingsTest, RefreshReconnectsOnlyOnYes)
{
    const QString question = QStringLiteral(
        "This will erase all changes that have been made since the last\r\n"
        "time the Ethernet Controller has been updated!\r\n"
        "Are you sure you wish to continue?");
    for (const MsgBoxResult answer : {vbYes, vbNo, vbCancel}) {
        SCOPED_TRACE(answer);
        log.clear();
        boxes.expect(question, answer);

        actions->RefreshSettings();

        EXPECT_EQ(boxes.shown().back().prompt, question);
        EXPECT_EQ(boxes.shown().back().title, "Refresh Settings");
        EXPECT_EQ(boxes.shown().back().style, vbYesNoCancel);
        // The restart runs with the loss announced, so it shows no "disconnected" box.
        EXPECT_EQ(log, answer == vbYes ? QStringList{"RestartVL 0 1 expect=1"} : QStringList{});
        EXPECT_FALSE(expectDisconnect);
    }
}

}  // namespace
}  // namespace vl::test
