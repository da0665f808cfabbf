#include "controller/HostRoute.h"

#include "controller/ComponentState.h"

#include "common/IsValidIPAddress.h"
#include "platform/HostNetwork.h"

#include <vl_link/AddressConversions.h>
#include <vl_link/FlashImages.h>
#include <vl_link/clsGeneralInformation.h>

#include <QAbstractSocket>
#include <QHostAddress>

#include <algorithm>
#include <exception>
#include <optional>

namespace vl::link {
namespace {

constexpr qint32 kHostMask = -1;  // 255.255.255.255
constexpr qint32 kHostRouteMetric = 1;

bool IsLearned(qint32 type)
{
    return type == static_cast<qint32>(hostnet::NeighbourType::Dynamic)
           || type == static_cast<qint32>(hostnet::NeighbourType::Invalid);
}

hostnet::NeighbourRow ToSystemRow(const clsArp& arp)
{
    hostnet::NeighbourRow row;
    row.address = static_cast<quint32>(arp.lngIP_Address);
    row.interfaceIndex = arp.lngInterfaceIndex;
    row.hardwareAddressLength = arp.lngPhysicalAddressLength;
    std::copy_n(arp.varMACAddress.begin(), 6, row.hardwareAddress.begin());
    row.type = static_cast<hostnet::NeighbourType>(arp.lngType);
    return row;
}

void RecordHost(const clsLocalMachine& localMachine)
{
    const auto information = CurrentGeneralInformation();
    information->set_strHostSubnetMask(LongToIPString(localMachine.Interface.lngSubnet_Mask));
    information->set_strHostIP(LongToIPString(localMachine.Interface.lngIP_Address));
    information->set_strHostName(localMachine.HostName);
}

}  // namespace

void clsInterfaceTable::ReadInterfaceTable()
{
    Clear();
    std::vector<hostnet::AddressRow> rows;
    hostnet::ReadAddressTable(rows);
    for (const hostnet::AddressRow& row : rows) {
        if (!Add({static_cast<qint32>(row.address), static_cast<qint32>(row.mask),
                  row.interfaceIndex}))
            break;
    }
}

void clsArpTable::ReadArpTable()
{
    Clear();
    std::vector<hostnet::NeighbourRow> rows;
    hostnet::ReadNeighbourTable(rows);
    for (const hostnet::NeighbourRow& row : rows) {
        clsArp arp;
        arp.lngIP_Address = static_cast<qint32>(row.address);
        arp.lngInterfaceIndex = row.interfaceIndex;
        arp.lngType = static_cast<qint32>(row.type);
        arp.lngPhysicalAddressLength = row.hardwareAddressLength;
        arp.varMACAddress = row.hardwareAddress;
        if (!Add(arp))
            break;
    }
}

bool clsArpTable::DeleteArpTable()
{
    for (int index = 1; index <= Count(); ++index) {
        const clsArp arp = GetRow(index);
        if (IsLearned(arp.lngType))
            hostnet::DeleteNeighbour(ToSystemRow(arp));
    }
    return true;
}

void clsRouteTable::AddRow(const clsLocalMachine& localMachine, const clsRoute& route)
{
    // A direct route: the next hop is the interface's own address, so the device is on its link.
    hostnet::DirectRouteRow row;
    row.destination = static_cast<quint32>(route.lngNetworkDestination);
    row.mask = static_cast<quint32>(route.lngSubnet_Mask);
    row.interfaceIndex = localMachine.Interface.lngInterfaceIndex;
    row.metric = static_cast<quint32>(route.lngMetric);
    hostnet::SetDirectRoute(row);
}

bool AddHostRoute(const clsLocalMachine& localMachine, clsRouteTable& routeTable,
                  const QString& deviceAddress)
{
    clsRoute route;
    route.lngNetworkDestination = IPStringToLong(deviceAddress);
    route.lngSubnet_Mask = kHostMask;
    route.lngGateway = localMachine.Interface.lngIP_Address;
    route.lngInterface = localMachine.Interface.lngInterfaceIndex;
    route.lngMetric = kHostRouteMetric;
    routeTable.AddRow(localMachine, route);
    return true;
}

namespace {

bool Usable(const hostnet::AddressRow& row)
{
    static const auto loopback = static_cast<quint32>(IPStringToLong(u"127.0.0.1"));
    return row.address != 0 && row.address != loopback;
}

bool Holds(const hostnet::AddressRow& row, quint32 address)
{
    return (row.address & row.mask) == (address & row.mask);
}

clsInterface ToInterface(const hostnet::AddressRow& row)
{
    return {static_cast<qint32>(row.address), static_cast<qint32>(row.mask), row.interfaceIndex};
}

// The row of `interfaceIndex` that stands for the PC toward `device`: the usable one whose subnet
// holds it, else the first usable one in address order.
std::optional<clsInterface> RowOf(const std::vector<hostnet::AddressRow>& rows, int interfaceIndex, quint32 device)
{
    const hostnet::AddressRow* first = nullptr;
    for (const hostnet::AddressRow& row : rows) {
        if (row.interfaceIndex != interfaceIndex || interfaceIndex == 0 || !Usable(row))
            continue;
        if (Holds(row, device))
            return ToInterface(row);
        if (first == nullptr)
            first = &row;
    }
    if (first == nullptr)
        return std::nullopt;
    return ToInterface(*first);
}

// The interface chosen, the way the connection goes through it, and whether it was chosen before
// any discovery request of the connection would be (rules 1 to 3).
struct Choice {
    clsInterface row;
    Reach way = Reach::Routed;
    bool beforeDiscovery = false;
};

// A route over half the address space or more stands for the default route.
bool DefaultRoute(const hostnet::RouteMatch& route) { return route.prefixLength >= 0 && route.prefixLength <= 1; }

// What a choice is made from: the PC's address table and the route the routing table takes to
// the unit's address.
struct PcNetworks {
    std::vector<hostnet::AddressRow> rows;
    quint32 device = 0;
    hostnet::RouteMatch route;

