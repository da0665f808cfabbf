/*
 * Checks, row by row, the texts the system tools windows show: the command byte parsed from hex
 * input, the reply with control bytes escaped, the up time built from a quarter-second counter,
 * channel and WEP support, and the five feature lines chosen by flag nibbles and build level. It
 * also checks the captions of the two windows built without a controller. Each table test feeds a
 * row's input to one free function and compares the whole result string. The row is named in the
 * failure message, so one bad row can be found among many.
 */
#include "utilities/RawCommandText.h"
#include "utilities/SystemDetailsTexts.h"
#include "utilities/frmDetailedSystemInformation.h"
#include "utilities/frmSendCommand.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

#include <initializer_list>
#include <optional>

namespace vl::test {
namespace {

using namespace vl::app;

TEST(RawCommandTextTest, CodeIsOneOrTwoHexadecimalDigitsAfterTrimming)
{
    // One input and the code it must give, nullopt where the text must be refused, so one
    // EXPECT_EQ on the optional compares both the value and the refusal.
    struct Row {
        const char* text;
        std::optional<qint32> code;
    };
    // Accepted rows are one or two hex digits in either case after blanks at both ends are
    // trimmed, e.g. "\t1F  " trims to "1F" = 1*16 + 15 = 31. Refused rows cover other shapes:
    // three digits even with a leading zero, signs and prefixes, inner blanks, empty or blank-only
    // text, and non-ASCII digits that a Unicode-aware digit test would accept.
    const Row rows[] = {
        {"14", 20},
        {"1f", 31},
        {"1F", 31},
        {" 1F", 31},
        {"\t1F  ", 31},
        {"0", 0},
        {"FF", 255},
        {"a", 10},
        {"xyz", std::nullopt},
        {"1g", std::nullopt},
        {"123", std::nullopt},    // three digits: not a command byte
        {"0FF", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1 F", std::nullopt},    // a blank inside is no digit
        {"&h1F", std::nullopt},
        {"0x1", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"\u0661\u0662", std::nullopt},  // digits of another script
        {"\uFF11", std::nullopt},        // a full-width digit
    };
    // The raw text is appended in quotes so rows that differ only in blanks can be told apart.
    for (const Row& row : rows)
        EXPECT_EQ(ParseCommandCode(QString::fromUtf8(row.text)), row.code) << '"' << row.text << '"';
}

TEST(RawCommandTextTest, ReplyShowsControlBytesAsEscapesAndKeepsLineFeeds)
{
    struct Row {
        const char* name;
        QString reply;
        QString shown;
    };
    // Escapes are \x with two upper-case hex digits for C0 controls other than line feed, for DEL
    // and for 0x80 to 0x9F; Latin-1 characters from 0xA0 up pass through. A backslash already in
    // the reply is not doubled, so a reply holding the text \x41 shows exactly like an escape. The
    // explicit lengths keep the embedded NUL and the high bytes in the Latin-1 rows.
    const Row rows[] = {
        {"text reply", QStringLiteral("general information\nnumber: [3.15]\n"),
         QStringLiteral("general information\nnumber: [3.15]\n")},
        {"empty", QString(), QString()},
        {"NUL and low controls", QString::fromLatin1("A\0\x01\x1F" "B", 5), QStringLiteral("A\\x00\\x01\\x1FB")},
        {"CR, tab", QStringLiteral("a\r\n\tb"), QStringLiteral("a\\x0D\n\\x09b")},
        {"DEL and C1 controls", QString::fromLatin1("\x7F\x80\x9F", 3), QStringLiteral("\\x7F\\x80\\x9F")},
        {"printable Latin-1 kept", QString::fromLatin1("\xA0\xE9\xFF", 3), QString::fromLatin1("\xA0\xE9\xFF", 3)},
        {"a backslash stays itself", QStringLiteral("\\x41"), QStringLiteral("\\x41")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ResponseDisplayText(row.reply), row.shown) << row.name;
}

TEST(SystemDetailsTextsTest, UpTimeFromQuarterSecondsRoundsHalvesToEven)
{
    // Quarter seconds in one day, 86400 s times 4, so a counter of kDay reads "001:00:00:00".
    constexpr qint64 kDay = 86400LL * 4;
    struct Row {
        QString counter;
        const char* shown;
    };
    // Halves of a second round to even: 10 quarters = 2.5 s gives 2, 14 = 3.5 s gives 4, 2 = 0.5 s
    // gives 0, and 7320 / 4 = 1830 s = 30 min 30 s. Empty or non-numeric input reads as zero,
    // blanks around the number and text after it are ignored, and the day field has at least three
    // digits but grows past 999. A count too large to read, or whose seconds do not fit, leaves
    // the text empty rather than zero.
    const Row rows[] = {
        {QStringLiteral("0"), "000:00:00:00"},
        {QString(), "000:00:00:00"},
        {QStringLiteral("abc"), "000:00:00:00"},
        {QString::number(kDay), "001:00:00:00"},
        {QStringLiteral("7320"), "000:00:30:30"},
        {QStringLiteral("120"), "000:00:00:30"},
        {QStringLiteral("10"), "000:00:00:02"},   // 2.5 s
        {QStringLiteral("14"), "000:00:00:04"},   // 3.5 s
        {QStringLiteral("6"), "000:00:00:02"},    // 1.5 s
        {QStringLiteral("2"), "000:00:00:00"},    // 0.5 s
        {QString::number(kDay - 4), "000:23:59:59"},
        {QString::number(kDay + 3600 * 4 + 61 * 4), "001:01:01:01"},
        {QString::number(1000 * kDay), "1000:00:00:00"},
        {QString::number(12345 * kDay + 4), "12345:00:00:01"},
        {QStringLiteral(" 7320 "), "000:00:30:30"},
        {QStringLiteral("7320abc"), "000:00:30:30"},  // the leading number
        {QStringLiteral("1e400"), ""},                // too large for a number: the box stays empty
        {QStringLiteral("1e30"), ""},                 // too large for whole seconds
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatSystemUpTime(row.counter), QString::fromLatin1(row.shown)) << row.counter.toStdString();
}

TEST(SystemDetailsTextsTest, FloorRoundsDownAlsoBelowZero)
{
    // Floor must round toward minus infinity, so -0.5 gives -1, not the 0 that truncation gives.
    const std::pair<double, double> rows[] = {{2.5, 2.0}, {2.0, 2.0}, {-0.5, -1.0}, {-2.0, -2.0}, {0.0, 0.0}};
    for (const auto& [value, floor] : rows)
        EXPECT_EQ(Floor(value), floor) << value;
}

TEST(SystemDetailsTextsTest, ChannelSupportCountsTheChannelsInARowFromChannelOne)
{
    // Only bits 0 to 15 are read, and the count stops at the first clear bit from bit 0. 0x7FD has
    // bit 1 clear and reads "1 to 1". 0x7FE, with bit 0 clear, reads "1 to 0" like an empty mask.
    // -1 has every bit set but gives 16, the same as 0x1FFFF.
    const std::pair<qint32, const char*> rows[] = {
        {0x7FF, "1 to 11"},  {0x3FFF, "1 to 14"}, {0xFFFF, "1 to 16"},
        {0x7FD, "1 to 1"},   // channel 2 missing
        {0, "1 to 0"},       {0x7FE, "1 to 0"},   // channel 1 missing
        {0x1FFFF, "1 to 16"},  // bit 16 is not looked at
        {-1, "1 to 16"},
    };
    for (const auto& [mask, text] : rows)
        EXPECT_EQ(DescribeChannelSupport(mask), QString::fromLatin1(text)) << std::hex << mask;
}

TEST(SystemDetailsTextsTest, WepSupportNamesTheTwoKeySizes)
{
    // Only exactly 64 and 128 are named; every other value, 40 and negatives included, gives
    // "Unknown".
    const std::pair<qint32, const char*> rows[] = {{64, "64 bit"}, {128, "128 bit"}, {0, "Unknown"}, {40, "Unknown"}, {-1, "Unknown"}};
    for (const auto& [capability, text] : rows)
        EXPECT_EQ(WEPSupportText(capability), QString::fromLatin1(text)) << capability;
}

// The five lines, in window order, for lngPower_Management, the build level and the threshold text.
QStringList FeatureLines(qint32 flags, qint32 level, const QString& thresholds = QStringLiteral("08:0C:14:55:AA:A5"))
{
    // Lines come in the order SystemFeatures yields them, which the constants below take as
    // indexes 0 to 4.
    QStringList lines;
    for (const SystemFeature& feature : SystemFeatures())
        lines << FeatureText(feature, flags, level, thresholds);
    return lines;
}

// The two blanks after "Enabled" pad it to the width of "Disabled " so the feature names line up.
// Only the bar graph line carries a suffix: the three thresholds read from the default threshold
// text.
const QStringList kAllEnabled = {
    QStringLiteral("Enabled  - Disable Data Flow Through"),
    QStringLiteral("Enabled  - LED Bar Graph Display [8, 12, 20]"),
    QStringLiteral("Enabled  - Filter DHCP SVR Broadcast packets"),
    QStringLiteral("Enabled  - Filter all Vantelo Broadcast packets"),
    QStringLiteral("Enabled  - Auto Link Test Reporting (i.e., via the ENET interface)"),
};
const QStringList kAllDisabled = {
    QStringLiteral("Disabled - Disable Data Flow Through"),
    QStringLiteral("Disabled - LED Bar Graph Display"),
    QStringLiteral("Disabled - Filter DHCP SVR Broadcast packets"),
    QStringLiteral("Disabled - Filter all Vantelo Broadcast packets"),
    QStringLiteral("Disabled - Auto Link Test Reporting (i.e., via the ENET interface)"),
};

// Every line disabled but those whose index is in `enabled`.
QStringList EnabledLines(std::initializer_list<int> enabled)
{
    // Starting from all disabled and overwriting the listed indexes states only what differs;
    // indexes must lie in 0 to 4.
    QStringList lines = kAllDisabled;
    for (const int k : enabled)
        lines[k] = kAllEnabled[k];
    return lines;
}

TEST(SystemDetailsTextsTest, FeaturesNeedTheirExactPatternAndTheBuildLevel)
{
    struct Row {
        const char* name;
        qint32 flags;
        qint32 level;
        QStringList lines;
    };
    const Row rows[] = {
        {"every pattern, level 8", 0x31596, 8, kAllEnabled},
        {"every pattern, unlisted firmware", 0x31596, 65535, kAllEnabled},
        {"every pattern, level 7", 0x31596, 7, EnabledLines({0})},
        {"every pattern, level 6", 0x31596, 6, kAllDisabled},
        {"every pattern, level -1", 0x31596, -1, kAllDisabled},
        {"bits 20-31 set besides", static_cast<qint32>(0xFFF31596u), 8, kAllEnabled},
        {"no flags", 0, 8, kAllDisabled},
        {"every pattern but data flow", 0x31590, 8, EnabledLines({1, 2, 3, 4})},
        // A nibble that is not exactly its pattern reads as off, even when the pattern's bits are set:
        // here the broadcast filter's nibble holds 3 and the link-test reporting's 1.
        {"top two nibbles swapped", 0x13596, 8, EnabledLines({0, 1, 2})},
        {"other nibble values", 0x7FDF7, 8, kAllDisabled},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FeatureLines(row.flags, row.level), row.lines) << row.name;
}

TEST(SystemDetailsTextsTest, BarGraphThresholdsAreReadFromTheThreeHexPairs)
{
    const auto barGraph = [](const QString& thresholds) { return FeatureLines(0x90, 8, thresholds)[1]; };
    const QString enabled = QStringLiteral("Enabled  - LED Bar Graph Display");
    // The first three colon-separated pairs are read as hex in either case, so "0C" is 12 and "0a"
    // is 10. Each pair's reading stops at its first non-hex character, so "0G" gives 0 and "1x"
    // gives 1. A missing pair gives 0.
    const std::pair<const char*, const char*> rows[] = {
        {"08:0C:14:55:AA:A5", " [8, 12, 20]"},
        {"02:05:0a:00:00:00", " [2, 5, 10]"},   // lower case, no marker: not looked at
        {"0G:1x:FF", " [0, 1, 255]"},           // reading stops at the first character that is no digit
        {"XX:YY:ZZ:55:AA:A5", " [0, 0, 0]"},
        {"08:0C", " [8, 12, 0]"},              // a missing pair reads 0
        {"", " [0, 0, 0]"},
    };
    for (const auto& [thresholds, suffix] : rows)
        EXPECT_EQ(barGraph(QString::fromLatin1(thresholds)), enabled + QString::fromLatin1(suffix)) << thresholds;
}

// ---- the windows' own texts, without a controller -----------------------------------------------

TEST(SystemToolsWindowsTest, SystemDetailsCaptionsAndToolTipsWithEveryFieldEmptyWithoutAController)
{
    // With no controller, every value box and feature label must stay empty, while captions and
    // tooltips come from construction alone.
    frmDetailedSystemInformation window(nullptr, 8, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("System Details"));
    EXPECT_TRUE(window.isModal());
    EXPECT_EQ(window.Frame1[0]->title(), QStringLiteral("Ethernet Controller"));
    EXPECT_EQ(window.Frame1[1]->title(), QStringLiteral("PC Card "));
    EXPECT_EQ(window.Frame1[2]->title(), QStringLiteral("Summary of new 'Static' values"));
    EXPECT_EQ(window.Label1->text(), QStringLiteral("DDD:HH:MM:SS"));
    EXPECT_EQ(window.cmdOK->text(), QStringLiteral("OK"));
    struct Row {
        int label;
        const char* caption;
        QLineEdit* box;
        const char* toolTip;
    };
    // The lbl index does not follow the list order: the up time caption sits in lbl[6] though it
    // is checked second, after the firmware version.
    const Row rows[] = {
        {0, "Firmware Version:", window.txtFirmwareVersion, "Displays the firmware version of the VL you are connected to."},
        {6, "System Up Time:", window.txtSystemUpTime,
         "Displays the amount of time that has elapsed since the last time the VL was rebooted."},
        {1, "Primary Version:", window.txtPrimaryVersion, "Displays the primary firmware version of the VL's PC card."},
        {2, "NIC Version:", window.txtNICVersion, "Displays the NIC firmware version of the VL's PC card."},
        {3, "Station Version:", window.txtStationVersion, "Displays the station firmware version of the VL's PC card."},
        {4, "WEP Support:", window.txtWEPSupport, "Displays the encryption capabilities of the VL's PC card."},
        {5, "Channel Support:", window.txtChannelSupport, "Displays the channels that are supported by the VL's PC card."},
    };
    // SCOPED_TRACE names the caption in any of the four failures below it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(window.lbl[static_cast<std::size_t>(row.label)]->text(), QString::fromLatin1(row.caption));
        EXPECT_EQ(row.box->toolTip(), QString::fromLatin1(row.toolTip));
        EXPECT_TRUE(row.box->isReadOnly());
        EXPECT_EQ(row.box->text(), QString());
    }
    // The five feature lines are QLabels rather than boxes, so only their empty text is checked.
    for (const QLabel* feature : {window.txtDisableFlowThru, window.txtBarGraph, window.txtFilterDHCPBCAST,
                                  window.txtFile_ZN_Broadcast, window.lblAuto_LT_Reporting})
        EXPECT_EQ(feature->text(), QString()) << feature->objectName().toStdString();
}

TEST(SystemToolsWindowsTest, Form1CaptionsAndNoControllerRefusingTheSend)
{
    // Message boxes are scripted, so none blocks the test and each one shown is recorded.
    ScriptedMsgBoxes boxes;
    frmSendCommand form(nullptr, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form1"));
    EXPECT_TRUE(form.isModal());
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Command (hex):"));
    EXPECT_EQ(form.Label3->text(), QStringLiteral("Data (text):"));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Response:"));
    EXPECT_EQ(form.cmdSend->text(), QStringLiteral("Send"));
    EXPECT_EQ(form.cmdDataClear->text(), QStringLiteral("Clear"));
    EXPECT_EQ(form.cmdResponseClear->text(), QStringLiteral("Clear"));

    // "14" is a valid command code, so the refusal below comes from having no controller, not from
    // the input.
    form.txtCommand->setText(QStringLiteral("14"));
    form.txtResponse->setPlainText(QStringLiteral("kept"));
    // Exactly one box titled Invalid Parameter is expected, and the response set beforehand must
    // be left as it was.
    boxes.expect(QStringLiteral("Invalid Parameter"));
    form.cmdSend->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(form.txtResponse->toPlainText(), QStringLiteral("kept"));
}

}  // namespace
}  // namespace vl::test
