// The Diagnostic Utility panel over the program's controller connected to a simulated device in
// this process: entering by network type, the sampler's ticks with scripted link tests, the
// scanning-for-connection state, the sample time, Clear, the link-quality sound and Scan.

#include "utilities/DiagnosticPanel.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "program/modGeneral.h"
#include "utilities/LinkQualityDisplay.h"
#include "utilities/frmSelectPeerNetwork.h"
#include "widgets/DeviceListGrid.h"

#include "common/MasterLoginPassPhrase.h"
#include "platform/Tone.h"
#include "sim/Device.h"
#include "tests/app/ProgramTestHome.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"
#include "tests/support/SimDevices.h"
#include "tests/support/WaitUntil.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsParameter_1.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

using vl::app::DiagnosticPanel;
using vl::sim::LinkTestAnswer;
namespace LinkQuality = vl::app::LinkQuality;

// Used both by the simulated device and by the controller's Connect, so both sides agree.
const QString kDeviceIP = QStringLiteral("10.77.0.11");

// Station -60 / -95 at 11 Mbps, partner -66 / -94 at 5.5 Mbps.
constexpr LinkTestAnswer kGood{-60, -95, 110, -66, -94, 55, false};
// The lost flag with every figure zero: the panel turns to scanning for a connection when it gets
// this answer.
constexpr LinkTestAnswer kLost{0, 0, 0, 0, 0, 0, true};

// Owns a simulated device, a logged-in controller connected to it, and the panel under test inside
// an owner widget. The host callbacks read fixture fields, so a test steers the shown panel, the
// status network type and suspended polling by assigning fields, and it reads back resetOnLeave
// and deferLog.
class DiagnosticPanelTest : public ::testing::Test {
protected:
    // The link's short timings for a device on its own: each connection is made quickly (the
    // panel's link tests wait the time the panel gives them).
    void SetUp() override
    {
        // Stops the test at once if the program's test home could not be set up.
        ASSERT_TRUE(home.IsValid());
        vl::link::SetTimings(NoDiscoveryAnswerTimings());
    }

    void TearDown() override
    {
        vl::SetBeepRecorder({});
        // Destroyed in reverse order of creation: the panel (through its owner) before the
        // controller its host hands out, and the controller before the device it is connected to.
        owner.reset();
        controller.reset();
        device.reset();
        // Puts the link's normal timings back for the next test.
        vl::link::ResetTimings();
    }

