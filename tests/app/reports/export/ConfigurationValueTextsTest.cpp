// The value texts shared by the printed reports and the configuration export.

#include "reports/ConfigurationValueTexts.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

namespace texts = vl::app::ConfigurationValueTexts;
using texts::ReportWriter;

// kMinLong and kMaxLong are the two ends of the 32-bit range. They check that a number printed in
// a fallback or plain decimal text comes out in full at both extremes, with no overflow and no cut
// sign.
constexpr qint32 kMinLong = std::numeric_limits<qint32>::min();
constexpr qint32 kMaxLong = std::numeric_limits<qint32>::max();

// L builds the expected texts from narrow literals through Latin-1. Every expected text in this
// file is plain ASCII, so each byte becomes the same character.
QString L(const char* text) { return QString::fromLatin1(text); }

// Every coded rule maps its known codes to fixed texts and any other code to the number followed
// by " - Unknown". For example, WEP status 2 gives "2 - Unknown" and Ethernet mode 8, one past its
// table, gives "8 - Unknown".
TEST(ConfigurationValueTextsTest, CodedRulesGiveTheirTextsAndTheFallbackForEveryOtherCode)
{
    using Rule = std::function<QString(qint32)>;
    // Only the network type text takes a writer. Binding each writer into a one-argument lambda
    // gives it the same shape as the other rules, so one table holds them all. Code 6 differs by
    // writer: the detailed report and the export say "Wireless Bridge", the summary says "Wireless
    // Link". Code 0 is unknown for all three.
    const Rule networkDetailed = [](qint32 v) { return texts::NetworkTypeText(v, ReportWriter::DetailedReport); };
    const Rule networkSummary = [](qint32 v) { return texts::NetworkTypeText(v, ReportWriter::SummaryReport); };
    const Rule networkExport = [](qint32 v) { return texts::NetworkTypeText(v, ReportWriter::Export); };
    // The rule field is only a label for the failure trace, and the same label may repeat. The
    // text field is the function under test, called with value.
    struct Row {
        const char* rule;
        Rule text;
        qint32 value;
        const char* expected;
    };
    // Some codes break the pattern of their neighbours. Ethernet mode 7 is "Auto Speed, Half
    // Duplex" after the 100 and 10 Mbps rows. Country knows only 1, so 0 is unknown. The ACK timer
    // names only 324 and 2500, so 0 and 1000 fall back. Login control 3 reads the same as 0 rather
    // than falling back.
    const Row rows[] = {
        {"network type", networkDetailed, 3, "Peer to Peer"},
        {"network type", networkDetailed, 4, "Infrastructure"},
        {"network type, detailed", networkDetailed, 6, "Wireless Bridge"},
        {"network type, export", networkExport, 6, "Wireless Bridge"},
        {"network type, summary", networkSummary, 6, "Wireless Link"},
        {"network type, summary", networkSummary, 4, "Infrastructure"},
        {"network type 0, detailed", networkDetailed, 0, "0 - Unknown"},
        {"network type 0, summary", networkSummary, 0, "0 - Unknown"},
        {"network type 0, export", networkExport, 0, "0 - Unknown"},
        {"network type", networkExport, 5, "5 - Unknown"},
        {"network type", networkExport, -1, "-1 - Unknown"},
        {"WEP status", texts::WEPStatusText, 0, "Disabled"},
        {"WEP status", texts::WEPStatusText, 1, "Enabled"},
        {"WEP status", texts::WEPStatusText, 2, "2 - Unknown"},
        {"Ethernet mode", texts::EthernetModeText, 0, "Auto Speed, Auto Duplex"},
        {"Ethernet mode", texts::EthernetModeText, 1, "100 Mbps, Auto Duplex"},
        {"Ethernet mode", texts::EthernetModeText, 2, "100 Mbps, Full Duplex"},
        {"Ethernet mode", texts::EthernetModeText, 3, "100 Mbps, Half Duplex"},
        {"Ethernet mode", texts::EthernetModeText, 4, "10 Mbps, Auto Duplex"},
        {"Ethernet mode", texts::EthernetModeText, 5, "10 Mbps, Full Duplex"},
        {"Ethernet mode", texts::EthernetModeText, 6, "10 Mbps, Half Duplex"},
        {"Ethernet mode", texts::EthernetModeText, 7, "Auto Speed, Half Duplex"},
        {"Ethernet mode past the table", texts::EthernetModeText, 8, "8 - Unknown"},
        {"Ethernet mode negative", texts::EthernetModeText, -1, "-1 - Unknown"},
        {"Ethernet LED", texts::EthernetLEDText, 0, "Link Detected"},
        {"Ethernet LED", texts::EthernetLEDText, 1, "Reserved"},
        {"Ethernet LED", texts::EthernetLEDText, 2, "10 Mbps Link Detected"},
        {"Ethernet LED", texts::EthernetLEDText, 3, "Full Duplex Mode"},
        {"Ethernet LED", texts::EthernetLEDText, 4, "Tx/Rx Packet Occurred"},
        {"Ethernet LED", texts::EthernetLEDText, 5, "100 Mbps Link Detected"},
        {"Ethernet LED", texts::EthernetLEDText, 6, "Tx Packet Occurred"},
        {"Ethernet LED", texts::EthernetLEDText, 7, "Rx Packet Occurred"},
        {"Ethernet LED past the table", texts::EthernetLEDText, 8, "8 - Unknown"},
        {"serial port enable", texts::SerialPortEnableText, 0, "Disabled"},
        {"serial port enable", texts::SerialPortEnableText, 1, "Enabled"},
        {"serial port enable", texts::SerialPortEnableText, 2, "2 - Unknown"},
        {"transport type", texts::SerialTransportTypeText, 0, "TCP"},
        {"transport type", texts::SerialTransportTypeText, 1, "UDP"},
        {"transport type 2", texts::SerialTransportTypeText, 2, "Broadcast"},
        {"transport type", texts::SerialTransportTypeText, 3, "3 - Unknown"},
        {"transport role", texts::SerialTransportRoleText, 0, "Server"},
        {"transport role", texts::SerialTransportRoleText, 1, "Client"},
        {"transport role", texts::SerialTransportRoleText, 2, "2 - Unknown"},
        {"packet type", texts::SerialPacketTypeText, 0, "Raw Data"},
        {"packet type", texts::SerialPacketTypeText, 1, "1 - Unknown"},
        {"antenna", texts::AntennaText, 0, "External Antenna"},
        {"antenna", texts::AntennaText, 1, "Internal Antenna"},
        {"antenna", texts::AntennaText, 2, "2 - Unknown"},
        {"country", texts::CountryText, 1, "USA"},
        {"country 0 is no country", texts::CountryText, 0, "0 - Unknown"},
        {"country", texts::CountryText, 2, "2 - Unknown"},
        {"MAC choice", texts::WhichMACText, 0, "Use Dynamic MAC Address"},
        {"MAC choice", texts::WhichMACText, 1, "Use VL MAC Address"},
        {"MAC choice", texts::WhichMACText, 2, "Use PC Card MAC Address"},
        {"MAC choice", texts::WhichMACText, 3, "3 - Unknown"},
        {"ACK timer", texts::ACKTimerText, 324, "324 - Normal Range"},
        {"ACK timer", texts::ACKTimerText, 2500, "2500 - Extended Range"},
        {"ACK timer 0", texts::ACKTimerText, 0, "0 - Unknown"},
        {"ACK timer", texts::ACKTimerText, 1000, "1000 - Unknown"},
        {"PC-card speed", texts::PCCardSpeedText, 0, "Auto Select"},
        {"PC-card speed", texts::PCCardSpeedText, 1, "1 Mbps"},
        {"PC-card speed", texts::PCCardSpeedText, 2, "2 Mbps"},
        {"PC-card speed", texts::PCCardSpeedText, 3, "3 - Unknown"},
        {"password status", texts::PasswordStatusText, 0, "Disabled"},
        {"password status", texts::PasswordStatusText, 1, "Enabled"},
        {"password status", texts::PasswordStatusText, -1, "-1 - Unknown"},
        {"login control", texts::LoginControlText, 0, "Wireless / Ethernet"},
        {"login control", texts::LoginControlText, 1, "Wireless Only"},
        {"login control", texts::LoginControlText, 2, "Ethernet Only"},
        {"login control 3 reads as 0", texts::LoginControlText, 3, "Wireless / Ethernet"},
        {"login control", texts::LoginControlText, 4, "4 - Unknown"},
        {"lowest Long", texts::CountryText, kMinLong, "-2147483648 - Unknown"},
        {"highest Long", texts::CountryText, kMaxLong, "2147483647 - Unknown"},
    };
    // All rows share one EXPECT_EQ, so the trace adds the label and value to any failure. For
    // example, "country 0 is no country 0" names the failing row.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.rule) + " " + std::to_string(row.value));
        EXPECT_EQ(row.text(row.value), L(row.expected));
    }
}

