/*
 * Lays out and draws a report form in twips. The constructor turns the heading and column tables
 * into labels. Each heading and each field caption becomes a caption label named lblPar1(index),
 * each field also gets a value label beside it, and a date label comes last. All labels live in
 * one deque, and the caption and value lists hold pointers into it. BuildReport fills the value
 * labels by name from ReportValueTexts. Draw paints a white page, then the shading, bands and
 * rules, then every label in the order it was added; the scaled Draw and ScreenImage both go
 * through it.
 */
#include "reports/ReportPage.h"

#include "reports/ReportPageValues.h"
#include "widgets/MainWindowBackground.h"

#include "platform/Twips.h"

#include <vl_link/clsEthernetController.h>

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace vl::app {

namespace {

// Page furniture, in twips.
constexpr int kMargin = 255;          // left and right of the bands
constexpr int kTopRule = 105;
constexpr int kRuleThickness = 15;    // one pixel on screen
// Each heading's grey band starts 60 twips above the heading's top and is 345 tall, so a heading
// at 2000 lies on a band from 1940 to 2285.
constexpr int kBandHeight = 345;
constexpr int kBandAboveHeading = 60;
constexpr int kFirstRowBelowHeading = 330;
constexpr int kLeftStripWidth = 120;
constexpr int kStripBeforeCaption = 45;
// A caption box ends 45 twips before its value's left edge. A value box ends 120 before the next
// column's caption, or 120 before the band's right edge.
constexpr int kGapBeforeValue = 45;
constexpr int kGapBeforeNextLabel = 120;
constexpr int kFootRuleBelowDate = 255;
constexpr int kIdentityNameTop = 225;
constexpr int kIdentityFirstRowTop = 525;
constexpr int kBoldLabelHeight = 270;

// The reports' captions by their index in lblPar1, with the value label beside each (none beside a
// heading). A caption reads the same on every page that has it.
struct Caption {
    // The caption's index in lblPar1. valueLabel names the value label set beside it, and
    // SetValueTexts fills that label only when ReportValueTexts produces a text under the same
    // name.
    int index;
    const char* text;
    const char* valueLabel;
};

const Caption kCaptions[] = {
    {38, "Wireless Configuration", nullptr},
    {5, "Ethernet Configuration", nullptr},
    {41, "Serial Configuration", nullptr},
    {25, "General Information", nullptr},
    {97, "Population Information", nullptr},

    {17, "Vexlo Name:", "lblVLName"},
    {0, "Serial Number:", "lblSerialNumber"},
    {19, "MAC Address:", "lblMACAddress"},
    {35, "Customer ID:", "lblCustomerID"},
    {24, "Model Name:", "lblModelName"},
    {30, "Firmware Version:", "lblFirmwareVersion"},
    {36, "Assembly Number:", "lblAssemblyNumber"},
    {16, "Man. Date:", "lblManDate"},
    {26, "Firmware Date:", "lblFirmwareDate"},
    {27, "PCB Number:", "lblPCBNumber"},

    {1, "Profile Name:", "lblProfileName"},
    {2, "Network Name:", "lblNetworkName"},
    {3, "Network Type:", "lblNetworkType"},
    {4, "Channel ID:", "lblChannelId"},
    {18, "Partner Name:", "lblPartnerName"},
    {32, "WEP Status:", "lblWEPStatus"},
    {34, "WEP Key 1:", "lblWEPKey(0)"},
    {37, "WEP Key 2:", "lblWEPKey(1)"},
    {40, "WEP Key 3:", "lblWEPKey(2)"},
    {43, "WEP Key 4:", "lblWEPKey(3)"},
    {29, "Primary Firmware:", "lblPrimaryFirmware"},
    {31, "Station FIrmware:", "lblStationFirmware"},
    {42, "NIC Firmware:", "lblNICFirmware"},

    {9, "IP Address:", "lblIPAddress"},
    {10, "Subnet Mask:", "lblSubnetMask"},
    {11, "Gateway:", "lblGateway"},
    {28, "Ethernet Mode:", "lblEthernetMode"},
    {12, "Ethernet LED 1:", "lblEthernetLED1"},
    {8, "Ethernet LED 2:", "lblEthernetLED2"},

    {33, "Serial 1 Status:", "lblSerialStatus(0)"},
    {20, "Serial 1 Settings:", "lblSerialSettings(0)"},
    {46, "Serial IP Address:", "lblSerialIPAddress"},
    {47, "Serial Subnet Mask:", "lblSerialSubnetMask"},
    {48, "Serial Gateway:", "lblSerialGateway"},
    {49, "Serial Dest. Port:", "lblSerialDestPort"},
    {50, "Serial Source Port:", "lblSerialSourcePort"},
    {39, "Serial 2 Status:", "lblSerialStatus(1)"},
    {21, "Serial 2 Settings:", "lblSerialSettings(1)"},
    {56, "Serial MTU Size:", "lblSerialMTUSize"},
    {57, "Serial Duration Time:", "lblSerialDurationTime"},
    {58, "Serial Transport Type:", "lblSerialTransportType"},
    {54, "Serial Transport Role:", "lblSerialTransportRole"},
    {52, "Serial Packet Type:", "lblSerialPacketType"},
    {63, "Serial 1 Type:", "lblSerialType(0)"},
    {7, "Serial 2 Type:", "lblSerialType(1)"},
    {6, "Serial 1 Options:", "lblSerialOptions(0)"},
    {66, "Serial 2 Options:", "lblSerialOptions(1)"},

    {22, "Antenna Type:", "lblAntennaType"},
    {13, "Country Code:", "lblCountryCode"},
    {14, "Which MAC:", "lblWhichMAC"},
    {119, "ACK Timer:", "lblACKTimer"},
    {73, "Model Options:", "lblModelOptions"},
    {77, "Pwr Management:", "lblPwrManagement"},
    {67, "Log In Control:", "lblLogInControl"},
    {51, "PC Card Speed:", "lblPCCardSpeed"},
    {23, "Password Status:", "lblPasswordStatus"},
    {15, "Password:", "lblPassword"},
    {118, "R/O Password:", "lblROPassword"},

    {96, "LEDs:", "lblLEDs"},
    {95, "RS232 Chip:", "lblRS232Chip"},
    {94, "Serial Jack 1:", "lblSerialJack1"},
    {92, "Serial Jack 2:", "lblSerialJack2"},
    {87, "Reset Switch:", "lblResetSwitch"},
    {88, "RJ45 Jack:", "lblRJ45Jack"},
    {89, "Power Jack:", "lblPowerJack"},
    {91, "2 x 5 Header:", "lbl2x5Header"},
    {86, "3v Card:", "lbl3vCard"},
    {85, "5v Card:", "lbl5vCard"},
    {84, "PCMCIA Socket:", "lblPCMCIASocket"},
    {90, "3v 5v Header:", "lbl3v5vHeader"},
};

// Linear search, first match winning. An index not in the table gives an entry with empty text and
// an empty value-label name, so its caption draws nothing.
const Caption& CaptionOf(int index)
{
    static const Caption none{index, "", ""};
    const auto found = std::find_if(std::begin(kCaptions), std::end(kCaptions), [index](const Caption& c) { return c.index == index; });
    return found == std::end(kCaptions) ? none : *found;
}

// Index 17 gives lblPar1(17), the name lblPar1() searches for.
QString CaptionName(int index) { return QStringLiteral("lblPar1(%1)").arg(index); }

// Colours as the forms store them, &H00BBGGRR.
constexpr qint64 kBandColour = 0x00E0E0E0;
constexpr qint64 kShadeColour = 0x00F8F8F8;

QColor FormColour(qint64 value)
{
    return ColorFromValue(value, QPalette()).value_or(QColor(Qt::white));
}

// Arial, or the metric-compatible sans fonts that stand in for it where Arial is not installed.
QFont ReportFont(ReportLabel::Style style)
{
    // Sizes are pixel sizes because the page is drawn one painter unit to the twip: 165 units are
    // 165 twips, which is 8.25 points at 20 twips to the point.
    QFont font(QStringLiteral("Arial"));
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferNoHinting);
    const bool bold = style == ReportLabel::Style::Bold;
    font.setPixelSize(bold ? ReportPage::kBoldFontTwips : ReportPage::kRegularFontTwips);
    font.setBold(bold);
    return font;
}

// The distance from a label box's top to its text's baseline: the style's font ascent, in twips.
double BaselineBelowTop(ReportLabel::Style style)
{
    return QFontMetricsF(ReportFont(style)).ascent();
}

}  // namespace

