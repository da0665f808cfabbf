// The device list over the component on a PC with a cable (tests/lab/CableLab.h): a scan that
// could not leave the PC says so, and why, in the window's status line, and its rows turn Offline
// as after any scan that finds nothing.

#include "devicelist/frmSelectVL.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "widgets/DeviceListGrid.h"

#include "tests/lab/CableLab.h"
#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/ShortLinkTimings.h"

#include "controller/Timings.h"

#include <vl_link/FlashImages.h>
#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>

#include <QHostAddress>
#include <QLabel>
#include <QUdpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vl::test {
namespace {

using namespace vl::app;

// One cable (c0, 192.168.50.1/24) to a side with one unit (192.168.50.11); the component and the
// window over it are made by Open, and the window scans only when the test runs its tick.
class SelectVLOnACable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("VANTELO_HOME", home.path().toLocal8Bit());
        vl::link::SetTimings(ShortLinkTimings());
        ProgramState() = {};
        ProgramConnectionGlobals() = {};
        ASSERT_TRUE(lab.ok());
        side = lab.AddSide();
        ASSERT_TRUE(lab.AddCable("c0", "192.168.50.1/24", side, "u0", {"192.168.50.11/24"}));
        ASSERT_NE(lab.StartUnits(side, {"--address", "192.168.50.11", "--mac", "02:56:58:32:00:0B"}), nullptr);
    }

    void TearDown() override
    {
        window.reset();
        controller.reset();
        ProgramState() = {};
        ProgramConnectionGlobals() = {};
        vl::link::ResetTimings();
        ClearVLImages();
        qunsetenv("VANTELO_HOME");
    }

    // The component, then the device list over it, `scans` scans to a tick.
    void Open(qint32 scans)
    {
        controller = std::make_unique<clsEthernetController>();
        SelectVLHost host;
        host.Get_VLTable = [this](QVector<VL_Block>& blocks, qint32& between, qint32& number) {
            return found = controller->Get_VLTable(blocks, between, number);
        };
        host.ScanRequestsSent = [this] { return controller->ScanRequestsSent(); };
        host.ScanRequestsRefused = [this] { return controller->ScanRequestsRefused(); };
        SelectVLTimings timings;
        timings.firstScan = 600000;
        timings.levels.fill({600000, 300, scans});
        window = std::make_unique<frmSelectVL>(nullptr, host, timings);
    }

    QString status() const { return window->lblScanStatus->text(); }

    QTemporaryDir home;
    ScriptedMsgBoxes boxes;  // a box the test does not expect fails it
    CableLab lab;
    int side = 0;
    std::unique_ptr<clsEthernetController> controller;
    qint32 found = -1;  // what the last scan returned
    std::unique_ptr<frmSelectVL> window;
};

TEST_F(SelectVLOnACable, AScanThatCouldNotBeSentSaysWhyAndTurnsTheRowsOffline)
{
    Open(2);
    const auto row = [&] {
        QStringList cells;
        for (int col = 0; col < window->flxVL->Cols(); ++col)
            cells << window->flxVL->TextMatrix(1, col);
        return cells;
    };

    window->trmSendUDP_Timer();
    ASSERT_EQ(window->flxVL->Rows(), 2);
    EXPECT_EQ(window->flxVL->TextMatrix(1, kColMACAddress), "02:56:58:32:00:0B");
    EXPECT_EQ(window->flxVL->TextMatrix(1, kColStatus), "Online");
    EXPECT_EQ(controller->ScanRequestsSent(), 2);
    EXPECT_TRUE(status().isEmpty());

    const QString noConnection = "The scan could not be sent: no network connection of this PC is up.";
    const QString noAddress = "The scan could not be sent: a network connection of this PC is up without an IPv4 address.";
    // Every cell but the status is what the unit's reply showed.
    const auto offline = [&](const QStringList& before) {
        QStringList expected = before;
        expected[kColStatus] = QStringLiteral("Offline");
        return expected;
    };
    const QStringList online = row();

    // The cable's interface down: loopback is all the PC has, and it cannot broadcast.
    ASSERT_TRUE(lab.Pc("link set c0 down\n"));
    ASSERT_TRUE(CableLab::WaitRunning("c0", false));
    window->trmSendUDP_Timer();
    EXPECT_EQ(found, 0) << "the run returns what arrived: nothing";
    EXPECT_EQ(controller->ScanRequestsSent(), 0);
    EXPECT_EQ(controller->ScanRequestsRefused(), 0) << "there was no way out to refuse";
    EXPECT_EQ(status(), noConnection);
    EXPECT_EQ(window->flxVL->Rows(), 2);
    EXPECT_EQ(row(), offline(online)) << "the first scan that could not be sent";

    // The cable unplugged at the far end: its interface is up without a carrier.
    ASSERT_TRUE(lab.Side(side, "link set u0 down\n"));
    ASSERT_TRUE(lab.Pc("link set c0 up\n"));
    ASSERT_TRUE(CableLab::WaitRunning("c0", false));
    window->trmSendUDP_Timer();
    EXPECT_EQ(controller->ScanRequestsSent(), 0);
    EXPECT_EQ(status(), noConnection);
    EXPECT_EQ(row(), offline(online));

    ASSERT_TRUE(lab.Side(side, "link set u0 up\n"));
    ASSERT_TRUE(CableLab::WaitRunning("c0", true));
    window->trmSendUDP_Timer();
    EXPECT_EQ(controller->ScanRequestsSent(), 2);
    EXPECT_TRUE(status().isEmpty());
    EXPECT_EQ(row(), online);

    // The cable plugged in, its address missing (DHCP gave none): the connection is up.
    ASSERT_TRUE(lab.Pc("addr flush dev c0\n"));
    window->trmSendUDP_Timer();
    EXPECT_EQ(controller->ScanRequestsSent(), 0);
    EXPECT_EQ(status(), noAddress);
    EXPECT_EQ(row(), offline(online));

    ASSERT_TRUE(lab.Pc("addr add 192.168.50.1/24 dev c0\n"));
    window->trmSendUDP_Timer();
    EXPECT_TRUE(status().isEmpty());
    EXPECT_EQ(row(), online);
    EXPECT_TRUE(boxes.shown().empty());
}

// Another program on the discovery request's port at the start: the cable is up with its address,
// so the status line blames the send, not the network; once the port is free the next scan is
// sent from it and lists the unit.
TEST_F(SelectVLOnACable, AScanThePcRefusedSaysSoAndTheNextOneAfterThePortIsFreedIsSent)
{
    boxes.expect("The TCP/IP protocol stack has errors that will make it impossible to run the ");
    auto squatter = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(squatter->bind(QHostAddress::AnyIPv4, vl::protocol::kDiscoveryRequestPort));
    Open(1);
    EXPECT_EQ(boxes.shown().size(), 1u);

    window->trmSendUDP_Timer();
    EXPECT_EQ(controller->ScanRequestsSent(), 0);
    EXPECT_EQ(controller->ScanRequestsRefused(), 1) << "the cable's one request";
    EXPECT_EQ(status(), "The scan could not be sent: the PC refused it (a firewall, or UDP port 15701 in use).");
    EXPECT_EQ(window->flxVL->Rows(), 1);

    squatter.reset();
    window->trmSendUDP_Timer();
    EXPECT_TRUE(status().isEmpty());
    ASSERT_EQ(window->flxVL->Rows(), 2);
    EXPECT_EQ(window->flxVL->TextMatrix(1, kColStatus), "Online");
    EXPECT_EQ(boxes.shown().size(), 1u);
}

}  // namespace
}  // namespace vl::test
