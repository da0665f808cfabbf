// The export line, its header and the default file name.

#include "reports/ConfigurationExport.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

namespace exp = vl::app::ConfigurationExport;

// Short form for the Latin-1 literals the tables below are written in.
QString L(const char* text) { return QString::fromLatin1(text); }

// The header as it stands in every export file.
const char* const kHeader =
    "Report Date,VL Name,Serial Number,MAC Address,Customer ID,Model Name,Firmware Version,"
    "Assembly Number,Profile Name,Network Name,Network Type,Channel ID,Partner Name,"
    "WEP Status,WEP Key 1,WEP Key 2,WEP Key 3,WEP Key 4,IP Address,Subnet Mask,Gateway,"
    "Serial 1 Status,Serial 1 Settings,Serial IPAddress,Serial Subnet Mask,Serial Gateway,"
    "Serial Dest Port,Serial Source Port,Serial MTU Size,Serial Duration Time,Serial Transport Type,"
    "Serial Transport Role,Serial Packet Type,Antenna Type,Country Code,Which MAC,ACK Timer,PC Card Speed,"
    "Power Management,LogIn Control,Password Status,Password,Read Only Password,"
    "Primary Firmware,Station Firmware,NIC Firmware";

// A device whose every exported field has a value of its own, so that a value under the wrong
// column shows.
exp::ExportInputs DistinctDevice()
{
    // Every field starts from the defaults of ExportInputs and is then given a value no other
    // column shares.
    exp::ExportInputs in;
    // Written without zero padding as "3/7/2004".
    in.reportDate = QDate(2004, 3, 7);
    in.strVL_Name = L("name-1");
    in.strProfile_Name = L("profile-1");
    in.strNetwork_Name = L("net-1");
    in.lngNetwork_Type = 6;
    in.lngChannel_ID = 11;
    in.strPartner_Name = L("partner-1");
    in.lngWEP_Status = 1;
    in.lngWEP_Index = 2;
    // Like the detailed page, the export reads the key texts: "a" reads "Configured" and the empty
    // key "Not Configured", while index 2 makes the third key "Enabled".
    in.wepKeys = {{{L("a"), 5}, {QString(), 0}, {L("c"), 13}, {L("d"), 13}}};
    in.strIP_Address = L("10.1.10.180");
    in.strSubnet_Mask = L("255.255.0.0");
    in.strGateway = L("10.1.10.1");
    in.lngPort_Enabled_1 = 1;
    in.lngBaud_Rate_1 = 19200;
    in.lngData_Bits_1 = 7;
    in.lngParity_Bit_1 = 2;
    in.lngStop_Bits_1 = 2;
    in.strSerial_IP_1 = L("10.2.0.5");
    in.strSerial_Mask_1 = L("255.255.255.128");
    in.strSerial_Gateway_1 = L("10.2.0.1");
    in.lngSerial_Destination_Port_1 = 4001;
    in.lngSerial_Source_Port_1 = 4002;
    in.lngSerial_MTU_Size_1 = 0;
    in.lngSerial_Duration_Time_1 = 250;
    in.lngSerial_Transport_Type_1 = 2;
    in.lngSerial_Transport_Role_1 = 1;
    in.lngSerial_Packet_Type_In_1 = 0;
    in.lngInternal_Antenna = 1;
    in.lngCountry_Code = 0;
    in.lngWhich_MAC = 2;
    in.lngACKTimer = 2500;
    in.lngPC_Card_Connection_Speed = 1;
    in.lngPower_Management = 0x31596;
    in.lngLogin_Dialog_Control = 2;
    in.lngPassword_Status = 0;
    in.strPassword = QString();
    in.strPassword_Read_Only = L("ro");
    in.strResale_Serial_Number = L("VX00011");
    in.strMac_Address = L("02:56:58:00:00:0B");
    // A negative customer number is written with its sign, "-7", which shows the value is not
    // forced positive.
    in.lngCustomer_Number = -7;
    in.strModel_Name = L("VL-2400");
    in.strAssembly_Number = L("asm-1");
    in.lngPop_Serial_Jack_1 = 1;
    in.strFirmware_Version = L("3.16");
    in.strPrimaryCardFirmwareVersion = L("prim-1");
    in.strStationCardFirmwareVersion = L("sta-1");
    in.strNICFirmwareVersion = L("nic-1");
    return in;
}

