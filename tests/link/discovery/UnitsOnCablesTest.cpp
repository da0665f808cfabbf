// Units on the networks a real PC has: a cable with no default route, a cable beside an office
// LAN that holds the default route, a cable that holds it through a gateway, two cables, a VPN;
// and an address that two units hold.
// The PC is this process's namespace, shaped by CableLab; the units are vexlo-sim processes at the
// far ends of the cables.

#include "common/Delay.h"
#include "tests/lab/CableLab.h"
#include "tests/support/ControllerOnSim.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsGeneralInformation.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vl::test {
namespace {

constexpr int kScanMs = 600;
constexpr int kConnectLimitMs = 15000;

struct CableCase {
    const char* name;
    std::vector<Cable> cables;
    const char* pcCommands;  // further `ip -batch` lines on the PC
    bool rightsDropped;
    int reversePathFilter = 0;  // the PC's rp_filter
};

void PrintTo(const CableCase& c, std::ostream* out) { *out << c.name; }

// The PC's address of a cable without its prefix length.
QString PcAddress(const Cable& cable) { return QString::fromLatin1(cable.pcAddress).section('/', 0, 0); }

// The routes of the PC's main table to `address` (a host route, as the connection adds one).
QStringList RouteDevices(const QString& address)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {"-j", "-4", "route", "show", "table", "main", address});
    ip.waitForFinished(10000);
    QStringList devices;
    for (const QJsonValue& route : QJsonDocument::fromJson(ip.readAllStandardOutput()).array())
        devices << route.toObject()["dev"].toString();
    return devices;
}

// Each row as the network's administrator and as an ordinary user.
template <typename Case>
std::vector<Case> AsBothUsers(const std::vector<Case>& networks)
{
    std::vector<Case> cases;
    for (const bool dropped : {false, true}) {
        for (Case c : networks) {
            c.rightsDropped = dropped;
            cases.push_back(c);
        }
    }
    return cases;
}

std::string CaseName(const char* name, bool rightsDropped)
{
    return std::string(name) + (rightsDropped ? "_OrdinaryUser" : "_NetworkAdministrator");
}

// A controller on a PC with cables: the lab, built by the test, and the rights of an ordinary
// user when the test drops the network administrator's, until the test ends.
class OnCables : public ControllerOnSim {
protected:
    // The units on the cables answer discovery (unless a cable says otherwise): the wait for an
    // answer is the program's.
    OnCables() { timings.addressProbeWait = vl::link::LinkTimings().addressProbeWait; }

    void SetUp() override
    {
        ControllerOnSim::SetUp();
        ASSERT_TRUE(lab.ok());
    }

    void TearDown() override
    {
        ordinaryUser.reset();
        ControllerOnSim::TearDown();
    }

    void BuildNetworks(const std::vector<Cable>& cables, const char* pcCommands, int reversePathFilter = 0)
    {
        ASSERT_TRUE(lab.SetReversePathFilter(reversePathFilter));
        test::BuildNetworks(lab, cables, pcCommands, &sims);
    }

    // The networks, the controller, and the rights of an ordinary user when `dropped`.
    void ControllerOn(const std::vector<Cable>& cables, const char* pcCommands, bool dropped, int reversePathFilter = 0)
    {
        ASSERT_NO_FATAL_FAILURE(BuildNetworks(cables, pcCommands, reversePathFilter));
        MakeController();
        ASSERT_NO_FATAL_FAILURE(AsOrdinaryUser(dropped));
    }

    // Runs the rest of the test without CAP_NET_ADMIN and CAP_NET_RAW when `dropped`.
    void AsOrdinaryUser(bool dropped)
    {
        if (!dropped)
            return;
        ordinaryUser.emplace();
        ASSERT_TRUE(ordinaryUser->dropped());
    }

    CableLab lab;
    std::vector<SimProcess*> sims;  // the units of each cable, in the cables' order
    std::optional<NetworkRightsDropped> ordinaryUser;
};