    // Starts the device with `networkType`, connects the controller and creates the panel.
    void Start(qint32 networkType = 4, vl::app::DiagnosticTimings timings = {})
    {
        // The device's network type is set in its config before it starts; Start(3) gives the
        // peer-to-peer device the Scan tests need.
        device = StartSimDevice(kDeviceIP, 0, [networkType](vl::sim::DeviceConfig& c) { c.networkType = networkType; });
        ASSERT_TRUE(device->IsOn());
        controller = std::make_unique<clsEthernetController>();
        ASSERT_TRUE(controller->LogIn(MasterLoginPassPhrase(), false));
        ASSERT_TRUE(controller->Connect(kDeviceIP, QString(), QString()));
        // Connect only starts the connection, so the panel is created once the controller reports
        // vlConnected.
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000));
        CreatePanel(timings);
    }

    // A new device, controller and panel, as for a test of its own.
    void Restart(qint32 networkType)
    {
        // Same teardown order as TearDown. currentPanel is put back because some rows' ways out
        // set it to 0.
        owner.reset();
        controller.reset();
        device.reset();
        currentPanel = vl::app::kDiagnosticUtilityPanel;
        Start(networkType);
    }

    void CreatePanel(vl::app::DiagnosticTimings timings = {})
    {
        // A fresh owner for each panel; Command1 and the panel are its children, so resetting
        // owner destroys both.
        owner = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(owner.get());
        command1 = new QPushButton(QStringLiteral("Command1"), owner.get());
        // Each callback reads its field on every call. controller may be null when CreatePanel is
        // used on its own, as in the no-device test.
        vl::app::DiagnosticPanelHost host;
        host.controller = [this] { return controller.get(); };
        host.currentPanel = [this] { return currentPanel; };
        host.statusNetworkType = [this] { return statusNetworkType; };
        host.suspendPolling = [this] { return suspended; };
        // These two only record what the panel asks for: a flag, and every deferral switch in
        // order.
        host.setResetOnLeave = [this] { resetOnLeave = true; };
        host.deferLossHandling = [this](bool deferred) { deferLog.push_back(deferred); };
        // Its focus policy is what the tests read: ClickFocus with a device, StrongFocus without
        // one.
        host.focusButton = command1;
        panel = new DiagnosticPanel(host, owner.get(), timings);
        layout->addWidget(command1);
        layout->addWidget(panel);
        // Shown, so visibility checks and grabbed pixels match what the operator sees.
        owner->show();
    }

    // Counts of the commands the device logged over TCP; they tell whether a tick or Scan actually
    // reached the device.
    int LinkTests() const { return static_cast<int>(device->Log().TcpCodes().count(protocol::Cmd_LinkTest)); }
    int PeerNamesSent() const { return static_cast<int>(device->Log().TcpCodes().count(protocol::Cmd_LinkTestPartner)); }

    // The test runs the sampler's ticks itself: its timer is held, so no tick of its own takes
    // a scripted answer.
    void HoldTheSampler() { panel->trmDiagnostic().set_Enabled(false); }

    // Enters the panel and runs the first tick, whose sample is dropped.
    void EnterAndDropTheFirstSample()
    {
        panel->DU_EnterPanel();
        HoldTheSampler();
        panel->trmDiagnostic_Timer();
        // This tick clears the skip flag, so the next Tick shows its figures.
        ASSERT_FALSE(panel->mblnSkipFirstSample());
    }

    void Tick(const LinkTestAnswer& answer)
    {
        // Added to the device's script just before the tick, so that tick's link test is answered
        // with this answer.
        device->Radio().linkTestScript.append(answer);
        panel->trmDiagnostic_Timer();
    }

    std::vector<QString> Numbers() const
    {
        // Station signal, noise and SNR, then the partner's, in the same order as Bars.
        return {panel->DU_lblStationSignalNumber->text(), panel->DU_lblStationNoiseNumber->text(),
                panel->DU_lblStationSNRNumber->text(),    panel->DU_lblPartnerSignalNumber->text(),
                panel->DU_lblPartnerNoiseNumber->text(),  panel->DU_lblPartnerSNRNumber->text()};
    }

    std::vector<QLabel*> Bars() const
    {
        return {panel->DU_picStationSignal, panel->DU_picStationNoise, panel->DU_picStationSNR,
                panel->DU_picPartnerSignal, panel->DU_picPartnerNoise, panel->DU_picPartnerSNR};
    }

    // The colour at scale x of a bar as the operator sees it.
    static QColor BarColourAt(QLabel* bar, int x) { return bar->grab().toImage().pixelColor(x, bar->height() / 2); }

    // Once the peer list is open, runs `whileOpen` and then `leave`, which closes it; without
    // `leave` the list is closed by its close box.
    void WhenThePeerListIsOpen(std::function<void()> whileOpen,
                               std::function<void(vl::app::frmSelectPeerNetwork&)> leave = {})
    {
        // The peer list is modal, so the test cannot act after opening it. Instead, a timer owned
        // by owner polls every 10 ms for it as the active modal widget and does nothing until it
        // appears.
        auto* timer = new QTimer(owner.get());
        QObject::connect(timer, &QTimer::timeout, timer,
                         [timer, whileOpen = std::move(whileOpen), leave = std::move(leave), this] {
                             auto* list = qobject_cast<vl::app::frmSelectPeerNetwork*>(QApplication::activeModalWidget());
                             if (!list)
                                 return;
                             // Stopped before the callbacks, so a later timeout cannot run them
                             // again while whileOpen waits in the event loop.
                             timer->stop();
                             // Kept for the test that checks the list's caption.
                             peerListCaption = list->windowTitle();
                             if (whileOpen)
                                 whileOpen();
                             if (leave)
                                 leave(*list);
                             else
                                 list->close();
                         });
        timer->start(10);
    }

    void CloseThePeerListWhenOpen(std::function<void()> whileOpen) { WhenThePeerListIsOpen(std::move(whileOpen)); }

    // Picks `peer` in the peer list with Select, as if the device had listed it.
    void PickInThePeerListWhenOpen(const QString& peer, std::function<void()> whileOpen = {})
    {
        // The test adds the peer row itself instead of waiting for the device to list peers. It
        // selects the matching row, starting from row 1 and matching on column 1, then presses
        // Select. An empty name adds and selects a row with an empty name.
        WhenThePeerListIsOpen(std::move(whileOpen), [peer](vl::app::frmSelectPeerNetwork& list) {
            list.AddPeerToList({peer, -60, -95, QStringLiteral("02:56:58:00:02:02")});
            for (int row = 1; row < list.flxVL->Rows(); ++row)
                if (list.flxVL->TextMatrix(row, 1) == peer)
                    list.flxVL->SelectRow(row);
            list.cmdSelect_Click();
        });
    }

    ProgramTestHome home;
    // Message boxes go to this script for the whole test.
    ScriptedMsgBoxes boxes;
    std::unique_ptr<vl::sim::Device> device;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<QWidget> owner;
    QPushButton* command1 = nullptr;
    DiagnosticPanel* panel = nullptr;
    // What the host reports as the shown panel; setting it to 0 makes the panel find itself off
    // screen.
    qint32 currentPanel = vl::app::kDiagnosticUtilityPanel;
    // The network type the host reports from status. With 3, an infrastructure device is treated
    // as peer to peer, as the peer-to-peer rows show.
    qint32 statusNetworkType = 0;
    bool suspended = false;
    bool resetOnLeave = false;
    // Each deferLossHandling argument in order: a Scan adds true while the list is open and false
    // after it closes.
    std::vector<bool> deferLog;
    QString peerListCaption;
};

