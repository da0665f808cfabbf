// Units on the networks a real PC has: a cable with no default route, a cable beside an office
// LAN that holds the default route, two cables. The PC is this process's namespace, shaped by
// CableLab; the units are vexlo-sim processes at the far ends of the cables.

#include "tests/lab/CableLab.h"
#include "tests/support/ControllerOnSim.h"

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

struct Unit {
    const char* address;
    const char* mac;
};

// A cable from the PC's `pcEnd` to a side of its own, where its units run. The side's end holds
// the units' addresses (each a /24), and its default route goes back down the cable.
struct Cable {
    const char* pcEnd;
    const char* pcAddress;  // with its prefix length
    std::vector<Unit> units;
};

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

class UnitsOnCables : public ControllerOnSim, public ::testing::WithParamInterface<CableCase> {
protected:
    void SetUp() override
    {
        ControllerOnSim::SetUp();
        ASSERT_TRUE(lab.ok());
    }

    // Each cable to a side of its own with its units; then the PC's further commands.
    void BuildNetworks(const CableCase& c)
    {
        ASSERT_TRUE(lab.SetReversePathFilter(c.reversePathFilter));
        int n = 0;
        for (const Cable& cable : c.cables) {
            const int side = lab.AddSide();
            QStringList addresses;
            QStringList units;
            QStringList macs;
            for (const Unit& unit : cable.units) {
                addresses << QString::fromLatin1(unit.address) + QStringLiteral("/24");
                units << QString::fromLatin1(unit.address);
                macs << QString::fromLatin1(unit.mac);
            }
            const QString sideEnd = QStringLiteral("u%1").arg(n++);
            ASSERT_TRUE(lab.AddCable(cable.pcEnd, cable.pcAddress, side, sideEnd, addresses));
            ASSERT_TRUE(lab.Side(side, QStringLiteral("route add default dev %1\n").arg(sideEnd).toUtf8()));
            if (!units.isEmpty()) {
                ASSERT_NE(lab.StartUnits(side, {"--address", units.join(','), "--mac", macs.join(',')}), nullptr);
            }
        }
        if (*c.pcCommands != '\0') {
            ASSERT_TRUE(lab.Pc(c.pcCommands));
        }
    }

    CableLab lab;
};

// Every unit is found by one scan, and each is connected when named by its MAC (as the device
// list names it), one after the other without a Disconnect between, through the cable it is on:
// the PC address and mask recorded for it are that cable's, and the host route (only where the
// rights allow it) goes down that cable.
TEST_P(UnitsOnCables, EveryUnitIsFoundByOneScanAndConnectedThroughItsCable)
{
    const CableCase& c = GetParam();
    BuildNetworks(c);
    if (HasFatalFailure())
        return;
    MakeController();

    std::optional<NetworkRightsDropped> ordinaryUser;
    if (c.rightsDropped) {
        ordinaryUser.emplace();
        ASSERT_TRUE(ordinaryUser->dropped());
    }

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
            states.clear();
            ASSERT_TRUE(controller->Connect(unit.address, unit.mac, QString()));
            const bool ended = WaitUntil([this] {
                return !states.isEmpty() && (states.back() == vlConnected || states.back() == vlConnectionAttemptFailed);
            }, kConnectLimitMs);
            ASSERT_TRUE(ended && states.back() == vlConnected) << "not connected through " << cable.pcEnd;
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
        {"TwoCablesEachUnitAtTheSameFactoryAddress",
         {{"c0", "192.168.50.1/24", {{"10.1.10.180", "02:56:58:0A:0A:01"}}},
          {"c1", "192.168.60.1/24", {{"10.1.10.180", "02:56:58:0A:0A:02"}}}},
         "",
         false},
    };
    std::vector<CableCase> cases;
    for (const bool dropped : {false, true}) {
        for (CableCase c : networks) {
            c.rightsDropped = dropped;
            cases.push_back(c);
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lab, UnitsOnCables, ::testing::ValuesIn(Cases()), [](const auto& row) {
    return std::string(row.param.name) + (row.param.rightsDropped ? "_OrdinaryUser" : "_NetworkAdministrator");
});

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
