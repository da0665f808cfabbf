// The layout of the two report pages: which captions each carries, where the values stand, and
// that no text runs into another or off the page.

#include "reports/ConfigurationValueTexts.h"
#include "reports/frmPrintDetailForm.h"
#include "reports/frmPrintSummaryForm.h"

#include <QDate>
#include <QImage>
#include <QRectF>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <vector>

// Defined in the global namespace, where QString lives, so argument-dependent lookup lets gtest
// print failing QString values as quoted text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vl::test {
namespace {

using namespace vl::app;
using namespace vl::app::ConfigurationValueTexts;

// The fields of the detailed page in page order; `summary`: the summary page carries it too.
struct ExpectedField {
    // Index passed to lblPar1 to find the caption label.
    int captionIndex;
    const char* caption;
    // Name passed to Value() to find the label that shows the field's value.
    const char* valueLabel;
    bool summary;
};

// The caption indexes are not in page order, so each caption is found by its index and checked by
// its text rather than by position.
const ExpectedField kExpectedFields[] = {
    {17, "Vexlo Name:", "lblVLName", true},
    {0, "Serial Number:", "lblSerialNumber", true},
    {19, "MAC Address:", "lblMACAddress", true},
    {35, "Customer ID:", "lblCustomerID", true},
    {24, "Model Name:", "lblModelName", true},
    {30, "Firmware Version:", "lblFirmwareVersion", true},
    {36, "Assembly Number:", "lblAssemblyNumber", true},
    {16, "Man. Date:", "lblManDate", false},
    {26, "Firmware Date:", "lblFirmwareDate", false},
    {27, "PCB Number:", "lblPCBNumber", false},
    {1, "Profile Name:", "lblProfileName", true},
    {2, "Network Name:", "lblNetworkName", true},
    {3, "Network Type:", "lblNetworkType", true},
    {4, "Channel ID:", "lblChannelId", true},
    {18, "Partner Name:", "lblPartnerName", true},
    {32, "WEP Status:", "lblWEPStatus", true},
    {34, "WEP Key 1:", "lblWEPKey(0)", true},
    {37, "WEP Key 2:", "lblWEPKey(1)", true},
    {40, "WEP Key 3:", "lblWEPKey(2)", true},
    {43, "WEP Key 4:", "lblWEPKey(3)", true},
    {29, "Primary Firmware:", "lblPrimaryFirmware", false},
    {31, "Station FIrmware:", "lblStationFirmware", false},
    {42, "NIC Firmware:", "lblNICFirmware", false},
    {9, "IP Address:", "lblIPAddress", true},
    {10, "Subnet Mask:", "lblSubnetMask", true},
    {11, "Gateway:", "lblGateway", true},
    {28, "Ethernet Mode:", "lblEthernetMode", false},
    {12, "Ethernet LED 1:", "lblEthernetLED1", false},
    {8, "Ethernet LED 2:", "lblEthernetLED2", false},
    {33, "Serial 1 Status:", "lblSerialStatus(0)", true},
    {20, "Serial 1 Settings:", "lblSerialSettings(0)", true},
    {46, "Serial IP Address:", "lblSerialIPAddress", true},
    {47, "Serial Subnet Mask:", "lblSerialSubnetMask", true},
    {48, "Serial Gateway:", "lblSerialGateway", true},
    {49, "Serial Dest. Port:", "lblSerialDestPort", true},
    {50, "Serial Source Port:", "lblSerialSourcePort", true},
    {39, "Serial 2 Status:", "lblSerialStatus(1)", true},
    {21, "Serial 2 Settings:", "lblSerialSettings(1)", true},
    {56, "Serial MTU Size:", "lblSerialMTUSize", true},
    {57, "Serial Duration Time:", "lblSerialDurationTime", true},
    {58, "Serial Transport Type:", "lblSerialTransportType", true},
    {54, "Serial Transport Role:", "lblSerialTransportRole", true},
    {52, "Serial Packet Type:", "lblSerialPacketType", true},
    {63, "Serial 1 Type:", "lblSerialType(0)", false},
    {7, "Serial 2 Type:", "lblSerialType(1)", false},
    {6, "Serial 1 Options:", "lblSerialOptions(0)", false},
    {66, "Serial 2 Options:", "lblSerialOptions(1)", false},
    {22, "Antenna Type:", "lblAntennaType", true},
    {13, "Country Code:", "lblCountryCode", true},
    {14, "Which MAC:", "lblWhichMAC", true},
    {119, "ACK Timer:", "lblACKTimer", true},
    {73, "Model Options:", "lblModelOptions", false},
    {77, "Pwr Management:", "lblPwrManagement", true},
    {67, "Log In Control:", "lblLogInControl", true},
    {51, "PC Card Speed:", "lblPCCardSpeed", true},
    {23, "Password Status:", "lblPasswordStatus", true},
    {15, "Password:", "lblPassword", true},
    {118, "R/O Password:", "lblROPassword", true},
    {96, "LEDs:", "lblLEDs", false},
    {95, "RS232 Chip:", "lblRS232Chip", false},
    {94, "Serial Jack 1:", "lblSerialJack1", false},
    {92, "Serial Jack 2:", "lblSerialJack2", false},
    {87, "Reset Switch:", "lblResetSwitch", false},
    {88, "RJ45 Jack:", "lblRJ45Jack", false},
    {89, "Power Jack:", "lblPowerJack", false},
    {91, "2 x 5 Header:", "lbl2x5Header", false},
    {86, "3v Card:", "lbl3vCard", false},
    {85, "5v Card:", "lbl5vCard", false},
    {84, "PCMCIA Socket:", "lblPCMCIASocket", false},
    {90, "3v 5v Header:", "lbl3v5vHeader", false},
};

// A bold section heading, found by caption index, with its top in twips on each page.
struct ExpectedHeading {
    int captionIndex;
    const char* text;
    int detailTop;
    int summaryTop;  // 0: not on the summary page
};

// Each heading stands 15 twips higher on the summary page than on the detailed page, for example
// 1320 against 1305; Population Information is on the detailed page only.
const ExpectedHeading kExpectedHeadings[] = {
    {38, "Wireless Configuration", 1320, 1305}, {5, "Ethernet Configuration", 2850, 2835},
    {41, "Serial Configuration", 3930, 3915},   {25, "General Information", 5970, 5955},
    {97, "Population Information", 7335, 0},
};

enum class Page { Detail, Summary };

// Each page is built with a null parent, so the test owns it solely through the unique_ptr.
std::unique_ptr<ReportPage> MakePage(Page page)
{
    if (page == Page::Detail)
        return std::make_unique<frmPrintDetailForm>(nullptr);
    return std::make_unique<frmPrintSummaryForm>(nullptr);
}

const char* PageName(Page page) { return page == Page::Detail ? "detailed page" : "summary page"; }

// The text reaches no further than its box: it fits, condensed where it must.
bool ShowsWhole(const ReportLabel& label)
{
    // Condense() scales the text's natural width, and the 0.5 twip allows for rounding. For
    // example, a 1200-twip text condensed by 0.9 needs 1080 twips and fits a 1080-wide box.
    return label.TextWidth() * label.Condense() <= label.Twips().width() + 0.5;
}

// The label's name with its text in quotes, used in failure messages to identify the offending
// label.
QString Name(const ReportLabel& label) { return label.name() + QStringLiteral(" \"") + label.text() + QLatin1Char('"'); }

TEST(ReportLayoutTest, EachPageCarriesItsCaptionsWithTheValueBesideEach)
{
    for (Page which : {Page::Detail, Page::Summary}) {
        SCOPED_TRACE(PageName(which));
        const auto page = MakePage(which);
        std::size_t values = 0;
        for (const ExpectedField& field : kExpectedFields) {
            SCOPED_TRACE(field.caption);
            const ReportLabel* caption = page->lblPar1(field.captionIndex);
            const ReportLabel* value = page->Value(QString::fromLatin1(field.valueLabel));
            // A field left off the summary page must have neither caption nor value label there,
            // so it cannot appear half-built.
            if (which == Page::Summary && !field.summary) {
                EXPECT_EQ(caption, nullptr);
                EXPECT_EQ(value, nullptr);
                continue;
            }
            ++values;
            ASSERT_NE(caption, nullptr);
            ASSERT_NE(value, nullptr);
            EXPECT_EQ(caption->text(), QString::fromLatin1(field.caption));
            // Caption and value share a baseline within one twip, and the caption ends left of its
            // value, so each pair reads as one line.
            EXPECT_NEAR(caption->Baseline(), value->Baseline(), 1.0);
            EXPECT_LT(caption->Twips().right(), value->Twips().left());
        }
        for (const ExpectedHeading& heading : kExpectedHeadings) {
            SCOPED_TRACE(heading.text);
            const ReportLabel* label = page->lblPar1(heading.captionIndex);
            const int top = which == Page::Detail ? heading.detailTop : heading.summaryTop;
            if (top == 0) {
                EXPECT_EQ(label, nullptr);
                continue;
            }
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromLatin1(heading.text));
            // Heading tops are compared exactly in twips, with no tolerance.
            EXPECT_EQ(label->Twips().top(), top);
            EXPECT_EQ(label->style(), ReportLabel::Style::Bold);
        }
        // Nothing else: the fields' values and the date.
        EXPECT_EQ(page->ValueLabels().size(), values + 1);
    }
}