TEST_F(DiagnosticPanelTest, AnInfrastructureDeviceIsSampledAndTheSecondTickShowsTheFirstFigures)
{
    Start(4);
    panel->DU_EnterPanel();
    // "1.0 sec." is the starting choice, matching an interval and sample time of 1000.
    EXPECT_EQ(panel->DU_cmbSampleTime->currentText(), "1.0 sec.");
    EXPECT_TRUE(panel->trmDiagnostic().Enabled());
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 1000);
    EXPECT_EQ(panel->glngDiagnosticSampleTime(), 1000);
    // Scan is hidden for an infrastructure device, which is sampled at once.
    EXPECT_FALSE(panel->DU_cmdScan->isVisibleTo(panel));
    EXPECT_TRUE(panel->DU_cmdClear->isEnabled());
    EXPECT_FALSE(vl::app::ComboLocked(panel->DU_cmbSampleTime));
    EXPECT_EQ(command1->focusPolicy(), Qt::ClickFocus);
    HoldTheSampler();

    // One scripted answer per tick: the first is dropped, the second is shown.
    device->Radio().linkTestScript = {kGood, kGood};
    panel->trmDiagnostic_Timer();
    EXPECT_EQ(LinkTests(), 1);
    EXPECT_TRUE(panel->DU_lblSentPackets->text().isEmpty());  // the first sample is dropped
    EXPECT_TRUE(panel->DU_lblStationName->text().isEmpty());
    // The sound timer starts on the first tick even though that sample is not shown.
    EXPECT_TRUE(panel->trmSound().Enabled());
    EXPECT_EQ(panel->trmSound().Interval(), 500);

    panel->trmDiagnostic_Timer();
    EXPECT_EQ(panel->DU_lblSentPackets->text(), "1");
    EXPECT_EQ(panel->DU_lblReceivedPackets->text(), "1");
    // Names and MAC addresses come from the simulated device's record and radio.
    EXPECT_EQ(panel->DU_lblStationName->text(), device->Record().vlName);
    EXPECT_EQ(panel->DU_lblStationMACAddress->text(), device->Record().macAddress);
    EXPECT_EQ(panel->DU_lblPartnerMACAddress->text(), device->Radio().partnerMacAddress);
    // SNR is signal minus noise: -60 - (-95) = 35 for the station, and -66 - (-94) = 28 for the
    // partner.
    EXPECT_EQ(Numbers(), (std::vector<QString>{"-60", "-95", "35", "-66", "-94", "28"}));
    EXPECT_EQ(panel->mlngStationSNR(), 35);
    // One sample at 11 Mbps puts 1 in the station's first rate row at 100%. The partner's 5.5 Mbps
    // goes into the second row, leaving its first at 0%.
    EXPECT_EQ(panel->DU_lblStationRate[0]->text(), "1");
    EXPECT_EQ(panel->DU_lblStationRatePercentage[0]->text(), "100%");
    EXPECT_EQ(panel->DU_lblPartnerRate[1]->text(), "1");  // 5.5 Mbps
    EXPECT_EQ(panel->DU_lblPartnerRatePercentage[1]->text(), "100%");
    EXPECT_EQ(panel->DU_lblPartnerRatePercentage[0]->text(), "0%");
    EXPECT_FALSE(panel->mblnLinkTestBusy());
    EXPECT_FALSE(panel->DU_frmScanningForConnection->isVisible());

    // The bars: station signal -60 green to 42, noise blue to 7, SNR 35 green; one pixel per unit.
    EXPECT_EQ(BarColourAt(panel->DU_picStationSignal, 40), LinkQuality::kGreen);
    // Just past the bar's end the label shows the editable background, so these two x values
    // bracket the end of the bar.
    EXPECT_EQ(BarColourAt(panel->DU_picStationSignal, 43), vl::app::EditableBackColor());
    EXPECT_EQ(BarColourAt(panel->DU_picStationNoise, 5), LinkQuality::kNoiseBlue);
    EXPECT_EQ(BarColourAt(panel->DU_picStationNoise, 8), vl::app::EditableBackColor());
    EXPECT_EQ(BarColourAt(panel->DU_picStationSNR, 33), LinkQuality::kGreen);
    EXPECT_EQ(BarColourAt(panel->DU_picPartnerSNR, 26), LinkQuality::kGreen);
}

TEST_F(DiagnosticPanelTest, TheSamplerTicksOnItsOwnAndCountsEverySample)
{
    vl::app::DiagnosticTimings quick;
    quick.intervalDivisor = 20;  // a tick every 50 ms; each link test may still wait 1000 ms
    Start(4, quick);
    // Five answers: the first tick's is dropped and the other four are counted, so the wait ends
    // when sent reads 4.
    device->Radio().linkTestScript = {kGood, kGood, {-70, -92, 20, -75, -93, 10, false}, kGood, {-80, -95, 10, -66, -94, 55, false}};
    panel->DU_EnterPanel();
    ASSERT_TRUE(WaitUntil([this] { return panel->DU_lblSentPackets->text() == "4"; }, 5000));
    EXPECT_EQ(panel->DU_lblReceivedPackets->text(), "4");
    // Station: 11, 2, 11, 1 Mbps; partner 5.5, 1, 5.5, 5.5 Mbps.
    const std::vector<QString> stationRates{panel->DU_lblStationRate[0]->text(), panel->DU_lblStationRate[1]->text(),
                                            panel->DU_lblStationRate[2]->text(), panel->DU_lblStationRate[3]->text()};
    // Counts per rate row: 11 Mbps twice (row 0, 2 of 4 = 50%), none at 5.5, and once each at 2
    // and at 1 Mbps (25%). The partner's 5.5 Mbps came three times, giving 3 and 75%.
    EXPECT_EQ(stationRates, (std::vector<QString>{"2", "0", "1", "1"}));
    EXPECT_EQ(panel->DU_lblStationRatePercentage[0]->text(), "50%");
    EXPECT_EQ(panel->DU_lblStationRatePercentage[2]->text(), "25%");
    EXPECT_EQ(panel->DU_lblPartnerRate[1]->text(), "3");
    EXPECT_EQ(panel->DU_lblPartnerRatePercentage[1]->text(), "75%");
    // The last answer's -80 is shown at once, since a fall is not held back.
    EXPECT_EQ(panel->DU_lblStationSignalNumber->text(), "-80");
    // High and low follow the counted samples: -60 is the highest and -80 the lowest.
    EXPECT_EQ(panel->Sampler().mobjStationDiagnostic.High_Signal(), -60);
    EXPECT_EQ(panel->Sampler().mobjStationDiagnostic.Low_Signal(), -80);
}

TEST_F(DiagnosticPanelTest, APeerToPeerDeviceWaitsForAPeerBeforeSampling)
{
    const struct {
        const char* name;
        qint32 type;
        qint32 statusType;
        bool scanShown;
        bool sampling;
    } rows[] = {
        {"peer to peer", 3, 0, true, false},
        {"infrastructure seen as peer to peer", 4, 3, true, false},
        {"infrastructure", 4, 4, false, true},
        {"bridge", 6, 0, false, true},
    };
    Start(4);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        controller->Parameter_1()->set_lngNetwork_Type(row.type);
        statusNetworkType = row.statusType;
        // Leaving and entering again makes the panel read the new types.
        panel->DU_LeavePanel();
        panel->DU_EnterPanel();
        EXPECT_EQ(panel->DU_cmdScan->isVisibleTo(panel), row.scanShown);
        EXPECT_EQ(panel->trmDiagnostic().Enabled(), row.sampling);
    }
    // With a partner chosen, a peer-to-peer device is sampled too.
    controller->Parameter_1()->set_lngNetwork_Type(3);
    // A partner name is enough for a peer-to-peer device to be sampled.
    panel->DU_lblPartnerName->setText(QStringLiteral("VL-Peer"));
    panel->DU_LeavePanel();
    panel->DU_EnterPanel();
    EXPECT_TRUE(panel->trmDiagnostic().Enabled());
}

