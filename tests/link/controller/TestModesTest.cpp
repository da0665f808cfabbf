// What the controller leaves in a unit when it lets go of it: queries and test commands only on a
// complete connection, and constant transmit turned off for the unit it was turned on for, and
// for no other, whichever way the connection ended.

#include "tests/link/controller/TwoUnitsOnSim.h"

#include <vl_link/QueryRecords.h>

#include <QTimer>

#include <functional>
#include <iterator>

namespace vl::test {
namespace {

namespace proto = vl::protocol;

// Unit A and unit B, each with its own MAC.
class TestModesTest : public TwoUnitsOnSim {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TwoUnitsOnSim::SetUp());
        // What each unit's radio does at the moment its connection completes.
        onState = [this](ConnectionState state) {
            if (state == vlConnected)
                transmittingAtConnected = {device->Radio().constantTransmit, unitB->Radio().constantTransmit};
        };
    }

    bool ConnectTo(const QString& address)
    {
        states.clear();
        if (!controller->Connect(address, QString(), QString()))
            return false;
        return WaitUntil([this] {
            return !states.isEmpty() && (states.back() == vlConnected || states.back() == vlConnectionAttemptFailed);
        }, 10000) && states.back() == vlConnected;
    }

    // The unit answers the keep-alive's ping only after its wait: the keep-alive ends the
    // connection and leaves the socket open; the late answer, when it comes, is dropped.
    void LoseByKeepAlive(vl::sim::Device& unit)
    {
        vl::sim::FaultRule late;
        late.fault = vl::sim::Fault::Delay;
        late.command = proto::Cmd_Ping;
        late.value = 3 * timings.keepAlivePingWait;
        late.times = 1;
        unit.SetFault(late);
        ASSERT_TRUE(WaitUntil([this] { return !states.isEmpty() && states.back() == vlNotConnected; }));
        unit.ClearFaults();
        ASSERT_EQ(form->tcpClient.state(), QAbstractSocket::ConnectedState) << "the socket stays open";
    }

    void ClearLogs()
    {
        device->ClearLog();
        unitB->ClearLog();
    }

    std::pair<bool, bool> transmittingAtConnected{false, false};
};

bool Empty(const Link_Test& r) { return r.Station_Name.isEmpty() && r.Partner_Name.isEmpty(); }
bool Empty(const vl::Status& r) { return r.Network_Name.isEmpty() && r.Ap_Name.isEmpty(); }
bool Empty(const IP_Settings& r) { return r.IP_Address.isEmpty() && r.MAC_Address.isEmpty(); }

struct Member {
    const char* name;
    std::function<bool(clsEthernetController&)> refused;  // its empty result came back
};

const Member kQueriesAndTestCommands[] = {
    {"link test", [](clsEthernetController& c) { return Empty(c.Get_LinkTest(300)); }},
    {"network scan", [](clsEthernetController& c) { return c.Get_ScannedNetworks().isEmpty(); }},
    {"peer scan", [](clsEthernetController& c) { return c.Get_ScannedPeerNetworks().isEmpty(); }},
    {"status", [](clsEthernetController& c) { return Empty(c.Get_Status()); }},
    {"system timer", [](clsEthernetController& c) { return c.Get_SystemTimer().isEmpty(); }},
    {"IP settings", [](clsEthernetController& c) { return Empty(c.Get_IPSettings()); }},
    {"raw status query", [](clsEthernetController& c) { return c.Get_SpecificCommand(proto::Cmd_Status, {}).isEmpty(); }},
    // A code that restarts the unit, with the Read_Write login the lost connection left behind.
    {"raw reboot", [](clsEthernetController& c) { return c.Get_SpecificCommand(proto::Cmd_Reboot, QStringLiteral("0")).isEmpty(); }},
    {"partner name", [](clsEthernetController& c) { return !c.Set_PeerNetwork(QStringLiteral("VL-Peer")); }},
    {"transmit mode", [](clsEthernetController& c) { return !c.Set_TransmitMode(); }},
    {"constant transmit on", [](clsEthernetController& c) { return !c.Set_TurnOnConstantTransmitMode() && !c.ConstantTransmitOn(); }},
    {"constant transmit off", [](clsEthernetController& c) { return !c.Set_TurnOffConstantTransmitMode(); }},
    {"clear scan list", [](clsEthernetController& c) { return !c.Clear_ScannedNetworkList(); }},
};

