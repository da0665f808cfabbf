#pragma once

#include <QString>

namespace vl::app {

// The wizard's answers for one device: its name, its IP settings and DHCP choice, and the settings
// of its serial port 1. A plain holder: every write stores the value as given, every read returns
// what was stored.
class clsVL_Wizard {
public:
    clsVL_Wizard();

    QString strVL_Name() const { return m_vlName; }
    void set_strVL_Name(const QString& value) { m_vlName = value; }
    // Set once the name page has proposed a numbered name for this device.
    bool blnVL_Name_Changed() const { return m_vlNameChanged; }
    void set_blnVL_Name_Changed(bool value) { m_vlNameChanged = value; }
    QString strIP_Address() const { return m_ipAddress; }
    void set_strIP_Address(const QString& value) { m_ipAddress = value; }
    QString strSubnet_Mask() const { return m_subnetMask; }
    void set_strSubnet_Mask(const QString& value) { m_subnetMask = value; }
    QString strGateway() const { return m_gateway; }
    void set_strGateway(const QString& value) { m_gateway = value; }

    qint32 lngSerial_Baud_Rate() const { return m_serialBaudRate; }
    void set_lngSerial_Baud_Rate(qint32 value) { m_serialBaudRate = value; }
    qint32 lngSerial_Data_Bits() const { return m_serialDataBits; }
    void set_lngSerial_Data_Bits(qint32 value) { m_serialDataBits = value; }
    qint32 lngSerial_Stop_Bits() const { return m_serialStopBits; }
    void set_lngSerial_Stop_Bits(qint32 value) { m_serialStopBits = value; }
    qint32 lngSerial_Parity_Bits() const { return m_serialParityBits; }
    void set_lngSerial_Parity_Bits(qint32 value) { m_serialParityBits = value; }
    qint32 lngSerial_Enabled() const { return m_serialEnabled; }
    void set_lngSerial_Enabled(qint32 value) { m_serialEnabled = value; }
    QString strSerial_IP_Address() const { return m_serialIPAddress; }
    void set_strSerial_IP_Address(const QString& value) { m_serialIPAddress = value; }
    QString strSerial_Subnet_Mask() const { return m_serialSubnetMask; }
    void set_strSerial_Subnet_Mask(const QString& value) { m_serialSubnetMask = value; }
    QString strSerial_Gateway() const { return m_serialGateway; }
    void set_strSerial_Gateway(const QString& value) { m_serialGateway = value; }
    qint32 lngSerial_Destination_Port() const { return m_serialDestinationPort; }
    void set_lngSerial_Destination_Port(qint32 value) { m_serialDestinationPort = value; }
    qint32 lngSerial_Source_Port() const { return m_serialSourcePort; }
    void set_lngSerial_Source_Port(qint32 value) { m_serialSourcePort = value; }
    qint32 lngSerial_Packet_Type() const { return m_serialPacketType; }
    void set_lngSerial_Packet_Type(qint32 value) { m_serialPacketType = value; }
    // 0 TCP, 1 UDP, 2 broadcast.
    qint32 lngSerial_Transport_Type() const { return m_serialTransportType; }
    void set_lngSerial_Transport_Type(qint32 value) { m_serialTransportType = value; }
    // 0 server, 1 client.
    qint32 lngSerial_Transport_Role() const { return m_serialTransportRole; }
    void set_lngSerial_Transport_Role(qint32 value) { m_serialTransportRole = value; }
    // Buffer wait in device units and maximum MTU in bytes; 0 keeps the device's serial defaults.
    qint32 lngSerial_Duration_Time() const { return m_serialDurationTime; }
    void set_lngSerial_Duration_Time(qint32 value) { m_serialDurationTime = value; }
    qint32 lngSerial_Max_Buffer_Size() const { return m_serialMaxBufferSize; }
    void set_lngSerial_Max_Buffer_Size(qint32 value) { m_serialMaxBufferSize = value; }
    qint32 lngWhich_MAC_Address() const { return m_whichMacAddress; }
    void set_lngWhich_MAC_Address(qint32 value) { m_whichMacAddress = value; }
    // 1 DHCP on, 0 static address only.
    void set_lngDHCP_Enabled(qint32 value) { m_dhcpEnabled = value; }
    qint32 lngDHCP_Enabled() const { return m_dhcpEnabled; }
    // 1 address from the wireless side, 2 from the Ethernet side, 0 static.
    void set_lngDHCP_Direction(qint32 value) { m_dhcpDirection = value; }
    qint32 lngDHCP_Direction() const { return m_dhcpDirection; }

private:
    // Every value but the name-proposal flag, the buffer wait and the MTU, which start at
    // False, 0 and 0.
    void SetDefaults();

    QString m_vlName;
    bool m_vlNameChanged = false;
    QString m_ipAddress;
    QString m_subnetMask;
    QString m_gateway;
    qint32 m_serialBaudRate = 0;
    qint32 m_serialDataBits = 0;
    qint32 m_serialStopBits = 0;
    qint32 m_serialParityBits = 0;
    qint32 m_serialEnabled = 0;
    QString m_serialIPAddress;
    QString m_serialSubnetMask;
    QString m_serialGateway;
    qint32 m_serialDestinationPort = 0;
    qint32 m_serialSourcePort = 0;
    qint32 m_serialPacketType = 0;
    qint32 m_serialTransportType = 0;
    qint32 m_serialTransportRole = 0;
    qint32 m_serialDurationTime = 0;
    qint32 m_serialMaxBufferSize = 0;
    qint32 m_whichMacAddress = 0;
    qint32 m_dhcpEnabled = 0;
    qint32 m_dhcpDirection = 0;
};

}  // namespace vl::app
