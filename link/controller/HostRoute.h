#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace vl::link {

// One row of the PC's IPv4 address table.
struct clsInterface {
    qint32 lngIP_Address = 0;      // first octet in the least significant byte
    qint32 lngSubnet_Mask = 0;
    qint32 lngInterfaceIndex = 0;
};

// The PC's chosen interface and host name; lives as long as the communication object.
class clsLocalMachine {
public:
    // Picks the first address (in address order, among the first 10) that is neither
    // 127.0.0.1 nor 0.0.0.0, then reads the host name. False without such an address or name.
    bool GetInterface();

    clsInterface Interface;
    QString HostName;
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

// Before each connection attempt: records the PC's address, mask and host name in the general
// information, deletes the learned ARP entries, and adds a host route to strVLIPAddress when
// strVLMACAddress is not empty. False when no interface or host name was found.
bool InitializeRoute(clsLocalMachine& localMachine);

}  // namespace vl::link
