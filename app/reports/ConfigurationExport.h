#pragma once

#include "reports/ConfigurationValueTexts.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>

namespace vl {
class clsEthernetController;
}

namespace vl::app::ConfigurationExport {

// The record values one export line is made of, as the records deliver them.
struct ExportInputs {
    QDate reportDate;

    // Parameter_1
    QString strVL_Name;
    QString strProfile_Name;
    QString strNetwork_Name;
    qint32 lngNetwork_Type = 0;
    qint32 lngChannel_ID = 0;
    QString strPartner_Name;
    qint32 lngWEP_Status = 0;
    qint32 lngWEP_Index = 0;
    std::array<ConfigurationValueTexts::WEPKeyInput, 4> wepKeys;
    QString strIP_Address;
    QString strSubnet_Mask;
    QString strGateway;
    qint32 lngPort_Enabled_1 = 0;
    qint32 lngBaud_Rate_1 = 0;
    qint32 lngData_Bits_1 = 0;
    qint32 lngParity_Bit_1 = 0;
    qint32 lngStop_Bits_1 = 0;
    QString strSerial_IP_1;
    QString strSerial_Mask_1;
    QString strSerial_Gateway_1;
    qint32 lngSerial_Destination_Port_1 = 0;
    qint32 lngSerial_Source_Port_1 = 0;
    qint32 lngSerial_MTU_Size_1 = 0;
    qint32 lngSerial_Duration_Time_1 = 0;
    qint32 lngSerial_Transport_Type_1 = 0;
    qint32 lngSerial_Transport_Role_1 = 0;
    qint32 lngSerial_Packet_Type_In_1 = 0;
    qint32 lngInternal_Antenna = 0;
    qint32 lngCountry_Code = 0;
    qint32 lngWhich_MAC = 0;
    qint32 lngACKTimer = 0;
    qint32 lngPC_Card_Connection_Speed = 0;
    qint32 lngPower_Management = 0;
    qint32 lngLogin_Dialog_Control = 0;
    qint32 lngPassword_Status = 0;
    QString strPassword;
    QString strPassword_Read_Only;

    // Boot_Block
    QString strResale_Serial_Number;
    QString strMac_Address;
    qint32 lngCustomer_Number = 0;
    QString strModel_Name;
    QString strAssembly_Number;
    qint32 lngPop_Serial_Jack_1 = 0;

    // GeneralInformation
    QString strFirmware_Version;
    QString strPrimaryCardFirmwareVersion;
    QString strStationCardFirmwareVersion;
    QString strNICFirmwareVersion;
};

inline constexpr int kColumnCount = 46;

// The 46 column names, in file order.
QStringList ColumnNames();
// The 46 column texts of one export, in the same order (before quoting).
QStringList ColumnValues(const ExportInputs& inputs);

// One field of a line: a text holding ',', '"', CR or LF is put in double quotes with each '"'
// doubled, so that the line keeps its 46 fields; any other text stands as it is.
QString CsvField(const QString& text);
// The header line and the data line, without their line end.
QString HeaderLine();
QString DataLine(const ExportInputs& inputs);
// A line as it goes into the file: one byte per character (Latin-1) and CR LF.
QByteArray FileLine(const QString& line);

// The default export file's name for a device serial number: the serial number, each character
// other than A-Z, a-z, 0-9, '.', '_' and '-' made '_', then ".txt". Empty (refused) when the
// serial number is empty, "." or "..".
QString DefaultFileName(const QString& serialNumber);
// The folder the default export files go to: LogFiles in the data folder, created when missing.
// Empty when it cannot be made.
QString LogFilesFolder();

// Reads the values of one export from the controller's records at this moment.
ExportInputs ReadExportInputs(const clsEthernetController& gobjVL, const QDate& reportDate);

}  // namespace vl::app::ConfigurationExport