// The header must match the fixed text character for character, and the column list and the split
// header must both hold 46 names.
TEST(ConfigurationExportTest, HeaderHolds46NamesExactly)
{
    EXPECT_EQ(exp::HeaderLine(), L(kHeader));
    EXPECT_EQ(exp::ColumnNames().size(), exp::kColumnCount);
    EXPECT_EQ(exp::HeaderLine().split(QLatin1Char(',')).size(), 46);
}

// Looks up each header name in the map, so a value sitting under the wrong column fails under that
// column's name.
TEST(ConfigurationExportTest, EachColumnHoldsTheValueItsHeaderNames)
{
    const std::map<QString, QString> expected{
        {L("Report Date"), L("3/7/2004")},
        {L("VL Name"), L("name-1")},
        {L("Serial Number"), L("VX00011")},
        {L("MAC Address"), L("02:56:58:00:00:0B")},
        {L("Customer ID"), L("-7")},
        {L("Model Name"), L("VL-2400")},
        {L("Firmware Version"), L("3.16")},
        {L("Assembly Number"), L("asm-1")},
        {L("Profile Name"), L("profile-1")},
        {L("Network Name"), L("net-1")},
        {L("Network Type"), L("Wireless Bridge")},
        {L("Channel ID"), L("11")},
        {L("Partner Name"), L("partner-1")},
        {L("WEP Status"), L("Enabled")},
        {L("WEP Key 1"), L("Configured")},
        {L("WEP Key 2"), L("Not Configured")},
        {L("WEP Key 3"), L("Enabled")},
        {L("WEP Key 4"), L("Configured")},
        {L("IP Address"), L("10.1.10.180")},
        {L("Subnet Mask"), L("255.255.0.0")},
        {L("Gateway"), L("10.1.10.1")},
        {L("Serial 1 Status"), L("Enabled")},
        {L("Serial 1 Settings"), L("19200-7-e-2")},
        {L("Serial IPAddress"), L("10.2.0.5")},
        {L("Serial Subnet Mask"), L("255.255.255.128")},
        {L("Serial Gateway"), L("10.2.0.1")},
        {L("Serial Dest Port"), L("4001")},
        {L("Serial Source Port"), L("4002")},
        {L("Serial MTU Size"), L("Auto Select")},
        {L("Serial Duration Time"), L("250")},
        {L("Serial Transport Type"), L("Broadcast")},
        {L("Serial Transport Role"), L("Client")},
        {L("Serial Packet Type"), L("Raw Data")},
        {L("Antenna Type"), L("Internal Antenna")},
        {L("Country Code"), L("0 - Unknown")},
        {L("Which MAC"), L("Use PC Card MAC Address")},
        {L("ACK Timer"), L("2500 - Extended Range")},
        {L("PC Card Speed"), L("1 Mbps")},
        {L("Power Management"), L("202134")},
        {L("LogIn Control"), L("Ethernet Only")},
        {L("Password Status"), L("Disabled")},
        {L("Password"), L("Not Configured")},
        {L("Read Only Password"), L("Configured")},
        {L("Primary Firmware"), L("prim-1")},
        {L("Station Firmware"), L("sta-1")},
        {L("NIC Firmware"), L("nic-1")},
    };
    // Guards the map itself: a duplicated key would shrink it below 46.
    ASSERT_EQ(expected.size(), 46u);
    const QStringList header = exp::HeaderLine().split(QLatin1Char(','));
    // Splitting on commas is only valid because no DistinctDevice value holds a comma.
    const QStringList line = exp::DataLine(DistinctDevice()).split(QLatin1Char(','));
    ASSERT_EQ(header.size(), 46);
    ASSERT_EQ(line.size(), 46);
    for (int i = 0; i < 46; ++i) {
        SCOPED_TRACE(header[i].toStdString());
        const auto found = expected.find(header[i]);
        ASSERT_NE(found, expected.end());
        // Serial settings are joined with dashes, as in "19200-7-e-2", so they never add a column
        // to the comma-separated line.
        EXPECT_EQ(line[i], found->second);
    }
}

