/*
 * Tests the link-quality bars drawn into a QLabel. Each drawing procedure limits the value it is
 * passed by reference. It then paints a coloured bar from the left inside a black two-pixel frame,
 * and draws black columns for the high and low marks unless a mark is kNoMark. The fixture gives
 * each test a fresh box with a fixed size and background. Shown grabs what is rendered, and
 * BlackColumns scans one row for mark pixels. The free tests cover a missing box, the tone pitch
 * and the scanning animation.
 */
#include "utilities/LinkQualityDisplay.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace vl::app {
namespace {

using namespace LinkQuality;

// A box 184 by 20 pixels: two pixels per unit of the scale across, two per unit up.
constexpr int kWidth = 184;
constexpr int kHeight = 20;
// Row 10 lies between the two mark rows, 5 and 14, so a black pixel here can only mean the bar or
// the frame is wrong.
constexpr int kMiddleRow = kHeight / 2;
constexpr int kHighMarkRow = 5;  // scale y 7.5, in the upper half
constexpr int kLowMarkRow = 14;  // scale y 3, in the lower half
const QColor kBackground(250, 250, 250);

using BarProcedure = std::function<bool(QLabel*, qint32&, qint32, qint32)>;
// Wrapped in std::function so that signal, noise and SNR procedures share one column of each
// table.
const BarProcedure kSignal = DU_AdjustSignalLevel;
const BarProcedure kNoise = DU_AdjustNoiseLevel;
const BarProcedure kSNR = DU_AdjustSNRLevel;

class LinkQualityBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        box.setFixedSize(kWidth, kHeight);
        SetPictureBackColor(&box, kBackground);
    }

    // What the operator sees: the picture over the box's background.
    QImage Shown() { return box.grab().toImage(); }

    // The columns of `row` painted black, inside the frame.
    static std::set<int> BlackColumns(const QImage& image, int row)
    {
        std::set<int> columns;
        // Skips the two frame columns on each side: with kWidth 184 it scans x 2 to 181.
        for (int x = 2; x < kWidth - 2; ++x)
            if (image.pixelColor(x, row) == kBlack)
                columns.insert(x);
        return columns;
    }

    QLabel box;
};

struct BarRow {
    const char* name;
    BarProcedure draw;
    qint32 value;
    qint32 limited;
    int x;  // where the bar ends on the 0 .. 92 scale
    QColor colour;
};

TEST_F(LinkQualityBarTest, TheBarRunsToTheLimitedValueInItsColour)
{
    const BarRow rows[] = {
        {"signal -60", kSignal, -60, -60, 42, kGreen},
        {"signal -86 still green", kSignal, -86, -86, 16, kGreen},
        {"signal -87 yellow", kSignal, -87, -87, 15, kYellow},
        {"signal -92 still yellow", kSignal, -92, -92, 10, kYellow},
        {"signal -93 red", kSignal, -93, -93, 9, kRed},
        {"signal -5 limited to -10", kSignal, -5, -10, 92, kGreen},
        {"signal -110 limited to -102", kSignal, -110, -102, 0, kRed},
        {"signal far above", kSignal, INT32_MAX, -10, 92, kGreen},
        {"noise -95 blue", kNoise, -95, -95, 7, kNoiseBlue},
        {"noise -40 still blue", kNoise, -40, -40, 62, kNoiseBlue},
        {"noise -200 limited", kNoise, -200, -102, 0, kNoiseBlue},
        {"SNR 14 green", kSNR, 14, 14, 14, kGreen},
        {"SNR 13 yellow", kSNR, 13, 13, 13, kYellow},
        {"SNR 5 still yellow", kSNR, 5, 5, 5, kYellow},
        {"SNR 4 red", kSNR, 4, 4, 4, kRed},
        {"SNR -3 limited to 0", kSNR, -3, 0, 0, kRed},
        {"SNR 120 limited to 92", kSNR, 120, 92, 92, kGreen},
    };
    for (const BarRow& row : rows) {
        SCOPED_TRACE(row.name);
        qint32 value = row.value;
        // Both marks are kNoMark, so the middle row must hold no black column at all.
        EXPECT_TRUE(row.draw(&box, value, kNoMark, kNoMark));
        EXPECT_EQ(value, row.limited);
        const QImage image = Shown();
        // Inside the frame of two pixels a side: the bar's last column and the first past it.
        const int end = row.x * 2;
        // A bar ending at scale 0 or 1 has no column of its own inside the frame, so its colour is
        // not probed.
        if (end > 2) {
            // std::min keeps the probe inside the frame: at scale 92 the end is 184, and the probe
            // moves from 183 to 181.
            EXPECT_EQ(image.pixelColor(std::min(end - 1, kWidth - 3), kMiddleRow), row.colour);
        }
        // For a full bar, end 184 clamps to 183, the right frame column, which must be black;
        // otherwise the first column past the bar shows the background.
        EXPECT_EQ(image.pixelColor(std::clamp(end, 2, kWidth - 1), kMiddleRow), end < kWidth - 2 ? kBackground : kBlack);
        // The frame, black all round.
        EXPECT_EQ(image.pixelColor(0, kMiddleRow), kBlack);
        EXPECT_EQ(image.pixelColor(kWidth - 1, kMiddleRow), kBlack);
        EXPECT_EQ(image.pixelColor(kWidth / 2, 0), kBlack);
        EXPECT_EQ(image.pixelColor(kWidth / 2, kHeight - 1), kBlack);
        EXPECT_TRUE(BlackColumns(image, kMiddleRow).empty());  // no mark in the middle
    }
}

