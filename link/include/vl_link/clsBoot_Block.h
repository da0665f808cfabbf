/*
 * Declares the typed accessors of the boot block from one X-macro table, over the process-wide
 * BOOT image. The record has one fixed place, so it needs no Kind or repair column; each row's
 * rule is only Plain or MasterPassword. Each call reads or writes the image bytes directly, so a
 * write made through any instance is seen by every other instance. Setters change nothing until
 * LogIn has unlocked the component. Once unlocked, a changed value sets blnParameterChanged, which
 * is how a later flash write learns that the BOOT image has changed.
 */
#pragma once

#include <vl_link/FlashImages.h>
#include <vl_link/ImageRecord.h>

namespace vl {

// The boot block record, BOOT image page 1 byte 0 to page 6 byte 31, in record order:
// X(shape, property, offset, size, stored type, rule). Offsets count from page 1 byte 0.
#define VL_BOOT_BLOCK_FIELDS(X) \
    X(ReadWrite, strMac_Address,                  0,    8,  Field_MACAddress, Plain) \
    X(ReadWrite, strResale_Serial_Number,         8,    64, Field_Text64,     Plain) \
    X(ReadWrite, strModel_Name,                   72,   64, Field_Text64,     Plain) \
    X(ReadWrite, strModel_Options,                136,  64, Field_Text64,     Plain) \
    X(ReadWrite, lngMan_Year,                     200,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngMan_Month,                    204,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngMan_Day,                      208,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngMPU_Type,                     212,  4,  Field_Long,       Plain) \
    X(ReadWrite, strMPU_Options,                  216,  64, Field_Text64,     Plain) \
    X(ReadWrite, lngMPU_Speed,                    280,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngFlash_Type,                   284,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngFlash_Base_Address,           288,  4,  Field_Long,       Plain) \
    X(ReadWrite, strFlash_Options,                292,  64, Field_Text64,     Plain) \
    X(ReadWrite, lngFlash_Size,                   356,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngFlash_Man_Code,               360,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngFlash_Dev_Code,               364,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngEthernet_Type,                368,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngEthernet_Base_Address,        372,  4,  Field_Long,       Plain) \
    X(ReadWrite, strEthernet_Options,             376,  64, Field_Text64,     Plain) \
    X(ReadWrite, lngEthernet_Register_1,          440,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngEthernet_Data_1,              444,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngEthernet_Register_2,          448,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngEthernet_Data_2,              452,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngPCMCIA_Type,                  456,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngPCMCIA_Base_Address,          460,  4,  Field_Long,       Plain) \
    X(ReadWrite, strPCMCIA_Options,               464,  64, Field_Text64,     Plain) \
    X(ReadWrite, lngSerial_Type_1,                528,  4,  Field_Long,       Plain) \
    X(ReadWrite, strSerial_Options_1,             532,  64, Field_Text64,     Plain) \
    X(ReadWrite, lngSerial_Type_2,                596,  4,  Field_Long,       Plain) \
    X(ReadWrite, strSerial_Options_2,             600,  64, Field_Text64,     Plain) \
    X(ReadOnly,  strWatermark,                    664,  64, Field_Text64,     Plain) \
    X(ReadWrite, strManufacturing_Serial_Number,  728,  64, Field_Text64,     Plain) \
    X(ReadWrite, lngCustomer_Number,              792,  4,  Field_Long,       Plain) \
    X(ReadWrite, strCustomer_Name,                796,  64, Field_Text64,     Plain) \
    X(ReadWrite, lngCrystal_MPU_Type,             860,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngCrystal_MPU_Speed,            864,  4,  Field_Long,       Plain) \
    X(ReadWrite, strCrystal_MPU_Options,          868,  64, Field_Text64,     Plain) \
    X(ReadWrite, lngCrystal_Ethernet_Type,        932,  4,  Field_Long,       Plain) \
    X(ReadWrite, lngCrystal_Ethernet_Speed,       936,  4,  Field_Long,       Plain) \
    X(ReadWrite, strCrystal_Ethernet_Options,     940,  64, Field_Text64,     Plain) \
    X(ReadWrite, strPart_Number_PCB,              1004, 64, Field_Text64,     Plain) \
    X(ReadWrite, strAssembly_Number,              1068, 64, Field_Text64,     Plain) \
    X(ReadWrite, lngPop_LED_3,                    1132, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_4,                    1136, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_5,                    1140, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_6,                    1144, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_7,                    1148, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_8,                    1152, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_9,                    1156, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_10,                   1160, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_11,                   1164, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_12,                   1168, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_13,                   1172, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_14,                   1176, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_15,                   1180, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LED_16,                   1184, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_RS232_Chip,               1188, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_Serial_Jack_1,            1192, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_Serial_Jack_2,            1196, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_Jtag_Header,              1200, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_Reset_Switch_Type,        1204, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_RJ45_Jack,                1208, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_Power_Jack,               1212, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_2_by_5_Header,            1216, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_Header_3V_5V_Card,        1220, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_Solder_3V_Card,           1224, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_Solder_5V_Card,           1228, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_PCCard_Socket,            1232, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_Magnetic_Type,            1236, 4,  Field_Long,       Plain) \
    X(ReadWrite, lngPop_LP_Protection,            1240, 4,  Field_Long,       Plain) \
    X(ReadWrite, strMaster_Password,              1244, 64, Field_Text64,     MasterPassword) \
    X(ReadWrite, lngEnd_Of_Record_Tag,            1308, 4,  Field_Long,       Plain)

// The device's identity and hardware description. Writes reach the image only once the component
// is unlocked; the master password reads as empty text until then.
class clsBoot_Block : public ImageRecord {
public:
    static constexpr const char ClassId[] = "{dddd6e0c-1d57-48e0-94ac-cb9f5465a627}";
    static constexpr const char InterfaceId[] = "{e8989298-ad8c-4ffd-85ec-517d1156b6a3}";
    // The size 1312 is lngEnd_Of_Record_Tag's offset 1308 plus 4. From page 1 this covers pages
    // 1-6 and ends at page 6 byte 31, because 1312 - 5 x 256 = 32. For example, the end tag lies
    // on page 1 + 1308 / 256 = 6, byte 28. The parameter defaults start at BOOT page 16, so the
    // two records never overlap.
    static constexpr RecordPlace kPlace{Which_Boot, 1, 1312};

    // No row uses the AckTimer, WepKey, NetworkName or SerialTransport rule, so the
    // acknowledgement-timer maximum and the WEP key form in Rules have no effect on this record.
    clsBoot_Block();

    // Static, so the descriptors can be listed without building an object; by-name access on an
    // instance goes through FindField over its own Descriptors().
    static std::span<const FieldDescriptor> Fields();

    // Expands to 72 getters and 71 setters: strWatermark is the only read-only row, so it gets no
    // set_strWatermark, and SetProperty by name refuses it. Each Text64 row keeps at most 63
    // characters. The MAC row's 8 bytes hold 6 octets and the ending 0 byte, with one byte to
    // spare.
    VL_BOOT_BLOCK_FIELDS(VL_DECLARE_FIELD)

private:
    // Rows are numbered from 0 in table order, strMac_Address = 0 to lngEnd_Of_Record_Tag = 71.
    // The number is the int that the accessors pass to Read and Write, so inserting a row shifts
    // every field after it.
    enum class Field : int { VL_BOOT_BLOCK_FIELDS(VL_FIELD_ENUMERATOR) };
};

}  // namespace vl
