#pragma once

#include "program/RegistrySettings.h"

#include "platform/Twips.h"

#include <QRect>
#include <QSizeF>

class QWidget;

namespace vl::app {

// The main window's fixed outer size in twips.
inline constexpr QSizeF kMainWindowSizeTwips{8070.0, 7440.0};

// Where the main window goes when it loads, in twips relative to the screen's top-left corner:
// the stored position, centred on the screen instead when either stored edge is 0 or less, or
// when the left edge is at or beyond the screen's width or the top edge beyond its height.
MainWindowPosition PlaceOnLoad(MainWindowPosition stored, QSizeF windowTwips, QSizeF screenTwips);

// Keeps a window that is being resized (and is not being restored after a lost connection) on
// the screen: a top edge below the screen's height moves to half that height, a left edge right
// of the screen's width to half that width. Other edges stay.
MainWindowPosition KeepOnScreen(MainWindowPosition current, QSizeF screenTwips);

// The same on a real window, given the screen's geometry in pixels (twips convert at 15 per
// pixel, positions are relative to the screen's origin).
void PlaceMainWindowOnLoad(QWidget& window, MainWindowPosition stored, const QRect& screen);
void KeepMainWindowOnScreen(QWidget& window, const QRect& screen);
// The window's left and top edge in twips relative to the screen, as the settings store keeps it.
MainWindowPosition MainWindowPositionOf(const QWidget& window, const QRect& screen);

}  // namespace vl::app
