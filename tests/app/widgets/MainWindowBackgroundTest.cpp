/*
 * Tests how the main window's background is chosen from the program options. Colour values become
 * a QColor either as red, green and blue bytes or as system colours read from a palette. The
 * colour option is rounded to a 32-bit Long, and only listed pictures are drawn.
 * ApplyMainWindowBackground writes the result into a widget's palette. The fixture changes the
 * shared program options and restores them after each test.
 */
#include "widgets/MainWindowBackground.h"

#include "program/AppState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSet>
#include <QWidget>

#include <cmath>
#include <limits>

namespace vl::app {
namespace {

TEST(MainWindowBackground, ColourValuesConvertExactlyOrFromThePalette) {
    // Each palette role gets a distinct colour so the test can see which role a system index
    // selects.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Base, QColor(4, 5, 6));
    palette.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(7, 8, 9));
    struct Case {
        const char* name;
        qint64 value;
        std::optional<QColor> expected;
    };
    // Values up to 24 bits read as 0xBBGGRR, so 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    // -2147483633 and 0x8000000F are the same 32 bits and both pick the Button role. 0x18000000F
    // has those same low 32 bits plus a higher bit, so it names no colour.
    const Case cases[] = {
        {"red is the low byte", 0x0000FF, QColor(255, 0, 0)},
        {"blue is the high byte", 0xFF0000, QColor(0, 0, 255)},
        {"each byte in place", 0x123456, QColor(0x56, 0x34, 0x12)},
        {"black", 0, QColor(0, 0, 0)},
        {"button face as a signed Long", -2147483633, QColor(1, 2, 3)},
        {"button face as unsigned", 0x8000000F, QColor(1, 2, 3)},
        {"window background", 0x80000005, QColor(4, 5, 6)},
        {"last system colour", 0x80000018, QColor(7, 8, 9)},
        {"system index past the table", 0x80000019, std::nullopt},
        {"above 24 bits", 0x01000000, std::nullopt},
        {"negative, not a system colour", -1, std::nullopt},
        {"beyond 32 bits", 0x18000000FLL, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorFromValue(c.value, palette), c.expected);
    }
}

TEST(MainWindowBackground, ColourOptionRoundsHalvesToEven) {
    struct Case {
        double option;
        std::optional<qint32> expected;
    };
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 2147483647.4
    // rounds into the Long range, while 2147483648.0, -2147483649.0, NaN and infinity give no
    // value.
    const Case cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.6, 3}, {-2147483633.0, -2147483633},
        {2147483647.4, 2147483647}, {2147483648.0, std::nullopt}, {-2147483649.0, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt}, {INFINITY, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(ColorValueFromOption(c.option), c.expected);
    }
}

TEST(MainWindowBackground, PicturesAreDrawnAndOnlyListedOnesExist) {
    ASSERT_EQ(BackgroundPictureCount(), 1);
    EXPECT_TRUE(BackgroundPicture(0).isNull());
    EXPECT_TRUE(BackgroundPicture(2).isNull());
    const QImage image = BackgroundPicture(1).toImage();
    ASSERT_EQ(image.size(), kBackgroundSize);
    // Sampling every seventh pixel in both directions is enough to tell a drawn picture from a
    // flat fill.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 50);  // a drawn picture, not a flat fill
}

class ApplyBackground : public ::testing::Test {
protected:
    // Restores the options copied when the fixture was built, so no test's settings reach the next
    // test.
    void TearDown() override { ProgramState().options = saved; }

    // Both options are written to the program state before ApplyMainWindowBackground reads them
    // from there.
    void Apply(qint32 background, double formColor) {
        ProgramState().options.glngBackground = background;
        ProgramState().options.gdblFormColor = formColor;
        ApplyMainWindowBackground(window);
    }

    QBrush WindowBrush() const { return window.palette().brush(QPalette::Window); }

    ProgramOptions saved = ProgramState().options;
    QWidget window;
};

TEST_F(ApplyBackground, PictureOrColourFromTheOptions) {
    // Picture 1 is set as a texture brush and the window fills its own background. With picture 0,
    // 0x00FF00 gives pure green, the middle byte.
    Apply(1, ProgramOptions::kFormColorSystemButtonFace);
    EXPECT_EQ(WindowBackgroundPicture(window), 1);
    EXPECT_FALSE(WindowBrush().texture().isNull());
    EXPECT_TRUE(window.autoFillBackground());

    Apply(0, 0x00FF00);
    EXPECT_EQ(WindowBackgroundPicture(window), 0);
    EXPECT_TRUE(WindowBrush().texture().isNull());
    EXPECT_EQ(WindowBrush().color(), QColor(0, 255, 0));

    Apply(0, ProgramOptions::kFormColorSystemButtonFace);
    EXPECT_EQ(WindowBrush().color(), QApplication::palette(&window).color(QPalette::Active, QPalette::Button));
}

TEST_F(ApplyBackground, UnknownPictureOrColourLeavesWhatWasThere) {
    Apply(0, 0x0000FF);
    // 0x0000FF is red. Picture 5 does not exist, so the call changes nothing, not even the colour
    // passed with it.
    Apply(5, 0x00FF00);  // no such picture: the red colour stays
    EXPECT_EQ(WindowBackgroundPicture(window), 0);
    EXPECT_EQ(WindowBrush().color(), QColor(255, 0, 0));

    Apply(1, 0);
    Apply(-3, 0);  // no such picture: picture 1 stays
    EXPECT_EQ(WindowBackgroundPicture(window), 1);
    EXPECT_FALSE(WindowBrush().texture().isNull());

    // 0x7000000 is above 24 bits and not a system colour, so the picture is removed and the red
    // set earlier shows.
    Apply(0, 0x7000000);  // names no colour: the picture goes, the earlier back colour shows
    EXPECT_EQ(WindowBackgroundPicture(window), 0);
    EXPECT_TRUE(WindowBrush().texture().isNull());
    EXPECT_EQ(WindowBrush().color(), QColor(255, 0, 0));

    Apply(0, 1e300);  // does not fit a Long
    EXPECT_EQ(WindowBrush().color(), QColor(255, 0, 0));
}

}  // namespace
}  // namespace vl::app
