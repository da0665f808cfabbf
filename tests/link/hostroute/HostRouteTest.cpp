#include "controller/ComponentState.h"
#include "controller/HostRoute.h"
#include "platform/HostNetwork.h"
#include "tests/lab/CableLab.h"

#include <vl_link/AddressConversions.h>
#include <vl_link/FlashImages.h>
#include <vl_link/clsGeneralInformation.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QSet>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <net/if.h>

#include <cstring>

namespace {

using namespace vl::link;

// These tests change addresses, neighbours and routes. They run only in a fresh private lab
// namespace, recognised before any test starts; anywhere else every test fails before it touches
// anything.
const bool kInPrivateLab = vl::test::InFreshPrivateLab();

struct IpResult {
    bool ok = false;
    QByteArray output;
};

// Runs `ip` with the given arguments, or `ip -batch -` with `batch` on its input.
IpResult Ip(const QStringList& arguments, const QByteArray& batch = {})
{
    QProcess process;
    process.start("ip", batch.isEmpty() ? arguments : QStringList{"-batch", "-"});
    if (!process.waitForStarted(5000))
        return {};
    if (!batch.isEmpty()) {
        process.write(batch);
        process.closeWriteChannel();
    }
    process.waitForFinished(30000);
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        ADD_FAILURE() << "ip: " << errors.toStdString();
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            process.readAllStandardOutput()};
}

QJsonArray IpJson(const QStringList& arguments)
{
    const IpResult result = Ip(QStringList{"-j"} + arguments);
    EXPECT_TRUE(result.ok) << arguments.join(' ').toStdString();
    return QJsonDocument::fromJson(result.output).array();
}

// The IPv4 neighbour entries of one interface, of every state, with their states.
QMap<QString, QString> Neighbours(const QString& device)
{
    QMap<QString, QString> found;
    for (const QJsonValue& entry : IpJson({"-4", "neigh", "show", "dev", device, "nud", "all"})) {
        const QJsonObject object = entry.toObject();
        found.insert(object["dst"].toString(), object["state"].toArray().at(0).toString());
    }
    return found;
}

// Routes of the main table to one destination.
QList<QJsonObject> RoutesTo(const QString& destination)
{
    QList<QJsonObject> found;
    for (const QJsonValue& entry : IpJson({"-4", "route", "show", "table", "main"})) {
        if (entry.toObject()["dst"].toString() == destination)
            found.push_back(entry.toObject());
    }
    return found;
}

int IndexOf(const char* device) { return static_cast<int>(if_nametoindex(device)); }

class HostRouteLab : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kInPrivateLab) << "run only inside scripts/lab, in a fresh namespace";
        strVLIPAddress.clear();
        strVLMACAddress.clear();
        const auto information = vl::CurrentGeneralInformation();
        information->set_strHostIP("unset");
        information->set_strHostSubnetMask("unset");
        information->set_strHostName("unset");
    }

    void TearDown() override
    {
        if (!kInPrivateLab)
            return;
        // Deleting one end of a pair removes both, with their addresses, neighbours and routes.
        for (const QString& device : m_pairs)
            Ip({"link", "del", device});
        Ip({"addr", "replace", "10.77.0.1/24", "dev", "lo"});
        strVLIPAddress.clear();
        strVLMACAddress.clear();
    }

    // Adds the pairs v0/v1, v2/v3, ... up to `devices` interfaces, all up.
    void AddVeths(int devices)
    {
        QByteArray batch;
        for (int i = 0; i < devices; i += 2) {
            batch += QStringLiteral("link add v%1 type veth peer name v%2\n").arg(i).arg(i + 1).toUtf8();
            batch += QStringLiteral("link set v%1 up\nlink set v%2 up\n").arg(i).arg(i + 1).toUtf8();
            m_pairs.push_back(QStringLiteral("v%1").arg(i));
        }
        ASSERT_TRUE(Ip({}, batch).ok);
    }

    static void Batch(const QByteArray& commands) { ASSERT_TRUE(Ip({}, commands).ok) << commands.toStdString(); }

    // The PC's networks of the interface choice's tests (below), then `commands` (further ip
    // batch lines).
    void AddPcNetworks(const char* commands)
    {
        AddVeths(6);
        Batch("addr add 172.30.0.5/24 dev v0\n"
              "route add default via 172.30.0.254 dev v0\n"
              "addr add 192.168.50.1/24 dev v2\n"
              "addr add 192.168.61.1/24 dev v4\n"
              "addr add 192.168.60.1/24 dev v4\n");
        if (std::strlen(commands) > 0)
            Batch(commands);
    }

    static std::shared_ptr<vl::clsGeneralInformation> Information() { return vl::CurrentGeneralInformation(); }

    QStringList m_pairs;
};