class UnitsOnCables : public OnCables, public ::testing::WithParamInterface<CableCase> {};

// Every unit is found by one scan, and each is connected when named by its MAC (as the device
// list names it), one after the other without a Disconnect between, through the cable it is on:
// the PC address and mask recorded for it are that cable's, and the host route (only where the
// rights allow it) goes down that cable.
TEST_P(UnitsOnCables, EveryUnitIsFoundByOneScanAndConnectedThroughItsCable)
{
    const CableCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ControllerOn(c.cables, c.pcCommands, c.rightsDropped, c.reversePathFilter));

    QVector<VL_Block> blocks;
    qint32 between = kScanMs;
    qint32 scans = 1;
    const qint32 found = controller->Get_VLTable(blocks, between, scans);
    QStringList foundMacs;
    for (const VL_Block& block : blocks)
        foundMacs << block.MAC + QLatin1Char('@') + block.IP;
    QStringList expected;
    for (const Cable& cable : c.cables)
        for (const Unit& unit : cable.units)
            expected << QString::fromLatin1(unit.mac) + QLatin1Char('@') + QString::fromLatin1(unit.address);
    foundMacs.sort();
    expected.sort();
    EXPECT_EQ(foundMacs.join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(found, expected.size());

    for (const Cable& cable : c.cables) {
        for (const Unit& unit : cable.units) {
            SCOPED_TRACE(std::string(unit.mac) + " at " + unit.address);
            ASSERT_TRUE(ConnectTo(unit.address, unit.mac, QString(), kConnectLimitMs))
                << "not connected through " << cable.pcEnd;
            EXPECT_EQ(controller->Boot_Block()->strMac_Address().toUpper(), QString::fromLatin1(unit.mac).toUpper())
                << "another unit was reached";
            EXPECT_EQ(controller->GeneralInformation()->strHostIP(), PcAddress(cable));
            EXPECT_EQ(controller->GeneralInformation()->strHostSubnetMask(), "255.255.255.0");
            const QStringList routes = RouteDevices(unit.address);
            if (c.rightsDropped)
                EXPECT_TRUE(routes.isEmpty()) << routes.join(' ').toStdString();
            else
                EXPECT_EQ(routes.join(' ').toStdString(), cable.pcEnd);
        }
    }
}

// The office LAN: its router's side holds 172.30.0.254 and a unit of its own; the PC's address
// there, 172.30.0.5, sorts before the cable's, and the default route goes through it.
const Cable kOfficeLan{"lan0", "172.30.0.5/24", {{"172.30.0.77", "02:56:58:AC:1E:4D"}}};
const char* const kDefaultRouteOnLan = "route add default via 172.30.0.254 dev lan0 onlink\n";

// A configured unit in the cable's subnet and a new one at its factory address outside it.
const Cable kCable{"c0", "192.168.50.1/24", {{"192.168.50.11", "02:56:58:32:00:0B"}, {"10.1.10.180", "02:56:58:0A:0A:B4"}}};

std::vector<CableCase> Cases()
{
    const std::vector<CableCase> networks = {
        {"CableOnlyNoDefaultRoute", {kCable}, "", false},
        {"CableBesideOfficeLanWithDefaultRoute", {kOfficeLan, kCable}, kDefaultRouteOnLan, false},
        // As many desktop systems set it: a reply passes where some route covers its sender.
        {"CableBesideOfficeLanLooseReversePathFilter", {kOfficeLan, kCable}, kDefaultRouteOnLan, false, 2},
        {"TwoCablesOneUnitEach",
         {{"c0", "192.168.50.1/24", {{"192.168.50.11", "02:56:58:32:00:0B"}}},
          {"c1", "192.168.60.1/24", {{"10.1.10.180", "02:56:58:0A:0A:B4"}}}},
         "",
         false},
        // An office PC: its default route goes down the cable to a gateway, which is not on the
        // link of a unit at its factory address.
        {"CableHoldingTheDefaultRouteThroughAGateway", {kCable}, "route add default via 192.168.50.254 dev c0\n", false},
        {"CableHoldingTheDefaultRouteStrictReversePathFilter",
         {kCable},
         "route add default via 192.168.50.254 dev c0\n",
         false,
         1},
        {"TwoCablesEachUnitAtTheSameFactoryAddress",
         {{"c0", "192.168.50.1/24", {{"10.1.10.180", "02:56:58:0A:0A:01"}}},
          {"c1", "192.168.60.1/24", {{"10.1.10.180", "02:56:58:0A:0A:02"}}}},
         "",
         false},
    };
    return AsBothUsers(networks);
}

