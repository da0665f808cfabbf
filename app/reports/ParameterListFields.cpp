/*
 * Describes the rows of a parameter list in three constexpr tables, one for the boot block, one
 * for the parameter record and one for the WEP key columns. Each row gives a caption, a box name,
 * a record property, a value format, a source and flags, and small helpers build each row. The
 * rest converts between a box's text and the value held for the property. ParameterText formats a
 * value, and ParameterValue and StoredValue parse edited text back, returning nullopt for input
 * that does not parse or fails its check. To learn text capacities and record rules, the code
 * looks up the record field descriptors from clsBoot_Block and clsParameter_1 by property name.
 */
#include "reports/ParameterListFields.h"

#include "editor/SerialPortNumbers.h"
#include "editor/WirelessPanelValues.h"
#include "program/PlainNumber.h"
#include "program/modGeneral.h"
#include "reports/ConfigurationValueTexts.h"

#include "widgets/EditorControls.h"

#include "common/IsValidIPAddress.h"
#include "common/NetworkTypes.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsParameter_1.h>

#include <algorithm>
#include <array>

namespace vl::app {

namespace {

using enum ParameterFormat;

// The widest value a 32-bit field holds: eight hexadecimal digits.
constexpr int kHexDigitsMax = 8;

// The slot places a row in a box shared by several rows with the same caption. Rows that pass no
// slot get 0.
constexpr ParameterListField Boot(const char* caption, const char* box, const char* property,
                                  ParameterFormat format = Text, int slot = 0)
{
    ParameterListField field{caption, box, property, format};
    field.slot = slot;
    return field;
}

// Information rows read from the general information, are locked and are never stored. Because
// they are not stored, TextCapacityOf returns -1 for them.
constexpr ParameterListField Information(const char* caption, const char* box, const char* property)
{
    ParameterListField field{caption, box, property};
    field.source = ParameterSource::GeneralInformation;
    field.stored = false;
    field.locked = true;
    return field;
}

// minimumLevel is the last aggregate member given here, so every other flag keeps its default from
// ParameterListField.
constexpr ParameterListField Par(const char* caption, const char* box, const char* property,
                                 ParameterFormat format = Text, qint32 minimumLevel = 0)
{
    ParameterListField field{caption, box, property, format, ParameterSource::Parameters, minimumLevel};
    return field;
}

// Each modifier takes the row by value and returns a changed copy, so the modifiers can be nested
// inside the constexpr tables.
constexpr ParameterListField Checked(ParameterListField field, ParameterCheck check)
{
    field.check = check;
    return field;
}

constexpr ParameterListField Masked(ParameterListField field)
{
    field.masked = true;
    return field;
}

constexpr ParameterListField ShownOnly(ParameterListField field)
{
    field.stored = false;
    return field;
}

// The order of rows matters only within a shared caption. There the slot places each box, so the
// "Man. Date:" rows, though listed year, month, day, fill slots 0 to 2 as month, day, year.
constexpr auto kBootBlockFields = std::to_array<ParameterListField>({
    Information("Firmware Date:", "txtFirmwareDate", "strFirmware_Date"),
    Information("Firmware Version:", "txtFirmwareVersion", "strFirmware_Version"),
    Checked(Boot("MAC Address:", "txtMacAddress", "strMac_Address"), ParameterCheck::MACAddress),
    Boot("Resale  S/N:", "txtResaleSerialNumber", "strResale_Serial_Number"),
    Boot("Model Name:", "txtModelName", "strModel_Name"),
    Boot("Model Options:", "txtModelOptions", "strModel_Options"),
    // One row: month, day, year.
    Boot("Man. Date:", "txtManYear", "lngMan_Year", Decimal, 2),
    Boot("Man. Date:", "txtManMonth", "lngMan_Month", Decimal, 0),
    Boot("Man. Date:", "txtManDay", "lngMan_Day", Decimal, 1),
    Boot("MPU Type:", "txtMPUType", "lngMPU_Type", Decimal),
    Boot("MPU Options:", "txtMPUOptions", "strMPU_Options"),
    Boot("MPU Speed:", "txtMPUSpeed", "lngMPU_Speed", Decimal),
    Boot("Flash Type:", "txtFlashType", "lngFlash_Type", Decimal),
    Boot("Flash Base Addr:", "txtFlashBaseAddress", "lngFlash_Base_Address", Hex),
    Boot("Flash Options:", "txtFlashOptions", "strFlash_Options"),
    Boot("Flash Size:", "txtFlashSize", "lngFlash_Size", Decimal),
    Boot("Flash Man Code:", "txtFlashManCode", "lngFlash_Man_Code", Decimal),
    Boot("Flash Dev Code:", "txtFlashDevCode", "lngFlash_Dev_Code", Decimal),
    Boot("Ethernet Type:", "txtEthernetType", "lngEthernet_Type", Decimal),
    Boot("Ether Base Addr:", "txtEthernetBaseAddress", "lngEthernet_Base_Address", Hex),
    Boot("Ether Options:", "txtEthernetOptions", "strEthernet_Options"),
    Boot("Ethernet Reg 1:", "txtEthernetReg1", "lngEthernet_Register_1", Decimal),
    Boot("Ethernet Data 1:", "txtEthernetData1", "lngEthernet_Data_1", Decimal),
    Boot("Ethernet Reg 2:", "txtEthernetReg2", "lngEthernet_Register_2", Decimal),
    Boot("Ethernet Data 2:", "txtEthernetData2", "lngEthernet_Data_2", Decimal),
    Boot("Pcmcia Type:", "txtPCMCIAType", "lngPCMCIA_Type", Decimal),
    Boot("Pcmcia Base:", "txtPCMCIABaseAddress", "lngPCMCIA_Base_Address", Hex),
    Boot("Pcmcia Options:", "txtPCMCIAOptions", "strPCMCIA_Options"),
    Boot("Serial 1 Type:", "txtSerial1Type", "lngSerial_Type_1", Decimal),
    Boot("Serial 1 Options:", "txtSerial1Options", "strSerial_Options_1"),
    Boot("Serial 2 Type:", "txtSerial2Type", "lngSerial_Type_2", Decimal),
    Boot("Serial 2 Options:", "txtSerial2Options", "strSerial_Options_2"),
    Boot("Manu.  S/N:", "txtManufacturingSerialNumber", "strManufacturing_Serial_Number"),
    Boot("Customer No:", "txtCustomerNumber", "lngCustomer_Number", Decimal),
    Boot("Customer Na:", "txtCustomerName", "strCustomer_Name"),
    Boot("Cry MPU Type:", "txtCrystalMPUType", "lngCrystal_MPU_Type", Decimal),
    Boot("Cry MPU Speed:", "txtCrystalMPUSpeed", "lngCrystal_MPU_Speed", Decimal),
    Boot("Cry MPU Option:", "txtCrystalMPUOptions", "strCrystal_MPU_Options"),
    Boot("Cry enet Type:", "txtCrystalEnetType", "lngCrystal_Ethernet_Type", Decimal),
    Boot("Cry enet Speed:", "txtCrystalEnetSpeed", "lngCrystal_Ethernet_Speed", Decimal),
    Boot("Cry enet Options:", "txtCrystalEnetOptions", "strCrystal_Ethernet_Options"),
    Boot("P/N PCB:", "txtPartNumberPCB", "strPart_Number_PCB"),
    Boot("LED Pop 3 - 7:", "txtPopLED_3", "lngPop_LED_3", Decimal, 0),
    Boot("LED Pop 3 - 7:", "txtPopLED_4", "lngPop_LED_4", Decimal, 1),
    Boot("LED Pop 3 - 7:", "txtPopLED_5", "lngPop_LED_5", Decimal, 2),
    Boot("LED Pop 3 - 7:", "txtPopLED_6", "lngPop_LED_6", Decimal, 3),
    Boot("LED Pop 3 - 7:", "txtPopLED_7", "lngPop_LED_7", Decimal, 4),
    Boot("LED Pop 8 - 12:", "txtPopLED_8", "lngPop_LED_8", Decimal, 0),
    Boot("LED Pop 8 - 12:", "txtPopLED_9", "lngPop_LED_9", Decimal, 1),
    Boot("LED Pop 8 - 12:", "txtPopLED_10", "lngPop_LED_10", Decimal, 2),
    Boot("LED Pop 8 - 12:", "txtPopLED_11", "lngPop_LED_11", Decimal, 3),
    Boot("LED Pop 8 - 12:", "txtPopLED_12", "lngPop_LED_12", Decimal, 4),
    Boot("LED Pop 13-16:", "txtPopLED_13", "lngPop_LED_13", Decimal, 0),
    Boot("LED Pop 13-16:", "txtPopLED_14", "lngPop_LED_14", Decimal, 1),
    Boot("LED Pop 13-16:", "txtPopLED_15", "lngPop_LED_15", Decimal, 2),
    Boot("LED Pop 13-16:", "txtPopLED_16", "lngPop_LED_16", Decimal, 3),
    Boot("Pop RS232:", "txtPopRS232", "lngPop_RS232_Chip", Decimal),
    Boot("Pop Serial 1 jck:", "txtPopSerial1Jack", "lngPop_Serial_Jack_1", Decimal),
    Boot("Pop Serial 2 jck:", "txtPopSerial2Jack", "lngPop_Serial_Jack_2", Decimal),
    Boot("Pop JTag Head:", "txtPopJTagHeader", "lngPop_Jtag_Header", Decimal),
    Boot("Pop Reset Type:", "txtPopResetType", "lngPop_Reset_Switch_Type", Decimal),
    Boot("Pop RJ45 jack:", "txtPopRJ45Jack", "lngPop_RJ45_Jack", Decimal),
    Boot("Pop Power jack:", "txtPopPowerJack", "lngPop_Power_Jack", Decimal),
    Boot("Pop 2x5 Header:", "txtPop2x5Header", "lngPop_2_by_5_Header", Decimal),
    Boot("Pop 3v-5v Head:", "txtPop3v5vHeader", "lngPop_Header_3V_5V_Card", Decimal),
    Boot("Pop Solder 3v:", "txtPopSolder3v", "lngPop_Solder_3V_Card", Decimal),
    Boot("Pop Solder 5v:", "txtPopSolder5v", "lngPop_Solder_5V_Card", Decimal),
    Boot("Pop Pccard Sck:", "txtPopPCCardSocket", "lngPop_PCCard_Socket", Decimal),
    Boot("Pop Mag Type:", "txtPopMagneticType", "lngPop_Magnetic_Type", Decimal),
    Boot("Pop LP Protect:", "txtPopLPProtection", "lngPop_LP_Protection", Decimal),
    Boot("Assembly No:", "txtAssemblyNumber", "strAssembly_Number"),
    Masked(Boot("Master Pass:", "txtMasterPassword", "strMaster_Password")),
    Boot("End of Record 1:", "txtEndOfRecord_1", "lngEnd_Of_Record_Tag", Decimal),
});

// These two levels are passed as minimumLevel to the serial rows and the DHCP rows of the table
// below.
constexpr qint32 kSerialLevel = 1;
constexpr qint32 kDhcpLevel = 6;

constexpr auto kParameterFields = std::to_array<ParameterListField>({
    Par("VL Name:", "txtVLName", "strVL_Name"),
    Par("Profile Name:", "txtVLProfileName", "strProfile_Name"),
    Par("Network Type:", "txtNetworkType", "lngNetwork_Type", Decimal),
    Par("Network Name:", "txtNetworkName", "strNetwork_Name"),
    Par("Channel ID:", "txtChannelID", "lngChannel_ID", Decimal),
    Par("Power Manage:", "txtPowerManagement", "lngPower_Management", Decimal),
    Par("Ethernet Mode:", "txtEthernetMode", "lngEthernet_Mode", Decimal),
    Par("Ethernet LED1:", "txtEthernetLED1", "lngEthernet_LED_1", Decimal),
    Par("Ethernet LED2:", "txtEthernetLED2", "lngEthernet_LED_2", Decimal),
    Checked(Par("IP Address:", "txtIPAddress", "strIP_Address"), ParameterCheck::IPAddress),
    Checked(Par("Subnet Mask:", "txtSubnetMask", "strSubnet_Mask"), ParameterCheck::IPAddress),
    Checked(Par("Gateway:", "txtGateway", "strGateway"), ParameterCheck::IPAddress),
    Par("Serial 1 Baud:", "txtSerial1Baud", "lngBaud_Rate_1", Decimal),
    Par("Serial 1 Length:", "txtSerial1Length", "lngData_Bits_1", Decimal),
    Par("Serial 1 Parity:", "txtSerial1Parity", "lngParity_Bit_1", Decimal),
    Par("Serial 1 Stop:", "txtSerial1Stop", "lngStop_Bits_1", Decimal),
    Par("Serial 1 FC:", "txtSerial1FC", "lngFlow_Control_1", Decimal),
    Par("Serial 1 Open:", "txtSerial1Open", "lngPort_Enabled_1", Decimal),
    Par("Serial 2 Baud:", "txtSerial2Baud", "lngBaud_Rate_2", Decimal),
    Par("Serial 2 Length:", "txtSerial2Length", "lngData_Bits_2", Decimal),
    Par("Serial 2 Parity:", "txtSerial2Parity", "lngParity_Bit_2", Decimal),
    Par("Serial 2 Stop:", "txtSerial2Stop", "lngStop_Bits_2", Decimal),
    Par("Serial 2 FC:", "txtSerial2FC", "lngFlow_Control_2", Decimal),
    Par("Serial 2 Open:", "txtSerial2Open", "lngPort_Enabled_2", Decimal),
    Par("WEP Status:", "txtWEPStatus", "lngWEP_Status", Decimal),
    Par("WEP Index:", "txtWEPIndex", "lngWEP_Index", Decimal),
    Par("Int. Antenna:", "txtInternalAntenna", "lngInternal_Antenna", Decimal),
    Par("Country Code:", "txtCountryCode", "lngCountry_Code", Decimal),
    Par("Which MAC:", "txtWhichMAC", "lngWhich_MAC", Decimal),
    Masked(Par("Password:", "txtPassword", "strPassword")),
    Masked(Par("R/O Password:", "txtReadOnlyPassword", "strPassword_Read_Only")),
    Par("Pass Status:", "txtPasswordStatus", "lngPassword_Status", Decimal),
    Par("End of Record 2:", "txtEndOfRecord_2", "lngEnd_Of_Record_Tag_2", Decimal),
    Par("PartnerVL Nam:", "txtPartnerVLName", "strPartner_Name"),
    Checked(Par("PartnerVL MAC:", "txtPartnerMacAddress", "strPartner_Mac_Address"), ParameterCheck::MACAddressOrEmpty),
    Checked(Par("Serial IP:", "txtSerialIP", "strSerial_IP_1", Text, kSerialLevel), ParameterCheck::IPAddress),
    Checked(Par("Serial Mask:", "txtSerialMask", "strSerial_Mask_1", Text, kSerialLevel), ParameterCheck::IPAddress),
    Checked(Par("Serial Gateway:", "txtSerialGateway", "strSerial_Gateway_1", Text, kSerialLevel), ParameterCheck::IPAddress),
    Par("Serial Dest Port:", "txtSerialDestinationPort", "lngSerial_Destination_Port_1", Port, kSerialLevel),
    Par("Serial Src Port:", "txtSerialSourcePort", "lngSerial_Source_Port_1", Port, kSerialLevel),
    Par("Ser Pkt Type In:", "txtSerialPacketTypeIn", "lngSerial_Packet_Type_In_1", Decimal, kSerialLevel),
    Par("Ser Pkt Type Out:", "txtSerialPacketTypeOut", "lngSerial_Packet_Type_Out_1", Decimal, kSerialLevel),
    Par("Ser Trans Type:", "txtSerialTransportType", "lngSerial_Transport_Type_1", Decimal, kSerialLevel),
    Par("Ser Out Direction:", "txtSerialOutboundDirection", "lngSerial_Outbound_Direction_1", Decimal, kSerialLevel),
    Par("Ser MTU Size:", "txtSerialMTUSize", "lngSerial_MTU_Size_1", Decimal, kSerialLevel),
    Par("Ser Dur Time:", "txtSerialDurationTime", "lngSerial_Duration_Time_1", Decimal, kSerialLevel),
    // The box names do not follow the property names: this is the transport role.
    Par("Ser Role:", "txtSerialTCPType", "lngSerial_Transport_Role_1", Decimal, kSerialLevel),
    Par("PC Card Speed:", "txtPCCardConnectionSpeed", "lngPC_Card_Connection_Speed", Decimal, kSerialLevel),
    // Shown only: the list never writes the ACK timer.
    ShownOnly(Par("ACK Timer:", "txtACKTimer", "lngACKTimer", Decimal, kSerialLevel)),
    Par("DHCP Enabled:", "txtDHCPEnabled", "lngDHCP_Enabled", Decimal, kDhcpLevel),
    Par("DHCP Direction:", "txtDHCPDirection", "lngDHCP_Direction", Decimal, kDhcpLevel),
});

// Each caption here carries a %1 placeholder. Unlike the other tables, the box and property names
// have no key number in them.
constexpr auto kWepTableFields = std::to_array<ParameterListField>({
    Par("WEP Len %1:", "txtWEP_Length", "lngWEP_Length", Decimal),
    Masked(Par("WEP Key %1:", "txtWEP_Key", "strWEP_Key")),
    Par("WEP Key Type %1:", "txtWEP_Key_Type", "lngWEP_Encryption_Type", Decimal),
});

}  // namespace

// Each span refers to a static constexpr array, so it stays valid for the life of the program.
std::span<const ParameterListField> BootBlockFields() { return kBootBlockFields; }
std::span<const ParameterListField> ParameterFields() { return kParameterFields; }
std::span<const ParameterListField> WepTableFields() { return kWepTableFields; }

namespace {

// Whether a parameter row's property follows the record rule `rule`.
bool HoldsParameterRule(const ParameterListField& field, FieldRule rule)
{
    // Boot-block and information rows never match, even when a boot-block field has the same name.
    if (field.source != ParameterSource::Parameters)
        return false;
    // Names are compared as C strings. The first descriptor with the row's property name decides,
    // and a name that is not in the record gives false.
    for (const FieldDescriptor& descriptor : clsParameter_1::Fields())
        if (qstrcmp(descriptor.name, field.property) == 0)
            return descriptor.rule == rule;
    return false;
}

}  // namespace

bool HoldsNetworkName(const ParameterListField& field) { return HoldsParameterRule(field, FieldRule::NetworkName); }

bool HoldsWepKey(const ParameterListField& field) { return HoldsParameterRule(field, FieldRule::WepKey); }

int TextCapacityOf(const ParameterListField& field)
{
    // Rows that are not stored, rows that hold a number and rows with an address check get -1,
    // because their text is limited by the check or the format rather than by a length.
    if (!field.stored || field.format != Text || field.check != ParameterCheck::None)
        return -1;
    const std::span<const FieldDescriptor> fields =
        field.source == ParameterSource::BootBlock ? clsBoot_Block::Fields() : clsParameter_1::Fields();
    for (const FieldDescriptor& descriptor : fields) {
        if (qstrcmp(descriptor.name, field.property) != 0)
            continue;
        // A WEP key field uses its own fixed length instead of the capacity of its field type.
        if (descriptor.rule == FieldRule::WepKey)
            return ImageRecord::kWepKeyLength;
        // A type that gives no positive capacity is treated like a property missing from the
        // record: -1.
        return TextCapacity(descriptor.type) > 0 ? TextCapacity(descriptor.type) : -1;
    }
    return -1;
}

int NetworkNameCapacity(const QString& networkTypeText)
{
    // Type text that is not a plain decimal is sized as Infrastructure, so an empty or half-typed
    // type box still gets a capacity.
    return NetworkNameCapacity(DecimalValue(networkTypeText).value_or(kNetworkTypeInfrastructure));
}

QString WepKeyText(const QString& storedKey, qint32 length)
{
    // The length is clamped before left(), so a negative length gives an empty key and a length
    // above kWepKeyLength gives at most that many characters.
    return storedKey.left(std::clamp(length, 0, ImageRecord::kWepKeyLength));
}

std::optional<int> WepKeyLength(const QString& lengthText)
{
    const std::optional<qint32> length = DecimalValue(lengthText);
    // A length is accepted only from 0 to kWepKeyLength. Text that is not a plain decimal is
    // rejected too.
    if (!length || *length < 0 || *length > ImageRecord::kWepKeyLength)
        return std::nullopt;
    return *length;
}

bool FitsWepKey(const QString& key, const QString& lengthText)
{
    const std::optional<int> length = WepKeyLength(lengthText);
    // An invalid length text fails at once. FillsField is asked only about a length that
    // WepKeyLength accepted.
    return length && FillsField(key, *length);
}

// The cast to quint32 shows a negative value as its 32-bit pattern: -1 gives "FFFFFFFF" and 255
// gives "FF".
QString HexText(qint32 value) { return QString::number(static_cast<quint32>(value), 16).toUpper(); }

QString ParameterText(ParameterFormat format, const QVariant& value)
{
    switch (format) {
    case Text: return value.toString();
    case Decimal:
    case Port: return ConfigurationValueTexts::DecimalText(value.toInt());
    case Hex: return HexText(value.toInt());
    }
    // This is reached only by a format value outside the four enumerators.
    return {};
}

std::optional<qint32> DecimalValue(const QString& text) { return PlainDecimal(text); }

std::optional<qint32> HexValue(const QString& text)
{
    quint32 value = 0;
    int significant = 0;
    // Parsing stops at the first character that is not a hex digit, so "1FZ9" reads as 0x1F, and
    // empty text reads as 0.
    for (const QChar c : text) {
        bool isDigit = false;
        const uint digit = QString(c).toUInt(&isDigit, 16);
        if (!isDigit)
            break;
        // Zeros count only once a non-zero digit has been seen, so "0000000000FF" still fits: it
        // has two significant digits and gives 255.
        if (value == 0 && digit == 0)
            continue;  // a leading zero adds nothing
        // A ninth significant digit is rejected before it is added, so value never passes 32 bits.
        // "FFFFFFFF" becomes -1 after the cast below.
        if (++significant > kHexDigitsMax)
            return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<qint32>(value);
}

std::optional<QVariant> ParameterValue(ParameterFormat format, const QString& text)
{
    std::optional<qint32> number;
    switch (format) {
    case Text: return QVariant(text);
    case Decimal: number = DecimalValue(text); break;
    case Port: {
        // No question here: the list takes a reserved port as typed.
        const PortVerdict verdict = CheckPortNumber(text);
        // Only a verdict that IsPort accepts yields a number. Any other verdict leaves number
        // empty, so the text is rejected.
        if (IsPort(verdict))
            number = verdict.port;
        break;
    }
    case Hex: number = HexValue(text); break;
    }
    // This covers Decimal, Port and Hex text that did not parse. Text never gets here, because it
    // always returns above.
    if (!number)
        return std::nullopt;
    return QVariant(*number);
}

bool PassesCheck(ParameterCheck check, const QString& text)
{
    switch (check) {
    case ParameterCheck::None: return true;
    case ParameterCheck::IPAddress: return IsValidIPAddress(text);
    case ParameterCheck::MACAddress: return IsValidMACAddress(text);
    // An empty MAC box passes only for this check, so the partner MAC may be cleared but the
    // boot-block MAC may not.
    case ParameterCheck::MACAddressOrEmpty: return text.isEmpty() || IsValidMACAddress(text);
    }
    // This is reached only by a check value outside the four enumerators.
    return false;
}

std::optional<QVariant> StoredValue(const ParameterListField& field, const QString& text, const QString& shown,
                                    const QVariant& filled)
{
    // An unchanged port box is parsed as a plain decimal and skips CheckPortNumber, so a value
    // read from the record is stored back as it was.
    if (field.format == Port && !shown.isEmpty() && text == shown)
        return ParameterValue(Decimal, text);
    // An unchanged WEP key box returns the value the caller filled in rather than the shown text.
    // The order matters: this must come before the generic parse below.
    if (filled.isValid() && text == shown && HoldsWepKey(field))
        return filled;
    // An address is checked and stored through one parse: its plain form is what is written.
    if (field.check == ParameterCheck::IPAddress) {
        const std::optional<QString> plain = CanonicalDottedQuad(text);
        return plain ? std::optional<QVariant>(*plain) : std::nullopt;
    }
    // Every other check runs on the raw text. An empty string passes only for None and
    // MACAddressOrEmpty.
    if (!PassesCheck(field.check, text))
        return std::nullopt;
    return ParameterValue(field.format, text);
}

}  // namespace vl::app
