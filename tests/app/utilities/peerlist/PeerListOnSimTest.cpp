// The peer list over the program's controller connected to a simulated device in this process:
// the window shows the peers the device's scans report, counts a refused scan and the scans that
// leave a peer out as misses until the peer is "Offline", and the peer chosen with Select becomes
// the device's link-test partner once the program hands its name over.

#include "utilities/frmSelectPeerNetwork.h"

#include "program/ConnectionFlow.h"
#include "widgets/DeviceListGrid.h"

#include "tests/support/ControllerOnSim.h"

#include <vl_link/Protocol.h>

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vl::test {
namespace {

using vl::app::frmSelectPeerNetwork;
using vl::sim::ScannedPeer;

class PeerListOnSim : public ControllerOnSim {
protected:
    void SetUp() override
    {
        ControllerOnSim::SetUp();
        if (HasFatalFailure())
            return;
        vl::app::ProgramConnectionGlobals() = {};
        StartDevice();
        ASSERT_TRUE(LogIn());
        ASSERT_TRUE(ConnectAndWait(15000)) << "the simulated device did not connect";
        owner.show();
    }

    void TearDown() override
    {
        window.reset();
        vl::app::ProgramConnectionGlobals() = {};
        ControllerOnSim::TearDown();
    }

    // The refresh timer never ticks by itself: the test ticks it.
    void Open()
    {
        vl::app::ListRefreshTimings manual;
        manual.firstRefresh = 600000;
        manual.refreshPeriod = 600000;
        manual.exitRetry = 20;
        window = std::make_unique<frmSelectPeerNetwork>(controller.get(), &owner, manual);
        window->show();
    }

    // Each data row's cells joined with "|".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int row = 1; row < window->flxVL->Rows(); ++row)
            rows.push_back(window->flxVL->RowTexts(row).join(QLatin1Char('|')).toStdString());
        return rows;
    }

    QWidget owner;
    std::unique_ptr<frmSelectPeerNetwork> window;
};

TEST_F(PeerListOnSim, ShowsTheDevicesPeersMarksAMissingOneOfflineAndTheChosenOneBecomesThePartner)
{
    const ScannedPeer north{QStringLiteral("Mast-North"), 48, 10, 1, QStringLiteral("02:56:58:00:02:01")};
    const ScannedPeer south{QStringLiteral("Mast-South"), 41, 12, 2, QStringLiteral("02:56:58:00:02:02")};
    device->Radio().peerScanScript = {{north, south}, {north}, {north}, {north}};
    device->ClearLog();
    Open();

    window->trmSendUDP_Timer();
    EXPECT_EQ(Rows(), std::vector<std::string>({"Online|Mast-North|38|48|10|02:56:58:00:02:01|",
                                            "Online|Mast-South|29|41|12|02:56:58:00:02:02|"}));

    vl::sim::FaultRule refuse;
    refuse.fault = vl::sim::Fault::Nak;
    refuse.command = vl::protocol::Cmd_PeerScan;
    refuse.times = 1;
    device->SetFault(refuse);
    window->trmSendUDP_Timer();
    EXPECT_EQ(Rows(), std::vector<std::string>({"Online|Mast-North|38|48|10|02:56:58:00:02:01|1",
                                            "Online|Mast-South|29|41|12|02:56:58:00:02:02|1"}))
        << "a refused scan is a miss for every peer";

    for (int i = 0; i < 3; ++i)
        window->trmSendUDP_Timer();
    EXPECT_EQ(Rows(), std::vector<std::string>({"Online|Mast-North|38|48|10|02:56:58:00:02:01|0",
                                            "Offline|Mast-South|29|41|12|02:56:58:00:02:02|4"}));
    EXPECT_EQ(device->Log().TcpCodes(), QVector<int>(5, vl::protocol::Cmd_PeerScan));

    // The operator clicks the offline peer's row (grid row 2) and presses Select.
    QTest::mouseClick(window->flxVL->viewport(), Qt::LeftButton, {},
                      window->flxVL->visualItemRect(window->flxVL->item(1, 1)).center());
    window->cmdSelect->click();
    ASSERT_TRUE(window->Unloaded());
    const Peer_Network& chosen = vl::app::ProgramConnectionGlobals().gudtSelectedPeer;
    EXPECT_EQ(chosen.Peer_Name, "Mast-South");
    EXPECT_EQ(chosen.Peer_Signal, 41);
    EXPECT_EQ(chosen.Peer_Noise, 12);
    EXPECT_EQ(chosen.Peer_MAC_Address, "02:56:58:00:02:02");
    EXPECT_EQ(chosen.Vendor, 0) << "the window never writes Vendor";

    ASSERT_NE(controller->Get_LinkTest(2000).Partner_Name, chosen.Peer_Name);
    ASSERT_TRUE(controller->Set_PeerNetwork(chosen.Peer_Name));
    EXPECT_EQ(controller->Get_LinkTest(2000).Partner_Name, "Mast-South");
}

}  // namespace
}  // namespace vl::test
