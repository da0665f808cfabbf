#pragma once

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QSize>
#include <QtGlobal>

#include <optional>

class QWidget;

namespace vl::app {

// The colour a stored colour value names: &H00BBGGRR (0 to &HFFFFFF) is that exact colour;
// &H800000nn is the system colour nn (nn 0 to 24), taken from `palette`. Any other value names no
// colour.
std::optional<QColor> ColorFromValue(qint64 value, const QPalette& palette);

// A stored colour option (a Double) as a colour value: the nearest 32-bit integer, halves to
// even; nothing when it is not a number or lies outside the 32-bit range.
std::optional<qint32> ColorValueFromOption(double option);

// The main window's background pictures, drawn in code at the window's client size. An index
// outside the list (1-based) gives a null pixmap.
inline constexpr QSize kBackgroundSize{538, 496};
int BackgroundPictureCount();
QPixmap BackgroundPicture(int index);

// The picture index the window shows now (0 when it shows its back colour).
int WindowBackgroundPicture(const QWidget& window);

// Paints `window` from the options glngBackground and gdblFormColor: a non-zero glngBackground
// shows that picture of the list (an index the list does not hold leaves the window as it was);
// 0 removes the picture and shows the colour of gdblFormColor (a value that names no colour
// leaves the back colour as it was).
void ApplyMainWindowBackground(QWidget& window);

}  // namespace vl::app
