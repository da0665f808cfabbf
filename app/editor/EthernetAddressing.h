#pragma once

#include <QString>
#include <QtGlobal>

namespace vl {
class clsEthernetController;
}

namespace vl::app {

// Firmware build levels from which the device knows the default route (the ARP choice) and DHCP.
inline constexpr qint32 kDefaultRouteBuildLevel = 3;
inline constexpr qint32 kDhcpBuildLevel = 6;

// Where the device asks for its address by DHCP (lngDHCP_Direction).
inline constexpr qint32 kDhcpNone = 0;
inline constexpr qint32 kDhcpWireless = 1;
inline constexpr qint32 kDhcpEthernet = 2;

// The Ethernet panel and the IP configuration window write the device's addressing only while
// the controller is connected to a device whose boot block's Ethernet options begin with "1".
bool EthernetSettingsEditable(const clsEthernetController* controller);

// How the device gets its address, as the Ethernet panel names it: below the DHCP build level
// always the static address.
QString IPAddressTypeText(qint32 buildLevel, qint32 dhcpEnabled, qint32 dhcpDirection);

}  // namespace vl::app