TEST(ReportLayoutTest, PagesHaveTheirSizeColumnsAndDate)
{
    // captionX holds the distinct left edges of all regular captions, and identityCaptionX those
    // of the captions above the first heading; both come out sorted from std::set.
    struct Row {
        Page page;
        QSize twips;
        QSize screenPixels;
        QPoint date;
        std::vector<int> captionX;
        std::vector<int> identityCaptionX;
    };
    // The screen image size is the twip size divided by 15: 11340 / 15 = 756 and 9375 / 15 = 625,
    // and likewise 8145 / 15 = 543 and 7920 / 15 = 528.
    const Row rows[] = {
        {Page::Detail, {11340, 9375}, {756, 625}, {4560, 8790}, {600, 4020, 7680}, {420, 4020, 7665}},
        {Page::Summary, {8145, 7920}, {543, 528}, {3135, 7620}, {615, 4035}, {435, 4035}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(PageName(row.page));
        const auto page = MakePage(row.page);
        EXPECT_EQ(page->SizeTwips(), row.twips);
        EXPECT_EQ(page->ScreenImage().size(), row.screenPixels);
        // The date label's top-left corner is fixed per page, near the bottom edge.
        EXPECT_EQ(page->lblDate()->Twips().topLeft(), row.date);
        // Identity captions are bold; the other captions stand in the columns, regular.
        std::set<int> identityX, sectionX;
        for (const ReportLabel& label : page->Labels()) {
            // Caption 38 is the Wireless Configuration heading, so the captions above its top form
            // the identity block at the head of the page.
            if (!label.name().startsWith(QStringLiteral("lblPar1(")) || label.Twips().top() >= page->lblPar1(38)->Twips().top())
                continue;
            identityX.insert(label.Twips().left());
            EXPECT_EQ(label.style(), ReportLabel::Style::Bold) << Name(label).toStdString();
        }
        // Every regular caption on the page must start at one of the column edges.
        for (const ReportLabel& label : page->Labels())
            if (label.name().startsWith(QStringLiteral("lblPar1(")) && label.style() == ReportLabel::Style::Regular)
                sectionX.insert(label.Twips().left());
        EXPECT_EQ(std::vector<int>(identityX.begin(), identityX.end()), row.identityCaptionX);
        EXPECT_EQ(std::vector<int>(sectionX.begin(), sectionX.end()), row.captionX);
    }
}

TEST(ReportLayoutTest, NoLabelRunsIntoAnotherOrOffThePage)
{
    for (Page which : {Page::Detail, Page::Summary}) {
        SCOPED_TRACE(PageName(which));
        const auto page = MakePage(which);
        const QSize size = page->SizeTwips();
        const auto& labels = page->Labels();
        for (auto a = labels.begin(); a != labels.end(); ++a) {
            const QRect box = a->Twips();
            // Each label keeps a 255-twip margin on both sides and a full row pitch of room above
            // the bottom edge.
            EXPECT_GE(box.left(), 255) << Name(*a).toStdString();
            EXPECT_LE(box.right(), size.width() - 255) << Name(*a).toStdString();
            EXPECT_LE(box.top() + ReportPage::kRowPitch, size.height()) << Name(*a).toStdString();
            for (auto b = std::next(a); b != labels.end(); ++b) {
                // Two labels count as on one line when their tops are less than a row pitch apart;
                // such labels must not share any horizontal twip.
                const bool sameLine = std::abs(a->Twips().top() - b->Twips().top()) < ReportPage::kRowPitch;
                const bool sideBySide = a->Twips().right() < b->Twips().left() || b->Twips().right() < a->Twips().left();
                EXPECT_TRUE(!sameLine || sideBySide) << Name(*a).toStdString() << " and " << Name(*b).toStdString();
            }
        }
    }
}

TEST(ReportLayoutTest, CaptionsFitAtFullWidthAndEveryCodedValueShowsWhole)
{
    // Each coded value label with the rule that gives its texts, over the codes around its table.
    struct Coded {
        const char* label;
        std::function<QString(qint32, ReportWriter)> text;
    };
    // Each rule is tried with codes -1 through 9, reaching past the ends of the tables. For
    // ACKTimer, codes 9 and 8 become 2500 and 324. The serial status rules get 0 as their first
    // argument for code 9 and 1 otherwise. Labels with a fixed text, such as the date and
    // addresses, are checked with that one text for every code.
    const Coded coded[] = {
        {"lblNetworkType", [](qint32 v, ReportWriter w) { return NetworkTypeText(v, w); }},
        {"lblWEPStatus", [](qint32 v, ReportWriter) { return WEPStatusText(v); }},
        {"lblEthernetMode", [](qint32 v, ReportWriter) { return EthernetModeText(v); }},
        {"lblEthernetLED1", [](qint32 v, ReportWriter) { return EthernetLEDText(v); }},
        {"lblEthernetLED2", [](qint32 v, ReportWriter) { return EthernetLEDText(v); }},
        {"lblSerialStatus(0)", [](qint32 v, ReportWriter) { return SerialPortStatusText(v == 9 ? 0 : 1, v); }},
        {"lblSerialStatus(1)", [](qint32 v, ReportWriter) { return SerialPortStatusText(v == 9 ? 0 : 1, v); }},
        {"lblSerialSettings(0)", [](qint32 v, ReportWriter w) { return SerialLineSettingsText(115200, 8, v, 2, w); }},
        {"lblSerialSettings(1)", [](qint32 v, ReportWriter w) { return SerialLineSettingsText(115200, 8, v, 2, w); }},
        {"lblSerialMTUSize", [](qint32 v, ReportWriter) { return SerialMTUSizeText(v); }},
        {"lblSerialDurationTime", [](qint32 v, ReportWriter) { return SerialDurationTimeText(v); }},
        {"lblSerialTransportType", [](qint32 v, ReportWriter) { return SerialTransportTypeText(v); }},
        {"lblSerialTransportRole", [](qint32 v, ReportWriter) { return SerialTransportRoleText(v); }},
        {"lblSerialPacketType", [](qint32 v, ReportWriter) { return SerialPacketTypeText(v); }},
        {"lblAntennaType", [](qint32 v, ReportWriter) { return AntennaText(v); }},
        {"lblCountryCode", [](qint32 v, ReportWriter) { return CountryText(v); }},
        {"lblWhichMAC", [](qint32 v, ReportWriter) { return WhichMACText(v); }},
        {"lblACKTimer", [](qint32 v, ReportWriter) { return ACKTimerText(v == 9 ? 2500 : v == 8 ? 324 : v); }},
        {"lblPCCardSpeed", [](qint32 v, ReportWriter) { return PCCardSpeedText(v); }},
        {"lblLogInControl", [](qint32 v, ReportWriter) { return LoginControlText(v); }},
        {"lblPasswordStatus", [](qint32 v, ReportWriter) { return PasswordStatusText(v); }},
        {"lblPassword", [](qint32 v, ReportWriter) { return PasswordPresenceText(v ? QStringLiteral("x") : QString()); }},
        {"lblROPassword", [](qint32 v, ReportWriter) { return PasswordPresenceText(v ? QStringLiteral("x") : QString()); }},
        {"lblWEPKey(0)", [](qint32 v, ReportWriter w) { return WEPKeyTexts({}, 1, v == 0 ? 0 : 9, w).keys[0]; }},
        {"lblManDate", [](qint32, ReportWriter) { return ManufacturingDateText(12, 31, 2002); }},
        {"lblLEDs", [](qint32, ReportWriter) { return LEDPopulationText({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}); }},
        {"lblMACAddress", [](qint32, ReportWriter) { return QStringLiteral("DE:AD:BE:EF:00:0B"); }},
        {"lblIPAddress", [](qint32, ReportWriter) { return QStringLiteral("255.255.255.255"); }},
        {"lblDate", [](qint32, ReportWriter) { return QStringLiteral("Report Date: ") + ReportDateText(QDate(2004, 12, 28)); }},
    };
    for (Page which : {Page::Detail, Page::Summary}) {
        SCOPED_TRACE(PageName(which));
        const auto page = MakePage(which);
        // Rules that take a ReportWriter get the one matching this page, so each page is checked
        // against its own texts.
        const ReportWriter writer = which == Page::Detail ? ReportWriter::DetailedReport : ReportWriter::SummaryReport;
        for (const ReportLabel& label : page->Labels()) {
            if (label.name().startsWith(QStringLiteral("lblPar1("))) {
                // Captions must fit at a Condense() of 1.0, without being squeezed.
                EXPECT_EQ(label.Condense(), 1.0) << Name(label).toStdString();
            }
        }
        for (const Coded& row : coded) {
            ReportLabel* label = page->Value(QString::fromLatin1(row.label));
            // Value labels the summary page does not carry are skipped, so one table serves both
            // pages.
            if (!label)
                continue;
            // The label text is overwritten for each code; the page is built fresh for this test
            // only.
            for (qint32 code = -1; code <= 9; ++code) {
                label->setText(row.text(code, writer));
                EXPECT_TRUE(ShowsWhole(*label)) << Name(*label).toStdString();
            }
        }
    }
}

TEST(ReportLayoutTest, WithoutAControllerOnlyTheDateIsFilled)
{
    for (Page which : {Page::Detail, Page::Summary}) {
        SCOPED_TRACE(PageName(which));
        const auto page = MakePage(which);
        const QDate before = QDate::currentDate();
        // With nothing to report, BuildReport must fill the date and leave every other value label
        // empty.
        page->BuildReport();
        const QString date = page->lblDate()->text();
        // Either date is accepted because the day can change between reading `before` and building
        // the page.
        EXPECT_TRUE(date == QStringLiteral("Report Date: ") + ReportDateText(before)
                    || date == QStringLiteral("Report Date: ") + ReportDateText(QDate::currentDate()))
            << date.toStdString();
        for (const ReportLabel* value : page->ValueLabels()) {
            // ValueLabels() includes the date label, so it is skipped by identity rather than by
            // its text.
            if (value != page->lblDate()) {
                EXPECT_EQ(value->text(), QString()) << value->name().toStdString();
            }
        }
    }
}

TEST(ReportLayoutTest, APageFitsItsTargetWithItsProportionsKept)
{
    struct Row {
        const char* name;
        QSizeF page;
        QRectF target;
        QRectF expected;
    };
    // The page scales by the smaller of the width and height ratios, stays at the top, and is
    // centred across. 1134 / 11340 = 0.1 gives a height of 937.5 at the top. In a 3000-wide target
    // of that height, the 1134-wide page sits at 10 + (3000 - 1134) / 2 = 943. 16290 / 8145 = 2
    // gives a height of 15840. An empty target gives an empty rectangle at its corner.
    const Row rows[] = {
        {"portrait paper: full width, at the top", {11340, 9375}, {0, 0, 1134, 2000}, {0, 0, 1134, 937.5}},
        {"landscape paper: full height, centred across", {11340, 9375}, {10, 20, 3000, 937.5}, {943, 20, 1134, 937.5}},
        {"enlarged to fill", {8145, 7920}, {0, 0, 16290, 20000}, {0, 0, 16290, 15840}},
        {"no room", {8145, 7920}, {5, 5, 0, 0}, {5, 5, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QRectF place = FitPageRect(row.page, row.target);
        EXPECT_NEAR(place.left(), row.expected.left(), 0.01);
        EXPECT_NEAR(place.top(), row.expected.top(), 0.01);
        EXPECT_NEAR(place.width(), row.expected.width(), 0.01);
        EXPECT_NEAR(place.height(), row.expected.height(), 0.01);
    }
}

}  // namespace
}  // namespace vl::test
