#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

class QAbstractSocket;

namespace vl::link {

// The interface a unit is reached through, and how.
//
// A PC has several networks (the unit's cable, an office LAN or Wi-Fi holding the default route,
// a second cable, a VPN), and a unit is on the one it is cabled to, whatever the routing table or
// the order of the PC's addresses say. Before each connection attempt InitializeRoute chooses the
// interface once, by what the connection was given; a rule names an interface only where it
// holds a usable IPv4 address (neither 127.0.0.1 nor 0.0.0.0). A default route is one that covers
// half the address space or more: 0.0.0.0/0, and the 0.0.0.0/1 and 128.0.0.0/1 a VPN lays over
// it; a specific route is any other (a connected subnet, a VPN's or a router's route).
//
// A unit named by its MAC (a row of the device list, a reconnect of a known unit, a bulk target,
// the wizard's partner) is reached by the first of these that names an interface:
//  1. the interface its discovery reply arrived on at the address connected to
//     (UnitHeard::atAddress): the latest reply from its MAC there; else (that MAC not heard
//     there) the latest reply from any unit at that address. On-link.
//  2. the interface a specific route sends the address to. Routed: the kernel's own choice, the
//     way every other program on the PC reaches the address.
//  3. the interface the latest reply from its MAC arrived on, at another address
//     (UnitHeard::byMac: a unit whose address has changed since, e.g. back to its factory one).
//     On-link.
//  4. the interface the routing table sends the address to through a default route. Routed.
//  5. the first of the first 10 rows of the address table, in address order (no route reaches
//     the address). Routed.
//
// An address alone (typed in Manual IP Selection, given with sip) is reached by one rule, whatever
// was scanned before: only the answers at the address to the connection's own discovery request
// (UnitHeard::answers) and the routing table count.
//  A. a specific route covers the address: the interface it sends the address to. Routed.
//  B. otherwise, a unit answered: the interface its first answer arrived on. On-link.
//  C. otherwise (nobody answered): rules 4 and 5.
// It never guesses between two units. Where units with different MACs answer at the address (one
// on each of two cables), or a unit answers but on none of the interfaces of rule A (a unit on the
// cable, a VPN's route sending the address to another), no interface is chosen: the attempt fails,
// and clsLocalMachine::Undecided says who answered where and where the route goes.
//
// Discovery first. The connection sends one discovery request (every interface, Discovery.h) at
// its first attempt: always for an address alone; for a unit named by its MAC where rules 1 to 3
// name nothing (only a default route, or no route, covers the address, and discovery has not
// heard the unit) (NeedsDiscoveryFirst; frmMain). It waits for an answer from the address up to
// LinkTimings::addressProbeWait: for a unit named by its MAC the first answer ends the wait; for
// an address alone every answer there until LinkTimings::addressAnswersWindow after the first
// counts.
//
// How the connection goes (OpenThroughChosenInterface). It is always bound to the chosen
// interface. On-link, it is also sent only to directly connected hosts (SO_DONTROUTE): a unit
// heard on an interface answered a limited broadcast, which crosses no router, so it is on that
// link, and no route through a gateway, the default route included, may take its connection
// elsewhere; a unit at any address on that link is reached with no route and no privilege.
// Routed, the connection follows the interface's routes (a gateway's too); an address none of
// them covers is taken to be on the interface's link.
//
// Everything that stands for the PC toward the unit follows the choice:
//  - the PC's address and mask recorded for it (strHostIP, strHostSubnetMask, which the wizards
//    and IP Configuration compare the unit's settings with) are that interface's: its row whose
//    subnet holds the unit's address, else its first usable row in address order;
//  - a connection still open through another interface is not the unit's, even at the same
//    address (ThroughChosenInterface);
//  - the host route to the unit (when the client named its MAC) goes through it.
// Choosing the interface, binding the connection to it and sending on-link need no privilege.
// Deleting the ARP entries and adding the host route need the right to administer the network; a
// refusal of either is ignored, as any failure of those steps, and changes nothing for reaching
// the unit.

// One answer at an address to the connection's own discovery request: the unit's MAC and the
// interface the answer arrived on.
struct UnitAnswer {
    QString mac;
    int interfaceIndex = 0;

    bool operator==(const UnitAnswer&) const = default;
};

// What discovery heard of the unit to connect to.
struct UnitHeard {
    // A unit named by its MAC: the interfaces its replies arrived on, 0 for none.
    int atAddress = 0;  // rule 1
    int byMac = 0;      // rule 3
    // An address alone (rules A to C): every answer at the address to the connection's own
    // discovery request, in the order they arrived; none when nobody answered.
    bool addressAlone = false;
    std::vector<UnitAnswer> answers{};
};

// Why an address alone was reached through no interface: every answer at it, and the interface a
// specific route sends it to (0 when none does).
struct UnitsAtAddress {
    std::vector<UnitAnswer> answers{};
    int routeInterface = 0;

