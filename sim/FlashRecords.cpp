/*
 * Builds and reads the device's flash records through the component's record classes, which work
 * on the process-wide images a RecordScope borrows. WriteDefaults fills a boot block and parameter
 * records into those images, copies the BOOT and PAR1 images out, and programs them into a freshly
 * erased flash. Read loads flash areas back into the images and takes identity and settings from
 * them. It reads PAR2 only when PAR1's record is not valid and PAR2's is.
 */
#include "sim/FlashRecords.h"

#include "sim/RecordScope.h"

#include <vl_link/Protocol.h>
#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsDefaults.h>
#include <vl_link/clsParameter_1.h>

#include <algorithm>

namespace vl::sim {

namespace p = vl::protocol;

namespace {

// The parameter settings a device ships with, written into both the factory defaults and PAR1.
void WriteParameters(ParameterRecord& record, const DeviceConfig& config)
{
    const quint32 ip = config.address.toIPv4Address();
    record.set_strVL_Name(config.vlName);
    record.set_strProfile_Name(QStringLiteral("Default"));
    record.set_lngNetwork_Type(config.networkType);
    record.set_strNetwork_Name(config.networkName);
    record.set_lngChannel_ID(config.channel);
    record.set_lngPower_Management(0);
    record.set_lngEthernet_Mode(0);
    record.set_lngEthernet_LED_1(0);
    record.set_lngEthernet_LED_2(0);
    record.set_strIP_Address(config.address.toString());
    record.set_strSubnet_Mask(QStringLiteral("255.255.255.0"));
    record.set_strGateway(QHostAddress((ip & 0xFFFFFF00U) | 1U).toString());
    for (const int port : {1, 2}) {
        const QString n = QString::number(port);
        // The serial fields are set by name, with the port number appended, so lngBaud_Rate_1 and
        // lngBaud_Rate_2 both get 9600 and both ports get the same six values.
        record.SetProperty(QStringLiteral("lngBaud_Rate_") + n, 9600);
        record.SetProperty(QStringLiteral("lngData_Bits_") + n, 8);
        record.SetProperty(QStringLiteral("lngParity_Bit_") + n, 0);
        record.SetProperty(QStringLiteral("lngStop_Bits_") + n, 1);
        record.SetProperty(QStringLiteral("lngFlow_Control_") + n, 0);
        record.SetProperty(QStringLiteral("lngPort_Enabled_") + n, 1);
    }
    record.set_lngWEP_Status(0);
    record.set_lngWEP_Index(0);
    // Each of the four WEP key slots, 0 to 3, is cleared to length 0 with an empty key.
    for (qint32 k = 0; k < 4; ++k) {
        record.set_lngWEP_Length(k, 0);
        record.set_strWEP_Key(k, QString());
        record.set_lngWEP_Encryption_Type(k, 0);
    }
    record.set_strPartner_Name(QString());
    record.set_strPartner_Mac_Address(QStringLiteral("00:00:00:00:00:00"));
    record.set_lngInternal_Antenna(1);
    record.set_lngCountry_Code(1);
    record.set_lngWhich_MAC(0);
    record.set_strPassword(config.password);
    record.set_lngPassword_Status(config.passwordStatus);
    record.set_lngLogin_Dialog_Control(0);
    // ParameterRecordValid checks this tag. Both the defaults and the current record get it, so a
    // freshly written PAR area counts as valid.
    record.set_lngEnd_Of_Record_Tag_2(FlashRecords::kParameterRecordTag);
    record.set_strSerial_IP_1(QStringLiteral("0.0.0.0"));
    record.set_strSerial_Mask_1(QStringLiteral("255.255.255.0"));
    record.set_strSerial_Gateway_1(QStringLiteral("0.0.0.0"));
    // A serial tunnel port above the reserved range, as units leave the factory.
    record.set_lngSerial_Destination_Port_1(4001);
    record.set_lngSerial_Source_Port_1(4001);
    record.set_lngSerial_Packet_Type_In_1(0);
    record.set_lngSerial_Packet_Type_Out_1(0);
    record.set_lngSerial_Transport_Type_1(0);
    record.set_lngSerial_Outbound_Direction_1(0);
    record.set_lngSerial_MTU_Size_1(0);
    record.set_lngSerial_Duration_Time_1(0);
    record.set_lngSerial_Transport_Role_1(0);
    record.set_lngPC_Card_Connection_Speed(0);
    record.set_lngACKTimer(ImageRecord::kAckTimerMinimum);
    record.set_strPassword_Read_Only(config.readOnlyPassword);
    record.set_lngUse_Default_Route_MAC(0);
    record.set_strDefault_Route_Mac_Address(QStringLiteral("00:00:00:00:00:00"));
    record.set_lngDHCP_Enabled(0);
    record.set_lngDHCP_Direction(0);
}

void WriteBootBlock(clsBoot_Block& boot, const DeviceConfig& config)
{
    boot.set_strMac_Address(config.macAddress);
    boot.set_strResale_Serial_Number(config.serialNumber);
    boot.set_strModel_Name(config.modelName);
    boot.set_strModel_Options(QString());
    boot.set_lngMan_Year(2003);
    boot.set_lngMan_Month(3);
    boot.set_lngMan_Day(14);
    boot.set_lngFlash_Base_Address(static_cast<qint32>(p::kFlashBase));
    boot.set_lngFlash_Size(static_cast<qint32>(p::kFlashSize));
    boot.set_strManufacturing_Serial_Number(config.serialNumber);
    // A wired Ethernet port and serial port 1 fitted (jack 1), as on the units the editor serves.
    boot.set_strEthernet_Options(QStringLiteral("10BASE-T"));
    boot.set_lngSerial_Type_1(1);
    boot.set_lngPop_Serial_Jack_1(1);
    boot.set_strMaster_Password(config.masterPassword);
    // Read never checks this tag; only the parameter tag decides which area is used.
    boot.set_lngEnd_Of_Record_Tag(FlashRecords::kBootRecordTag);
}

QByteArray ImageBytes(std::span<const ImagePage> image)
{
    QByteArray bytes;
    // Pages are appended back to back, each kImagePageSize bytes, so the result is exactly the
    // image's size.
    bytes.reserve(static_cast<qsizetype>(image.size()) * kImagePageSize);
    for (const ImagePage& page : image)
        bytes.append(reinterpret_cast<const char*>(page.data()), kImagePageSize);
    return bytes;
}

void LoadImage(std::span<ImagePage> image, const QByteArray& bytes)
{
    // Reads image.size() * kImagePageSize bytes from `bytes` with no bounds check, so `bytes` must
    // be at least that long.
    for (std::size_t n = 0; n < image.size(); ++n) {
        const auto from = static_cast<qsizetype>(n) * kImagePageSize;
        std::copy_n(reinterpret_cast<const quint8*>(bytes.constData()) + from, kImagePageSize, image[n].begin());
    }
}

}  // namespace

void FlashRecords::WriteDefaults(Flash& flash, const DeviceConfig& config)
{
    QByteArray boot;
    QByteArray par;
    {
        RecordScope scope;
        clsBoot_Block bootBlock;
        WriteBootBlock(bootBlock, config);
        clsDefaults defaults;
        WriteParameters(defaults, config);
        clsParameter_1 current;
        WriteParameters(current, config);
        boot = ImageBytes(bytBootImage);
        par = ImageBytes(bytPar1Image);
    }
    // The lock is lifted so that the full erase and the BOOT programming go through. It is then
    // set again when it was on before or the configuration asks for it, so a locked device stays
    // locked.
    const bool locked = flash.BootLocked();
    flash.SetBootLocked(false);
    // Programming only clears bits, so everything is erased first; MAIN ends up erased as well.
    flash.EraseEverything();
    flash.Program(p::kBootBase, boot);
    flash.Program(p::kPar1Base, par);
    // PAR2 gets exactly the same bytes as PAR1, as the backup.
    flash.Program(p::kPar2Base, par);
    flash.SetBootLocked(locked || config.bootLocked);
}

bool FlashRecords::ParameterRecordValid(const Flash& flash, int area)
{
    RecordScope scope;
    // The area is always loaded into the PAR1 image, so clsParameter_1 reads PAR2 through the same
    // layout.
    LoadImage(bytPar1Image, flash.Area(area));
    return clsParameter_1().lngEnd_Of_Record_Tag_2() == kParameterRecordTag;
}

DeviceRecord FlashRecords::Read(const Flash& flash)
{
    DeviceRecord out;
    // PAR1 invalid and PAR2 valid gives the backup. When both are invalid, PAR1 is still read and
    // runsFromBackup stays false.
    out.runsFromBackup = !ParameterRecordValid(flash, p::Area_Par1) && ParameterRecordValid(flash, p::Area_Par2);

    // A fresh scope, since each validity check above borrowed and restored the images on its own.
    RecordScope scope;
    LoadImage(bytBootImage, flash.Area(p::Area_Boot));
    LoadImage(bytPar1Image, flash.Area(out.runsFromBackup ? p::Area_Par2 : p::Area_Par1));
    const clsBoot_Block boot;
    out.macAddress = boot.strMac_Address();
    out.serialNumber = boot.strResale_Serial_Number();
    clsParameter_1 record;
    out.vlName = record.strVL_Name();
    out.networkName = record.strNetwork_Name();
    out.networkType = record.lngNetwork_Type();
    out.channel = record.lngChannel_ID();
    out.powerManagement = record.lngPower_Management();
    out.wepStatus = record.lngWEP_Status();
    out.wepIndex = record.lngWEP_Index();
    out.countryCode = record.lngCountry_Code();
    out.internalAntenna = record.lngInternal_Antenna();
    out.whichMac = record.lngWhich_MAC();
    out.ipAddress = record.strIP_Address();
    out.subnetMask = record.strSubnet_Mask();
    out.gateway = record.strGateway();
    out.partnerName = record.strPartner_Name();
    out.partnerMacAddress = record.strPartner_Mac_Address();
    out.passwordStatus = record.lngPassword_Status();
    return out;
}

}  // namespace vl::sim
