/*
 * Sets the main window's background from the program options, either to a picture drawn in code or
 * to a colour decoded from a stored colour value. The window itself holds the state: one dynamic
 * property records the picture index it shows and another its own back colour. Every change goes
 * through the palette's Window brush with auto-fill on. ApplyMainWindowBackground reads the
 * options and then either shows a picture, which saves the back colour first, or removes the
 * picture, turns the Double option into a 32-bit value and decodes it into an exact RGB colour or
 * a palette system colour.
 */
#include "widgets/MainWindowBackground.h"

#include "program/AppState.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariant>
#include <QWidget>

#include <array>
#include <cfenv>
#include <cmath>
#include <limits>

namespace vl::app {
namespace {

// The high bit of a 32-bit value marks a system colour; the low part, once this is subtracted, is
// the index into kSystemColors.
constexpr qint64 kSystemColorFlag = 0x80000000LL;

// A palette group and role. Its position in kSystemColors is the nn of an &H800000nn value, so the
// entries must keep their order: 25 of them, for nn 0 to 24.
struct SystemColor {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// The system colours by index, as the palette holds them.
constexpr std::array<SystemColor, 25> kSystemColors{{
    {QPalette::Active, QPalette::Mid},              // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 desktop
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},      // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu bar
    {QPalette::Active, QPalette::Base},             // 5 window background
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Inactive, QPalette::Window},         // 11 inactive border
    {QPalette::Active, QPalette::Dark},             // 12 application workspace
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlight text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText},// 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 tooltip text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 tooltip background
}};

// The window keeps its picture index and its own back colour as properties, so that removing the
// picture can show the back colour again.
constexpr const char* kPictureProperty = "vlBackgroundPicture";
constexpr const char* kBackColorProperty = "vlBackColor";

// Before any back colour has been stored, the palette's Window colour stands in for it. Once the
// property exists, it wins even while a picture brush fills the palette.
QColor BackColorOf(const QWidget& window) {
    const QVariant stored = window.property(kBackColorProperty);
    return stored.isValid() ? stored.value<QColor>() : window.palette().color(QPalette::Window);
}

// Auto-fill must be on, or the widget would not paint the Window brush behind its children.
void PaintWindow(QWidget& window, const QBrush& brush) {
    QPalette palette = window.palette();
    palette.setBrush(QPalette::Window, brush);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
}

// The back colour is saved before the palette brush is replaced. After the replacement, the
// palette's Window entry holds the picture, and a later RemovePicture would have no colour to
// restore. A second call keeps the colour saved by the first.
void ShowPicture(QWidget& window, int index, const QPixmap& picture) {
    window.setProperty(kBackColorProperty, BackColorOf(window));
    window.setProperty(kPictureProperty, index);
    PaintWindow(window, QBrush(picture));
}

// Index 0 is the "no picture" value that WindowBackgroundPicture reports and SetBackColor tests.
void RemovePicture(QWidget& window) {
    window.setProperty(kPictureProperty, 0);
    PaintWindow(window, BackColorOf(window));
}

// The colour is always stored, but it is painted only when no picture is showing. A colour set
// under a picture appears once RemovePicture runs.
void SetBackColor(QWidget& window, const QColor& color) {
    window.setProperty(kBackColorProperty, color);
    if (WindowBackgroundPicture(window) == 0)
        PaintWindow(window, color);
}