TEST_F(DiagnosticPanelTest, WithoutADeviceThePanelIsLockedAndNothingIsSampled)
{
    CreatePanel();  // no controller
    panel->DU_EnterPanel();
    EXPECT_FALSE(panel->trmDiagnostic().Enabled());
    // The sample-time box is locked but stays enabled, and Clear is disabled.
    EXPECT_TRUE(vl::app::ComboLocked(panel->DU_cmbSampleTime));
    EXPECT_TRUE(panel->DU_cmbSampleTime->isEnabled());
    EXPECT_FALSE(panel->DU_cmdClear->isEnabled());
    EXPECT_FALSE(panel->DU_cmdScan->isVisibleTo(panel));
    EXPECT_EQ(command1->focusPolicy(), Qt::StrongFocus);
    // The bars take the locked colour both in their palette and in what is painted.
    EXPECT_EQ(panel->DU_picStationSignal->palette().color(QPalette::Window), vl::app::kLockedBackColor);
    EXPECT_EQ(BarColourAt(panel->DU_picPartnerSNR, 40), vl::app::kLockedBackColor);
    // A tick now (a timer left running) does nothing and sounds nothing.
    panel->trmDiagnostic_Timer();
    EXPECT_TRUE(panel->DU_lblSentPackets->text().isEmpty());
    EXPECT_FALSE(panel->trmSound().Enabled());
}

TEST_F(DiagnosticPanelTest, PauseStopsTheTicksAndTheSoundUntilAnotherTimeIsChosen)
{
    Start(4);
    panel->DU_EnterPanel();
    panel->trmDiagnostic_Timer();
    ASSERT_TRUE(panel->trmSound().Enabled());
    panel->DU_cmbSampleTime->setCurrentIndex(3);  // "Pause!"
    EXPECT_EQ(panel->DU_cmbSampleTime->currentText(), "Pause!");
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 0);  // no ticks, although enabled
    EXPECT_TRUE(panel->trmDiagnostic().Enabled());
    // The sample time follows the interval and reads 0 while paused.
    EXPECT_EQ(panel->glngDiagnosticSampleTime(), 0);
    // Pause stops the sound as well.
    EXPECT_FALSE(panel->trmSound().Enabled());

    panel->DU_cmbSampleTime->setCurrentIndex(2);  // "4.0 sec."
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 4000);
    EXPECT_EQ(panel->glngDiagnosticSampleTime(), 4000);

    // Chosen while the timer is off, the time only waits for the next start.
    panel->DU_LeavePanel();
    panel->DU_cmbSampleTime->setCurrentIndex(0);
    EXPECT_FALSE(panel->trmDiagnostic().Enabled());
    // The interval is updated although the timer stays off; index 0 gives 500.
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 500);
    // The choice is kept for the next entry.
    panel->DU_EnterPanel();
    EXPECT_EQ(panel->DU_cmbSampleTime->currentText(), ".50 sec.");
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 500);
}

TEST_F(DiagnosticPanelTest, ALostStationTurnsToScanningForConnectionUntilASignalReturns)
{
    Start(4);
    EnterAndDropTheFirstSample();
    // The figures of this sample are shown, so the station name is known before the loss.
    Tick(kGood);
    const QString stationName = panel->DU_lblStationName->text();
    ASSERT_FALSE(stationName.isEmpty());

    Tick(kLost);
    EXPECT_TRUE(panel->mblnScanningForConnection());
    EXPECT_TRUE(panel->DU_frmScanningForConnection->isVisible());
    EXPECT_EQ(panel->DU_lblScanningForConnection->text(), "Scanning for connection...");
    // Scanning slows the sampler to 4000 whatever time was chosen.
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 4000);
    EXPECT_EQ(panel->glngDiagnosticSampleTime(), 4000);
    EXPECT_TRUE(panel->trmScanning().Enabled());
    // The lost sample is counted as sent (2) but not as received (1).
    EXPECT_EQ(panel->DU_lblSentPackets->text(), "2");
    EXPECT_EQ(panel->DU_lblReceivedPackets->text(), "1");
    // The partner's name and MAC are cleared while the station's name stays.
    EXPECT_TRUE(panel->DU_lblPartnerName->text().isEmpty());
    EXPECT_TRUE(panel->DU_lblPartnerMACAddress->text().isEmpty());
    EXPECT_EQ(panel->DU_lblStationName->text(), stationName);
    // Six empty numbers, empty bars, SNR 0 and unframed bars.
    EXPECT_EQ(Numbers(), std::vector<QString>(6));
    for (QLabel* bar : Bars())
        EXPECT_TRUE(bar->pixmap().isNull()) << bar->objectName().toStdString();
    EXPECT_EQ(panel->mlngStationSNR(), 0);
    EXPECT_FALSE(panel->mblnBarsFramed());

    // The animation: the first picture at once, then every 500 ms, 1, 2, 3, 4, 1...
    ASSERT_TRUE(WaitUntil([this] { return panel->ScanningFrame() == 1; }, 1000));
    EXPECT_EQ(panel->trmScanning().Interval(), 500);
    // Saves a picture of the scanning state into the temp folder; the check is only that the save
    // succeeded.
    EXPECT_TRUE(owner->grab().save(QDir::temp().filePath(QStringLiteral("vantelo-diagnostic-scanning.png"))));
    // The scanning text fits inside its label.
    EXPECT_LE(panel->DU_lblScanningForConnection->sizeHint().width(), panel->DU_lblScanningForConnection->width());
    for (int i = 0; i < 4; ++i)
        panel->trmScanning_Timer();
    EXPECT_EQ(panel->ScanningFrame(), 1);
    // Switching it on again changes nothing: the animation is not restarted.
    panel->DU_SetScanningForConnection(true);
    EXPECT_EQ(panel->trmScanning().Interval(), 500);

    // A sample time chosen meanwhile waits for the state to end.
    panel->DU_cmbSampleTime->setCurrentIndex(0);
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 4000);
    // The new choice is taken as the sample time at once, while the timer keeps 4000 until the
    // scanning ends.
    EXPECT_EQ(panel->glngDiagnosticSampleTime(), 500);

    Tick({-70, -95, 110, -66, -94, 55, false});  // after no signal, shown at once
    EXPECT_FALSE(panel->mblnScanningForConnection());
    EXPECT_FALSE(panel->DU_frmScanningForConnection->isVisible());
    EXPECT_FALSE(panel->trmScanning().Enabled());
    // Ending the scanning applies the waiting 500.
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 500);
    EXPECT_EQ(panel->DU_lblStationSignalNumber->text(), "-70");
    EXPECT_TRUE(panel->mblnBarsFramed());
    EXPECT_EQ(panel->ScanningFrame(), 1);  // kept for the next period of scanning
}