struct MarkRow {
    const char* name;
    BarProcedure draw;
    qint32 high, low;
    std::set<int> highAt, lowAt;  // scale x of the visible marks
};

TEST_F(LinkQualityBarTest, MarksStandAtHighAboveAndLowBelowUnless999)
{
    const MarkRow rows[] = {
        {"signal high -50 and low -80", kSignal, -50, -80, {52}, {22}},
        {"noise high -50", kNoise, -50, kNoMark, {52}, {}},
        {"SNR high 60 and low 20", kSNR, 60, 20, {60}, {20}},
        {"a fresh record draws none", kSignal, -999, 999, {}, {}},
        {"999 draws none", kSNR, kNoMark, kNoMark, {}, {}},
        {"off the scale draws none", kSNR, 150, -5, {}, {}},
    };
    for (const MarkRow& row : rows) {
        SCOPED_TRACE(row.name);
        // -200 is below every scale, so each procedure limits it to its bottom and the bar has no
        // width; only marks can be black.
        qint32 value = -200;  // the smallest bar: nothing but the frame and the marks
        row.draw(&box, value, row.high, row.low);
        const QImage image = Shown();
        std::set<int> highAt, lowAt;
        // Scale positions double into pixel columns: signal high -50 is scale 52, column 104.
        for (int x : row.highAt)
            highAt.insert(x * 2);
        for (int x : row.lowAt)
            lowAt.insert(x * 2);
        EXPECT_EQ(BlackColumns(image, kHighMarkRow), highAt);
        EXPECT_EQ(BlackColumns(image, kLowMarkRow), lowAt);
    }
}

TEST_F(LinkQualityBarTest, ANewBarErasesTheOldOneAndClearingLeavesTheBackground)
{
    qint32 value = -10;
    DU_AdjustSignalLevel(&box, value, -20, -30);
    value = -80;
    DU_AdjustSignalLevel(&box, value, kNoMark, kNoMark);
    QImage image = Shown();
    // -80 is scale 22, so the bar ends at pixel 44; a background pixel there shows that the
    // earlier full -10 bar was erased.
    EXPECT_EQ(image.pixelColor(43, kMiddleRow), kGreen);
    EXPECT_EQ(image.pixelColor(44, kMiddleRow), kBackground);
    // The marks from the first call (-20 and -30) must go as well, since the second call passed
    // kNoMark.
    EXPECT_TRUE(BlackColumns(image, kHighMarkRow).empty());

    ClearPicture(&box);
    image = Shown();
    // ClearPicture removes the frame too, not just the bar.
    EXPECT_EQ(image.pixelColor(0, kMiddleRow), kBackground);
    EXPECT_EQ(image.pixelColor(20, kMiddleRow), kBackground);

    DrawBarFrame(&box);
    image = Shown();
    EXPECT_EQ(image.pixelColor(0, kMiddleRow), kBlack);
    EXPECT_EQ(image.pixelColor(20, kMiddleRow), kBackground);
}

TEST(LinkQuality, NoBoxStillLimitsTheValue)
{
    qint32 value = 5;
    // Without a box nothing is drawn, but the value is still limited and the call returns true: 5
    // becomes -10 and SNR -1 becomes 0.
    EXPECT_TRUE(DU_AdjustSignalLevel(nullptr, value, 999, 999));
    EXPECT_EQ(value, -10);
    value = -1;
    EXPECT_TRUE(DU_AdjustSNRLevel(nullptr, value, 999, 999));
    EXPECT_EQ(value, 0);
}

TEST(LinkQuality, ThePitchRisesWithTheSNR)
{
    const struct {
        qint32 snr;
        int hz;
    } rows[] = {{INT32_MIN, 40}, {-4, 40}, {0, 40}, {5, 40},      {6, 110},   {10, 110}, {11, 220},
                {15, 220},       {16, 440}, {20, 440}, {21, 880}, {25, 880}, {26, 1760}, {30, 1760},
                {31, 3520},      {92, 3520}};
    for (const auto& row : rows)
        EXPECT_EQ(ToneFrequency(row.snr), row.hz) << row.snr;
}

TEST(LinkQuality, TheScanningAnimationHasFourDifferentPictures)
{
    QImage previous;
    for (int frame = 1; frame <= kScanningFrames; ++frame) {
        const QImage picture = ScanningPicture(frame).toImage();
        EXPECT_EQ(picture.size(), QSize(25, 32)) << frame;
        // Each frame must differ from the one before; the first frame is compared with a null
        // QImage.
        EXPECT_NE(picture, previous) << frame;
        previous = picture;
    }
}

}  // namespace
}  // namespace vl::app
