/*
 * Decides whether the device's addressing may be edited, from the controller's connection state
 * and boot block, and names how the device gets its IP address from the build level and DHCP
 * fields.
 */
#include "editor/EthernetAddressing.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>

namespace vl::app {

bool EthernetSettingsEditable(const clsEthernetController* controller)
{
    if (!controller || controller->ConnectionState() != vlConnected)
        return false;
    const auto boot = controller->Boot_Block();
    // A missing boot block, or options not beginning with '1', refuses editing.
    return boot && boot->strEthernet_Options().startsWith(QLatin1Char('1'));
}

QString IPAddressTypeText(qint32 buildLevel, qint32 dhcpEnabled, qint32 dhcpDirection)
{
    if (buildLevel < kDhcpBuildLevel || dhcpEnabled == 0)
        return QStringLiteral("Static IP Address");
    if (dhcpDirection == kDhcpWireless)
        return QStringLiteral("DHCP enabled - Wireless");
    return QStringLiteral("DHCP enabled - Ethernet");
}

}  // namespace vl::app