TEST_F(DiagnosticPanelTest, PauseStopsTheSamplerAlsoWhileScanningForAConnection)
{
    Start(4);
    EnterAndDropTheFirstSample();
    Tick(kLost);
    ASSERT_TRUE(panel->mblnScanningForConnection());
    panel->DU_cmbSampleTime->setCurrentIndex(3);  // "Pause!"
    // Pause wins over the scanning pace: the interval is 0 and the sound is stopped.
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 0);
    EXPECT_EQ(panel->glngDiagnosticSampleTime(), 0);
    EXPECT_FALSE(panel->trmSound().Enabled());
    // Another time brings back the slow pace of scanning and its animation; the chosen time
    // waits for a signal.
    panel->DU_cmbSampleTime->setCurrentIndex(0);
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 4000);
    EXPECT_EQ(panel->glngDiagnosticSampleTime(), 500);
    // The scanning animation runs again together with the 4000 pace.
    EXPECT_TRUE(panel->trmScanning().Enabled());

    // Scanning ends with "Pause!" chosen: still no ticks.
    panel->DU_cmbSampleTime->setCurrentIndex(3);
    panel->DU_SetScanningForConnection(false);
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 0);
    EXPECT_EQ(panel->glngDiagnosticSampleTime(), 0);

    // A pause chosen while a tick waits holds when that tick's lost station starts the scanning.
    panel->DU_SetScanningForConnection(true);
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 0);
    EXPECT_TRUE(panel->DU_frmScanningForConnection->isVisible());
}

