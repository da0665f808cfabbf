#pragma once

#include <QColor>
#include <QtGlobal>

class QLabel;

namespace vl::app {

namespace SignalLevel {
constexpr qint32 kMinimum = -102;  // dBm shown at the bar's start
constexpr qint32 kMaximum = -10;   // dBm shown at the bar's end
constexpr qint32 kScale = kMaximum - kMinimum;  // 92
constexpr qint32 kGreenFrom = -86;
constexpr qint32 kYellowFrom = -92;
constexpr qint32 kNoMark = 999;

// The bar's colour for a value already limited to the scale.
QColor BarColor(qint32 value);
}  // namespace SignalLevel

// Limits `value` in place to -102 .. -10, then draws the signal bar into `box`'s picture: a bar
// of length value + 102 on a 0 .. 92 scale across the box, and a mark at high + 102 and one at
// low + 102 unless that argument is 999. Always returns true.
bool DU_AdjustSignalLevel(QLabel* box, qint32& value, qint32 high, qint32 low);

}  // namespace vl::app
