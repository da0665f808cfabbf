/*
 * Decides where the main window goes on load and keeps it on screen while it resizes. PlaceOnLoad
 * and KeepOnScreen work purely in twips. The QWidget functions around them convert between pixels
 * and twips at kTwipsPerPixel and place the window relative to the screen's origin.
 */
#include "program/WindowPlacement.h"

#include <QWidget>

#include <cmath>

namespace vl::app {
namespace {

// Halves both sizes. For example, an 8070 by 7440 window on a 19200 by 16200 twip screen (1280 by
// 1080 pixels) lands at 5565, 4380.
MainWindowPosition Centred(QSizeF windowTwips, QSizeF screenTwips) {
    return {static_cast<float>(screenTwips.width() / 2 - windowTwips.width() / 2),
            static_cast<float>(screenTwips.height() / 2 - windowTwips.height() / 2)};
}

int ToPixels(double twips) { return TwipsToPixels(twips); }

QSizeF ToTwips(QSize pixels) { return QSizeF(pixels) * kTwipsPerPixel; }

void MoveTo(QWidget& window, MainWindowPosition position, const QRect& screen) {
    window.move(screen.x() + ToPixels(position.Left), screen.y() + ToPixels(position.Top));
}

}  // namespace

MainWindowPosition PlaceOnLoad(MainWindowPosition stored, QSizeF windowTwips, QSizeF screenTwips) {
    MainWindowPosition position = stored;
    // The checks run in turn: first a non-positive edge, then an edge past the screen. Left fails
    // at equal to the width or more, top only when greater than the height.
    if (position.Left <= 0 || position.Top <= 0)
        position = Centred(windowTwips, screenTwips);
    if (position.Left >= screenTwips.width() || position.Top > screenTwips.height())
        position = Centred(windowTwips, screenTwips);
    return position;
}

MainWindowPosition KeepOnScreen(MainWindowPosition current, QSizeF screenTwips) {
    MainWindowPosition position = current;
    if (position.Top > screenTwips.height())
        position.Top = static_cast<float>(screenTwips.height() / 2);
    if (position.Left > screenTwips.width())
        position.Left = static_cast<float>(screenTwips.width() / 2);
    return position;
}

void PlaceMainWindowOnLoad(QWidget& window, MainWindowPosition stored, const QRect& screen) {
    window.resize(ToPixels(kMainWindowSizeTwips.width()), ToPixels(kMainWindowSizeTwips.height()));
    MoveTo(window, PlaceOnLoad(stored, kMainWindowSizeTwips, ToTwips(screen.size())), screen);
}

void KeepMainWindowOnScreen(QWidget& window, const QRect& screen) {
    const MainWindowPosition current = MainWindowPositionOf(window, screen);
    const MainWindowPosition kept = KeepOnScreen(current, ToTwips(screen.size()));
    // The window moves only when an edge was pulled in, so a window already on screen stays where
    // it is.
    if (kept != current)
        MoveTo(window, kept, screen);
}

MainWindowPosition MainWindowPositionOf(const QWidget& window, const QRect& screen) {
    // Positions are relative to the screen's origin. On a screen starting at x = 1920, a window at
    // x = 1950 is 30 pixels in, which is 450 twips.
    const QPoint relative = window.pos() - screen.topLeft();
    return {static_cast<float>(relative.x() * kTwipsPerPixel), static_cast<float>(relative.y() * kTwipsPerPixel)};
}

}  // namespace vl::app