// Each way out of sampling stops the scanning animation: while scanning for a connection, or while
// a tick waits for a link test that comes back without a station (the tick then starts no
// animation for a sampler that no longer runs).
TEST_F(DiagnosticPanelTest, EveryWayOutOfTheLinkTestStopsTheScanningAnimation)
{
    struct Row {
        const char* name;
        qint32 networkType;
        bool scanningBefore;  // the last sample had no station
        bool duringTheWait;   // the way out is taken while the next tick waits
        std::function<void()> exit;
    };
    // Powers the device off and waits until the controller notices. An ASSERT inside this lambda
    // returns only from the lambda.
    const auto loseTheLink = [this] {
        device->PowerOff();
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() != vlConnected; }, 10000));
    };
    // As the main window's panel switch does.
    const auto leave = [this] {
        currentPanel = 0;
        panel->DU_LeavePanel();
    };
    const auto pause = [this] { panel->DU_cmbSampleTime->setCurrentIndex(3); };
    // A fault makes the device refuse the chosen peer name. The list is answered by the timer set
    // up before Scan opens it.
    const auto refusedPeer = [this] {
        device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("nak:cmd=97")));
        PickInThePeerListWhenOpen(QStringLiteral("VL-Peer"));
        panel->DU_cmdScan_Click();
    };
    const Row rows[] = {
        {"the link lost during the wait", 4, true, true, loseTheLink},
        {"the link lost during the wait, its loss handled at once", 4, false, true,
         [&] {
             loseTheLink();
             leave();
         }},
        {"the link found lost by a tick", 4, true, false,
         [&] {
             loseTheLink();
             panel->trmDiagnostic_Timer();
         }},
        {"the panel left during the wait", 4, false, true, leave},
        {"a tick that finds another panel shown", 4, true, false,
         [this] {
             currentPanel = 0;
             panel->trmDiagnostic_Timer();
         }},
        {"Pause chosen during the wait", 4, false, true, pause},
        {"Pause chosen while scanning", 4, true, false, pause},
        {"the main window closing, saving or opening the parameter list during the wait", 4, false, true,
         [this] { panel->StopSampler(); }},
        {"a peer name refused", 3, true, false, refusedPeer},
        {"a peer name refused during the wait", 3, false, true, refusedPeer},
        {"a peer with an empty name accepted", 3, true, false,
         [this] {
             PickInThePeerListWhenOpen(QString());
             panel->DU_cmdScan_Click();
         }},
        {"the link lost while the peer list is open", 3, true, false,
         [&] {
             CloseThePeerListWhenOpen(loseTheLink);
             panel->DU_cmdScan_Click();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a new device, controller and panel, so no fault, lost link or
        // shown-panel change from a previous row carries over.
        Restart(row.networkType);
        panel->DU_lblPartnerName->setText(QStringLiteral("VL-Peer"));  // a peer-to-peer link is sampled
        EnterAndDropTheFirstSample();
        // A lost answer starts the scanning animation and a good one leaves it off; the assert
        // checks the row's starting state.
        Tick(row.scanningBefore ? kLost : kGood);
        ASSERT_EQ(panel->trmScanning().Enabled(), row.scanningBefore);
        if (row.duringTheWait) {
            // A one-time delay fault slows the device's answer, so the tick below is still waiting
            // when the single-shot timer takes the way out. waiting records that the busy flag was
            // set at that moment.
            device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=86,value=300,times=1")));
            bool waiting = false;
            QTimer::singleShot(50, owner.get(), [&] {
                waiting = panel->mblnLinkTestBusy();
                row.exit();
            });
            // The delayed answer is a lost station, which would start the animation if the sampler
            // were still running.
            Tick(kLost);
            EXPECT_TRUE(waiting) << "the way out came after the tick";
        } else {
            row.exit();
        }
        // Whatever the way out, the animation ends off.
        EXPECT_FALSE(panel->trmScanning().Enabled());
    }
}

TEST_F(DiagnosticPanelTest, TheToneBeepsTwiceASecondWhateverTheSamplingPace)
{
    Start(4);
    int beeps = 0;
    vl::SetBeepRecorder([&beeps](int, int) { ++beeps; });
    // Sound turned on in the program's options.
    vl::app::ProgramState().options.glngUseSound = 1;
    const struct {
        int item;
        const char* text;
    } rows[] = {{0, ".50 sec."}, {1, "1.0 sec."}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        panel->DU_LeavePanel();
        // Chosen while the panel is left, so the choice applies at entry.
        panel->DU_cmbSampleTime->setCurrentIndex(row.item);
        beeps = 0;
        panel->DU_EnterPanel();
        ASSERT_EQ(panel->DU_cmbSampleTime->currentText(), row.text);
        // The first sample is dropped; the tone starts once a sample has been shown.
        if (!WaitUntil([&beeps] { return beeps >= 1; }, 5000)) {
            ADD_FAILURE() << "no beep";
            continue;
        }
        beeps = 0;
        // One every 500 ms: the next four well within 2.5 s.
        EXPECT_TRUE(WaitUntil([&beeps] { return beeps >= 4; }, 2500)) << beeps << " beeps";
    }
}

TEST_F(DiagnosticPanelTest, ClearEmptiesTheFiguresAndTheNextTickGoesOnFromTheLevelsShown)
{
    Start(4);
    EnterAndDropTheFirstSample();
    Tick(kGood);
    Tick(kGood);
    const QString partner = panel->DU_lblPartnerName->text();
    // Clicked like an operator would, so the button's signal runs the clear.
    QTest::mouseClick(panel->DU_cmdClear, Qt::LeftButton);
    EXPECT_EQ(panel->DU_lblSentPackets->text(), "0");
    EXPECT_EQ(panel->DU_lblReceivedPackets->text(), "0");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->DU_lblStationRate[i]->text(), "0");
        EXPECT_EQ(panel->DU_lblPartnerRatePercentage[i]->text(), "0%");
    }
    EXPECT_TRUE(panel->DU_lblStationName->text().isEmpty());
    EXPECT_TRUE(panel->DU_lblStationMACAddress->text().isEmpty());
    EXPECT_TRUE(panel->DU_lblPartnerMACAddress->text().isEmpty());
    // Clear keeps the partner's name.
    EXPECT_EQ(panel->DU_lblPartnerName->text(), partner);
    EXPECT_EQ(Numbers(), std::vector<QString>(6));
    for (QLabel* bar : Bars())
        EXPECT_TRUE(bar->pixmap().isNull());
    // The high-signal record is reset as well.
    EXPECT_EQ(panel->Sampler().mobjStationDiagnostic.High_Signal(), -999);

    // A rise after the clear is still held back against the level shown before it.
    Tick({-40, -95, 110, -66, -94, 55, false});
    EXPECT_EQ(panel->DU_lblSentPackets->text(), "1");
    // -40 would be a rise from -60, and it is shown as -60, the level before the clear. The packet
    // count starts over at 1.
    EXPECT_EQ(panel->DU_lblStationSignalNumber->text(), "-60");
}

TEST_F(DiagnosticPanelTest, LeavingStopsTheTimersAndATickOffThePanelStopsTheSampler)
{
    Start(4);
    EnterAndDropTheFirstSample();
    Tick(kLost);
    ASSERT_TRUE(panel->trmScanning().Enabled());
    panel->DU_LeavePanel();
    EXPECT_FALSE(panel->trmDiagnostic().Enabled());
    EXPECT_FALSE(panel->trmScanning().Enabled());
    EXPECT_FALSE(panel->trmSound().Enabled());
    EXPECT_FALSE(panel->mblnScanningForConnection());
    // Leaving also sets Scan's focus policy to ClickFocus.
    EXPECT_EQ(panel->DU_cmdScan->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(panel->DU_lblSentPackets->text(), "1");  // the figures stay

    panel->DU_EnterPanel();
    ASSERT_TRUE(panel->trmDiagnostic().Enabled());
    // Entered again, the host now reports another panel, and the next tick stops the sampler
    // without sending a link test.
    currentPanel = 0;
    const int before = LinkTests();
    panel->trmDiagnostic_Timer();
    EXPECT_FALSE(panel->trmDiagnostic().Enabled());
    EXPECT_EQ(LinkTests(), before);
}

TEST_F(DiagnosticPanelTest, TheBusyFlagCoversTheWaitForTheLinkTest)
{
    Start(4);
    // Without a times limit the delay holds every answer, so the 10 ms probe catches the busy flag
    // while the tick waits; the flag is cleared once the tick returns.
    device->SetFault(*vl::sim::ParseFaultRule(QStringLiteral("delay:cmd=86,value=300")));
    panel->DU_EnterPanel();
    HoldTheSampler();
    bool seenBusy = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { seenBusy = seenBusy || panel->mblnLinkTestBusy(); });
    probe.start(10);
    panel->trmDiagnostic_Timer();
    EXPECT_TRUE(seenBusy);
    EXPECT_FALSE(panel->mblnLinkTestBusy());
}