// These texts depend only on whether a text is empty, or on whether a number is 0.
TEST(ConfigurationValueTextsTest, TwoStateTextsAndAutoSelectNumbers)
{
    // Only an empty text becomes "Any". A single space comes back unchanged, which shows the text
    // is neither trimmed nor tested for blanks.
    EXPECT_EQ(texts::NetworkNameText(QString()), L("Any"));
    EXPECT_EQ(texts::NetworkNameText(L(" ")), L(" "));
    EXPECT_EQ(texts::NetworkNameText(L("Office")), L("Office"));

    // Any non-empty password, even a lone space, reads "Configured". The password itself never
    // appears in the result.
    EXPECT_EQ(texts::PasswordPresenceText(QString()), L("Not Configured"));
    EXPECT_EQ(texts::PasswordPresenceText(L("secret")), L("Configured"));
    EXPECT_EQ(texts::PasswordPresenceText(L(" ")), L("Configured"));

    struct Row {
        qint32 value;
        const char* expected;
    };
    // The MTU size and the duration time share one rule. 0 means "Auto Select", and every other
    // value, negative ones included, is printed as a plain decimal.
    for (const Row& row : {Row{0, "Auto Select"}, Row{1500, "1500"}, Row{-1, "-1"}, Row{7, "7"}}) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(texts::SerialMTUSizeText(row.value), L(row.expected));
        EXPECT_EQ(texts::SerialDurationTimeText(row.value), L(row.expected));
    }

    // DecimalText prints the signed value as it is. The lowest qint32 keeps all ten digits and its
    // sign.
    EXPECT_EQ(texts::DecimalText(0), L("0"));
    EXPECT_EQ(texts::DecimalText(324), L("324"));
    EXPECT_EQ(texts::DecimalText(-1), L("-1"));
    EXPECT_EQ(texts::DecimalText(kMinLong), L("-2147483648"));
}

