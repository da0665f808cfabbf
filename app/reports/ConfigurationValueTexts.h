#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>

// The texts the printed reports and the configuration export show for the device's configuration
// values. Every function is pure: the writer reads the record properties, passes them in and
// places the returned text. A coded value that no rule names reads as its decimal text followed
// by " - Unknown".
namespace vl::app::ConfigurationValueTexts {

// Who writes the text; a few rules read differently for one of them.
enum class ReportWriter { DetailedReport, SummaryReport, Export };

// The decimal text of a signed 32-bit value: no leading zeros or separators, "-" when negative.
QString DecimalText(qint32 value);
// The text of a coded value no rule names: "5 - Unknown".
QString FallbackText(qint32 value);

// lngNetwork_Type: 3 "Peer to Peer", 4 "Infrastructure", 6 "Wireless Bridge" ("Wireless Link" in
// the summary report).
QString NetworkTypeText(qint32 networkType, ReportWriter writer);
// lngWEP_Status: 0 "Disabled", 1 "Enabled".
QString WEPStatusText(qint32 wepStatus);
// lngEthernet_Mode, 0 to 7 (detailed report only).
QString EthernetModeText(qint32 ethernetMode);
// lngEthernet_LED_1 / lngEthernet_LED_2, 0 to 7 (detailed report only).
QString EthernetLEDText(qint32 ledFunction);
// lngPort_Enabled_1 / lngPort_Enabled_2: 0 "Disabled", 1 "Enabled".
QString SerialPortEnableText(qint32 portEnabled);
// lngSerial_Transport_Type_1: 0 "TCP", 1 "UDP", 2 "Broadcast".
QString SerialTransportTypeText(qint32 transportType);
// lngSerial_Transport_Role_1: 0 "Server", 1 "Client".
QString SerialTransportRoleText(qint32 transportRole);
// lngSerial_Packet_Type_In_1: 0 "Raw Data".
QString SerialPacketTypeText(qint32 packetType);
// lngInternal_Antenna: 0 "External Antenna", 1 "Internal Antenna".
QString AntennaText(qint32 internalAntenna);
// lngCountry_Code: 1 "USA"; 0 is no country.
QString CountryText(qint32 countryCode);
// lngWhich_MAC: 0 dynamic, 1 the device's own, 2 the PC card's.
QString WhichMACText(qint32 whichMac);
// lngACKTimer: 324 "324 - Normal Range", 2500 "2500 - Extended Range".
QString ACKTimerText(qint32 ackTimer);
// lngPC_Card_Connection_Speed: 0 "Auto Select", 1 "1 Mbps", 2 "2 Mbps".
QString PCCardSpeedText(qint32 pcCardSpeed);
// lngPassword_Status: 0 "Disabled", 1 "Enabled".
QString PasswordStatusText(qint32 passwordStatus);
// lngLogin_Dialog_Control: 0 and 3 "Wireless / Ethernet", 1 "Wireless Only", 2 "Ethernet Only".
QString LoginControlText(qint32 loginControl);

// strNetwork_Name: empty reads "Any"; anything else, blanks included, stands unchanged.
QString NetworkNameText(const QString& networkName);
// strPassword / strPassword_Read_Only: "Not Configured" when empty, else "Configured". The
// password itself is never shown.
QString PasswordPresenceText(const QString& password);
// lngSerial_MTU_Size_1: 0 "Auto Select", else its decimal text.
QString SerialMTUSizeText(qint32 mtuSize);
// lngSerial_Duration_Time_1: 0 "Auto Select", else its decimal text.
QString SerialDurationTimeText(qint32 durationTime);

// One WEP key as the record delivers it: strWEP_Key(i) and lngWEP_Length(i).
struct WEPKeyInput {
    QString key;
    qint32 length = 0;
};

struct WEPTexts {
    QString status;               // the WEP status text
    std::array<QString, 4> keys;  // "WEP Key 1" to "WEP Key 4"
};

// The WEP status and the four key texts. A key is "Configured" or "Not Configured": the detailed
// report tests the key text (empty or starting with code 0 is not configured), the summary report
// and the export test the length (> 0). With status 1 the key at `wepIndex` (0 to 3) reads
// "Enabled" instead; any other status or index marks no key.
WEPTexts WEPKeyTexts(const std::array<WEPKeyInput, 4>& keys, qint32 wepStatus, qint32 wepIndex, ReportWriter writer);

// Serial port status: "Unavailable" when the port's jack is not fitted (lngPop_Serial_Jack_n 0),
// else the serial port enable text.
QString SerialPortStatusText(qint32 popSerialJack, qint32 portEnabled);

// The parity letter of lngParity_Bit_n: "n", "o", "e", "m", "s" for 0 to 4, "_" otherwise.
QString ParityLetter(qint32 parity);
// Baud rate, data bits, parity letter and stop bits joined by `separator`: 9600,8,n,1.
QString SerialLineSettingsText(qint32 baudRate, qint32 dataBits, qint32 parity, qint32 stopBits, QChar separator);
// The same with the writer's separator: "," in the reports, "-" in the export.
QString SerialLineSettingsText(qint32 baudRate, qint32 dataBits, qint32 parity, qint32 stopBits, ReportWriter writer);
// The separator the writer joins the serial line settings with.
QChar SerialLineSeparator(ReportWriter writer);

// The report date, month/day/year without leading zeros and a four-digit year: 11/5/2002. The
// reports put "Report Date: " before it; the export writes it alone.
QString ReportDateText(const QDate& date);
// The manufacturing date (detailed report only): lngMan_Month/lngMan_Day/lngMan_Year as decimals.
QString ManufacturingDateText(qint32 manMonth, qint32 manDay, qint32 manYear);
// The LED population (detailed report only): the decimal texts of lngPop_LED_3 to lngPop_LED_16,
// in that order, with no separator.
QString LEDPopulationText(const std::array<qint32, 14>& popLED3To16);

}  // namespace vl::app::ConfigurationValueTexts