ReportLabel::ReportLabel(QString name, const QRect& twips, Style style, QString text)
    : m_name(std::move(name)), m_twips(twips), m_style(style), m_text(std::move(text))
{
}

double ReportLabel::Baseline() const
{
    return m_twips.top() + BaselineBelowTop(m_style);
}

double ReportLabel::TextWidth() const
{
    return QFontMetricsF(ReportFont(m_style)).horizontalAdvance(m_text);
}

// For a box 1000 wide and text 1250 wide, the scale is 0.8. For text 2000 wide, 0.5 is raised to
// 0.7, and the 400 twips still too wide are cut by Draw's clip.
double ReportLabel::Condense() const
{
    const double width = TextWidth();
    if (width <= m_twips.width())
        return 1.0;
    return std::max(kMinimumCondense, m_twips.width() / width);
}

void ReportLabel::Draw(QPainter& painter) const
{
    if (m_text.isEmpty())
        return;
    const QFont font = ReportFont(m_style);
    painter.save();
    // Cut at the sides only: a line of text may reach a little below its box.
    painter.setClipRect(QRectF(m_twips.left(), m_twips.top() - ReportPage::kRowPitch, m_twips.width(),
                               m_twips.height() + 2 * ReportPage::kRowPitch),
                        Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The clip was set before this move and scale, so it is in page twips. The scale squeezes the
    // text toward the box's left edge and leaves the baseline in place.
    painter.translate(m_twips.left(), m_twips.top());
    painter.scale(Condense(), 1.0);
    painter.drawText(QPointF(0, Baseline() - m_twips.top()), m_text);
    painter.restore();
}

ReportPage::ReportPage(const ReportGeometry& geometry, std::span<const ReportHeading> headings,
                       std::span<const ReportColumn> columns, clsEthernetController* gobjVL,
                       ConfigurationValueTexts::ReportWriter writer)
    : m_geometry(geometry), m_gobjVL(gobjVL), m_writer(writer), m_headings(headings.begin(), headings.end())
{
    for (const ReportHeading& heading : m_headings)
        AddHeading(heading);
    for (const ReportColumn& column : columns) {
        // A column's captions take consecutive rows: firstRow 1 with three captions fills rows 1,
        // 2 and 3.
        int row = column.firstRow;
        for (int captionIndex : column.captions)
            AddField(column.section, column.column, row++, captionIndex);
    }
    const QPoint at = m_geometry.date;
    m_date = AddLabel(QStringLiteral("lblDate"), QRect(at.x(), at.y(), BandRight() - kGapBeforeNextLabel - at.x(), kRowPitch),
                      ReportLabel::Style::Regular);
    // Appended last, so ValueLabels ends with the date, and SetValueTexts fills it from the
    // lblDate key.
    m_values.push_back(m_date);
}

void ReportPage::BuildReport()
{
    // m_gobjVL is a QPointer, so a controller destroyed since construction gives null here, and
    // then only the date is filled.
    SetValueTexts(ReportValueTexts(m_gobjVL.data(), m_writer, QDate::currentDate()));
}

ReportLabel* ReportPage::lblPar1(int index) const
{
    const QString name = CaptionName(index);
    for (ReportLabel* label : m_captions)
        if (label->name() == name)
            return label;
    return nullptr;
}

ReportLabel* ReportPage::Value(const QString& name) const
{
    for (ReportLabel* label : m_values)
        if (label->name() == name)
            return label;
    return nullptr;
}

void ReportPage::SetValueTexts(const QHash<QString, QString>& texts)
{
    // A name in texts with no label on this page is ignored, so one text table can serve pages
    // that show only some sections.
    for (ReportLabel* label : m_values) {
        const auto text = texts.constFind(label->name());
        if (text != texts.constEnd())
            label->setText(*text);
    }
}

ReportLabel* ReportPage::AddLabel(const QString& name, const QRect& twips, ReportLabel::Style style)
{
    // m_labels is a deque, whose emplace_back keeps earlier elements in place. That keeps the
    // pointers in m_captions, m_values and m_date valid as more labels are added.
    m_labels.emplace_back(name, twips, style);
    return &m_labels.back();
}

void ReportPage::AddHeading(const ReportHeading& heading)
{
    // A heading starts at the first identity caption column, so identityCaptionX must not be
    // empty.
    const int left = m_geometry.identityCaptionX.front();
    ReportLabel* label = m_captions.emplace_back(AddLabel(CaptionName(heading.captionIndex),
                                  QRect(left, heading.top, BandRight() - kGapBeforeNextLabel - left, kBoldLabelHeight),
                                  ReportLabel::Style::Bold));
    label->setText(QString::fromLatin1(CaptionOf(heading.captionIndex).text));
}

void ReportPage::AddField(ReportSection section, int column, int row, int captionIndex)
{
    const bool identity = section == ReportSection::Identity;
    const std::vector<int>& captionX = identity ? m_geometry.identityCaptionX : m_geometry.captionX;
    const std::vector<int>& valueX = identity ? m_geometry.identityValueX : m_geometry.valueX;
    // Column -1 uses column 0's left edges and runs to the band's right edge. at() throws for a
    // column the geometry does not have.
    const bool fullWidth = column < 0;
    const std::size_t at = fullWidth ? 0 : static_cast<std::size_t>(column);
    const int top = RowTop(section, row);

    const int captionLeft = captionX.at(at);
    const int valueLeft = valueX.at(at);
    const int valueRight = (fullWidth || at + 1 >= captionX.size() ? BandRight() : captionX.at(at + 1)) - kGapBeforeNextLabel;
    const ReportLabel::Style captionStyle = identity ? ReportLabel::Style::Bold : ReportLabel::Style::Regular;

    const Caption& text = CaptionOf(captionIndex);
    ReportLabel* caption = AddLabel(CaptionName(captionIndex),
                                    QRect(captionLeft, top, valueLeft - kGapBeforeValue - captionLeft,
                                          identity ? kBoldLabelHeight : kRowPitch),
                                    captionStyle);
    caption->setText(QString::fromLatin1(text.text));
    m_captions.push_back(caption);
    // A value stands on its caption's baseline, also beside the larger identity captions.
    const int valueTop = top + static_cast<int>(std::lround(caption->Baseline() - top - BaselineBelowTop(ReportLabel::Style::Regular)));
    // The value label takes its name from the caption table, such as lblWEPKey(0), which is the
    // key SetValueTexts looks for.
    m_values.push_back(AddLabel(QString::fromLatin1(text.valueLabel), QRect(valueLeft, valueTop, valueRight - valueLeft, kRowPitch),
                                ReportLabel::Style::Regular));
}

int ReportPage::RowTop(ReportSection section, int row) const
{
    // Row 0 is at 225 and row n at 525 + (n - 1) × 225, so row 3 is at 975.
    if (section == ReportSection::Identity)
        return row == 0 ? kIdentityNameTop : kIdentityFirstRowTop + (row - 1) * kRowPitch;
    // A heading at 2000 puts row 2 at 2000 + 330 + 450 = 2780. A section with no heading counts
    // from the page top.
    const auto heading = std::find_if(m_headings.begin(), m_headings.end(),
                                      [section](const ReportHeading& h) { return h.section == section; });
    return (heading == m_headings.end() ? 0 : heading->top) + kFirstRowBelowHeading + row * kRowPitch;
}

int ReportPage::BandLeft() const { return kMargin; }

int ReportPage::BandRight() const { return m_geometry.page.width() - kMargin; }

int ReportPage::FootRule() const { return m_geometry.date.y() + kFootRuleBelowDate; }

int ReportPage::FirstBandTop() const
{
    // The first heading listed ends the top shading; with no headings, the shading reaches the
    // foot rule.
    return m_headings.empty() ? FootRule() : m_headings.front().top - kBandAboveHeading;
}

void ReportPage::DrawDecoration(QPainter& painter) const
{
    // Later fills cover earlier ones. Shading comes first, then the grey left strip and the
    // heading bands, then the black rules, so the rules lie on top.
    const int bandWidth = BandRight() - BandLeft();
    const QColor band = FormColour(kBandColour);
    const QColor shade = FormColour(kShadeColour);

    painter.fillRect(QRect(BandLeft(), kTopRule, bandWidth, FirstBandTop() - kTopRule), shade);
    // Below the first band, only the section caption columns are shaded, down to the foot rule.
    // valueX needs at least as many entries as captionX.
    for (std::size_t c = 0; c < m_geometry.captionX.size(); ++c) {
        const int left = m_geometry.captionX[c] - kStripBeforeCaption;
        const int right = m_geometry.valueX[c] - kStripBeforeCaption;
        painter.fillRect(QRect(left, FirstBandTop(), right - left, FootRule() - FirstBandTop()), shade);
    }
    painter.fillRect(QRect(BandLeft(), kTopRule, kLeftStripWidth, FootRule() - kTopRule), band);
    for (const ReportHeading& heading : m_headings) {
        const int top = heading.top - kBandAboveHeading;
        painter.fillRect(QRect(BandLeft(), top, bandWidth, kBandHeight), band);
        painter.fillRect(QRect(BandLeft(), top, bandWidth, kRuleThickness), Qt::black);
    }
    painter.fillRect(QRect(BandLeft(), kTopRule, bandWidth, kRuleThickness), Qt::black);
    painter.fillRect(QRect(BandLeft(), FootRule(), bandWidth, kRuleThickness), Qt::black);
}

void ReportPage::Draw(QPainter& painter) const
{
    // Labels are painted after the decoration so that text lies over the bands and shading.
    painter.fillRect(QRect(QPoint(0, 0), m_geometry.page), Qt::white);
    DrawDecoration(painter);
    for (const ReportLabel& label : m_labels)
        label.Draw(painter);
}

void ReportPage::Draw(QPainter& painter, const QRectF& target) const
{
    const QRectF place = FitPageRect(QSizeF(m_geometry.page), target);
    painter.save();
    painter.translate(place.topLeft());
    painter.scale(place.width() / m_geometry.page.width(), place.height() / m_geometry.page.height());
    Draw(painter);
    painter.restore();
}

QImage ReportPage::ScreenImage() const
{
    // At 15 twips to the pixel, a page 12240 twips wide gives an image 816 pixels wide.
    QImage image(TwipsToPixels(m_geometry.page.width()), TwipsToPixels(m_geometry.page.height()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    Draw(painter, QRectF(image.rect()));
    return image;
}

QRectF FitPageRect(const QSizeF& page, const QRectF& target)
{
    // An empty page or target gives a zero-size rectangle at the target's corner, which also keeps
    // the divisions below from dividing by zero.
    if (page.isEmpty() || target.isEmpty())
        return {target.topLeft(), QSizeF(0, 0)};
    // A page of 12000 × 15000 in a 600 × 600 target gives scale min(0.05, 0.04) = 0.04 and size
    // 480 × 600. Its left edge is 60 in from the target's, and its top is at the target's top.
    const double scale = std::min(target.width() / page.width(), target.height() / page.height());
    const QSizeF size = page * scale;
    return {QPointF(target.left() + (target.width() - size.width()) / 2, target.top()), size};
}

}  // namespace vl::app