// A quiet network motif: a soft blue field, a few linked nodes in the lower left, beside the panels, and a
// light wave along the bottom, so the panels laid over the window stay easy to read.
QPixmap DrawNetworkBackground() {
    // Drawn afresh on every call at the fixed kBackgroundSize. The opaque gradient fill below
    // covers the pixmap's uninitialised contents.
    QPixmap picture(kBackgroundSize);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(kBackgroundSize));

    QLinearGradient field(area.topLeft(), area.bottomRight());
    field.setColorAt(0.0, QColor(0xF2, 0xF6, 0xFB));
    field.setColorAt(0.6, QColor(0xDC, 0xE6, 0xF2));
    field.setColorAt(1.0, QColor(0xC4, 0xD4, 0xE8));
    painter.fillRect(area, field);

    // A translucent glow centred at 15% of the width and 70% of the height, fading to fully
    // transparent at its radius. It lightens the area behind the nodes.
    QRadialGradient glow(QPointF(area.width() * 0.15, area.height() * 0.70), area.width() * 0.45);
    glow.setColorAt(0.0, QColor(255, 255, 255, 110));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(area, glow);

    // Node positions are fractions of the picture's width and height, and each link is a pair of
    // indices into kNodes. Every index must stay below 9.
    static constexpr std::array<QPointF, 9> kNodes{{{0.05, 0.56}, {0.14, 0.50}, {0.22, 0.58},
                                                     {0.09, 0.68}, {0.19, 0.72}, {0.25, 0.66},
                                                     {0.06, 0.82}, {0.16, 0.86}, {0.23, 0.80}}};
    static constexpr std::array<std::pair<int, int>, 12> kLinks{{{0, 1}, {1, 2}, {0, 3}, {1, 3},
                                                                 {3, 4}, {2, 4}, {2, 5}, {4, 5},
                                                                 {4, 6}, {6, 7}, {5, 7}, {3, 8}}};
    // Scales a node to pixels. For example, node 0 at (0.05, 0.56) on 538×496 lands at (26.9,
    // 277.76).
    const auto at = [&](int i) { return QPointF(kNodes[static_cast<std::size_t>(i)].x() * area.width(),
                                                kNodes[static_cast<std::size_t>(i)].y() * area.height()); };
    painter.setPen(QPen(QColor(0x7A, 0x98, 0xC0, 90), 1.2));
    for (const auto& [from, to] : kLinks)
        painter.drawLine(at(from), at(to));
    for (int i = 0; i < static_cast<int>(kNodes.size()); ++i) {
        painter.setPen(QPen(QColor(0x5C, 0x80, 0xB0, 130), 1.0));
        painter.setBrush(QColor(0xFF, 0xFF, 0xFF, 170));
        painter.drawEllipse(at(i), 5.0, 5.0);
    }

    // The wave's top edge is a cubic curve from 93% of the height at the left to 90% at the right.
    // The path then runs down to the bottom corners and closes, so the fill covers everything
    // below the curve.
    QPainterPath wave(QPointF(0, area.height() * 0.93));
    wave.cubicTo(QPointF(area.width() * 0.30, area.height() * 0.86), QPointF(area.width() * 0.60, area.height() * 1.0),
                 QPointF(area.width(), area.height() * 0.90));
    wave.lineTo(area.bottomRight());
    wave.lineTo(area.bottomLeft());
    wave.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x5C, 0x80, 0xB0, 40));
    painter.drawPath(wave);
    return picture;
}

}  // namespace

std::optional<QColor> ColorFromValue(qint64 value, const QPalette& palette) {
    // Byte 0 is red, byte 1 green and byte 2 blue. For example, 0x123456 gives red 0x56, green
    // 0x34 and blue 0x12.
    if (value >= 0 && value <= 0xFFFFFF)
        return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                      static_cast<int>((value >> 16) & 0xFF));
    // Negative values down to the qint32 minimum are accepted as the bit patterns of 32-bit words.
    // Anything wider is rejected.
    if (value < std::numeric_limits<qint32>::min() || value > 0xFFFFFFFFLL)
        return std::nullopt;
    // Masking turns a negative qint32 into its unsigned pattern. For example, -2147483643 masks to
    // 0x80000005, giving index 5 (Active Base). Values from 0x1000000 to 0x7FFFFFFF give a
    // negative index and are refused.
    const qint64 index = (value & 0xFFFFFFFFLL) - kSystemColorFlag;
    if (index < 0 || index >= static_cast<qint64>(kSystemColors.size()))
        return std::nullopt;
    const SystemColor& system = kSystemColors[static_cast<std::size_t>(index)];
    return palette.color(system.Group, system.Role);
}

std::optional<qint32> ColorValueFromOption(double option) {
    if (!std::isfinite(option))
        return std::nullopt;
    // The rounding mode is forced to nearest, so ties go to even (2.5 gives 2, 3.5 gives 4). It is
    // then restored, so nothing else sees the change.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double nearest = std::nearbyint(option);
    std::fesetround(previous);
    // This is checked after rounding, so 2147483647.4 is still accepted.
    if (nearest < std::numeric_limits<qint32>::min() || nearest > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(nearest);
}

int BackgroundPictureCount() { return 1; }

QPixmap BackgroundPicture(int index) {
    // Only index 1 exists, so every other value, including 0 and negatives, yields a null pixmap.
    if (index < 1 || index > BackgroundPictureCount())
        return {};
    return DrawNetworkBackground();
}

// A window that never had the property gets 0 from toInt, the same as "no picture".
int WindowBackgroundPicture(const QWidget& window) { return window.property(kPictureProperty).toInt(); }

void ApplyMainWindowBackground(QWidget& window) {
    const ProgramOptions& options = ProgramState().options;
    // This returns whether or not the picture was shown. An index with no picture therefore leaves
    // both the picture and the colour untouched.
    if (options.glngBackground != 0) {
        const QPixmap picture = BackgroundPicture(options.glngBackground);
        if (!picture.isNull())
            ShowPicture(window, options.glngBackground, picture);
        return;
    }
    // The picture is removed before the colour option is read. Even when that option names no
    // colour, the window returns to its saved back colour.
    RemovePicture(window);
    const std::optional<qint32> value = ColorValueFromOption(options.gdblFormColor);
    if (!value)
        return;
    // System colours are read from the application palette for this widget's class.
    if (const std::optional<QColor> color = ColorFromValue(*value, QApplication::palette(&window)))
        SetBackColor(window, *color);
}

}  // namespace vl::app