// After a keep-alive loss the socket to the unit is still open (for the next connect's download):
// it carries nothing else.
TEST_F(TestModesTest, AfterAKeepAliveLossNoQueryOrTestCommandGoesOut)
{
    ASSERT_TRUE(ConnectTo(kSimDeviceAddress));
    ASSERT_NO_FATAL_FAILURE(LoseByKeepAlive(*device));
    ASSERT_EQ(controller->Get_LogInMode(), Read_Write) << "the lost connection's login stays";
    for (const Member& member : kQueriesAndTestCommands) {
        SCOPED_TRACE(member.name);
        device->ClearLog();
        EXPECT_TRUE(member.refused(*controller));
        EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "sent on the open socket";
    }
    EXPECT_FALSE(device->Radio().constantTransmit);
    EXPECT_EQ(device->Boots(), 1);
}

// While a connection is being made (called from inside its download's waits), the same members
// send nothing.
TEST_F(TestModesTest, WhileTheConnectionIsBeingMadeNoQueryOrTestCommandGoesOut)
{
    vl::sim::FaultRule slow;
    slow.fault = vl::sim::Fault::Delay;
    slow.command = proto::Cmd_BootStatus;
    slow.value = 400;
    device->SetFault(slow);
    int called = 0;
    qsizetype sentBefore = -1;
    qsizetype sentAfter = -1;
    const auto connectedCheck = onState;
    onState = [&](ConnectionState state) {
        connectedCheck(state);
        if (state != vlInitializing)
            return;
        // Inside the download, while it waits for the unit's boot status.
        QTimer::singleShot(100, controller.get(), [&] {
            sentBefore = device->Log().TcpCodes().size();
            for (const Member& member : kQueriesAndTestCommands) {
                SCOPED_TRACE(member.name);
                EXPECT_TRUE(member.refused(*controller));
                ++called;
            }
            sentAfter = device->Log().TcpCodes().size();
        });
    };
    ASSERT_TRUE(ConnectTo(kSimDeviceAddress));
    ASSERT_EQ(called, static_cast<int>(std::size(kQueriesAndTestCommands))) << "called while connecting";
    EXPECT_EQ(sentAfter, sentBefore);
    const QVector<int> codes = device->Log().TcpCodes();
    EXPECT_FALSE(codes.contains(proto::Cmd_TestSubCommand));
    EXPECT_FALSE(codes.contains(proto::Cmd_Status));
    EXPECT_FALSE(transmittingAtConnected.first);
}

// Constant transmit turned on for A: every way the connection to A ends leaves A out of it by the
// time A is connected again, and B, connected meanwhile, never gets A's "off".
class ConstantTransmitEndTest;

struct EndOfA {
    const char* name;
    std::function<void(ConstantTransmitEndTest&)> end;
    bool offAtOnce;  // the end itself turned A's transmitter off
};

class ConstantTransmitEndTest : public TestModesTest, public ::testing::WithParamInterface<EndOfA> {
public:
    using TestModesTest::controller;
    using TestModesTest::device;
    void Lose() { LoseByKeepAlive(*device); }
};

void PrintTo(const EndOfA& row, std::ostream* os) { *os << row.name; }

const EndOfA kEndsOfA[] = {
    {"Disconnect", [](ConstantTransmitEndTest& t) { t.controller->Disconnect(); }, true},
    {"Reset",
     [](ConstantTransmitEndTest& t) {
         t.device->ClearLog();
         EXPECT_EQ(t.controller->Write_ResetVL(true), No_Errors);
         const QVector<int> codes = t.device->Log().TcpCodes();
         ASSERT_TRUE(codes.contains(proto::Cmd_Reboot));
         EXPECT_EQ(codes.indexOf(proto::Cmd_TestSubCommand), 0) << "off before the restart";
     },
     true},
    {"KeepAliveLoss", [](ConstantTransmitEndTest& t) { ASSERT_NO_FATAL_FAILURE(t.Lose()); }, false},
    {"SocketClosed",
     [](ConstantTransmitEndTest& t) {
         vl::sim::FaultRule close;
         close.fault = vl::sim::Fault::CloseAfter;
         close.value = 0;
         close.times = 1;
         t.device->SetFault(close);
         // Any request makes the unit drop the link; the status query is the program's poll.
         t.controller->Get_Status();
         ASSERT_TRUE(WaitUntil([&t] { return t.controller->ConnectionState() == vlNotConnected; }));
     },
     false},
};

