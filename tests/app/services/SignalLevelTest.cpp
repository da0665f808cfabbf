/*
 * Tests DU_AdjustSignalLevel, which clamps a reading to the -102..-10 scale through its reference
 * argument and paints a bar, plus optional high and low marks, into a label's pixmap. The fixture
 * gives the label a fixed 184 by 10 size and reads back the pixmap as an image, so pixel length,
 * colour and mark positions can be checked. Bar length is (value + 102) * 2 pixels, and 999 passed
 * for high or low means no mark is drawn.
 */
#include "utilities/SignalLevel.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace vl::app {
namespace {

// A box 184 pixels wide: two pixels per step of the 0 .. 92 scale.
constexpr int kWidth = 184;
constexpr int kHeight = 10;

const QColor kGreen(0, 255, 0);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

class SignalLevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.setFixedSize(kWidth, kHeight);
        // The background is read from the label's own palette, so pixel checks compare against
        // whatever colour the style supplies.
        background = box.palette().color(box.backgroundRole());
    }

    // The bar is drawn into the label's pixmap, so the picture is taken from there.
    QImage picture() const { return box.pixmap().toImage(); }

    // Pixels from the left in the middle row that are not the background.
    static int painted(const QImage& img, const QColor& background)
    {
        int n = 0;
        while (n < img.width() && img.pixelColor(n, kHeight / 2) != background)
            ++n;
        return n;
    }

    QLabel box;
    QColor background;
};

struct BarRow {
    const char* name;
    qint32 value;
    qint32 limited;
    int length;  // pixels
    QColor colour;
};

TEST_F(SignalLevelTest, BarLengthAndColourFollowTheLimitedValue)
{
    // Length is (limited + 102) * 2, so -86 gives 16 * 2 = 32 and -93 gives 9 * 2 = 18. Green runs
    // down to -86, yellow covers -87 to -92, red is below that.
    const BarRow rows[] = {
        {"top of the scale", -10, -10, 184, kGreen},
        {"above the scale is limited", -3, -10, 184, kGreen},
        {"far above", INT32_MAX, -10, 184, kGreen},
        {"green down to -86", -86, -86, 32, kGreen},
        {"yellow from -87", -87, -87, 30, kYellow},
        {"yellow down to -92", -92, -92, 20, kYellow},
        {"red below -92", -93, -93, 18, kRed},
        {"bottom of the scale draws nothing", -102, -102, 0, kRed},
        {"below the scale is limited", -150, -102, 0, kRed},
        {"far below", INT32_MIN, -102, 0, kRed},
    };
    for (const BarRow& row : rows) {
        SCOPED_TRACE(row.name);
        qint32 value = row.value;
        // 999 for both high and low disables the marks, so only the bar is painted.
        EXPECT_TRUE(DU_AdjustSignalLevel(&box, value, 999, 999));
        EXPECT_EQ(value, row.limited);
        const QImage img = picture();
        ASSERT_EQ(img.size(), QSize(kWidth, kHeight));
        EXPECT_EQ(painted(img, background), row.length);
        if (row.length > 0) {
            // The top-left pixel and the bottom pixel of the last column show that the bar fills
            // the full height in one colour.
            EXPECT_EQ(img.pixelColor(0, 0), row.colour);
            EXPECT_EQ(img.pixelColor(row.length - 1, kHeight - 1), row.colour);
        }
        if (row.length < kWidth) {
            // The top-right pixel stays background, so nothing is drawn beyond a short bar.
            EXPECT_EQ(img.pixelColor(kWidth - 1, 0), background);
        }
    }
}

TEST_F(SignalLevelTest, ANewBarErasesTheOldOne)
{
    qint32 value = -10;
    DU_AdjustSignalLevel(&box, value, 999, 999);
    value = -80;
    DU_AdjustSignalLevel(&box, value, 999, 999);
    // -80 gives (-80 + 102) * 2 = 44 pixels, so none of the earlier full-width bar remains.
    EXPECT_EQ(painted(picture(), background), 44);
}

TEST_F(SignalLevelTest, MarksStandAtHighAndLowUnless999)
{
    // At -102 the bar is zero long, so every non-background column is a mark.
    qint32 value = -102;  // no bar, so only the marks are painted
    DU_AdjustSignalLevel(&box, value, -40, -80);
    const QImage img = picture();
    // A mark spans the full height, so it must differ from the background in both the top row and
    // the bottom row.
    auto isMark = [&](int x) {
        return img.pixelColor(x, 0) != background && img.pixelColor(x, kHeight - 1) != background;
    };
    std::vector<int> marks;
    for (int x = 0; x < kWidth; ++x)
        if (isMark(x))
            marks.push_back(x);
    EXPECT_EQ(marks, (std::vector<int>{(-80 + 102) * 2, (-40 + 102) * 2}));

    struct MarkRow {
        const char* name;
        qint32 high, low;
        std::vector<int> at;
    };
    const MarkRow rows[] = {
        {"no high mark", 999, -80, {44}},
        {"no low mark", -40, 999, {124}},
        {"neither", 999, 999, {}},
        {"top of the scale stays inside the box", -10, 999, {kWidth - 1}},
        {"off the scale draws nothing", 0, -500, {}},
    };
    for (const MarkRow& row : rows) {
        SCOPED_TRACE(row.name);
        value = -102;
        DU_AdjustSignalLevel(&box, value, row.high, row.low);
        const QImage shot = picture();
        std::vector<int> at;
        for (int x = 0; x < kWidth; ++x)
            if (shot.pixelColor(x, 0) != background)
                at.push_back(x);
        EXPECT_EQ(at, row.at);
    }
}

TEST(SignalLevel, NoBoxStillLimitsTheValue)
{
    qint32 value = 5;
    // Without a label nothing is painted, but 5 is still clamped to the top of the scale.
    EXPECT_TRUE(DU_AdjustSignalLevel(nullptr, value, 999, 999));
    EXPECT_EQ(value, -10);
}

}  // namespace
}  // namespace vl::app