struct InterfaceCase {
    const char* name;
    const char* commands;  // an ip batch run on top of the lab (veths v0..v9 exist)
    bool found;
    const char* address;
    const char* mask;
    const char* device;
};

void PrintTo(const InterfaceCase& c, std::ostream* out) { *out << c.name; }

class InterfaceChoice : public HostRouteLab, public ::testing::WithParamInterface<InterfaceCase> {};

TEST_P(InterfaceChoice, FirstUsableAddressOfTheFirstTenIsRecorded)
{
    const InterfaceCase& c = GetParam();
    AddVeths(10);
    if (std::strlen(c.commands) > 0)
        Batch(c.commands);

    clsLocalMachine machine;
    ASSERT_EQ(InitializeRoute(machine), c.found);

    if (!c.found) {
        EXPECT_EQ(Information()->strHostIP(), "unset");
        EXPECT_EQ(Information()->strHostSubnetMask(), "unset");
        EXPECT_EQ(Information()->strHostName(), "unset");
        return;
    }
    EXPECT_EQ(Information()->strHostIP(), c.address);
    EXPECT_EQ(Information()->strHostSubnetMask(), c.mask);
    EXPECT_EQ(Information()->strHostName(), QSysInfo::machineHostName());
    EXPECT_FALSE(Information()->strHostName().isEmpty());
    EXPECT_EQ(machine.Interface.lngIP_Address, vl::IPStringToLong(QString(c.address)));
    EXPECT_EQ(machine.Interface.lngInterfaceIndex, IndexOf(c.device));
    EXPECT_EQ(machine.HostName, QSysInfo::machineHostName());
}