TEST_P(ConstantTransmitEndTest, TheUnitLeavesConstantTransmitAndNoOtherUnitGetsItsOff)
{
    const EndOfA& row = GetParam();
    ASSERT_TRUE(ConnectTo(kSimDeviceAddress));
    ASSERT_TRUE(controller->Set_TurnOnConstantTransmitMode());
    ASSERT_TRUE(device->Radio().constantTransmit);
    ASSERT_TRUE(controller->ConstantTransmitOn());

    ASSERT_NO_FATAL_FAILURE(row.end(*this));
    EXPECT_EQ(device->Radio().constantTransmit, !row.offAtOnce);
    EXPECT_FALSE(controller->ConstantTransmitOn()) << "not connected";

    // B, connected and let go of meanwhile, gets no "off": it never had the mode.
    ClearLogs();
    ASSERT_TRUE(ConnectTo(kUnitB));
    EXPECT_FALSE(controller->ConstantTransmitOn());
    controller->Disconnect();
    EXPECT_FALSE(unitB->Log().TcpCodes().contains(proto::Cmd_TestSubCommand)) << "A's off went to B";
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "A received something while B was connected";

    // A connected again is out of the mode before its connection completes.
    if (row.offAtOnce) {
        ASSERT_TRUE(WaitUntil([this] { return device->IsOn(); }));
    }
    ClearLogs();
    ASSERT_TRUE(ConnectTo(kSimDeviceAddress));
    EXPECT_FALSE(transmittingAtConnected.first);
    EXPECT_FALSE(controller->ConstantTransmitOn());
    EXPECT_EQ(device->Log().TcpCodes().count(proto::Cmd_TestSubCommand), row.offAtOnce ? 0 : 1);
    // Forgotten once A acknowledged: the next ends send nothing more.
    device->ClearLog();
    controller->Disconnect();
    ASSERT_TRUE(ConnectTo(kSimDeviceAddress));
    EXPECT_FALSE(device->Log().TcpCodes().contains(proto::Cmd_TestSubCommand));
}

INSTANTIATE_TEST_SUITE_P(Ends, ConstantTransmitEndTest, ::testing::ValuesIn(kEndsOfA),
                         [](const auto& p) { return std::string(p.param.name); });

// A unit that does not acknowledge "off" at its next connection is still noted: the connection
// shows the mode, so the client can offer to turn it off. (The "off" goes out on the socket the
// keep-alive left open, after the late answer to its ping, which it does not take for its own.)
TEST_F(TestModesTest, AnOffTheUnitDidNotAcknowledgeKeepsTheModeNoted)
{
    ASSERT_TRUE(ConnectTo(kSimDeviceAddress));
    ASSERT_TRUE(controller->Set_TurnOnConstantTransmitMode());
    ASSERT_NO_FATAL_FAILURE(LoseByKeepAlive(*device));

    vl::sim::FaultRule refuse;
    refuse.fault = vl::sim::Fault::Nak;
    refuse.command = proto::Cmd_TestSubCommand;
    refuse.times = 1;
    device->SetFault(refuse);
    ASSERT_TRUE(ConnectTo(kSimDeviceAddress));
    EXPECT_TRUE(device->Radio().constantTransmit);
    EXPECT_TRUE(controller->ConstantTransmitOn());

    device->ClearLog();
    controller->Disconnect();
    EXPECT_EQ(device->Log().TcpCodes(), QVector<int>{proto::Cmd_TestSubCommand});
    EXPECT_FALSE(device->Radio().constantTransmit);
}

// The test sub-command sent as a raw command (Send Command's code 5F, data "9" or "A") switches the
// unit exactly as the members do: noted when the unit acknowledges "on", forgotten when it
// acknowledges "off", and the end of the connection sends "off" to a unit left noted.
TEST_F(TestModesTest, ARawTestSubCommandNotesAndForgetsConstantTransmitAsTheMembersDo)
{
    const qint32 code = proto::Cmd_TestSubCommand;
    ASSERT_TRUE(ConnectTo(kSimDeviceAddress));

    // Refused by the unit: nothing noted.
    vl::sim::FaultRule refuse;
    refuse.fault = vl::sim::Fault::Nak;
    refuse.command = code;
    refuse.times = 1;
    device->SetFault(refuse);
    controller->Get_SpecificCommand(code, QStringLiteral("9"));
    EXPECT_FALSE(controller->ConstantTransmitOn());

    controller->Get_SpecificCommand(code, QStringLiteral("9"));
    ASSERT_TRUE(device->Radio().constantTransmit);
    EXPECT_TRUE(controller->ConstantTransmitOn());
    device->ClearLog();
    controller->Disconnect();
    EXPECT_EQ(device->Log().TcpCodes(), QVector<int>{code}) << "the end sends the off";
    EXPECT_FALSE(device->Radio().constantTransmit);

    ASSERT_TRUE(ConnectTo(kSimDeviceAddress));
    EXPECT_FALSE(controller->ConstantTransmitOn()) << "forgotten once the unit acknowledged the off";
    controller->Get_SpecificCommand(code, QStringLiteral("9"));
    ASSERT_TRUE(controller->ConstantTransmitOn());
    controller->Get_SpecificCommand(code, QStringLiteral("A"));
    EXPECT_FALSE(device->Radio().constantTransmit);
    EXPECT_FALSE(controller->ConstantTransmitOn());
    device->ClearLog();
    controller->Disconnect();
    EXPECT_TRUE(device->Log().TcpCodes().isEmpty()) << "an off after the unit's own";
}

}  // namespace
}  // namespace vl::test
