/*
 * Builds the configuration export: a CSV header line and one data line, both read from a single
 * table of 46 columns. Each column pairs a header name with a function that turns the gathered
 * record values into text. ReadExportInputs copies the values from the controller's parameter,
 * boot-block and general-information records into ExportInputs. ColumnValues computes the WEP
 * texts once and passes them, with the inputs, to every column function. JoinFields quotes each
 * field as needed and joins the fields with commas, FileLine encodes a finished line with CR LF,
 * and DefaultFileName derives the file name from the serial number.
 */
#include "reports/ConfigurationExport.h"

#include "program/HeldRecords.h"

#include "platform/DataFolder.h"
#include "platform/Latin1.h"

#include <vl_link/clsBoot_Block.h>
#include <vl_link/clsEthernetController.h>
#include <vl_link/clsGeneralInformation.h>
#include <vl_link/clsParameter_1.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>

namespace vl::app::ConfigurationExport {

namespace {

namespace texts = ConfigurationValueTexts;
using texts::DecimalText;
using texts::ReportWriter;

// The key texts of the export: the length test, the key in use marked.
texts::WEPTexts WEPOf(const ExportInputs& in)
{
    return texts::WEPKeyTexts(in.wepKeys, in.lngWEP_Status, in.lngWEP_Index, ReportWriter::Export);
}

// A header name and the function that gives the column's text from the inputs and the precomputed
// WEP texts; each function uses only the argument it needs.
struct Column {
    const char* name;
    std::function<QString(const ExportInputs&, const texts::WEPTexts&)> value;
};

// One row per column, in file order: the header and the data line are both read off this table.
const std::array<Column, kColumnCount>& Columns()
{
    using In = const ExportInputs&;
    using W = const texts::WEPTexts&;
    // Built once on first use and then reused. Both header and data come from this table, so they
    // stay in the same order. Adding a column means raising kColumnCount too, because more entries
    // than that will not compile.
    static const std::array<Column, kColumnCount> columns{{
        {"Report Date", [](In in, W) { return texts::ReportDateText(in.reportDate); }},
        {"VL Name", [](In in, W) { return in.strVL_Name; }},
        {"Serial Number", [](In in, W) { return in.strResale_Serial_Number; }},
        {"MAC Address", [](In in, W) { return in.strMac_Address; }},
        {"Customer ID", [](In in, W) { return DecimalText(in.lngCustomer_Number); }},
        {"Model Name", [](In in, W) { return in.strModel_Name; }},
        {"Firmware Version", [](In in, W) { return in.strFirmware_Version; }},
        {"Assembly Number", [](In in, W) { return in.strAssembly_Number; }},
        {"Profile Name", [](In in, W) { return in.strProfile_Name; }},
        {"Network Name", [](In in, W) { return texts::NetworkNameText(in.strNetwork_Name); }},
        {"Network Type", [](In in, W) { return texts::NetworkTypeText(in.lngNetwork_Type, ReportWriter::Export); }},
        {"Channel ID", [](In in, W) { return DecimalText(in.lngChannel_ID); }},
        {"Partner Name", [](In in, W) { return in.strPartner_Name; }},
        {"WEP Status", [](In, W wep) { return wep.status; }},
        {"WEP Key 1", [](In, W wep) { return wep.keys[0]; }},
        {"WEP Key 2", [](In, W wep) { return wep.keys[1]; }},
        {"WEP Key 3", [](In, W wep) { return wep.keys[2]; }},
        {"WEP Key 4", [](In, W wep) { return wep.keys[3]; }},
        {"IP Address", [](In in, W) { return in.strIP_Address; }},
        {"Subnet Mask", [](In in, W) { return in.strSubnet_Mask; }},
        {"Gateway", [](In in, W) { return in.strGateway; }},
        {"Serial 1 Status", [](In in, W) { return texts::SerialPortStatusText(in.lngPop_Serial_Jack_1, in.lngPort_Enabled_1); }},
        {"Serial 1 Settings",
         [](In in, W) {
             // The four line values share one field; if the text holds a comma, CsvField quotes it
             // rather than splitting the line.
             return texts::SerialLineSettingsText(in.lngBaud_Rate_1, in.lngData_Bits_1, in.lngParity_Bit_1, in.lngStop_Bits_1,
                                                  ReportWriter::Export);
         }},
        {"Serial IPAddress", [](In in, W) { return in.strSerial_IP_1; }},
        {"Serial Subnet Mask", [](In in, W) { return in.strSerial_Mask_1; }},
        {"Serial Gateway", [](In in, W) { return in.strSerial_Gateway_1; }},
        {"Serial Dest Port", [](In in, W) { return DecimalText(in.lngSerial_Destination_Port_1); }},
        {"Serial Source Port", [](In in, W) { return DecimalText(in.lngSerial_Source_Port_1); }},
        {"Serial MTU Size", [](In in, W) { return texts::SerialMTUSizeText(in.lngSerial_MTU_Size_1); }},
        {"Serial Duration Time", [](In in, W) { return texts::SerialDurationTimeText(in.lngSerial_Duration_Time_1); }},
        {"Serial Transport Type", [](In in, W) { return texts::SerialTransportTypeText(in.lngSerial_Transport_Type_1); }},
        {"Serial Transport Role", [](In in, W) { return texts::SerialTransportRoleText(in.lngSerial_Transport_Role_1); }},
        {"Serial Packet Type", [](In in, W) { return texts::SerialPacketTypeText(in.lngSerial_Packet_Type_In_1); }},
        {"Antenna Type", [](In in, W) { return texts::AntennaText(in.lngInternal_Antenna); }},
        {"Country Code", [](In in, W) { return texts::CountryText(in.lngCountry_Code); }},
        {"Which MAC", [](In in, W) { return texts::WhichMACText(in.lngWhich_MAC); }},
        {"ACK Timer", [](In in, W) { return texts::ACKTimerText(in.lngACKTimer); }},
        {"PC Card Speed", [](In in, W) { return texts::PCCardSpeedText(in.lngPC_Card_Connection_Speed); }},
        {"Power Management", [](In in, W) { return DecimalText(in.lngPower_Management); }},
        {"LogIn Control", [](In in, W) { return texts::LoginControlText(in.lngLogin_Dialog_Control); }},
        {"Password Status", [](In in, W) { return texts::PasswordStatusText(in.lngPassword_Status); }},
        {"Password", [](In in, W) { return texts::PasswordPresenceText(in.strPassword); }},
        {"Read Only Password", [](In in, W) { return texts::PasswordPresenceText(in.strPassword_Read_Only); }},
        {"Primary Firmware", [](In in, W) { return in.strPrimaryCardFirmwareVersion; }},
        {"Station Firmware", [](In in, W) { return in.strStationCardFirmwareVersion; }},
        {"NIC Firmware", [](In in, W) { return in.strNICFirmwareVersion; }},
    }};
    return columns;
}

// Example: the fields a and b"c become a,"b""c". There is no comma after the last field.
QString JoinFields(const QStringList& fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted << CsvField(field);
    return quoted.join(QLatin1Char(','));
}

// Letters and digits are tested as ASCII ranges, so accented and other non-ASCII characters are
// replaced too.
bool IsFileNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'_'
           || u == u'-';
}

}  // namespace

