/*
 * Tests a general information panel against a simulated device reached over a real controller
 * connection. The fixture sets short link timings, powers a simulated device at one fixed address,
 * connects a controller, then builds the panel with host callbacks that read the fixture's own
 * fields. Tests therefore steer polling by assigning suspendPolling, currentPanel or selectedIP.
 * They count what the panel asked for through the device's request log, measured from the last
 * Mark(). Some tests let the status timer run and wait on its results. Others stop it and call
 * trmStatus_Timer() by hand, so each poll is one known request.
 */
#include "shell/GeneralInformationPanel.h"

#include "sim/Device.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/WaitUntil.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include "tests/support/ShortLinkTimings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vl::test {
namespace {

namespace proto = vl::protocol;
using vl::app::GeneralInformationPanel;

// Every simulated device here takes this address, and it is also the IP the host reports as
// selected until a test clears selectedIP.
const QString kDeviceIP = QStringLiteral("10.77.0.21");

// A controller connected to one simulated device, and the panel over it with short poll times.
class GeneralInformationPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Short timings let connecting and polling finish within the WaitUntil limits; TearDown
        // restores the defaults.
        vl::link::SetTimings(vl::test::ShortLinkTimings());
    }

    void TearDown() override
    {
        // The panel goes first because its host callbacks return controller.get(); the controller
        // then goes before the timings are reset.
        panel.reset();
        controller.reset();
        vl::link::ResetTimings();
        ClearVLImages();
    }

    void StartDevice(vl::sim::DeviceConfig config)
    {
        // Whatever address the config carried is replaced, and the identity is derived from it, so
        // the device always answers at kDeviceIP.
        config.address = QHostAddress(kDeviceIP);
        config.FillIdentityFromAddress();
        sim = std::make_unique<vl::sim::Device>(config);
        QString error;
        // A failed ASSERT here returns only from this helper, and gtest records it as a fatal
        // failure.
        ASSERT_TRUE(sim->PowerOn(&error)) << error.toStdString();
    }

    void Connect()
    {
        controller = std::make_unique<clsEthernetController>();
        ASSERT_TRUE(controller->Connect(kDeviceIP, QString(), QString()));
        // Connecting is asynchronous: this waits up to 15000 ms for the connected state, then
        // marks the log so the connect traffic is not counted as panel requests.
        ASSERT_TRUE(WaitUntil([this] { return controller->ConnectionState() == vlConnected; }, 15000));
        Mark();
    }

    // The second value is the status poll interval, which the poll test checks as Interval() ==
    // 40.
    void CreatePanel(vl::app::GeneralInformationTimings timings = {10, 40, 300})
    {
        vl::app::GeneralInformationHost host;
        // Each callback reads the fixture field at call time, so a test changes the panel's view
        // mid-run by plain assignment.
        host.controller = [this] { return controller.get(); };
        host.suspendPolling = [this] { return suspendPolling; };
        host.currentPanel = [this] { return currentPanel; };
        host.selectedVLIP = [this] { return selectedIP; };
        panel = std::make_unique<GeneralInformationPanel>(host, nullptr, timings);
        panel->resize(panel->sizeHint());
        panel->show();
    }

    // The panel filled for a connected device, its poll stopped so a test drives the ticks.
    void FillWithoutPoll()
    {
        // A 60000 ms interval plus the disabled timer means no tick arrives on its own; the fill's
        // own status read comes before Mark() and is not counted.
        CreatePanel({10, 60000, 300});
        panel->GI_ShowInformation();
        panel->trmStatus().set_Enabled(false);
        Mark();
    }

    // Requests the device received since the last mark.
    void Mark() { mark = sim->Log().TcpCodes().size(); }
    int Requests(int code) const
    {
        const QVector<int> codes = sim->Log().TcpCodes();
        // qMin keeps the start inside the log. Example: with codes [status, linktest, status] and
        // mark 1, counting starts at index 1 and Requests(status) is 1.
        return static_cast<int>(std::count(codes.begin() + qMin(mark, codes.size()), codes.end(), code));
    }
    // isVisibleTo checks visibility relative to the panel, so it reflects the panel's own hiding
    // of the radio fields.
    bool RadioShown() const { return panel->GI_txtAPName->isVisibleTo(panel.get()); }

    ScriptedMsgBoxes boxes;
    std::unique_ptr<vl::sim::Device> sim;
    std::unique_ptr<clsEthernetController> controller;
    std::unique_ptr<GeneralInformationPanel> panel;
    bool suspendPolling = false;
    qint32 currentPanel = 0;
    QString selectedIP = kDeviceIP;
    qsizetype mark = 0;
};