// A key record as the device delivers an unset key: 31 characters of code 0.
QString UnsetKey() { return QString(31, QChar(0)); }

// The writer chooses how a key counts as configured. The detailed report looks at the key text,
// while the summary and the export look at the key length.
TEST(ConfigurationValueTextsTest, WEPKeysAreTestedByTextInTheDetailedReportAndByLengthElsewhere)
{
    // The set key is five letters padded with code 0 to the 31 characters of an unset key record,
    // so only the first character differs from UnsetKey.
    const QString set = L("ABCDE") + QString(26, QChar(0));
    // This key has a set length but starts with code 0. The detailed report therefore reads it as
    // unset even though its length is 5.
    const QString startsWithZero = QChar(0) + L("BCDE") + QString(26, QChar(0));
    // The four keys cover every combination of "text set" and "length set". Each writer must then
    // pass the first and fail the last.
    const std::array<texts::WEPKeyInput, 4> keys{{
        {set, 5},             // configured either way
        {startsWithZero, 5},  // length set, text begins with code 0
        {set, 0},             // text set, length 0
        {UnsetKey(), 0},      // not configured either way
    }};
    struct Row {
        ReportWriter writer;
        std::array<const char*, 4> expected;
    };
    // Key 2 ({startsWithZero, 5}) is unset by text but set by length, so it reads "Not Configured"
    // in the detailed report and "Configured" elsewhere. Key 3 ({set, 0}) is the reverse.
    const Row rows[] = {
        {ReportWriter::DetailedReport, {"Configured", "Not Configured", "Configured", "Not Configured"}},
        {ReportWriter::SummaryReport, {"Configured", "Configured", "Not Configured", "Not Configured"}},
        {ReportWriter::Export, {"Configured", "Configured", "Not Configured", "Not Configured"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.writer));
        // Status 0 turns WEP off, so no key is marked as in use even though index 0 points at key
        // 1. Each key then shows only its configured state.
        const texts::WEPTexts wep = texts::WEPKeyTexts(keys, 0, 0, row.writer);
        EXPECT_EQ(wep.status, L("Disabled"));
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(wep.keys[i], L(row.expected[i])) << "key " << i + 1;
    }

    // The detailed test: an empty text is not configured; any first code from 1 to 255 is.
    const auto detailedKey1 = [](const QString& key) {
        // Only key 1 is filled in; keys 2 to 4 are default-constructed. With length 0, only the
        // text decides. An empty text is unset, while a first character of code 1 or code 255
        // counts as set.
        return texts::WEPKeyTexts({{{key, 0}, {}, {}, {}}}, 0, 0, ReportWriter::DetailedReport).keys[0];
    };
    EXPECT_EQ(detailedKey1(QString()), L("Not Configured"));
    EXPECT_EQ(detailedKey1(QString(QChar(1))), L("Configured"));
    EXPECT_EQ(detailedKey1(QString(QChar(255))), L("Configured"));
    // The summary test: a negative length is not configured, 13 is whatever the text.
    const auto summaryKey1 = [](qint32 length) {
        // With the unset text fixed, only the length decides the summary. Here -1 reads as unset
        // and 13 as set, the same as 5 in the table above and unlike 0.
        return texts::WEPKeyTexts({{{UnsetKey(), length}, {}, {}, {}}}, 0, 0, ReportWriter::SummaryReport).keys[0];
    };
    EXPECT_EQ(summaryKey1(-1), L("Not Configured"));
    EXPECT_EQ(summaryKey1(13), L("Configured"));
}