TEST_F(DiagnosticPanelTest, TheToneFollowsTheStationSNRAndIsSilentWhereThereIsNothingToJudge)
{
    Start(4);
    std::vector<std::pair<int, int>> tones;
    vl::SetBeepRecorder([&tones](int hz, int ms) { tones.emplace_back(hz, ms); });
    vl::app::ProgramState().options.glngUseSound = 1;
    vl::app::ProgramState().options.glngShowAveragedStats = 0;  // the noise as reported
    EnterAndDropTheFirstSample();

    const struct {
        LinkTestAnswer answer;
        int hz;
    } rows[] = {{{-60, -95, 110, -66, -94, 55, false}, 3520},  // SNR 35; each fall is shown at once
                {{-70, -95, 110, -66, -94, 55, false}, 880},   // 25
                {{-80, -95, 110, -66, -94, 55, false}, 220},   // 15
                {{-87, -95, 110, -66, -94, 55, false}, 110},   // 8
                {{-91, -95, 110, -66, -94, 55, false}, 40}};   // 4
    for (const auto& row : rows) {
        Tick(row.answer);
        // Only the tone of the explicit sound tick is compared.
        tones.clear();
        panel->trmSound_Timer();
        EXPECT_EQ(tones, (std::vector<std::pair<int, int>>{{row.hz, 250}})) << panel->mlngStationSNR();
    }

    const struct {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
    } silent[] = {
        {"the option off", [] { vl::app::ProgramState().options.glngUseSound = 0; },
         [] { vl::app::ProgramState().options.glngUseSound = 1; }},
        {"another panel", [this] { currentPanel = 0; }, [this] { currentPanel = 4; }},
    };
    // Each cause of silence is undone and one tone must come back, so the row shows that cause and
    // not a silence that sticks.
    for (const auto& row : silent) {
        SCOPED_TRACE(row.name);
        tones.clear();
        row.make();
        panel->trmSound_Timer();
        EXPECT_TRUE(tones.empty());
        row.undo();
        panel->trmSound_Timer();
        EXPECT_EQ(tones.size(), 1u);
    }

    // Suspended polling stops the tone; it stays silent after the suspension until a new sample.
    tones.clear();
    suspended = true;
    panel->trmSound_Timer();
    suspended = false;
    // One sound tick under suspension stops the sound timer and sets SNR to 0.
    EXPECT_FALSE(panel->trmSound().Enabled());
    EXPECT_EQ(panel->mlngStationSNR(), 0);
    panel->trmSound_Timer();
    EXPECT_TRUE(tones.empty());
    // A new sample brings the tone back.
    Tick(kGood);
    tones.clear();
    panel->trmSound_Timer();
    EXPECT_EQ(tones.size(), 1u);

    // A lost station: SNR 0, silence.
    Tick(kLost);
    tones.clear();
    panel->trmSound_Timer();
    EXPECT_TRUE(tones.empty());

    // After a disconnect: silence, also when the sampler ticks meanwhile.
    Tick(kGood);
    controller->Disconnect();
    ASSERT_NE(controller->ConnectionState(), vlConnected);
    // The tick after the disconnect sets SNR to 0 and stops the sound timer.
    panel->trmDiagnostic_Timer();
    tones.clear();
    panel->trmSound_Timer();
    EXPECT_TRUE(tones.empty());
    EXPECT_EQ(panel->mlngStationSNR(), 0);
    EXPECT_FALSE(panel->trmSound().Enabled());
}

TEST_F(DiagnosticPanelTest, ScanSendsTheChosenPeerAndTheNextLinkTestsReportIt)
{
    Start(3);
    panel->DU_EnterPanel();
    ASSERT_TRUE(panel->DU_cmdScan->isVisibleTo(panel));
    // No partner yet, so a peer-to-peer device is not sampled.
    ASSERT_FALSE(panel->trmDiagnostic().Enabled());
    // While the list is open, Scan is disabled and loss handling has been deferred.
    PickInThePeerListWhenOpen(QStringLiteral("VL-Peer2"), [this] {
        EXPECT_FALSE(panel->DU_cmdScan->isEnabled());
        EXPECT_EQ(deferLog, std::vector<bool>{true});
    });
    QTest::mouseClick(panel->DU_cmdScan, Qt::LeftButton);

    EXPECT_EQ(peerListCaption, "Select Peer Network");
    // After the choice: deferral lifted, reset-on-leave requested, the name on the device and in
    // the label, Scan enabled, and sampling started at 1000 with cleared counters.
    EXPECT_EQ(deferLog, (std::vector<bool>{true, false}));
    EXPECT_TRUE(resetOnLeave);
    EXPECT_EQ(device->Radio().partnerName, "VL-Peer2");
    EXPECT_EQ(panel->DU_lblPartnerName->text(), "VL-Peer2");
    EXPECT_TRUE(panel->DU_cmdScan->isEnabled());
    EXPECT_TRUE(panel->trmDiagnostic().Enabled());
    EXPECT_EQ(panel->trmDiagnostic().Interval(), 1000);
    EXPECT_EQ(panel->DU_lblSentPackets->text(), "0");  // the statistics start again
    HoldTheSampler();

    panel->trmDiagnostic_Timer();  // dropped: the first after entering
    Tick(kGood);
    EXPECT_EQ(panel->DU_lblPartnerName->text(), "VL-Peer2");
    EXPECT_EQ(panel->DU_lblSentPackets->text(), "1");
    // Exactly one peer name reached the device in the whole test.
    EXPECT_EQ(PeerNamesSent(), 1);
}

