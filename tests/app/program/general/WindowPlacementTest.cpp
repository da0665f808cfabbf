/*
 * Tests how the main window's position, kept in twips, is checked when the program loads and when
 * it is resized, first as pure functions on a 1920 x 1080 pixel screen and then on a real QWidget.
 * PlaceOnLoad either keeps a stored position or centres the window. KeepOnScreen pulls back only
 * an edge that lies past the screen's size. The last test checks that the widget functions convert
 * twips to pixels and place the window relative to the top-left corner of a screen that does not
 * start at the origin.
 */
#include "program/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace vl::app {
namespace {

// A 1920 x 1080 pixel screen: 28800 x 16200 twips.
constexpr QSizeF kScreen{28800.0, 16200.0};
// Centre of the screen for a window of 8070 x 7440 twips: left (28800 - 8070) / 2 = 10365, top
// (16200 - 7440) / 2 = 4380, the same pair the real-window test reads back.
constexpr MainWindowPosition kCentre{28800.0f / 2 - 8070.0f / 2, 16200.0f / 2 - 7440.0f / 2};

TEST(WindowPlacement, OnLoadKeepsAGoodPositionAndCentresTheRest) {
    struct Case {
        const char* name;
        MainWindowPosition stored;
        MainWindowPosition expected;
    };
    // The cases fix the bounds: a left or top of 0 or less centres the window, left must stay
    // below the width (28799 kept, 28800 centred), while top may equal the height (16200 kept,
    // 16201 centred).
    const Case cases[] = {
        {"nothing stored", {0, 0}, kCentre},
        {"left 0 is enough", {0, 500}, kCentre},
        {"top 0 is enough", {500, 0}, kCentre},
        {"negative left", {-100, 900}, kCentre},
        {"on screen stays", {1500, 900}, {1500, 900}},
        {"left at the screen width", {28800, 900}, kCentre},
        {"left just inside", {28799, 900}, {28799, 900}},
        {"top at the screen height stays", {900, 16200}, {900, 16200}},
        {"top beyond the screen height", {900, 16201}, kCentre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceOnLoad(c.stored, kMainWindowSizeTwips, kScreen), c.expected);
    }
}

TEST(WindowPlacement, ResizeBringsAnEdgeBeyondTheScreenBack) {
    struct Case {
        const char* name;
        MainWindowPosition current;
        MainWindowPosition expected;
    };
    // An edge past the screen size is moved to half that size (16201 becomes 16200 / 2 = 8100,
    // 30000 becomes 28800 / 2 = 14400), an edge equal to the size stays, and negative edges are
    // not changed.
    const Case cases[] = {
        {"on screen stays", {1500, 900}, {1500, 900}},
        {"edges at the screen size stay", {28800, 16200}, {28800, 16200}},
        {"top below the screen", {1500, 16201}, {1500, 8100}},
        {"left right of the screen", {30000, 900}, {14400, 900}},
        {"both", {30000, 20000}, {14400, 8100}},
        {"negative edges are left alone", {-500, -500}, {-500, -500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeepOnScreen(c.current, kScreen), c.expected);
    }
}

// At 1920 px for 28800 twips there are 15 twips per pixel, so 8070 x 7440 gives 538 x 496, the
// centre 10365, 4380 gives 691, 292, and 1500, 900 gives 100, 60, each added to the screen's
// origin.
TEST(WindowPlacement, RealWindowIsSizedAndPlacedOnItsScreen) {
    QWidget window;
    const QRect screen(1920, 40, 1920, 1080);  // a second screen right of the first
    PlaceMainWindowOnLoad(window, {0, 0}, screen);
    EXPECT_EQ(window.size(), QSize(538, 496));
    EXPECT_EQ(window.pos(), QPoint(1920 + 691, 40 + 292));
    EXPECT_EQ(MainWindowPositionOf(window, screen), (MainWindowPosition{10365, 4380}));

    PlaceMainWindowOnLoad(window, {1500, 900}, screen);
    EXPECT_EQ(window.pos(), QPoint(1920 + 100, 40 + 60));

    // 2000 px is 30000 twips, past the 28800 width, so left becomes 14400 twips, which is 960 px;
    // the top of 100 px stays.
    window.move(screen.x() + 2000, screen.y() + 100);
    KeepMainWindowOnScreen(window, screen);
    EXPECT_EQ(window.pos(), QPoint(1920 + 960, 40 + 100));
}

}  // namespace
}  // namespace vl::app