// 127.0.0.1 can sit on several interfaces at once, each one row of the address table: that
// fills the first rows with addresses that are never candidates.
const InterfaceCase kInterfaceCases[] = {
    {"LabAddressBeforeLoopback", "", true, "10.77.0.1", "255.255.255.0", "lo"},
    {"LoopbackListedFirstIsSkipped",
     "addr del 10.77.0.1/24 dev lo\naddr add 192.168.1.5/20 dev v3\n", true, "192.168.1.5",
     "255.255.240.0", "v3"},
    {"LowestAddressWinsNotLowestIndex",
     "addr add 10.200.0.1/16 dev v1\naddr add 10.9.0.1/8 dev v6\n", true, "10.9.0.1",
     "255.0.0.0", "v6"},
    {"OnlyLoopbackFindsNothing", "addr del 10.77.0.1/24 dev lo\n", false, "", "", ""},
    {"UsableAddressInTenthRow",
     "addr del 10.77.0.1/24 dev lo\n"
     "addr add 127.0.0.1/8 dev v0\naddr add 127.0.0.1/8 dev v1\naddr add 127.0.0.1/8 dev v2\n"
     "addr add 127.0.0.1/8 dev v3\naddr add 127.0.0.1/8 dev v4\naddr add 127.0.0.1/8 dev v5\n"
     "addr add 127.0.0.1/8 dev v6\naddr add 127.0.0.1/8 dev v7\n"
     "addr add 192.168.1.5/24 dev v9\n",
     true, "192.168.1.5", "255.255.255.0", "v9"},
    {"UsableAddressInEleventhRowIsNoCandidate",
     "addr del 10.77.0.1/24 dev lo\n"
     "addr add 127.0.0.1/8 dev v0\naddr add 127.0.0.1/8 dev v1\naddr add 127.0.0.1/8 dev v2\n"
     "addr add 127.0.0.1/8 dev v3\naddr add 127.0.0.1/8 dev v4\naddr add 127.0.0.1/8 dev v5\n"
     "addr add 127.0.0.1/8 dev v6\naddr add 127.0.0.1/8 dev v7\naddr add 127.0.0.1/8 dev v8\n"
     "addr add 192.168.1.5/24 dev v9\n",
     false, "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Lab, InterfaceChoice, ::testing::ValuesIn(kInterfaceCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The interface that reaches a unit named by its MAC and how, by the rule's order: where discovery
// heard it at its address (on-link), a route more specific than a default route (routed), where
// its MAC was heard at another address (on-link), the default route, the first row. The PC's
// networks (AddPcNetworks, also for an address alone below): the lab's 10.77.0.1/24 on loopback,
// an office LAN v0 (172.30.0.5/24, the default route), a cable v2 (192.168.50.1/24) and a cable
// v4 with two subnets (192.168.61.1/24 and 192.168.60.1/24); v1 has no address unless a row gives
// it one.
struct UnitCase {
    const char* name;
    const char* address;
    const char* heardAtAddress;  // the interface discovery heard the unit on at the address, or ""
    const char* heardByMac;      // the one its MAC was heard on at another address, or ""
    const char* commands;        // further ip batch lines
    const char* device;
    const char* hostIP;
    Reach way;
    bool discoveryFirst;  // whether a connection to it runs a discovery request first
};

void PrintTo(const UnitCase& c, std::ostream* out) { *out << c.name; }

class UnitInterfaceChoice : public HostRouteLab, public ::testing::WithParamInterface<UnitCase> {};

TEST_P(UnitInterfaceChoice, TheUnitsInterfaceIsChosenAndItsAddressRecorded)
{
    const UnitCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(AddPcNetworks(c.commands));
    strVLIPAddress = c.address;
    const auto index = [](const char* device) { return std::strlen(device) > 0 ? IndexOf(device) : 0; };
    const UnitHeard heard{index(c.heardAtAddress), index(c.heardByMac)};

    EXPECT_EQ(NeedsDiscoveryFirst(c.address, heard), c.discoveryFirst);
    clsLocalMachine machine;
    ASSERT_TRUE(InitializeRoute(machine, heard));
    EXPECT_EQ(machine.Interface.lngInterfaceIndex, IndexOf(c.device));
    EXPECT_EQ(machine.Way, c.way);
    EXPECT_EQ(Information()->strHostIP(), c.hostIP);
    EXPECT_EQ(Information()->strHostSubnetMask(), "255.255.255.0");
}

// A VPN: v1 holds 10.8.0.2/24 and its far end 10.8.0.1 routes part of an office /16 that the LAN
// v0 holds as well, or lays 0.0.0.0/1 and 128.0.0.0/1 over the default route.
const char* const kOfficeSlash16AndVpnRoute = "addr add 172.31.0.5/16 dev v0\n"
                                              "addr add 10.8.0.2/24 dev v1\n"
                                              "route add 172.31.5.0/24 via 10.8.0.1 dev v1\n";
const char* const kVpnOverTheDefaultRoute = "addr add 10.8.0.2/24 dev v1\n"
                                            "route add 0.0.0.0/1 via 10.8.0.1 dev v1\n"
                                            "route add 128.0.0.0/1 via 10.8.0.1 dev v1\n";

const UnitCase kUnitCases[] = {
    {"HeardAtItsAddressBeforeEverything", "192.168.50.11", "v4", "v0", "", "v4", "192.168.60.1", Reach::OnLink, false},
    {"HeardOnAnInterfaceWithoutAddressCountsForNothing", "192.168.50.11", "v1", "", "", "v2", "192.168.50.1",
     Reach::Routed, false},
    {"SubnetHoldingTheAddress", "192.168.61.20", "", "", "", "v4", "192.168.61.1", Reach::Routed, false},
    {"SubnetBeforeTheMacHeardElsewhere", "192.168.50.20", "", "v4", "", "v2", "192.168.50.1", Reach::Routed, false},
    {"MacHeardElsewhereBeforeTheDefaultRoute", "10.1.10.180", "", "v2", "", "v2", "192.168.50.1", Reach::OnLink, false},
    {"DefaultRouteForAnAddressNothingElseNames", "10.1.10.180", "", "", "", "v0", "172.30.0.5", Reach::Routed, true},
    {"FirstRowWhenNoRouteReachesIt", "10.1.10.180", "", "", "route del default\n", "lo", "10.77.0.1", Reach::Routed,
     true},
    {"LabDeviceOnLoopback", "10.77.0.11", "", "", "", "lo", "10.77.0.1", Reach::Routed, false},
    {"RouteMoreSpecificThanAnotherInterfacesSubnet", "172.31.5.20", "", "", kOfficeSlash16AndVpnRoute, "v1", "10.8.0.2",
     Reach::Routed, false},
    {"HeardAtItsAddressBeforeAMoreSpecificRoute", "172.31.5.20", "v2", "", kOfficeSlash16AndVpnRoute, "v2",
     "192.168.50.1", Reach::OnLink, false},
    {"HalvesOfTheAddressSpaceAreADefaultRoute", "10.1.10.180", "", "", kVpnOverTheDefaultRoute, "v1", "10.8.0.2",
     Reach::Routed, true},
    {"MacHeardElsewhereBeforeAVpnsDefaultRoute", "10.1.10.180", "", "v2", kVpnOverTheDefaultRoute, "v2", "192.168.50.1",
     Reach::OnLink, false},
};

INSTANTIATE_TEST_SUITE_P(Lab, UnitInterfaceChoice, ::testing::ValuesIn(kUnitCases),
                         [](const auto& row) { return std::string(row.param.name); });

// An address alone, by the answers at it to the connection's own discovery request and the
// routing table: a route more specific than a default route (routed), else where the unit
// answered (on-link), else the default route. Where that would be a guess between units (two MACs
// answer, or one answers where the specific route does not go) no interface is chosen and nothing
// is recorded: the units and the route's interface say why.
struct AloneCase {
    const char* name;
    const char* address;
    std::vector<std::pair<const char*, const char*>> answers;  // MAC, interface it answered on
    const char* commands;
    const char* device;  // the interface chosen; "" for none
    const char* hostIP;
    Reach way;
    const char* undecidedRoute = "";  // for none chosen: the specific route's interface, or ""
};

void PrintTo(const AloneCase& c, std::ostream* out) { *out << c.name; }

class AddressAloneChoice : public HostRouteLab, public ::testing::WithParamInterface<AloneCase> {};

TEST_P(AddressAloneChoice, TheRoutingTableOrTheOneUnitAnsweringDecidesNeverAGuess)
{
    const AloneCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(AddPcNetworks(c.commands));
    strVLIPAddress = c.address;
    UnitHeard heard;
    heard.addressAlone = true;
    for (const auto& [mac, device] : c.answers)
        heard.answers.push_back({mac, IndexOf(device)});

    EXPECT_TRUE(NeedsDiscoveryFirst(c.address, heard)) << "an address alone always asks who answers";
    clsLocalMachine machine;
    const bool chosen = InitializeRoute(machine, heard);
    if (std::strlen(c.device) == 0) {
        EXPECT_FALSE(chosen);
        EXPECT_EQ(machine.Undecided.answers, heard.answers);
        EXPECT_EQ(machine.Undecided.routeInterface, std::strlen(c.undecidedRoute) > 0 ? IndexOf(c.undecidedRoute) : 0);
        EXPECT_EQ(Information()->strHostIP(), "unset") << "nothing stands for the PC toward a unit not chosen";
        return;
    }
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(machine.Undecided.empty());
    EXPECT_EQ(machine.Interface.lngInterfaceIndex, IndexOf(c.device));
    EXPECT_EQ(machine.Way, c.way);
    EXPECT_EQ(Information()->strHostIP(), c.hostIP);
}

const char* const kMacA = "02:56:58:0A:0A:01";
const char* const kMacB = "02:56:58:0A:0A:02";

const AloneCase kAloneCases[] = {
    {"NobodyAnsweredTheSubnetHoldingIt", "192.168.61.20", {}, "", "v4", "192.168.61.1", Reach::Routed},
    {"NobodyAnsweredTheDefaultRoute", "10.1.10.180", {}, "", "v0", "172.30.0.5", Reach::Routed},
    {"NobodyAnsweredNoRouteTheFirstRow", "10.1.10.180", {}, "route del default\n", "lo", "10.77.0.1", Reach::Routed},
    {"AnsweredOnTheCableOutsideEverySubnet", "10.1.10.180", {{kMacA, "v2"}}, "", "v2", "192.168.50.1", Reach::OnLink},
    {"AnsweredOnTheCableBesideAVpnsDefaultRoute", "10.1.10.180", {{kMacA, "v2"}}, kVpnOverTheDefaultRoute, "v2",
     "192.168.50.1", Reach::OnLink},
    {"AnsweredWhereTheSubnetIs", "192.168.50.11", {{kMacA, "v2"}}, "", "v2", "192.168.50.1", Reach::Routed},
    {"AnsweredOnTwoInterfacesOneOfThemTheRoutes", "192.168.50.11", {{kMacA, "v4"}, {kMacA, "v2"}}, "", "v2",
     "192.168.50.1", Reach::Routed},
    {"AnsweredWhereTheVpnsRouteGoes", "172.31.5.20", {{kMacA, "v1"}}, kOfficeSlash16AndVpnRoute, "v1", "10.8.0.2",
     Reach::Routed},
    {"TwoUnitsOnTwoCables", "10.1.10.180", {{kMacA, "v2"}, {kMacB, "v4"}}, "", "", "", Reach::Routed},
    {"TwoUnitsOnOneCable", "10.1.10.180", {{kMacA, "v2"}, {kMacB, "v2"}}, "", "", "", Reach::Routed},
    {"TwoUnitsInTheSubnetHoldingIt", "192.168.50.11", {{kMacA, "v2"}, {kMacB, "v4"}}, "", "", "", Reach::Routed, "v2"},
    {"AUnitOnTheLanInsideAVpnsRoute", "172.31.5.20", {{kMacA, "v0"}}, kOfficeSlash16AndVpnRoute, "", "", Reach::Routed,
     "v1"},
    {"AUnitOutsideTheSubnetHoldingIt", "192.168.61.20", {{kMacA, "v2"}}, "", "", "", Reach::Routed, "v4"},
};

INSTANTIATE_TEST_SUITE_P(Lab, AddressAloneChoice, ::testing::ValuesIn(kAloneCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The command socket goes through the chosen interface; on-link it also never takes a gateway.
TEST_F(HostRouteLab, TheCommandSocketIsBoundAndSentOnLinkWhenChosenSo)
{
    AddVeths(2);
    Batch("addr add 192.168.50.1/24 dev v0\n");
    for (const Reach way : {Reach::Routed, Reach::OnLink}) {
        SCOPED_TRACE(way == Reach::OnLink ? "on-link" : "routed");
        clsLocalMachine machine;
        machine.Interface.lngInterfaceIndex = IndexOf("v0");
        machine.Way = way;
        QTcpSocket socket;
        OpenThroughChosenInterface(socket, machine);
        const int descriptor = static_cast<int>(socket.socketDescriptor());
        EXPECT_EQ(vl::hostnet::BoundInterface(descriptor), IndexOf("v0"));
        EXPECT_TRUE(ThroughChosenInterface(socket, machine));
        EXPECT_EQ(vl::hostnet::SendsOnLinkOnly(descriptor), way == Reach::OnLink);
    }
}

TEST_F(HostRouteLab, LearnedNeighboursAreDeletedConfiguredOnesKept)
{
    AddVeths(2);
    Batch("addr add 10.88.0.1/16 dev v0\n"
          "neigh add 10.88.1.5 lladdr 02:00:00:00:01:05 dev v0 nud reachable\n"
          "neigh add 10.88.1.6 lladdr 02:00:00:00:01:06 dev v0 nud stale\n"
          "neigh add 10.88.1.7 lladdr 02:00:00:00:01:07 dev v0 nud permanent\n"
          "neigh add 10.88.1.8 lladdr 02:00:00:00:01:08 dev v0 nud noarp\n"
          "neigh add 10.88.1.9 lladdr 02:00:00:00:01:09 dev v1 nud reachable\n");

    // What the table holds of a configured entry.
    clsArpTable table;
    table.ReadArpTable();
    ASSERT_EQ(table.Count(), 5);
    const clsArp permanent = table.GetRow(3);
    EXPECT_EQ(vl::LongToIPString(permanent.lngIP_Address), "10.88.1.7");
    EXPECT_EQ(permanent.lngInterfaceIndex, IndexOf("v0"));
    EXPECT_EQ(permanent.lngType, 4);
    EXPECT_EQ(permanent.lngPhysicalAddressLength, 6);
    const std::array<quint8, 8> mac{0x02, 0, 0, 0, 0x01, 0x07, 0, 0};
    EXPECT_EQ(permanent.varMACAddress, mac);
    EXPECT_EQ(table.GetRow(1).lngType, 3);
    EXPECT_EQ(table.GetRow(4).lngType, 1);

    clsLocalMachine machine;
    ASSERT_TRUE(InitializeRoute(machine));

    const QMap<QString, QString> v0 = Neighbours("v0");
    EXPECT_EQ(QSet<QString>(v0.keyBegin(), v0.keyEnd()), (QSet<QString>{"10.88.1.7", "10.88.1.8"}));
    EXPECT_EQ(v0.value("10.88.1.7"), "PERMANENT");
    EXPECT_TRUE(Neighbours("v1").isEmpty()) << "learned entries of every interface go";
}

TEST_F(HostRouteLab, OnlyTheFirstHundredNeighboursInAddressOrderAreDeleted)
{
    // 150 learned entries: 10.88.1.2-51, 10.88.2.2-51, 10.88.3.2-51. Address order keeps the
    // third block; any other order (the kernel's hash order, or the last octet first) does not.
    AddVeths(2);
    QByteArray batch = "addr add 10.88.0.1/16 dev v0\n";
    for (int block = 1; block <= 3; ++block) {
        for (int host = 2; host <= 51; ++host)
            batch += QStringLiteral("neigh add 10.88.%1.%2 lladdr 02:00:00:00:0%1:%3 dev v0 nud reachable\n")
                         .arg(block)
                         .arg(host)
                         .arg(host, 2, 16, QChar('0'))
                         .toUtf8();
    }
    Batch(batch);
    ASSERT_EQ(Neighbours("v0").size(), 150);

    clsArpTable table;
    table.ReadArpTable();
    ASSERT_EQ(table.Count(), clsArpTable::kLimit);
    EXPECT_EQ(vl::LongToIPString(table.GetRow(1).lngIP_Address), "10.88.1.2");
    EXPECT_EQ(vl::LongToIPString(table.GetRow(100).lngIP_Address), "10.88.2.51");
    EXPECT_EQ(table.GetRow(101).lngIP_Address, 0) << "past the end is an empty row";

    clsLocalMachine machine;
    ASSERT_TRUE(InitializeRoute(machine));

    QSet<QString> expected;
    for (int host = 2; host <= 51; ++host)
        expected.insert(QStringLiteral("10.88.3.%1").arg(host));
    const QMap<QString, QString> left = Neighbours("v0");
    EXPECT_EQ(QSet<QString>(left.keyBegin(), left.keyEnd()), expected);
}

struct RouteCase {
    const char* name;
    const char* mac;
    bool routeExpected;
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

class HostRouteStep : public HostRouteLab, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(HostRouteStep, HostRouteOnlyWithMacThroughChosenInterface)
{
    const RouteCase& c = GetParam();
    AddVeths(2);
    // v0's subnet holds the device, so v0 is the chosen interface. A route to the device with the
    // same metric already runs through v1: adding one replaces it.
    Batch("addr add 10.5.0.1/24 dev v0\n"
          "route add 10.5.0.20/32 dev v1 metric 1\n");
    strVLIPAddress = "10.5.0.20";
    strVLMACAddress = c.mac;

    clsLocalMachine machine;
    ASSERT_TRUE(InitializeRoute(machine));
    ASSERT_TRUE(InitializeRoute(machine)) << "a second attempt replaces, it does not duplicate";

    const QList<QJsonObject> routes = RoutesTo("10.5.0.20");
    ASSERT_EQ(routes.size(), 1);
    const QJsonObject route = routes.front();
    if (!c.routeExpected) {
        EXPECT_EQ(route["dev"].toString(), "v1") << "the route that was there is untouched";
        return;
    }
    EXPECT_EQ(route["dev"].toString(), "v0");
    EXPECT_EQ(route["metric"].toInt(), 1);
    EXPECT_EQ(route["scope"].toString(), "link");
    EXPECT_EQ(route["protocol"].toString(), "static");
    EXPECT_FALSE(route.contains("gateway"));
}

const RouteCase kRouteCases[] = {
    {"WithoutMac", "", false},
    {"WithMac", "00:11:22:33:44:55", true},
};

INSTANTIATE_TEST_SUITE_P(Lab, HostRouteStep, ::testing::ValuesIn(kRouteCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Whether an address is the PC's own comes from its address table: with non-local binding on,
// a bind succeeds for any address and would make every device look like the PC.
TEST_F(HostRouteLab, ThePcsOwnAddressesComeFromItsAddressTable)
{
    AddVeths(2);
    Batch("addr add 10.5.0.1/24 dev v0\n");
    QFile nonLocalBind("/proc/sys/net/ipv4/ip_nonlocal_bind");
    ASSERT_TRUE(nonLocalBind.open(QIODevice::WriteOnly)) << "the lab's own setting cannot be changed";
    ASSERT_EQ(nonLocalBind.write("1\n"), 2);
    nonLocalBind.close();
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress("10.5.0.20"), 0)) << "non-local binding is not on";
    const struct {
        const char* address;
        bool own;
    } rows[] = {
        {"10.77.0.1", true},    // on loopback
        {"10.77.0.11", true},   // inside loopback's prefix: the lab's devices live there
        {"10.5.0.1", true},     // on an interface
        {"10.5.0.20", false},   // on that interface's link, bindable, but not the PC's
        {"192.0.2.7", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(vl::hostnet::IsLocalAddress(static_cast<quint32>(vl::IPStringToLong(QString::fromLatin1(row.address)))),
                  row.own)
            << row.address;
}

TEST_F(HostRouteLab, NoHostRouteToAnAddressOfThePcItself)
{
    // In the lab every 10.77.0.x is local: a host route to one would cut the PC off from it.
    strVLIPAddress = "10.77.0.11";
    strVLMACAddress = "00:11:22:33:44:55";
    clsLocalMachine machine;
    ASSERT_TRUE(InitializeRoute(machine));
    EXPECT_TRUE(RoutesTo("10.77.0.11").isEmpty());
}

TEST_F(HostRouteLab, DirectRouteTakesContiguousMasksOnly)
{
    AddVeths(2);
    struct Row {
        const char* destination;
        const char* mask;
        bool accepted;
        const char* shown;  // the destination as the route table shows it
    };
    const Row rows[] = {
        {"10.5.0.20", "255.255.255.255", true, "10.5.0.20"},
        {"10.6.16.0", "255.255.240.0", true, "10.6.16.0/20"},
        {"10.7.0.0", "255.0.255.0", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        vl::hostnet::DirectRouteRow route;
        route.destination = static_cast<quint32>(vl::IPStringToLong(QString(row.destination)));
        route.mask = static_cast<quint32>(vl::IPStringToLong(QString(row.mask)));
        route.interfaceIndex = IndexOf("v0");
        route.metric = 7;
        EXPECT_EQ(vl::hostnet::SetDirectRoute(route), row.accepted);
        if (row.accepted) {
            const QList<QJsonObject> routes = RoutesTo(row.shown);
            ASSERT_EQ(routes.size(), 1);
            EXPECT_EQ(routes.front()["metric"].toInt(), 7);
        }
    }
}

TEST_F(HostRouteLab, RefusedChangesAreIgnoredAndTheAttemptGoesOn)
{
    AddVeths(2);
    Batch("addr add 10.5.0.1/24 dev v0\n"
          "neigh add 10.5.0.7 lladdr 02:00:00:00:00:07 dev v0 nud reachable\n");
    strVLIPAddress = "10.5.0.20";
    strVLMACAddress = "00:11:22:33:44:55";

    bool initialized = false;
    {
        vl::test::NetworkRightsDropped unprivileged;
        ASSERT_TRUE(unprivileged.dropped());
        vl::hostnet::NeighbourRow learned;
        learned.address = static_cast<quint32>(vl::IPStringToLong(u"10.5.0.7"));
        learned.interfaceIndex = IndexOf("v0");
        ASSERT_FALSE(vl::hostnet::DeleteNeighbour(learned)) << "the kernel refuses";

        clsLocalMachine machine;
        initialized = InitializeRoute(machine);
    }
    EXPECT_TRUE(initialized);
    EXPECT_EQ(Information()->strHostIP(), "10.5.0.1");
    EXPECT_EQ(Information()->strHostSubnetMask(), "255.255.255.0");
    EXPECT_EQ(Information()->strHostName(), QSysInfo::machineHostName());
    EXPECT_TRUE(Neighbours("v0").contains("10.5.0.7"));
    EXPECT_TRUE(RoutesTo("10.5.0.20").isEmpty());
}

}  // namespace