    bool empty() const { return answers.empty(); }
};

// How the command connection reaches the unit through the chosen interface (the rule above).
enum class Reach {
    Routed,
    OnLink,
};

// One row of the PC's IPv4 address table.
struct clsInterface {
    qint32 lngIP_Address = 0;      // first octet in the least significant byte
    qint32 lngSubnet_Mask = 0;
    qint32 lngInterfaceIndex = 0;
};

// The PC's chosen interface and host name; lives as long as the communication object.
class clsLocalMachine {
public:
    // Chooses the interface that reaches the unit at deviceAddress and how (the rule above;
    // without an address, rule 5 alone), then reads the host name. False without a usable
    // interface or a host name, and for an address alone the rule does not guess at (Undecided).
    bool GetInterface(const QString& deviceAddress = {}, const UnitHeard& heard = {});

    clsInterface Interface;
    Reach Way = Reach::Routed;
    QString HostName;
    // Why the last GetInterface chose nothing for an address alone; empty when it did not fail so.
    UnitsAtAddress Undecided;
};

// One row of the PC's ARP table.
struct clsArp {
    qint32 lngIP_Address = 0;
    qint32 lngInterfaceIndex = 0;
    qint32 lngPhysicalAddressLength = 0;
    qint32 lngType = 0;  // 1 other (needs no resolution), 2 invalid, 3 learned, 4 configured
    std::array<quint8, 8> varMACAddress{};
};

// One IPv4 route.
struct clsRoute {
    qint32 lngNetworkDestination = 0;
    qint32 lngSubnet_Mask = 0;
    qint32 lngGateway = 0;
    qint32 lngInterface = 0;
    qint32 lngMetric = 0;
};

// Rows in read order, at most Limit; adding to a full table is refused and the row dropped.
template <typename Row, int Limit>
class clsBoundedTable {
public:
    static constexpr int kLimit = Limit;

    bool Add(const Row& row)
    {
        if (Count() >= Limit)
            return false;
        m_rows.push_back(row);
        return true;
    }
    int Count() const { return static_cast<int>(m_rows.size()); }
    // 1-based; a default row when `index` is out of range.
    Row GetRow(int index) const
    {
        return index >= 1 && index <= Count() ? m_rows[static_cast<std::size_t>(index - 1)] : Row{};
    }
    void Clear() { m_rows.clear(); }

private:
    std::vector<Row> m_rows;
};

// The PC's IPv4 address table, sorted by address, first 10 rows.
class clsInterfaceTable : public clsBoundedTable<clsInterface, 10> {
public:
    // Empties the table and reads it again; a failed read leaves it empty.
    void ReadInterfaceTable();
};

// The PC's ARP table, sorted by address, first 100 rows.
class clsArpTable : public clsBoundedTable<clsArp, 100> {
public:
    // Empties the table and reads it again; a failed read leaves it empty.
    void ReadArpTable();
    // Deletes every held learned row (types 2 and 3) from the PC; configured entries and those
    // that need no resolution stay. Refusals are ignored. Always true.
    bool DeleteArpTable();
};

class clsRouteTable {
public:
    // Adds `route` as a direct route through localMachine's chosen interface, replacing one
    // with the same destination, mask and metric; a refusal is ignored.
    void AddRow(const clsLocalMachine& localMachine, const clsRoute& route);
};

// A host route (mask 255.255.255.255, metric 1) to deviceAddress through the chosen interface,
// its own address as the gateway. Always true.
bool AddHostRoute(const clsLocalMachine& localMachine, clsRouteTable& routeTable,
                  const QString& deviceAddress);

// Before each connection attempt: chooses the interface that reaches strVLIPAddress (the rule
// above, with what discovery heard of the unit), records its address and mask and the host name
// in the general information, deletes the learned ARP entries, and adds a host route to
// strVLIPAddress through it when strVLMACAddress is not empty. False when no interface or host
// name was found, or when the units at an address alone leave the choice to the operator
// (localMachine.Undecided), with nothing recorded, deleted or added.
bool InitializeRoute(clsLocalMachine& localMachine, const UnitHeard& heard = {});

// Whether the connection sequence runs one discovery request before its first attempt: always for
// an address alone; for a unit named by its MAC, when rules 1 to 3 name no interface for
// deviceAddress.
bool NeedsDiscoveryFirst(const QString& deviceAddress, const UnitHeard& heard);

// Binds the unconnected command socket to any local address and to the chosen interface, and
// makes it send on-link only when that is the way chosen, before its connect. A refusal leaves
// the connection to the routing table.
void OpenThroughChosenInterface(QAbstractSocket& socket, const clsLocalMachine& localMachine);

// Whether the socket, open or opening, goes through the chosen interface. One opened through
// another reaches another link: the unit there is not this one, even at the same address.
bool ThroughChosenInterface(const QAbstractSocket& socket, const clsLocalMachine& localMachine);

}  // namespace vl::link