// Default inputs still give a full line: each empty or zero field becomes a text rather than
// dropping out.
TEST(ConfigurationExportTest, ADeviceWithNothingSetStillGives46Fields)
{
    const exp::ExportInputs empty;
    const QStringList values = exp::ColumnValues(empty);
    ASSERT_EQ(values.size(), 46);
    EXPECT_EQ(exp::DataLine(empty).split(QLatin1Char(',')).size(), 46);
    EXPECT_EQ(values[9], L("Any"));               // network name
    EXPECT_EQ(values[21], L("Unavailable"));      // serial 1 status without a jack
    // Baud rate, data bits and stop bits of 0 are still written, and parity 0 as "n".
    EXPECT_EQ(values[22], L("0-0-n-0"));          // line settings are written all the same
    EXPECT_EQ(values[13], L("Disabled"));
}

// A field is quoted only when it holds a comma, a double quote, a CR or an LF, and inner quotes
// are doubled. Blanks, semicolons and the empty text are written as they are.
TEST(ConfigurationExportTest, FieldsWithSeparatorsQuotesOrLineBreaksAreQuoted)
{
    struct Row {
        const char* text;
        const char* field;
    };
    const Row rows[] = {
        {"plain", "plain"},
        {"", ""},
        {"with blank", "with blank"},
        {"Lab, bench 2", "\"Lab, bench 2\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"cr\r", "\"cr\r\""},
        {"lf\n", "\"lf\n\""},
        {"semi;colon", "semi;colon"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(exp::CsvField(L(row.text)), L(row.field));
    }

    // Checks that DataLine passes each value through CsvField, so a comma inside the name does not
    // move the serial number out of the third column.
    exp::ExportInputs in = DistinctDevice();
    in.strVL_Name = L("Lab, \"bench\" 2");
    in.strPartner_Name = L("a,b");
    const QString line = exp::DataLine(in);
    // "Lab, \"bench\" 2" becomes "\"Lab, \"\"bench\"\" 2\"", and the third column is still the
    // serial number.
    EXPECT_TRUE(line.startsWith(L("3/7/2004,\"Lab, \"\"bench\"\" 2\",VX00011,"))) << line.toStdString();
    EXPECT_TRUE(line.contains(L(",11,\"a,b\",Enabled,"))) << line.toStdString();
}

TEST(ConfigurationExportTest, FileLinesAreLatin1WithCRLF)
{
    // Each line ends in CR LF.
    EXPECT_EQ(exp::FileLine(L("a,b")), QByteArray("a,b\r\n"));
    // One byte per character; a character outside Latin-1 becomes '?'.
    EXPECT_EQ(exp::FileLine(QString::fromUtf8("K\u00F6ln \u20AC")), QByteArray("K\xF6ln ?\r\n"));
    // The header line ends in its last column name, and the CR LF appended to it is its only line
    // break.
    const QByteArray header = exp::FileLine(exp::HeaderLine());
    EXPECT_TRUE(header.endsWith("NIC Firmware\r\n"));
    EXPECT_EQ(header.count('\n'), 1);
}

// Any character outside letters, digits, dot, dash and underscore becomes '_', and ".txt" is
// added. An empty serial, "." or ".." give an empty name, meaning refused.
TEST(ConfigurationExportTest, DefaultFileNameKeepsOnlySafeCharacters)
{
    struct Row {
        const char* serial;
        const char* name;  // "" = refused
    };
    const Row rows[] = {
        {"123", "123.txt"},
        {"VX00011", "VX00011.txt"},
        {"A-b_c.9", "A-b_c.9.txt"},
        {"a/b", "a_b.txt"},
        {"../../etc/passwd", ".._.._etc_passwd.txt"},
        {"/", "_.txt"},
        {"a b\\c:d*", "a_b_c_d_.txt"},
        {"x\ny", "x_y.txt"},
        {"K\xF6ln", "K_ln.txt"},
        {"...", "....txt"},
        {"", ""},
        {".", ""},
        {"..", ""},
    };
    // "..." is kept and becomes "....txt", so only the exact names "." and ".." are refused;
    // "K\xF6ln" has one non-ASCII character and gets one underscore.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.serial);
        EXPECT_EQ(exp::DefaultFileName(QString::fromLatin1(row.serial)), L(row.name));
    }
}

}  // namespace
}  // namespace vl::test