INSTANTIATE_TEST_SUITE_P(Lab, UnitsOnCables, ::testing::ValuesIn(Cases()),
                         [](const auto& row) { return CaseName(row.param.name, row.param.rightsDropped); });

// A unit given by its address alone, before any scan (sip, Manual IP): connected where it is.
struct AddressCase {
    const char* name;
    std::vector<Cable> cables;
    const char* pcCommands;
    const char* address;
    const char* mac;     // of the unit expected at the address
    const char* hostIP;  // the PC's address recorded for it
    bool rightsDropped = false;
};

void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

class UnitByAddressAlone : public OnCables, public ::testing::WithParamInterface<AddressCase> {
protected:
    void SetUp() override
    {
        // A unit that answers the connection's discovery request ends its wait: one that did not
        // would outlast the connection's time limit. Nobody answering, it is waited out.
        if (!GetParam().cables.front().silentToDiscovery)
            timings.addressProbeWait = 10 * kConnectLimitMs;
        OnCables::SetUp();
    }
};

TEST_P(UnitByAddressAlone, IsConnectedWithNoScanFirst)
{
    const AddressCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ControllerOn(c.cables, c.pcCommands, c.rightsDropped));

    ASSERT_TRUE(ConnectTo(c.address, QString(), QString(), kConnectLimitMs));
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlInitializing, vlConnected}))
        << "the discovery request is part of the first attempt";
    EXPECT_EQ(controller->Boot_Block()->strMac_Address().toUpper(), QString::fromLatin1(c.mac).toUpper())
        << "another unit was reached";
    EXPECT_EQ(controller->GeneralInformation()->strHostIP(), c.hostIP);
    EXPECT_EQ(controller->ScanRequestsSent(), 0) << "the operator ran no scan";
}

// A unit at its factory address, outside every subnet of the PC.
const Unit kFactoryUnit{"10.1.10.180", "02:56:58:0A:0A:B4"};

class CableDiscoveryWait : public OnCables {
protected:
    void SetUp() override
    {
        timings.addressProbeWait = 1500;
        OnCables::SetUp();
    }
};

