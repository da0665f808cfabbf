#pragma once

#include <QString>
#include <QtGlobal>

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

// Before each connection attempt: records the PC's address, mask and host name in the general
// information, deletes the learned ARP entries, and adds a host route to strVLIPAddress when
// strVLMACAddress is not empty. False when no interface or host name was found.
bool InitializeRoute(clsLocalMachine& localMachine);

}  // namespace vl::link
