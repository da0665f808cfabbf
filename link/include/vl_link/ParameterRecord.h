/*
 * Declares the parameter record's typed accessors from one X-macro table, which also numbers its
 * fields. The same 616-byte layout is kept in two places, told apart by Kind, each with its own
 * place and rules. Each getter and setter reads or writes the shared image bytes at the moment of
 * the call, so records opened on the same place see each other's writes at once. Several rows
 * depend on one another: a network type of 6 changes how the network name is stored, and the
 * serial transport type decides the repair of the serial destination address. The two repair
 * columns differ only for lngUse_Default_Route_MAC.
 */
#pragma once

#include <vl_link/ImageRecord.h>

namespace vl {

// The parameter record layout (616 bytes), shared by the current parameters (PAR1 image page 0)
// and the factory defaults (BOOT image page 16), in interface order:
// X(shape, property, offset, size, stored type, rule, repair in PAR1, repair in the defaults).
// The three indexed rows give entry 0 of the WEP key table; entry i lies 40 x i bytes further.
#define VL_PARAMETER_RECORD_FIELDS(X) \
    X(ReadWrite, strVL_Name,                     0,   32, Field_Text32,     Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, strProfile_Name,                32,  32, Field_Text32,     Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, strNetwork_Name,                64,  32, Field_Text32,     NetworkName,     NoRepair,                NoRepair) \
    X(ReadWrite, lngNetwork_Type,                96,  4,  Field_Long,       NetworkType,     NoRepair,                NoRepair) \
    X(ReadWrite, lngChannel_ID,                  100, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngPower_Management,            104, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngEthernet_Mode,               108, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngEthernet_LED_1,              112, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngEthernet_LED_2,              116, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, strIP_Address,                  120, 4,  Field_IPAddress,  Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, strSubnet_Mask,                 124, 4,  Field_IPAddress,  Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, strGateway,                     128, 4,  Field_IPAddress,  Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngBaud_Rate_1,                 132, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngData_Bits_1,                 136, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngParity_Bit_1,                140, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngStop_Bits_1,                 144, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngFlow_Control_1,              148, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngPort_Enabled_1,              152, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngBaud_Rate_2,                 156, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngData_Bits_2,                 160, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngParity_Bit_2,                164, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngStop_Bits_2,                 168, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngFlow_Control_2,              172, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngPort_Enabled_2,              176, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngWEP_Status,                  180, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngWEP_Index,                   184, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(Indexed,   lngWEP_Length,                  188, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(Indexed,   strWEP_Key,                     192, 32, Field_Text32,     WepKey,          NoRepair,                NoRepair) \
    X(Indexed,   lngWEP_Encryption_Type,         224, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, strPartner_Name,                348, 32, Field_Text32,     Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, strPartner_Mac_Address,         380, 8,  Field_MACAddress, Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngInternal_Antenna,            388, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngCountry_Code,                392, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngWhich_MAC,                   396, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, strPassword,                    400, 64, Field_Text64,     Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngPassword_Status,             464, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngLogin_Dialog_Control,        468, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngEnd_Of_Record_Tag_2,         472, 4,  Field_Long,       Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, strSerial_IP_1,                 476, 4,  Field_IPAddress,  Plain,           ErasedDestinationToZero, NoRepair) \
    X(ReadWrite, strSerial_Mask_1,               480, 4,  Field_IPAddress,  Plain,           ErasedAddressToMask,     NoRepair) \
    X(ReadWrite, strSerial_Gateway_1,            484, 4,  Field_IPAddress,  Plain,           ErasedAddressToZero,     NoRepair) \
    X(ReadWrite, lngSerial_Destination_Port_1,   488, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngSerial_Source_Port_1,        492, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngSerial_Packet_Type_In_1,     496, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngSerial_Packet_Type_Out_1,    500, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngSerial_Transport_Type_1,     504, 4,  Field_Long,       SerialTransport, MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngSerial_Outbound_Direction_1, 508, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngSerial_MTU_Size_1,           512, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngSerial_Duration_Time_1,      516, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngSerial_Transport_Role_1,     520, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngPC_Card_Connection_Speed,    524, 4,  Field_Long,       Plain,           NegativeToZero,          NoRepair) \
    X(ReadWrite, lngACKTimer,                    528, 4,  Field_Long,       AckTimer,        MinusOneToAckMinimum,    NoRepair) \
    X(ReadWrite, strPassword_Read_Only,          532, 64, Field_Text64,     Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngUse_Default_Route_MAC,       596, 4,  Field_Long,       Plain,           MinusOneToZero,          MinusOneToZero) \
    X(ReadWrite, strDefault_Route_Mac_Address,   600, 8,  Field_MACAddress, Plain,           NoRepair,                NoRepair) \
    X(ReadWrite, lngDHCP_Enabled,                608, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair) \
    X(ReadWrite, lngDHCP_Direction,              612, 4,  Field_Long,       Plain,           MinusOneToZero,          NoRepair)

// The 57 properties of a parameter record, over the place and rules its subclass gives.
class ParameterRecord : public ImageRecord {
public:
    // The end of the last row, lngDHCP_Direction at 612 plus 4. At 256 bytes a page the record
    // covers three pages: PAR1 pages 0-2, or BOOT pages 16-18, ending at byte 103 of the third.
    // For example, lngACKTimer at offset 528 lies on page firstPage + 2, byte 16. Bytes 228-347
    // have no row of their own; they hold WEP entries 1-3, and entry 3 ends at 348, where
    // strPartner_Name starts.
    static constexpr qint32 kRecordSize = 616;

    // Each row becomes a getter, plus a setter unless the row is read-only; the macro ignores the
    // rule and both repair columns. Field_Long rows use qint32 and all other types use QString, so
    // the MAC and IP rows take dotted or colon text. Indexed rows take vIndex first, and an index
    // outside 0-3 writes nothing. For example, strWEP_Key(3) reads offset 192 + 3 x 40 = 312. A
    // bridge name written through set_strNetwork_Name holds at most 30 characters, because the
    // marker takes one of the field's 31.
    VL_PARAMETER_RECORD_FIELDS(VL_DECLARE_FIELD)

protected:
    // The two places the record is kept, each with its own table of rules.
    enum class Kind { Current, Defaults };

    // Protected, so only a subclass picks the kind; the kind decides which image and first page
    // the fields are read from. Two objects of the same kind share every byte. Writing through a
    // Defaults record reaches the BOOT image only after LogIn has unlocked the component.
    explicit ParameterRecord(Kind kind);
    // The two kinds share one layout and differ only in their repair column. Only
    // lngUse_Default_Route_MAC repairs a stored -1 to 0 in the defaults; every other defaults
    // field reads back exactly as stored.
    static std::span<const FieldDescriptor> FieldsOf(Kind kind);

private:
    // The enumerators count the rows from 0 in table order, strVL_Name = 0 to lngDHCP_Direction =
    // 56, which is the int form that ImageRecord's Read and Write take. Each indexed row is one
    // enumerator, whatever its entry. Reordering or inserting a row in the macro renumbers every
    // field after it.
    enum class Field : int { VL_PARAMETER_RECORD_FIELDS(VL_FIELD_ENUMERATOR) };
};

}  // namespace vl