TEST_F(GeneralInformationPanelTest, FillsIdentityAndConnectionBoxFromTheDevice)
{
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
    config.vlName = QStringLiteral("Dock <b>3</b>");
    config.firmwareVersion = QStringLiteral("3.17");
    StartDevice(config);
    Connect();
    CreatePanel();
    // Before any fill, the status label shows "Not Connected".
    EXPECT_EQ(panel->GI_lblCurrentStatus->text(), "Not Connected");
    panel->GI_ShowInformation();
    panel->GC_ShowConnectionInfo();

    EXPECT_EQ(panel->GI_txtSerialNumber->text(), sim->Record().serialNumber);
    EXPECT_FALSE(panel->GI_txtSerialNumber->text().isEmpty());
    EXPECT_EQ(panel->GI_txtModelName->text(), "VL-2400");
    EXPECT_EQ(panel->GI_txtManufacturingDate->text(), "3/14/2003");
    EXPECT_EQ(panel->GI_txtFirmwareVersion->text(), "3.17");
    EXPECT_EQ(panel->GI_txtFirmwareDate->text(), config.firmwareDate);
    // The name's markup must appear as literal text in the box.
    EXPECT_EQ(panel->GC_txtInformation[2]->text(), "Dock <b>3</b>");
    EXPECT_EQ(panel->GC_txtInformation[3]->text(), kDeviceIP);
    const auto info = controller->GeneralInformation();
    EXPECT_EQ(panel->GC_txtInformation[0]->text(), info->strHostName());
    EXPECT_EQ(panel->GC_txtInformation[1]->text(), info->strHostIP());
    EXPECT_EQ(panel->GI_lblAPName->text(), "AP Name:");

    // The first poll comes at once and fills the radio fields.
    sim->Radio().rssi = -55;
    // The rssi is set before the first poll reads it, so the label and the signal indicator show
    // -55.
    ASSERT_TRUE(WaitUntil([this] { return panel->GI_lblCurrentStatus->text() == "Associated"; }));
    EXPECT_EQ(panel->GI_txtAPName->text(), sim->Radio().apName);
    EXPECT_EQ(panel->GI_txtNetworkName->text(), "Office");
    EXPECT_EQ(panel->GI_txtNetworkType->text(), "Infrastructure");
    EXPECT_EQ(panel->GI_txtChannelID->text(), "6");
    EXPECT_EQ(panel->GI_lblSignalStrengthIndicator->text(), "-55");
    EXPECT_FALSE(panel->GI_picSignalStrength->pixmap().isNull());
    EXPECT_EQ(panel->mlngStatusNetworkType(), 4);

    // Look at it: every text must fit its box.
    const QString shot = QDir::temp().filePath(QStringLiteral("gipanel.png"));
    // The screenshot goes to the temp folder for a person to view; the loops below check that no
    // text is wider than its box.
    ASSERT_TRUE(panel->grab().save(shot));
    for (QLineEdit* box : panel->findChildren<QLineEdit*>())
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), box->width()) << box->text().toStdString();
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        // The signal picture is skipped, because its size hint comes from the pixmap, not from
        // text.
        if (label->isVisible() && label != panel->GI_picSignalStrength) {
            EXPECT_LE(label->sizeHint().width(), label->width()) << label->text().toStdString();
        }
    }
}

TEST_F(GeneralInformationPanelTest, PollQueriesStatusEveryIntervalAndStopsOffThePanel)
{
    StartDevice(vl::sim::DeviceConfig::ForIndex(0));
    Connect();
    CreatePanel();
    panel->GI_ShowInformation();
    // With the 40 ms interval, four status requests come quickly; an infrastructure device gets no
    // link test.
    ASSERT_TRUE(WaitUntil([this] { return Requests(proto::Cmd_Status) >= 4; }));
    EXPECT_EQ(panel->trmStatus().Interval(), 40);
    EXPECT_EQ(Requests(proto::Cmd_LinkTest), 0);

    // Suspended: the timer keeps ticking without asking the device.
    suspendPolling = true;
    // Waiting until no poll is busy, then 60 ms more, lets an in-flight request land before the
    // mark. The 200 ms window then spans about five ticks that must send nothing.
    ASSERT_TRUE(WaitUntil([this] { return !panel->mblnStatusPollBusy(); }));
    vl::Delay(60);
    Mark();
    vl::Delay(200);
    EXPECT_EQ(Requests(proto::Cmd_Status), 0);
    EXPECT_TRUE(panel->trmStatus().Enabled());

    // Another panel: the next tick stops the timer.
    suspendPolling = false;
    currentPanel = 1;
    // Only currentPanel changed, so stopping the timer is the reaction to leaving panel 0.
    ASSERT_TRUE(WaitUntil([this] { return !panel->trmStatus().Enabled(); }));

    // Back on panel 0, filling again restarts it.
    currentPanel = 0;
    Mark();
    panel->GI_ShowInformation();
    EXPECT_TRUE(panel->trmStatus().Enabled());
    ASSERT_TRUE(WaitUntil([this] { return Requests(proto::Cmd_Status) >= 3; }));

    // Clearing stops the poll.
    panel->GI_ClearInformation();
    EXPECT_FALSE(panel->trmStatus().Enabled());
    EXPECT_EQ(panel->GI_lblCurrentStatus->text(), "Not Associated");
    EXPECT_TRUE(panel->GI_txtSerialNumber->text().isEmpty());
}