TEST_F(DiagnosticPanelTest, APeerListClosedWithoutAChoiceSendsNothingAndTheSamplingGoesOn)
{
    Start(3);
    device->Radio().partnerName = QStringLiteral("VL-Peer");  // the partner the device links with
    const struct {
        const char* name;
        std::function<void(vl::app::frmSelectPeerNetwork&)> leave;
    } rows[] = {
        {"Cancel", [](vl::app::frmSelectPeerNetwork& list) { list.cmdCancel->click(); }},
        {"the close box", [](vl::app::frmSelectPeerNetwork& list) { list.close(); }},
        {"Select with no row chosen", [](vl::app::frmSelectPeerNetwork& list) { list.cmdSelect_Click(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A peer of another device is still the program's last choice.
        vl::app::ProgramConnectionGlobals().gudtSelectedPeer.Peer_Name = QStringLiteral("Other-Peer");
        // The partner name makes the peer-to-peer device sampled at entry.
        panel->DU_lblPartnerName->setText(QStringLiteral("VL-Peer"));
        panel->DU_LeavePanel();
        EnterAndDropTheFirstSample();
        Tick(kGood);
        const QString partner = panel->DU_lblPartnerName->text();
        ASSERT_FALSE(partner.isEmpty());
        const QString sent = panel->DU_lblSentPackets->text();
        // Turned back on after the hold, so the test can see that closing the list leaves it
        // running.
        panel->trmDiagnostic().set_Enabled(true);
        // Cleared so PeerNamesSent counts only what this Scan sends.
        device->ClearLog();
        WhenThePeerListIsOpen({}, row.leave);
        panel->DU_cmdScan_Click();
        EXPECT_EQ(PeerNamesSent(), 0);
        EXPECT_EQ(panel->DU_lblPartnerName->text(), partner);
        EXPECT_TRUE(panel->trmDiagnostic().Enabled());
        EXPECT_EQ(panel->DU_lblSentPackets->text(), sent);  // no clear
        EXPECT_TRUE(panel->DU_cmdScan->isEnabled());
    }
    // Nothing sampled before the list opened: nothing sampled after it.
    panel->DU_lblPartnerName->clear();
    panel->DU_LeavePanel();
    panel->DU_EnterPanel();
    ASSERT_FALSE(panel->trmDiagnostic().Enabled());
    WhenThePeerListIsOpen({}, [](vl::app::frmSelectPeerNetwork& list) { list.cmdCancel->click(); });
    panel->DU_cmdScan_Click();
    EXPECT_EQ(PeerNamesSent(), 0);
    EXPECT_FALSE(panel->trmDiagnostic().Enabled());
}

TEST_F(DiagnosticPanelTest, ARefusedPeerNameLeavesTheSamplerStopped)
{
    Start(3);
    const struct {
        const char* name;
        QString peer;
        const char* fault;
        int sent;
    } rows[] = {
        {"a name the device refuses", QStringLiteral("VL-Peer"), "nak:cmd=97", 1},
        {"a name with ] is not sent", QStringLiteral("VL]x"), nullptr, 0},
        {"a name with LF is not sent", QStringLiteral("VL\nx"), nullptr, 0},
        {"a name with CR is not sent", QStringLiteral("VL\rx"), nullptr, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        device->ClearFaults();
        device->ClearLog();
        if (row.fault)
            device->SetFault(*vl::sim::ParseFaultRule(QString::fromLatin1(row.fault)));
        panel->DU_lblPartnerName->setText(QStringLiteral("Before"));
        panel->DU_LeavePanel();
        EnterAndDropTheFirstSample();
        Tick(kGood);
        // A nonzero SNR, so its drop to 0 shows.
        ASSERT_NE(panel->mlngStationSNR(), 0);
        const QString sent = panel->DU_lblSentPackets->text();
        PickInThePeerListWhenOpen(row.peer);
        panel->DU_cmdScan_Click();
        EXPECT_EQ(PeerNamesSent(), row.sent);
        // The label shows the chosen name even when it was refused.
        EXPECT_EQ(panel->DU_lblPartnerName->text(), row.peer);
        EXPECT_TRUE(panel->DU_cmdScan->isEnabled());
        EXPECT_FALSE(panel->trmDiagnostic().Enabled());
        EXPECT_FALSE(panel->trmSound().Enabled());
        EXPECT_EQ(panel->mlngStationSNR(), 0);
        EXPECT_EQ(panel->DU_lblSentPackets->text(), sent);  // no clear
    }
}

// The loss is handed to the connection handling when the list has closed; the panel sends
// nothing and stops sampling.
TEST_F(DiagnosticPanelTest, TheConnectionLostWhileThePeerListIsOpenIsHandedOnWhenItCloses)
{
    Start(3);
    panel->DU_EnterPanel();
    // While the list is open, the device goes off and the program's selected peer is set. After
    // the close box, nothing is sent and the partner label stays empty.
    CloseThePeerListWhenOpen([this] {
        device->PowerOff();
        EXPECT_TRUE(WaitUntil([this] { return controller->ConnectionState() != vlConnected; }, 10000));
        vl::app::ProgramConnectionGlobals().gudtSelectedPeer.Peer_Name = QStringLiteral("VL-Peer");
    });
    panel->DU_cmdScan_Click();
    // Deferral was asked for when the list opened and lifted when it closed, although the
    // connection was lost in between.
    EXPECT_EQ(deferLog, (std::vector<bool>{true, false}));
    EXPECT_EQ(PeerNamesSent(), 0);
    EXPECT_TRUE(panel->DU_cmdScan->isEnabled());
    EXPECT_TRUE(panel->DU_lblPartnerName->text().isEmpty());
    EXPECT_FALSE(panel->trmDiagnostic().Enabled());
}

}  // namespace
}  // namespace vl::test