// The table's names are ASCII, so reading them as Latin-1 gives them unchanged.
QStringList ColumnNames()
{
    QStringList names;
    for (const Column& column : Columns())
        names << QString::fromLatin1(column.name);
    return names;
}

// Values come out in table order, so they line up entry by entry with ColumnNames.
QStringList ColumnValues(const ExportInputs& inputs)
{
    // The key texts are settled, in-use mark included, before any column is written.
    const texts::WEPTexts wep = WEPOf(inputs);
    QStringList values;
    for (const Column& column : Columns())
        values << column.value(inputs, wep);
    return values;
}

QString CsvField(const QString& text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    // Only comma, double quote, CR and LF cause quoting. An empty text, or one with leading or
    // trailing spaces, stands unquoted.
    const bool needsQuotes = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return special.contains(c); });
    if (!needsQuotes)
        return text;
    QString doubled = text;
    // Example: say "hi" becomes "say ""hi""".
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString HeaderLine() { return JoinFields(ColumnNames()); }

QString DataLine(const ExportInputs& inputs) { return JoinFields(ColumnValues(inputs)); }

// CR LF is appended after encoding, so every line ends the same way on every platform.
QByteArray FileLine(const QString& line) { return ToLatin1Bytes(line) + QByteArrayLiteral("\r\n"); }

// Each character is tested on its own, so "A/B 1" gives "A_B_1.txt". The empty test can run after
// the replacement because replacing never changes the length. Only "." and ".." are refused; "..."
// becomes "....txt".
QString DefaultFileName(const QString& serialNumber)
{
    QString name = serialNumber;
    for (QChar& c : name) {
        if (!IsFileNameCharacter(c))
            c = QLatin1Char('_');
    }
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name + QStringLiteral(".txt");
}

QString LogFilesFolder()
{
    return vl::LogFilesFolder();
}

