/*
 * Turns the device's coded configuration values into the texts that the detailed report, the
 * summary report and the export print. Most rules are a small code-to-text table searched by
 * CodedText, and any code a table lacks reads as its decimal followed by " - Unknown". A few rules
 * give zero or an empty string a text of its own, and some differ by ReportWriter. WEPKeyTexts
 * builds the four key texts and the status together, because the status and the index decide which
 * key reads "Enabled". No function keeps state, so the result depends only on the arguments.
 */
#include "reports/ConfigurationValueTexts.h"

#include "common/NetworkTypes.h"

#include <initializer_list>
#include <utility>

namespace vl::app::ConfigurationValueTexts {

namespace {

using CodeText = std::pair<qint32, const char*>;

// The text of `value` in a rule's table, or the fallback when the table does not name it.
QString CodedText(qint32 value, std::initializer_list<CodeText> table)
{
    // The scan is linear and stops at the first code that matches, so one text may serve several
    // codes, as 0 and 3 do in LoginControlText.
    for (const auto& [code, text] : table) {
        if (code == value)
            return QString::fromLatin1(text);
    }
    // Only reached when no entry matches: CodedText(9, {{0, "Disabled"}, {1, "Enabled"}}) gives "9
    // - Unknown".
    return FallbackText(value);
}

QString DisabledEnabledText(qint32 value)
{
    return CodedText(value, {{0, "Disabled"}, {1, "Enabled"}});
}

QString AutoSelectOrDecimal(qint32 value)
{
    // Zero alone is special: 0 gives "Auto Select" and 1500 gives "1500".
    return value == 0 ? QStringLiteral("Auto Select") : DecimalText(value);
}

// The detailed report's key test: a key that is empty or begins with code 0 is not set.
bool KeyTextIsSet(const QString& key)
{
    // Only a first character from 1 to 255 counts as set, so a key that starts with a character
    // above 255 also reads as not set.
    return !key.isEmpty() && key.at(0).unicode() >= 1 && key.at(0).unicode() <= 255;
}

}  // namespace

QString DecimalText(qint32 value)
{
    return QString::number(value);
}

QString FallbackText(qint32 value)
{
    return DecimalText(value) + QStringLiteral(" - Unknown");
}

QString NetworkTypeText(qint32 networkType, ReportWriter writer)
{
    // Only the summary report says "Wireless Link"; the detailed report and the export both say
    // "Wireless Bridge".
    const char* bridge = writer == ReportWriter::SummaryReport ? "Wireless Link" : "Wireless Bridge";
    return CodedText(networkType, {{kNetworkTypePeerToPeer, "Peer to Peer"},
                                  {kNetworkTypeInfrastructure, "Infrastructure"},
                                  {kNetworkTypeBridge, bridge}});
}

QString WEPStatusText(qint32 wepStatus)
{
    return DisabledEnabledText(wepStatus);
}

QString EthernetModeText(qint32 ethernetMode)
{
    return CodedText(ethernetMode, {{0, "Auto Speed, Auto Duplex"},
                                    {1, "100 Mbps, Auto Duplex"},
                                    {2, "100 Mbps, Full Duplex"},
                                    {3, "100 Mbps, Half Duplex"},
                                    {4, "10 Mbps, Auto Duplex"},
                                    {5, "10 Mbps, Full Duplex"},
                                    {6, "10 Mbps, Half Duplex"},
                                    {7, "Auto Speed, Half Duplex"}});
}

QString EthernetLEDText(qint32 ledFunction)
{
    return CodedText(ledFunction, {{0, "Link Detected"},
                                   {1, "Reserved"},
                                   {2, "10 Mbps Link Detected"},
                                   {3, "Full Duplex Mode"},
                                   {4, "Tx/Rx Packet Occurred"},
                                   {5, "100 Mbps Link Detected"},
                                   {6, "Tx Packet Occurred"},
                                   {7, "Rx Packet Occurred"}});
}

QString SerialPortEnableText(qint32 portEnabled)
{
    return DisabledEnabledText(portEnabled);
}

QString SerialTransportTypeText(qint32 transportType)
{
    return CodedText(transportType, {{0, "TCP"}, {1, "UDP"}, {2, "Broadcast"}});
}

QString SerialTransportRoleText(qint32 transportRole)
{
    return CodedText(transportRole, {{0, "Server"}, {1, "Client"}});
}

QString SerialPacketTypeText(qint32 packetType)
{
    return CodedText(packetType, {{0, "Raw Data"}});
}

QString AntennaText(qint32 internalAntenna)
{
    return CodedText(internalAntenna, {{0, "External Antenna"}, {1, "Internal Antenna"}});
}

QString CountryText(qint32 countryCode)
{
    return CodedText(countryCode, {{1, "USA"}});
}

QString WhichMACText(qint32 whichMac)
{
    return CodedText(whichMac, {{0, "Use Dynamic MAC Address"}, {1, "Use VL MAC Address"}, {2, "Use PC Card MAC Address"}});
}

QString ACKTimerText(qint32 ackTimer)
{
    // Only these two timer values have a text, so 1000 reads "1000 - Unknown".
    return CodedText(ackTimer, {{324, "324 - Normal Range"}, {2500, "2500 - Extended Range"}});
}

QString PCCardSpeedText(qint32 pcCardSpeed)
{
    return CodedText(pcCardSpeed, {{0, "Auto Select"}, {1, "1 Mbps"}, {2, "2 Mbps"}});
}

QString PasswordStatusText(qint32 passwordStatus)
{
    return DisabledEnabledText(passwordStatus);
}

QString LoginControlText(qint32 loginControl)
{
    return CodedText(loginControl, {{0, "Wireless / Ethernet"}, {1, "Wireless Only"}, {2, "Ethernet Only"}, {3, "Wireless / Ethernet"}});
}

QString NetworkNameText(const QString& networkName)
{
    return networkName.isEmpty() ? QStringLiteral("Any") : networkName;
}

QString PasswordPresenceText(const QString& password)
{
    return password.isEmpty() ? QStringLiteral("Not Configured") : QStringLiteral("Configured");
}

QString SerialMTUSizeText(qint32 mtuSize)
{
    return AutoSelectOrDecimal(mtuSize);
}

QString SerialDurationTimeText(qint32 durationTime)
{
    return AutoSelectOrDecimal(durationTime);
}

WEPTexts WEPKeyTexts(const std::array<WEPKeyInput, 4>& keys, qint32 wepStatus, qint32 wepIndex, ReportWriter writer)
{
    WEPTexts texts;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The two tests can disagree. A key with text but length 0 is "Configured" in the detailed
        // report and "Not Configured" in the summary report and the export.
        const bool configured = writer == ReportWriter::DetailedReport ? KeyTextIsSet(keys[i].key) : keys[i].length > 0;
        texts.keys[i] = configured ? QStringLiteral("Configured") : QStringLiteral("Not Configured");
    }
    // The status text is set before the index is applied so that the check below and the status
    // come from the same value.
    texts.status = WEPStatusText(wepStatus);
    // This runs after the loop, so "Enabled" replaces the configured text. For example, status 1
    // with index 2 turns keys[2] into "Enabled", while index 4 or status 0 leaves every key as the
    // loop set it.
    if (wepStatus == 1 && wepIndex >= 0 && wepIndex < static_cast<qint32>(keys.size()))
        texts.keys[static_cast<std::size_t>(wepIndex)] = QStringLiteral("Enabled");
    return texts;
}