    std::optional<clsInterface> Row(int interfaceIndex) const { return RowOf(rows, interfaceIndex, device); }
    // The interface of a specific route, where it holds a usable address: rule 2, rule A.
    std::optional<clsInterface> SpecificRoute() const
    {
        return DefaultRoute(route) ? std::nullopt : Row(route.interfaceIndex);
    }
};

// Rules 1 to 4 for a unit named by its MAC.
std::optional<Choice> ByMac(const PcNetworks& net, const UnitHeard& heard)
{
    if (auto found = net.Row(heard.atAddress))
        return Choice{*found, Reach::OnLink, true};
    if (auto found = net.SpecificRoute())
        return Choice{*found, Reach::Routed, true};
    if (auto found = net.Row(heard.byMac))
        return Choice{*found, Reach::OnLink, true};
    if (auto found = net.Row(net.route.interfaceIndex))
        return Choice{*found, Reach::Routed, false};
    return std::nullopt;
}

// The units at an address alone leave the choice to the operator: more than one MAC answered, or
// the one that answered did so on none of the specific route's interface.
bool LeftToTheOperator(const PcNetworks& net, const UnitHeard& heard)
{
    if (heard.answers.empty())
        return false;
    const QString& first = heard.answers.front().mac;
    const auto other = [&first](const UnitAnswer& answer) { return answer.mac != first; };
    if (std::any_of(heard.answers.begin(), heard.answers.end(), other))
        return true;
    const std::optional<clsInterface> routed = net.SpecificRoute();
    const auto onRoute = [&routed](const UnitAnswer& answer) { return answer.interfaceIndex == routed->lngInterfaceIndex; };
    return routed && std::none_of(heard.answers.begin(), heard.answers.end(), onRoute);
}

// Rules A to C, and rule 4, for an address alone that is not undecided.
std::optional<Choice> ByAddressAlone(const PcNetworks& net, const UnitHeard& heard)
{
    if (auto found = net.SpecificRoute())
        return Choice{*found, Reach::Routed, false};
    if (!heard.answers.empty()) {
        if (auto found = net.Row(heard.answers.front().interfaceIndex))
            return Choice{*found, Reach::OnLink, false};
    }
    if (auto found = net.Row(net.route.interfaceIndex))
        return Choice{*found, Reach::Routed, false};
    return std::nullopt;
}

// The choice up to rule 4 (or C), nothing when no rule names a usable interface, when the units at
// an address alone leave it to the operator (`undecided` then says why), or when deviceAddress is
// not an address as the device list and Connect write it.
std::optional<Choice> InterfaceReachingUnit(const QString& deviceAddress, const UnitHeard& heard,
                                            UnitsAtAddress* undecided = nullptr)
{
    if (CanonicalDottedQuad(deviceAddress) != deviceAddress)
        return std::nullopt;
    PcNetworks net;
    net.device = static_cast<quint32>(IPStringToLong(deviceAddress));
    hostnet::ReadAddressTable(net.rows);
    net.route = hostnet::MatchRoute(net.device);
    if (!heard.addressAlone)
        return ByMac(net, heard);
    if (LeftToTheOperator(net, heard)) {
        if (undecided) {
            const std::optional<clsInterface> routed = net.SpecificRoute();
            *undecided = {heard.answers, routed ? routed->lngInterfaceIndex : 0};
        }
        return std::nullopt;
    }
    return ByAddressAlone(net, heard);
}

}  // namespace

bool NeedsDiscoveryFirst(const QString& deviceAddress, const UnitHeard& heard)
{
    if (CanonicalDottedQuad(deviceAddress) != deviceAddress)
        return false;
    if (heard.addressAlone)
        return true;
    const std::optional<Choice> chosen = InterfaceReachingUnit(deviceAddress, heard);
    return !chosen || !chosen->beforeDiscovery;
}

bool clsLocalMachine::GetInterface(const QString& deviceAddress, const UnitHeard& heard)
{
    Undecided = {};
    std::optional<Choice> chosen = InterfaceReachingUnit(deviceAddress, heard, &Undecided);
    if (!Undecided.empty())
        return false;
    if (!chosen) {
        clsInterfaceTable table;
        table.ReadInterfaceTable();
        const qint32 loopback = IPStringToLong(u"127.0.0.1");
        for (int index = 1; index <= table.Count() && !chosen; ++index) {
            const clsInterface row = table.GetRow(index);
            if (row.lngIP_Address != loopback && row.lngIP_Address != 0)
                chosen = Choice{row, Reach::Routed};
        }
    }
    if (!chosen)
        return false;
    Interface = chosen->row;
    Way = chosen->way;
    const QString name = hostnet::HostName();
    if (name.isEmpty())
        return false;
    HostName = name;
    return true;
}

void OpenThroughChosenInterface(QAbstractSocket& socket, const clsLocalMachine& localMachine)
{
    if (socket.state() != QAbstractSocket::UnconnectedState)
        return;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return;
    const int descriptor = static_cast<int>(socket.socketDescriptor());
    hostnet::BindSocketToInterface(descriptor, localMachine.Interface.lngInterfaceIndex);
    if (localMachine.Way == Reach::OnLink)
        hostnet::SendOnLinkOnly(descriptor);
}

bool ThroughChosenInterface(const QAbstractSocket& socket, const clsLocalMachine& localMachine)
{
    return hostnet::BoundInterface(static_cast<int>(socket.socketDescriptor()))
           == localMachine.Interface.lngInterfaceIndex;
}

bool InitializeRoute(clsLocalMachine& localMachine, const UnitHeard& heard)
{
    try {
        if (!localMachine.GetInterface(strVLIPAddress, heard))
            return false;
        RecordHost(localMachine);

        clsArpTable arpTable;
        arpTable.ReadArpTable();
        arpTable.DeleteArpTable();

        // A host route to an address of the PC itself would take that address off the local
        // path and cut the PC off from it.
        clsRouteTable routeTable;
        const auto device = static_cast<quint32>(IPStringToLong(strVLIPAddress));
        if (!strVLMACAddress.isEmpty() && !hostnet::IsLocalAddress(device))
            AddHostRoute(localMachine, routeTable, strVLIPAddress);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vl::link