TEST_F(GeneralInformationPanelTest, StationKeepsValuesForTwoMissesAndClearsOnTheThird)
{
    StartDevice(vl::sim::DeviceConfig::ForIndex(0));
    Connect();
    FillWithoutPoll();

    // Each way a reading is not associated.
    struct Miss {
        const char* name;
        std::function<void(vl::sim::RadioState&)> spoil;
    };
    const Miss misses[] = {
        {"empty AP name", [](vl::sim::RadioState& r) { r.apName.clear(); }},
        {"signal 0", [](vl::sim::RadioState& r) { r.rssi = 0; }},
    };
    for (const Miss& miss : misses) {
        SCOPED_TRACE(miss.name);
        // Each case starts from the default radio state with a real signal, so the first tick
        // associates and fills AP-1.
        sim->Radio() = vl::sim::RadioState{};
        sim->Radio().rssi = -60;
        panel->trmStatus_Timer();
        ASSERT_EQ(panel->GI_lblCurrentStatus->text(), "Associated");
        miss.spoil(sim->Radio());
        // The first two misses keep the last good values on screen.
        for (int poll = 1; poll <= 2; ++poll) {
            panel->trmStatus_Timer();
            EXPECT_EQ(panel->GI_lblCurrentStatus->text(), "Associated") << "poll " << poll;
            EXPECT_EQ(panel->GI_txtAPName->text(), "AP-1");
        }
        panel->trmStatus_Timer();
        EXPECT_EQ(panel->GI_lblCurrentStatus->text(), "Not Associated");
        EXPECT_TRUE(panel->GI_txtAPName->text().isEmpty());
        EXPECT_TRUE(panel->GI_txtChannelID->text().isEmpty());
        EXPECT_TRUE(panel->GI_lblSignalStrengthIndicator->text().isEmpty());
        // Not associated: the next miss clears at once (nothing to keep), the fields stay empty.
        panel->trmStatus_Timer();
        EXPECT_EQ(panel->GI_lblCurrentStatus->text(), "Not Associated");
    }
    // Each case ticks 1 + 2 + 1 + 1 = 5 times, so the two cases give 10 status requests.
    EXPECT_EQ(Requests(proto::Cmd_Status), 10);
    EXPECT_FALSE(panel->mblnStatusPollBusy());
}

TEST_F(GeneralInformationPanelTest, SignalLabelIsLimitedWhileStatisticsKeepTheRawValue)
{
    StartDevice(vl::sim::DeviceConfig::ForIndex(0));
    Connect();
    FillWithoutPoll();
    struct Case {
        int rssi;
        const char* shown;
    };
    // The label is held between -102 and -10, while Last_Signal keeps the raw reading, as the
    // cases show: -5 shows "-10", -110 shows "-102", and -70 is unchanged.
    for (const Case c : {Case{-5, "-10"}, Case{-110, "-102"}, Case{-70, "-70"}}) {
        sim->Radio().rssi = c.rssi;
        panel->trmStatus_Timer();
        EXPECT_EQ(panel->GI_lblSignalStrengthIndicator->text(), c.shown) << c.rssi;
        EXPECT_EQ(panel->mobjSignalDiagnostic().Last_Signal(), c.rssi);
    }
    // High and low come from the raw values -5 and -110, not from the limited label values.
    EXPECT_EQ(panel->mobjSignalDiagnostic().High_Signal(), -5);
    EXPECT_EQ(panel->mobjSignalDiagnostic().Low_Signal(), -110);
}