// Status 1 turns WEP on. The key at the index then reads "Enabled" in place of its configured
// state, even when that key is unset (index 1). An index outside 0 to 3 marks no key. Any status
// other than 1 marks none, and status 2 falls back to "2 - Unknown". All three writers agree.
TEST(ConfigurationValueTextsTest, TheKeyInUseReadsEnabledOnlyWhileWEPIsOn)
{
    // Keys 1 and 3 set, 2 and 4 not, by text and by length alike.
    const std::array<texts::WEPKeyInput, 4> keys{{{L("k1"), 5}, {UnsetKey(), 0}, {L("k3"), 13}, {QString(), 0}}};
    // These are the states keys show when not in use. Keys 1 and 3 are set by both text and
    // length, and keys 2 and 4 by neither, so the states do not depend on the writer.
    const std::array<const char*, 4> states{"Configured", "Not Configured", "Configured", "Not Configured"};
    struct Row {
        const char* name;
        qint32 status;
        qint32 index;
        const char* statusText;
        int enabledKey;  // 0-based, -1 none
    };
    const Row rows[] = {
        {"on, index 0 marks key 1", 1, 0, "Enabled", 0},
        {"on, index 1 marks an unset key 2", 1, 1, "Enabled", 1},
        {"on, index 3 marks key 4", 1, 3, "Enabled", 3},
        {"on, index 4 marks none", 1, 4, "Enabled", -1},
        {"on, index -1 marks none", 1, -1, "Enabled", -1},
        {"off marks none", 0, 0, "Disabled", -1},
        {"status 2 marks none", 2, 2, "2 - Unknown", -1},
    };
    for (ReportWriter writer : {ReportWriter::DetailedReport, ReportWriter::SummaryReport, ReportWriter::Export}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", writer " + std::to_string(static_cast<int>(writer)));
            const texts::WEPTexts wep = texts::WEPKeyTexts(keys, row.status, row.index, writer);
            EXPECT_EQ(wep.status, L(row.statusText));
            for (int i = 0; i < 4; ++i) {
                // The key in use takes "Enabled" in place of its state. Every other key keeps its
                // state, so a wrongly marked second key also fails.
                const char* expected = i == row.enabledKey ? "Enabled" : states[static_cast<std::size_t>(i)];
                EXPECT_EQ(wep.keys[static_cast<std::size_t>(i)], L(expected)) << "key " << i + 1;
            }
        }
    }
}