INSTANTIATE_TEST_SUITE_P(
    Lab, UnitByAddressAlone,
    ::testing::ValuesIn(AsBothUsers<AddressCase>({
        // A laptop: the default route on its office LAN or Wi-Fi, the unit on the cable.
        {"FactoryUnitOnTheCableDefaultRouteOnTheLan",
         {kOfficeLan, {"c0", "192.168.50.1/24", {kFactoryUnit}}},
         kDefaultRouteOnLan,
         "10.1.10.180",
         "02:56:58:0A:0A:B4",
         "192.168.50.1"},
        // No route covers it; the first cable in address order is not the unit's.
        {"FactoryUnitOnTheSecondCableNoRoute",
         {{"c0", "192.168.50.1/24", {{"192.168.50.11", "02:56:58:32:00:0B"}}},
          {"c1", "192.168.60.1/24", {kFactoryUnit}}},
         "",
         "10.1.10.180",
         "02:56:58:0A:0A:B4",
         "192.168.60.1"},
        // A VPN's route to part of the office /16 the LAN holds: the unit is behind the VPN's
        // far end (10.8.0.1), where the PC's routing table sends it.
        {"UnitBehindARouteMoreSpecificThanTheLansSlash16",
         {{"lan0", "172.30.0.5/16", {{"172.30.0.77", "02:56:58:AC:1E:4D"}}},
          {"t0", "10.8.0.2/24", {{"172.30.5.20", "02:56:58:AC:05:14"}}, "10.8.0.1/24"}},
         "route add 172.30.5.0/24 via 10.8.0.1 dev t0\n",
         "172.30.5.20",
         "02:56:58:AC:05:14",
         "10.8.0.2"},
        // Heard by nobody: after the discovery request's wait the routing table's default route
        // reaches it through the LAN's gateway.
        {"UnitBehindTheDefaultRoutesGatewayHeardByNobody",
         {{"lan0", "172.30.0.5/24", {{"203.0.113.7", "02:56:58:CB:00:07"}}, "172.30.0.254/24", true}},
         "route add default via 172.30.0.254 dev lan0\n",
         "203.0.113.7",
         "02:56:58:CB:00:07",
         "172.30.0.5"},
    })),
    [](const auto& row) { return CaseName(row.param.name, row.param.rightsDropped); });

// An address alone that more than one unit could hold, whatever was scanned before: the attempt
// connects to none of them, and the controller says which units answer where and where the
// routing table sends the address. The unit the operator then chooses by its MAC is connected.
struct UndecidedCase {
    const char* name;
    TwoUnitsAtOneAddress networks;
    QStringList heard;  // "MAC on interface", one for each unit and interface it answers on
    const char* routeInterface;
    bool scanFirst;
    bool rightsDropped = false;
};

void PrintTo(const UndecidedCase& c, std::ostream* out) { *out << c.name; }

class AddressOfTwoUnits : public OnCables, public ::testing::WithParamInterface<UndecidedCase> {};

TEST_P(AddressOfTwoUnits, ConnectsToNoneAndTheControllerSaysWhoAnswersWhere)
{
    const UndecidedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ControllerOn(c.networks.cables, c.networks.pcCommands, c.rightsDropped));
    if (c.scanFirst) {
        QVector<VL_Block> blocks;
        qint32 between = kScanMs;
        qint32 scans = 1;
        ASSERT_GE(controller->Get_VLTable(blocks, between, scans), 1);
    }

    const QString address = QString::fromLatin1(c.networks.address);
    EXPECT_FALSE(ConnectTo(address, QString(), QString(), kConnectLimitMs));
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlConnectionAttemptFailed})) << "no attempt after the first";
    const AddressConflict conflict = controller->LastAddressConflict();
    EXPECT_EQ(conflict.IP_Address, address);
    QStringList heard;
    for (const UnitAtAddress& unit : conflict.Units)
        heard << unit.MAC_Address + QStringLiteral(" on ") + unit.Interface_Name;
    heard.sort();
    EXPECT_EQ(heard.join(", ").toStdString(), c.heard.join(", ").toStdString());
    EXPECT_EQ(conflict.Route_Interface, c.routeInterface);
    for (SimProcess* sim : sims)
        EXPECT_TRUE(sim->TcpCodes(1).isEmpty()) << "a unit was asked something";

    // Chosen from the list: reached by its MAC where it answered.
    const Unit& chosen = c.networks.cables.front().units.front();
    ASSERT_TRUE(ConnectTo(chosen.address, chosen.mac, QString(), kConnectLimitMs));
    EXPECT_EQ(controller->Boot_Block()->strMac_Address().toUpper(), QString::fromLatin1(chosen.mac).toUpper());
    EXPECT_TRUE(controller->LastAddressConflict().Units.isEmpty()) << "Connect clears it";
}