TEST_F(GeneralInformationPanelTest, PeerToPeerDeviceHidesTheRadioLinkAndIsNotPolled)
{
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
    // Network type 3 is shown as "Peer to Peer"; such a device is read once during the fill and
    // the timer never starts.
    config.networkType = 3;
    config.networkName = QStringLiteral("AdHoc-7");
    config.channel = 9;
    StartDevice(config);
    Connect();
    CreatePanel();
    panel->GI_ShowInformation();
    EXPECT_EQ(panel->GI_txtNetworkType->text(), "Peer to Peer");
    EXPECT_EQ(panel->GI_txtNetworkName->text(), "AdHoc-7");
    EXPECT_EQ(panel->GI_lblCurrentStatus->text(), "Associated");
    EXPECT_FALSE(panel->GI_txtChannelID->text().isEmpty());
    EXPECT_FALSE(RadioShown());
    EXPECT_FALSE(panel->GI_picSignalStrength->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->trmStatus().Enabled());
    EXPECT_EQ(Requests(proto::Cmd_Status), 1);  // the one status read of the fill
}

TEST_F(GeneralInformationPanelTest, BridgeDeviceIsPolledWithTheLinkTest)
{
    vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(0);
    // Network type 6 is a bridge: the label reads "Partner Name:", the partner comes from the link
    // test, and the station signal -110 is shown limited to "-102".
    config.networkType = 6;
    StartDevice(config);
    Connect();
    sim->Radio().partnerName = QStringLiteral("Far Side");
    sim->Radio().stationSignal = -110;
    CreatePanel();
    panel->GI_ShowInformation();
    EXPECT_EQ(panel->GI_lblAPName->text(), "Partner Name:");
    ASSERT_TRUE(WaitUntil([this] { return panel->GI_lblCurrentStatus->text() == "Associated"; }));
    EXPECT_EQ(panel->GI_txtAPName->text(), "Far Side");
    EXPECT_EQ(panel->GI_txtNetworkType->text(), "Wireless Bridge");
    EXPECT_EQ(panel->GI_txtNetworkName->text(), "Office");
    EXPECT_EQ(panel->GI_lblSignalStrengthIndicator->text(), "-102");
    EXPECT_GE(Requests(proto::Cmd_LinkTest), 1);
    EXPECT_EQ(panel->mobjSignalDiagnostic().Samples_11_Mbps(), 0);  // the bridge feeds no statistics
    // Neither the statistics nor the stored status network type are fed for a bridge; the type
    // stays 0.
    EXPECT_EQ(panel->mlngStatusNetworkType(), 0);
}

TEST_F(GeneralInformationPanelTest, NotConnectedClearsThePanelAndShowsOnlyTheHost)
{
    // No device and no controller: the controller callback returns null, and sim stays null, so
    // Requests must not be called here.
    CreatePanel();
    // Stale text must be wiped by a fill without a connection.
    panel->GI_txtSerialNumber->setText(QStringLiteral("stale"));
    panel->GI_ShowInformation();
    panel->GC_ShowConnectionInfo();
    EXPECT_TRUE(panel->GI_txtSerialNumber->text().isEmpty());
    EXPECT_EQ(panel->GI_lblCurrentStatus->text(), "Not Associated");
    EXPECT_FALSE(panel->trmStatus().Enabled());
    EXPECT_EQ(panel->GC_txtInformation[2]->text(), "Not Found!");
    EXPECT_EQ(panel->GC_txtInformation[3]->text(), "Not Found!");
}

TEST_F(GeneralInformationPanelTest, EmptyNameOrAddressShowsNotFound)
{
    StartDevice(vl::sim::DeviceConfig::ForIndex(0));
    Connect();
    // The name is set with blnUnlocked raised and the old value put back right after, so other
    // tests see the global unchanged.
    const bool unlocked = blnUnlocked;
    blnUnlocked = true;
    controller->Parameter_1()->set_strVL_Name(QString());  // a device whose name was left empty
    blnUnlocked = unlocked;
    // An empty selected IP makes the address field show "Not Found!".
    selectedIP.clear();
    CreatePanel();
    panel->GC_ShowConnectionInfo();
    ASSERT_TRUE(controller->Parameter_1()->strVL_Name().isEmpty());
    EXPECT_EQ(panel->GC_txtInformation[2]->text(), "Not Found!");
    EXPECT_EQ(panel->GC_txtInformation[3]->text(), "Not Found!");
}

}  // namespace
}  // namespace vl::test