// Jack 0 gives "Unavailable" whatever the enable value, even an unknown 7. Any other jack value,
// including 2 and -1, goes on to the enable text, so enable 5 still falls back to "5 - Unknown".
TEST(ConfigurationValueTextsTest, SerialPortStatusIsUnavailableWithoutAJack)
{
    struct Row {
        qint32 jack;
        qint32 enabled;
        const char* expected;
    };
    const Row rows[] = {
        {0, 1, "Unavailable"}, {0, 0, "Unavailable"}, {0, 7, "Unavailable"},
        {1, 1, "Enabled"},     {1, 0, "Disabled"},    {2, 1, "Enabled"},
        {-1, 1, "Enabled"},    {1, 5, "5 - Unknown"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.jack) + "/" + std::to_string(row.enabled));
        EXPECT_EQ(texts::SerialPortStatusText(row.jack, row.enabled), L(row.expected));
    }
}

// Baud, data bits, parity letter and stop bits are joined in that order. Parity codes 0 to 4
// become n, o, e, m and s, and any other code becomes '_'. The reports join with commas and the
// export with hyphens.
TEST(ConfigurationValueTextsTest, SerialLineSettingsJoinBaudDataParityAndStopBits)
{
    struct Row {
        qint32 baud, data, parity, stop;
        ReportWriter writer;
        const char* expected;
    };
    // In the last row, -1, 0, the lowest qint32 and -2 are joined with '-'. Parity falls back to
    // '_', which gives "-1-0-_--2", with the minus signs of the numbers next to the separators.
    const Row rows[] = {
        {9600, 8, 0, 1, ReportWriter::DetailedReport, "9600,8,n,1"},
        {9600, 8, 0, 1, ReportWriter::SummaryReport, "9600,8,n,1"},
        {9600, 8, 0, 1, ReportWriter::Export, "9600-8-n-1"},
        {115200, 7, 1, 2, ReportWriter::DetailedReport, "115200,7,o,2"},
        {19200, 8, 2, 1, ReportWriter::Export, "19200-8-e-1"},
        {300, 5, 3, 1, ReportWriter::DetailedReport, "300,5,m,1"},
        {300, 6, 4, 2, ReportWriter::Export, "300-6-s-2"},
        {9600, 8, 5, 1, ReportWriter::DetailedReport, "9600,8,_,1"},
        {9600, 8, -1, 1, ReportWriter::Export, "9600-8-_-1"},
        {-1, 0, kMinLong, -2, ReportWriter::Export, "-1-0-_--2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(texts::SerialLineSettingsText(row.baud, row.data, row.parity, row.stop, row.writer), L(row.expected));
    }
    // An overload takes the separator character directly. Here '/' joins 9600, 8, even parity (2
    // to 'e') and 1.
    EXPECT_EQ(texts::SerialLineSettingsText(9600, 8, 2, 1, QLatin1Char('/')), L("9600/8/e/1"));
}

TEST(ConfigurationValueTextsTest, DatesAndTheLEDPopulation)
{
    // Report dates are written month/day/year without leading zeros, so 5 November 2002 reads
    // "11/5/2002".
    EXPECT_EQ(texts::ReportDateText(QDate(2002, 11, 5)), L("11/5/2002"));
    EXPECT_EQ(texts::ReportDateText(QDate(2004, 3, 7)), L("3/7/2004"));
    EXPECT_EQ(texts::ReportDateText(QDate(2031, 12, 31)), L("12/31/2031"));

    // The manufacturing date joins its three numbers exactly as given. Zeros, negatives and a
    // two-digit year are not checked or corrected.
    EXPECT_EQ(texts::ManufacturingDateText(6, 21, 2002), L("6/21/2002"));
    EXPECT_EQ(texts::ManufacturingDateText(0, 0, 0), L("0/0/0"));
    EXPECT_EQ(texts::ManufacturingDateText(-1, 10, 99), L("-1/10/99"));

    // The 14 LED values are written in decimal one after another. With all ones the result is 14
    // characters long.
    std::array<qint32, 14> leds{};
    leds.fill(1);
    EXPECT_EQ(texts::LEDPopulationText(leds), L("11111111111111"));
    // In order from LED 3 to LED 16, with no separator.
    const std::array<qint32, 14> mixed{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, 0, 1};
    // The values 10 and -1 add extra characters, so the result is 16 characters long:
    // "0123456789", then "10", "-1", "0" and "1".
    EXPECT_EQ(texts::LEDPopulationText(mixed), L("012345678910-101"));
}

}  // namespace
}  // namespace vl::test
