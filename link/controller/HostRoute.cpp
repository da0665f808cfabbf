#include "controller/HostRoute.h"

#include "controller/ComponentState.h"
#include "platform/HostNetwork.h"

#include <vl_link/AddressConversions.h>
#include <vl_link/FlashImages.h>
#include <vl_link/clsGeneralInformation.h>

#include <algorithm>
#include <exception>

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

bool clsLocalMachine::GetInterface()
{
    clsInterfaceTable table;
    table.ReadInterfaceTable();
    const qint32 loopback = IPStringToLong(u"127.0.0.1");
    for (int index = 1; index <= table.Count(); ++index) {
        const clsInterface row = table.GetRow(index);
        if (row.lngIP_Address == loopback || row.lngIP_Address == 0)
            continue;
        Interface = row;
        const QString name = hostnet::HostName();
        if (name.isEmpty())
            return false;
        HostName = name;
        return true;
    }
    return false;
}

bool InitializeRoute(clsLocalMachine& localMachine)
{
    try {
        if (!localMachine.GetInterface())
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
