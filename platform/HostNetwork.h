#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// The PC's own IPv4 stack over rtnetlink: its address table, its neighbour (ARP) table, deleting a
// neighbour entry and adding a host route; which interfaces can broadcast, where the routing table
// sends an address, and binding a socket to one interface. Every call works on the network
// namespace of the calling thread; tests call these only inside a private lab namespace.
//
// Addresses and masks are 32-bit values with the first octet of the dotted text in the least
// significant byte (10.77.0.1 is 0x01004D0A), whatever the byte order of the machine.
namespace vl::hostnet {

// One IPv4 address of an interface.
struct AddressRow {
    quint32 address = 0;
    quint32 mask = 0;
    int interfaceIndex = 0;
};

// What kind of neighbour entry a row is.
enum class NeighbourType : int {
    Other = 1,    // needs no resolution (NUD_NOARP): multicast, broadcast, point-to-point
    Invalid = 2,  // being resolved or failed (NUD_NONE, NUD_INCOMPLETE, NUD_FAILED)
    Dynamic = 3,  // learned (NUD_REACHABLE, NUD_STALE, NUD_DELAY, NUD_PROBE)
    Static = 4,   // configured (NUD_PERMANENT)
};

// One IPv4 neighbour entry. Hardware addresses longer than 8 bytes keep their first 8.
struct NeighbourRow {
    quint32 address = 0;
    int interfaceIndex = 0;
    int hardwareAddressLength = 0;  // 0 to 8
    std::array<quint8, 8> hardwareAddress{};
    NeighbourType type = NeighbourType::Invalid;
};

// A route straight onto the link of one interface (no gateway), in the main table.
struct DirectRouteRow {
    quint32 destination = 0;
    quint32 mask = 0;  // must be contiguous
    int interfaceIndex = 0;
    quint32 metric = 0;
};

// The IPv4 address table sorted by address (numeric order of the dotted text), then interface
// index. False, with `rows` empty, when the table cannot be read.
bool ReadAddressTable(std::vector<AddressRow>& rows);

// The IPv4 neighbour table sorted by address, then interface index. False, with `rows` empty,
// when the table cannot be read.
bool ReadNeighbourTable(std::vector<NeighbourRow>& rows);

// Deletes the neighbour entry of row.address on row.interfaceIndex. False when the kernel
// refuses (no such entry, no privilege).
bool DeleteNeighbour(const NeighbourRow& row);

// Adds the route, or replaces the one with the same destination, mask and metric. It is marked
// static and scoped to the link. False when the kernel refuses or the mask is not contiguous.
bool SetDirectRoute(const DirectRouteRow& row);

// True when the address (first octet in the least significant byte) is one of this host's own:
// an address of its address table, or inside the prefix of an address on the loopback device
// (the host answers for all of it). Decided from the table, never by binding: a bind succeeds
// for foreign addresses where non-local binding is allowed. Sends nothing.
bool IsLocalAddress(quint32 address);

// The host name, up to its first 0 byte; empty when it cannot be read.
QString HostName();

// The interfaces a limited broadcast (255.255.255.255) can leave through: every interface that
// holds an IPv4 address and is up, running (its link has a carrier) and able to broadcast; never
// loopback. Lowest interface index first; empty when the address table cannot be read.
std::vector<int> BroadcastInterfaces();

// The interface the routing table sends a datagram to `address` out of, as `ip route get` names
// it; 0 when no route reaches the address or the table cannot be asked. Needs no privilege.
int RouteInterface(quint32 address);

// The route the routing table takes for `address`: the interface it sends a datagram out of
// (RouteInterface) and the prefix length of the table's entry that matched (0 for a default
// route, 32 for a host route, as `ip route get fibmatch` shows it); -1 when no route reaches
// the address or the table cannot be asked. Needs no privilege.
struct RouteMatch {
    int interfaceIndex = 0;
    int prefixLength = -1;
};
RouteMatch MatchRoute(quint32 address);

// Whether the interface is up and running: what is sent through it leaves the PC.
bool InterfaceRunning(int interfaceIndex);

// Whether an interface other than loopback is up and running (its link has a carrier) with no
// IPv4 address: a connection that is there, with the address missing (DHCP gave none).
bool RunningInterfaceWithoutIPv4();

// The interface's name ("eth1"), as the operator knows it; empty when there is no such interface.
QString InterfaceName(int interfaceIndex);

// Binds the socket to one interface (SO_BINDTODEVICE): what it sends leaves through that
// interface whatever the routing table says, and an address no route of that interface covers is
// taken to be on its link. An ordinary user may do this (Linux 5.7 and later) for a socket not
// yet bound to an interface. False when refused or when the interface does not exist.
bool BindSocketToInterface(int socketDescriptor, int interfaceIndex);

// The interface the socket is bound to by BindSocketToInterface; 0 when none.
int BoundInterface(int socketDescriptor);

// Makes the socket send only to directly connected hosts (SO_DONTROUTE): a route through a
// gateway, the default route included, is never taken, and an address on the link of the
// socket's bound interface is reached on that link whatever the routing table says of it. Set
// before the connect. Needs no privilege. False when refused.
bool SendOnLinkOnly(int socketDescriptor);

// Whether SendOnLinkOnly was set on the socket.
bool SendsOnLinkOnly(int socketDescriptor);

}  // namespace vl::hostnet
