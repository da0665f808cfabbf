// The main window in this process against a vexlo-sim device: the peer list, opened modally over
// the main window with the program's controller and its own timings, shows the peer the device
// hears, blocks the main window while it is open, and leaves the chosen peer in gudtSelectedPeer;
// handed to the device, that name is the partner of the device's next link test.

#include "tests/app/e2e/ProgramE2ETest.h"

#include "program/ConnectionFlow.h"
#include "program/WindowEnabled.h"
#include "utilities/frmSelectPeerNetwork.h"
#include "widgets/DeviceListGrid.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsEthernetController.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

using vl::app::frmSelectPeerNetwork;

class PeerListE2ETest : public ProgramE2ETest {};

TEST_F(PeerListE2ETest, ThePeerChosenInThePeerListBecomesTheDevicesLinkTestPartner)
{
    StartSim({});
    StartProgram(QStringLiteral("nss sip10.77.0.11"));
    ASSERT_TRUE(WaitForInitialized());
    clsEthernetController& gobjVL = *window->gobjVL();
    const QString partnerBefore = gobjVL.Get_LinkTest(2000).Partner_Name;

    frmSelectPeerNetwork list(&gobjVL, window.get());
    bool mainWindowBlocked = false;
    QTimer operatorActs;
    QObject::connect(&operatorActs, &QTimer::timeout, [&] {
        if (list.flxVL->Rows() < 2)
            return;
        operatorActs.stop();
        mainWindowBlocked = !vl::app::WindowEnabled(*window);
        QTest::mouseClick(list.flxVL->viewport(), Qt::LeftButton, {},
                          list.flxVL->visualItemRect(list.flxVL->item(0, 1)).center());
        list.cmdSelect->click();
    });
    operatorActs.start(10);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] { list.cmdCancel->click(); });
    giveUp.start(10000);
    list.exec();

    EXPECT_TRUE(mainWindowBlocked);
    EXPECT_TRUE(vl::app::WindowEnabled(*window));
    const Peer_Network& chosen = vl::app::ProgramConnectionGlobals().gudtSelectedPeer;
    EXPECT_EQ(chosen.Peer_Name, "VL-Peer") << "no peer was chosen; simulator: " << sim->Output().toStdString();
    EXPECT_EQ(chosen.Peer_Signal, 55);
    EXPECT_EQ(chosen.Peer_Noise, 10);
    EXPECT_EQ(chosen.Peer_MAC_Address, "02:56:58:00:01:01");
    EXPECT_TRUE(sim->TcpCodes(1).contains(vl::protocol::Cmd_PeerScan));

    ASSERT_NE(partnerBefore, chosen.Peer_Name);
    ASSERT_TRUE(gobjVL.Set_PeerNetwork(chosen.Peer_Name));
    EXPECT_EQ(gobjVL.Get_LinkTest(2000).Partner_Name, "VL-Peer");
}

}  // namespace
}  // namespace vl::test
