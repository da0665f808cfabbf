#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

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

// Four decimal numbers 0-255 of one to three digits, separated by single dots, with blanks only
// around the whole text: the address in its plain form ("010.1.0.001" gives "10.1.0.1").
// Nothing for any other text, so that no part is read in a way the operator did not mean.
std::optional<QString> CanonicalDottedQuad(const QString& text);

}  // namespace vl::app
