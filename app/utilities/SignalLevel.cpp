/*
 * Draws the signal bar on the label's own background colour, with full-height black marks and no
 * frame. The bar and the marks share ScaleX, which maps a level 0 to 92 across the width by
 * integer division.
 */
#include "utilities/SignalLevel.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace vl::app {

namespace SignalLevel {

QColor BarColor(qint32 value)
{
    if (value >= kGreenFrom)
        return QColor(0, 255, 0);
    if (value >= kYellowFrom)
        return QColor(255, 255, 0);
    return QColor(255, 0, 0);
}

}  // namespace SignalLevel

namespace {

// The x position of a level 0 .. 92 on a box `width` pixels wide.
int ScaleX(qint32 level, int width)
{
    // The 64-bit product cannot overflow, and the division truncates: level 52 on 184 pixels gives
    // 104.
    return static_cast<int>((static_cast<qint64>(level) * width) / SignalLevel::kScale);
}

void DrawMark(QPainter& painter, qint32 at, const QSize& size)
{
    if (at == SignalLevel::kNoMark)
        return;
    const qint64 level = static_cast<qint64>(at) - SignalLevel::kMinimum;
    if (level < 0 || level > SignalLevel::kScale)
        return;  // off the scale: nothing visible to draw
    // A mark at -10 would land at x equal to the width, one past the last column, so it is pulled
    // back to width-1.
    const int x = qMin(ScaleX(static_cast<qint32>(level), size.width()), size.width() - 1);
    painter.fillRect(QRect(x, 0, 1, size.height()), Qt::black);
}

}  // namespace

bool DU_AdjustSignalLevel(QLabel* box, qint32& value, qint32 high, qint32 low)
{
    value = qBound(SignalLevel::kMinimum, value, SignalLevel::kMaximum);
    if (!box)
        return true;

    const QSize size = box->contentsRect().size();
    // With no room to draw, the previous picture is still removed.
    if (size.isEmpty()) {
        box->setPixmap(QPixmap());
        return true;
    }
    QPixmap picture(size);
    // Filled with the label's background colour, so the unfilled part of the scale matches the
    // box.
    picture.fill(box->palette().color(box->backgroundRole()));
    QPainter painter(&picture);
    const int barWidth = ScaleX(value - SignalLevel::kMinimum, size.width());
    painter.fillRect(QRect(0, 0, barWidth, size.height()), SignalLevel::BarColor(value));
    DrawMark(painter, high, size);
    DrawMark(painter, low, size);
    painter.end();
    box->setPixmap(picture);
    return true;
}

}  // namespace vl::app
