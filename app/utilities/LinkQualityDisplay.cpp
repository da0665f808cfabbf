/*
 * Draws the link-quality bars into label pictures, the frames of the scanning animation, and the
 * tone pitch for an SNR. The three DU_ procedures pass a BarKind to AdjustLevel. AdjustLevel
 * clamps the value and picks its colour. It then fills a transparent picture from the left edge,
 * lays the black frame over it, adds the high and low marks, and sets the picture on the label.
 * BarScale maps the 92-by-10 bar scale to pixels for both the fill and the marks, so they share
 * one rounding.
 */
#include "utilities/LinkQualityDisplay.h"

#include <QLabel>
#include <QPainter>

#include <cmath>

namespace vl::app {

namespace LinkQuality {

namespace {

constexpr int kFrameWidth = 2;  // pixels
constexpr int kMarkWidth = 1;

// The scale's coordinates on a picture of `size` pixels, y pointing up.
class BarScale {
public:
    explicit BarScale(QSize size) : m_size(size) {}

    // Scales, then floors: on a 184-pixel-wide picture, x 52 gives column 104.
    int X(qint64 x) const { return static_cast<int>(std::floor(static_cast<double>(x) * m_size.width() / kScaleWidth)); }
    // Flips y so that 10 is the top row: on a 20-pixel-high picture, Y(10) is 0, Y(6) is 8, Y(5)
    // is 10 and Y(1) is 18.
    int Y(double y) const { return static_cast<int>(std::floor((kScaleHeight - y) * m_size.height() / kScaleHeight)); }

private:
    QSize m_size;
};

// A bar picture: transparent where nothing is drawn, so the box's background shows.
QPixmap BlankPicture(const QLabel& box)
{
    // An empty contents rect gives a null pixmap, which the callers still set on the box.
    QPixmap picture(box.contentsRect().size());
    picture.fill(Qt::transparent);
    return picture;
}

// Four strips kFrameWidth thick along the edges; the callers draw them after the bar so they cover
// its ends.
void DrawFrame(QPainter& painter, QSize size)
{
    painter.fillRect(QRect(0, 0, size.width(), kFrameWidth), kBlack);
    painter.fillRect(QRect(0, size.height() - kFrameWidth, size.width(), kFrameWidth), kBlack);
    painter.fillRect(QRect(0, 0, kFrameWidth, size.height()), kBlack);
    painter.fillRect(QRect(size.width() - kFrameWidth, 0, kFrameWidth, size.height()), kBlack);
}

// A vertical line at x from y `from` up to y `to`; none outside the picture.
void DrawMark(QPainter& painter, const BarScale& scale, QSize size, qint64 x, double from, double to)
{
    const int column = scale.X(x);
    // A mark whose column falls past either edge is dropped rather than drawn at the border.
    if (column < 0 || column >= size.width())
        return;
    const int top = scale.Y(to);
    const int bottom = scale.Y(from);
    // In the 20-pixel example a high mark covers rows 0 to 8 and a low mark rows 10 to 18, leaving
    // row 9 between them.
    painter.fillRect(QRect(column, top, kMarkWidth, bottom - top + 1), kBlack);
}

// A bar's value range, the offset that moves the range's lower end to scale x 0, and its colour
// function.
struct BarKind {
    qint32 lower;
    qint32 upper;
    qint32 offset;
    QColor (*colour)(qint32 level);
};

constexpr BarKind kSignalBar{kLevelLower, kLevelUpper, kLevelOffset, &SignalBarColor};
constexpr BarKind kNoiseBar{kLevelLower, kLevelUpper, kLevelOffset, &NoiseBarColor};
constexpr BarKind kSNRBar{kSNRLower, kSNRUpper, kSNROffset, &SNRBarColor};

bool AdjustLevel(const BarKind& kind, QLabel* box, qint32& value, qint32 high, qint32 low)
{
    // Clamped before the null-box check, so the caller's variable is limited even when nothing is
    // drawn; signal -120 becomes -102, which is x 0, an empty bar.
    value = qBound(kind.lower, value, kind.upper);
    const qint32 x = value + kind.offset;
    const QColor colour = kind.colour(value);
    if (!box)
        return true;
    QPixmap picture = BlankPicture(*box);
    if (!picture.isNull()) {
        const QSize size = picture.size();
        const BarScale scale(size);
        QPainter painter(&picture);
        // Signal -50 gives x 52, so on a 184-pixel picture columns 0 to 103 are coloured.
        painter.fillRect(QRect(0, 0, scale.X(x), size.height()), colour);
        DrawFrame(painter, size);
        // The high mark stands in the upper half, the low mark in the lower half.
        if (high != kNoMark)
            DrawMark(painter, scale, size, qint64{high} + kind.offset, 6, 10);
        // The marks use the bar's own x mapping, so a mark at the current value lands on the first
        // column right of the fill.
        if (low != kNoMark)
            DrawMark(painter, scale, size, qint64{low} + kind.offset, 1, 5);
    }
    // Set even when the picture is null, so an empty box loses its previous drawing.
    box->setPixmap(picture);
    return true;
}

// One frame of the animation: a mast sending 0 to 3 waves to each side.
void DrawScanningFrame(QPainter& painter, int waves)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF top(12.5, 9.5);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.drawLine(QPointF(12.5, 11), QPointF(12.5, 30));
    painter.drawLine(QPointF(7.5, 30), QPointF(17.5, 30));
    painter.setBrush(QColor(200, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(top, 2.5, 2.5);
    painter.setBrush(Qt::NoBrush);
    // All three arcs are drawn in every frame, with the waves not yet sent in a pale colour, so
    // the figure keeps its size. The radii are 5.5, 8.5 and 11.5 around the red tip.
    for (int wave = 1; wave <= 3; ++wave) {
        const bool sent = wave <= waves;
        painter.setPen(QPen(sent ? QColor(0, 90, 200) : QColor(200, 210, 225), 1.5));
        const double r = 2.5 + 3.0 * wave;
        const QRectF circle(top.x() - r, top.y() - r, 2 * r, 2 * r);
        // Angles are in sixteenths of a degree: -45 to +45 degrees is the right-hand arc, and 135
        // to 225 the left.
        painter.drawArc(circle, -45 * 16, 90 * 16);   // right
        painter.drawArc(circle, 135 * 16, 90 * 16);  // left
    }
}

}  // namespace

QColor SignalBarColor(qint32 level)
{
    if (level >= -86)
        return kGreen;
    if (level >= -92)
        return kYellow;
    return kRed;
}

QColor NoiseBarColor(qint32) { return kNoiseBlue; }

QColor SNRBarColor(qint32 snr)
{
    if (snr >= 14)
        return kGreen;
    if (snr >= 5)
        return kYellow;
    return kRed;
}

int ToneFrequency(qint32 snr)
{
    struct Step {
        qint32 upTo;
        int frequency;
    };
    // The first step whose bound is at or above the SNR gives the pitch: 12 gives 220, and a
    // negative SNR gives 40. From 110 upward each step is one octave.
    static constexpr Step kSteps[] = {{5, 40}, {10, 110}, {15, 220}, {20, 440}, {25, 880}, {30, 1760}};
    for (const Step& step : kSteps)
        if (snr <= step.upTo)
            return step.frequency;
    // Any SNR above 30.
    return 3520;
}

QPixmap ScanningPicture(int frame)
{
    QPixmap picture(kScanningPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The frame is clamped to 1..4 first, so frame 1 (or less) shows no waves and frame 4 (or
    // more) shows all three.
    DrawScanningFrame(painter, qBound(1, frame, kScanningFrames) - 1);
    return picture;
}

void ClearPicture(QLabel* box)
{
    // A null pixmap removes the drawing, and the label's background shows.
    if (box)
        box->setPixmap(QPixmap());
}

void SetPictureBackColor(QLabel* box, const QColor& color)
{
    if (!box)
        return;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, color);
    box->setPalette(palette);
    // Without auto-fill the label does not paint its Window colour behind the picture's
    // transparent parts.
    box->setAutoFillBackground(true);
}

void DrawBarFrame(QLabel* box)
{
    if (!box)
        return;
    QPixmap picture = BlankPicture(*box);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        DrawFrame(painter, picture.size());
    }
    box->setPixmap(picture);
}

}  // namespace LinkQuality

// The three wrappers differ only in the BarKind, which supplies the range, offset and colour.
bool DU_AdjustSignalLevel(QLabel* box, qint32& value, qint32 high, qint32 low)
{
    return LinkQuality::AdjustLevel(LinkQuality::kSignalBar, box, value, high, low);
}

bool DU_AdjustNoiseLevel(QLabel* box, qint32& value, qint32 high, qint32 low)
{
    return LinkQuality::AdjustLevel(LinkQuality::kNoiseBar, box, value, high, low);
}

bool DU_AdjustSNRLevel(QLabel* box, qint32& value, qint32 high, qint32 low)
{
    return LinkQuality::AdjustLevel(LinkQuality::kSNRBar, box, value, high, low);
}

}  // namespace vl::app