// Each record is fetched once and held for its block. A record that is absent at this moment
// leaves its fields at the ExportInputs defaults (empty text or 0), and the export still goes
// ahead.
ExportInputs ReadExportInputs(const clsEthernetController& gobjVL, const QDate& reportDate)
{
    ExportInputs in;
    in.reportDate = reportDate;
    // The export writes the fields as read; it repairs nothing in the records.
    const HeldRecordsLook look(&gobjVL);

    if (const std::shared_ptr<clsParameter_1> p = gobjVL.Parameter_1()) {
        in.strVL_Name = p->strVL_Name();
        in.strProfile_Name = p->strProfile_Name();
        in.strNetwork_Name = p->strNetwork_Name();
        in.lngNetwork_Type = p->lngNetwork_Type();
        in.lngChannel_ID = p->lngChannel_ID();
        in.strPartner_Name = p->strPartner_Name();
        in.lngWEP_Status = p->lngWEP_Status();
        in.lngWEP_Index = p->lngWEP_Index();
        // Key numbers 0 to 3 here become the columns WEP Key 1 to 4.
        for (qint32 i = 0; i < 4; ++i)
            in.wepKeys[static_cast<std::size_t>(i)] = {p->strWEP_Key(i), p->lngWEP_Length(i)};
        in.strIP_Address = p->strIP_Address();
        in.strSubnet_Mask = p->strSubnet_Mask();
        in.strGateway = p->strGateway();
        in.lngPort_Enabled_1 = p->lngPort_Enabled_1();
        in.lngBaud_Rate_1 = p->lngBaud_Rate_1();
        in.lngData_Bits_1 = p->lngData_Bits_1();
        in.lngParity_Bit_1 = p->lngParity_Bit_1();
        in.lngStop_Bits_1 = p->lngStop_Bits_1();
        in.strSerial_IP_1 = p->strSerial_IP_1();
        in.strSerial_Mask_1 = p->strSerial_Mask_1();
        in.strSerial_Gateway_1 = p->strSerial_Gateway_1();
        in.lngSerial_Destination_Port_1 = p->lngSerial_Destination_Port_1();
        in.lngSerial_Source_Port_1 = p->lngSerial_Source_Port_1();
        in.lngSerial_MTU_Size_1 = p->lngSerial_MTU_Size_1();
        in.lngSerial_Duration_Time_1 = p->lngSerial_Duration_Time_1();
        in.lngSerial_Transport_Type_1 = p->lngSerial_Transport_Type_1();
        in.lngSerial_Transport_Role_1 = p->lngSerial_Transport_Role_1();
        in.lngSerial_Packet_Type_In_1 = p->lngSerial_Packet_Type_In_1();
        in.lngInternal_Antenna = p->lngInternal_Antenna();
        in.lngCountry_Code = p->lngCountry_Code();
        in.lngWhich_MAC = p->lngWhich_MAC();
        in.lngACKTimer = p->lngACKTimer();
        in.lngPC_Card_Connection_Speed = p->lngPC_Card_Connection_Speed();
        in.lngPower_Management = p->lngPower_Management();
        in.lngLogin_Dialog_Control = p->lngLogin_Dialog_Control();
        in.lngPassword_Status = p->lngPassword_Status();
        in.strPassword = p->strPassword();
        in.strPassword_Read_Only = p->strPassword_Read_Only();
    }

    if (const std::shared_ptr<clsBoot_Block> boot = gobjVL.Boot_Block()) {
        in.strResale_Serial_Number = boot->strResale_Serial_Number();
        in.strMac_Address = boot->strMac_Address();
        in.lngCustomer_Number = boot->lngCustomer_Number();
        in.strModel_Name = boot->strModel_Name();
        in.strAssembly_Number = boot->strAssembly_Number();
        // The jack comes from the boot block while the port's enabled flag comes from the
        // parameter record; the Serial 1 Status column combines the two.
        in.lngPop_Serial_Jack_1 = boot->lngPop_Serial_Jack_1();
    }
    // Fetched now: the general information object is replaced whenever the images are cleared.
    if (const std::shared_ptr<clsGeneralInformation> general = gobjVL.GeneralInformation()) {
        in.strFirmware_Version = general->strFirmware_Version();
        in.strPrimaryCardFirmwareVersion = general->strPrimaryCardFirmwareVersion();
        in.strStationCardFirmwareVersion = general->strStationCardFirmwareVersion();
        in.strNICFirmwareVersion = general->strNICFirmwareVersion();
    }
    return in;
}

}  // namespace vl::app::ConfigurationExport