std::vector<UndecidedCase> UndecidedCases()
{
    std::vector<UndecidedCase> networks;
    for (const bool scanFirst : {false, true}) {
        networks.push_back({"TwoCablesAUnitAtTheSameAddressOnEach", TwoCablesAFactoryUnitOnEach(),
                            {"02:56:58:0A:0A:01 on c0", "02:56:58:0A:0A:02 on c1"}, "", scanFirst});
        networks.push_back({"AUnitOnTheLanInsideAVpnsRouteToAnother", AUnitOnTheLanInsideAVpnsRoute(),
                            {"02:56:58:AC:05:01 on lan0"}, "t0", scanFirst});
    }
    return AsBothUsers(networks);
}

INSTANTIATE_TEST_SUITE_P(Lab, AddressOfTwoUnits, ::testing::ValuesIn(UndecidedCases()), [](const auto& row) {
    return CaseName(row.param.name, row.param.rightsDropped) + (row.param.scanFirst ? "_AfterAScan" : "");
});

// A Connect or a Disconnect while a connection waits for the answer to its discovery request ends
// that wait with its attempt: nothing of it comes later.
TEST_F(CableDiscoveryWait, ADisconnectOrAnotherConnectDuringTheWaitEndsIt)
{
    BuildNetworks({{"c0", "192.168.50.1/24", {{"192.168.50.11", "02:56:58:32:00:0B"}}},
                   {"c1", "192.168.60.1/24", {kFactoryUnit}, "", true}},
                  "");
    if (HasFatalFailure())
        return;
    MakeController();
    const auto waitedOut = [this] { vl::Delay(2 * timings.addressProbeWait); };

    states.clear();
    ASSERT_TRUE(controller->Connect(kFactoryUnit.address, QString(), QString()));
    ASSERT_TRUE(WaitUntil([this] { return !states.isEmpty(); }));
    ASSERT_EQ(states, QVector<ConnectionState>{vlConnecting});
    ASSERT_TRUE(controller->Connect("192.168.50.11", "02:56:58:32:00:0B", QString()));
    ASSERT_TRUE(WaitUntil([this] { return states.back() == vlConnected; }, kConnectLimitMs));
    waitedOut();
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlConnecting, vlInitializing, vlConnected}));
    EXPECT_EQ(controller->Boot_Block()->strMac_Address(), "02:56:58:32:00:0B");

    states.clear();
    ASSERT_TRUE(controller->Connect(kFactoryUnit.address, QString(), QString()));
    ASSERT_TRUE(WaitUntil([this] { return !states.isEmpty(); }));
    controller->Disconnect();
    waitedOut();
    EXPECT_EQ(states, (QVector<ConnectionState>{vlConnecting, vlNotConnected}));
}

class CableDiscovery : public ControllerOnSim {};

// A unit the PC reaches through two of its interfaces (two cables into one side) hears every
// request twice and answers both; the list holds it once.
TEST_F(CableDiscovery, UnitReachableOnTwoInterfacesIsListedOnce)
{
    // Its replies come from its one address, also where they arrive on the other interface: the
    // lab's reverse-path filter is off.
    CableLab lab;
    ASSERT_TRUE(lab.ok());
    const int side = lab.AddSide();
    ASSERT_TRUE(lab.AddCable("c0", "192.168.50.1/24", side, "u0", {"192.168.50.11/24"}));
    ASSERT_TRUE(lab.AddCable("c1", "192.168.60.1/24", side, "u1", {"192.168.60.11/24"}));
    SimProcess* unit = lab.StartUnits(side, {"--address", "192.168.50.11"});
    ASSERT_NE(unit, nullptr);
    MakeController();

    QVector<VL_Block> blocks;
    qint32 between = kScanMs;
    qint32 scans = 1;
    EXPECT_EQ(controller->Get_VLTable(blocks, between, scans), 1);
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].IP, "192.168.50.11");
    EXPECT_EQ(controller->ScanRequestsSent(), 2);
    EXPECT_EQ(unit->UdpCodes(1), (QList<int>{21, 21})) << "one request through each interface";
}

}  // namespace
}  // namespace vl::test
