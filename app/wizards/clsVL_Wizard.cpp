/*
 * Gives a new device record its starting answers: the constructor runs SetDefaults, which fills in
 * the name, addresses, DHCP choice and serial-port settings.
 */
#include "wizards/clsVL_Wizard.h"

namespace vl::app {

clsVL_Wizard::clsVL_Wizard()
{
    SetDefaults();
}

void clsVL_Wizard::SetDefaults()
{
    m_serialBaudRate = 9600;
    m_serialDataBits = 8;
    m_serialStopBits = 1;
    m_serialParityBits = 0;
    m_serialEnabled = 0;
    m_serialIPAddress = QStringLiteral("0.0.0.0");
    m_serialSubnetMask = QStringLiteral("255.255.255.0");
    m_serialGateway = QStringLiteral("0.0.0.0");
    m_serialDestinationPort = 3000;
    m_serialSourcePort = 3000;
    m_serialPacketType = 0;
    m_serialTransportType = 0;
    m_serialTransportRole = 0;
    m_vlName = QStringLiteral("Vexlo");
    // The device's own address starts at a fixed lab address, while the serial side's address and
    // gateway start at 0.0.0.0.
    m_ipAddress = QStringLiteral("10.1.10.180");
    m_subnetMask = QStringLiteral("255.255.255.0");
    m_gateway = QStringLiteral("0.0.0.0");
    m_whichMacAddress = 1;
    // With DHCP off and direction 0, the static address above is the one used.
    m_dhcpEnabled = 0;
    m_dhcpDirection = 0;
}

}  // namespace vl::app