QString SerialPortStatusText(qint32 popSerialJack, qint32 portEnabled)
{
    // A jack value of 0 hides the enable setting, so port 1 with jack 0 reads "Unavailable" even
    // when it is enabled.
    return popSerialJack == 0 ? QStringLiteral("Unavailable") : SerialPortEnableText(portEnabled);
}

QString ParityLetter(qint32 parity)
{
    static constexpr char letters[] = {'n', 'o', 'e', 'm', 's'};
    // sizeof gives 5 because the array holds no terminator, so parity 5 or -1 reads "_".
    if (parity < 0 || parity >= static_cast<qint32>(sizeof letters))
        return QStringLiteral("_");
    return QString(QLatin1Char(letters[parity]));
}

QString SerialLineSettingsText(qint32 baudRate, qint32 dataBits, qint32 parity, qint32 stopBits, QChar separator)
{
    // For 9600 baud, 8 data bits, parity 0 and 1 stop bit with ',' this gives "9600,8,n,1".
    return DecimalText(baudRate) + separator + DecimalText(dataBits) + separator + ParityLetter(parity) + separator + DecimalText(stopBits);
}

QString SerialLineSettingsText(qint32 baudRate, qint32 dataBits, qint32 parity, qint32 stopBits, ReportWriter writer)
{
    return SerialLineSettingsText(baudRate, dataBits, parity, stopBits, SerialLineSeparator(writer));
}

QChar SerialLineSeparator(ReportWriter writer)
{
    // The detailed report and the summary report both use ','. The export gives "9600-8-n-1".
    return writer == ReportWriter::Export ? QLatin1Char('-') : QLatin1Char(',');
}

QString ReportDateText(const QDate& date)
{
    // Only the year is zero-padded to four digits, so 3 January of year 999 reads "1/3/0999".
    return DecimalText(date.month()) + QLatin1Char('/') + DecimalText(date.day()) + QLatin1Char('/')
           + QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString ManufacturingDateText(qint32 manMonth, qint32 manDay, qint32 manYear)
{
    // Unlike ReportDateText, the year is not padded: 5, 11, 2 reads "5/11/2".
    return DecimalText(manMonth) + QLatin1Char('/') + DecimalText(manDay) + QLatin1Char('/') + DecimalText(manYear);
}

QString LEDPopulationText(const std::array<qint32, 14>& popLED3To16)
{
    QString text;
    // The values run together with no separator, so multi-digit values cannot be told apart: 1, 0
    // and 12 give "1012".
    for (qint32 value : popLED3To16)
        text += DecimalText(value);
    return text;
}

}  // namespace vl::app::ConfigurationValueTexts
