/*
 * Checks clsDiagnostic, which keeps per-rate sample counters and the last, highest and lowest
 * signal, noise and SNR, and clsNoiseAverage, a sliding window of noise readings that returns a
 * weighted average. The diagnostic tests add samples and read the values back while
 * ScriptedMsgBoxes fails the test on any message box. The noise tests trace how the window evicts
 * readings, which writes to its size and divisor take effect, and what ClearSamples resets.
 */
#include "utilities/clsDiagnostic.h"
#include "utilities/clsNoiseAverage.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace vl::app {
namespace {

// A fresh object reports zero last values and counters, with highs at -999 and lows at 999, so the
// first sample replaces both.
TEST(clsDiagnostic, StartsWithNoSamples)
{
    clsDiagnostic d;
    EXPECT_EQ(d.Samples_11_Mbps() + d.Samples_6_Mbps() + d.Samples_2_Mbps() + d.Samples_1_Mbps(), 0);
    EXPECT_EQ(d.Last_Signal(), 0);
    EXPECT_EQ(d.Last_Noise(), 0);
    EXPECT_EQ(d.Last_SNR(), 0);
    EXPECT_EQ(d.High_Signal(), -999);
    EXPECT_EQ(d.Low_Signal(), 999);
    EXPECT_EQ(d.High_Noise(), -999);
    EXPECT_EQ(d.Low_Noise(), 999);
    EXPECT_EQ(d.High_SNR(), -999);
    EXPECT_EQ(d.Low_SNR(), 999);
}

TEST(clsDiagnostic, TheFirstSampleIsBothHighAndLow)
{
    vl::test::ScriptedMsgBoxes boxes;
    clsDiagnostic d;
    // The SNR is signal less noise: -60 - (-95) = 35.
    d.AddSample(-60, -95, QStringLiteral("11"));
    EXPECT_EQ(d.Samples_11_Mbps(), 1);
    EXPECT_EQ(d.Last_SNR(), 35);
    EXPECT_EQ(d.High_Signal(), -60);
    EXPECT_EQ(d.Low_Signal(), -60);
    EXPECT_EQ(d.High_Noise(), -95);
    EXPECT_EQ(d.Low_Noise(), -95);
    EXPECT_EQ(d.High_SNR(), 35);
    EXPECT_EQ(d.Low_SNR(), 35);
}

TEST(clsDiagnostic, SamplesWidenHighAndLowAndSetTheLastValues)
{
    vl::test::ScriptedMsgBoxes boxes;
    clsDiagnostic d;
    struct Sample {
        qint32 signal, noise;
    };
    // The SNR's extremes fall on other samples than the signal's, so each range is its own.
    const Sample samples[] = {{-60, -99}, {-40, -50}, {-80, -95}, {-70, -120}};
    for (const Sample& s : samples)
        d.AddSample(s.signal, s.noise, QStringLiteral("11"));

    EXPECT_EQ(d.Last_Signal(), -70);
    EXPECT_EQ(d.Last_Noise(), -120);
    EXPECT_EQ(d.Last_SNR(), 50);
    EXPECT_EQ(d.High_Signal(), -40);
    EXPECT_EQ(d.Low_Signal(), -80);
    EXPECT_EQ(d.High_Noise(), -50);
    EXPECT_EQ(d.Low_Noise(), -120);
    EXPECT_EQ(d.High_SNR(), 50);
    EXPECT_EQ(d.Low_SNR(), 10);
}

TEST(clsDiagnostic, EachRateHasItsOwnCounter)
{
    vl::test::ScriptedMsgBoxes boxes;
    clsDiagnostic d;
    // Three 11s, two 6s, one 2 and four 1s land in four separate counters.
    const char* rates[] = {"11", "11", "11", "6", "6", "2", "1", "1", "1", "1"};
    for (const char* r : rates)
        d.AddSample(-50, -99, QLatin1String(r));
    EXPECT_EQ(d.Samples_11_Mbps(), 3);
    EXPECT_EQ(d.Samples_6_Mbps(), 2);
    EXPECT_EQ(d.Samples_2_Mbps(), 1);
    EXPECT_EQ(d.Samples_1_Mbps(), 4);
}

// An unknown rate would come again at every tick, so it shows no box; the levels still count.
TEST(clsDiagnostic, AnUnknownRateCountsNowhereShowsNoBoxAndKeepsTheLevels)
{
    // Only the exact strings "11", "6", "2" and "1" are rates: spaces, decimals such as "11.0" and
    // the empty string all fall through.
    const char* unknown[] = {"5.5", "0", "11.0", " 11", "11 ", "", "54"};
    for (const char* r : unknown) {
        SCOPED_TRACE(r);
        vl::test::ScriptedMsgBoxes boxes;  // fails on any box
        clsDiagnostic d;
        d.AddSample(-70, -90, QLatin1String(r));
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(d.Samples_11_Mbps() + d.Samples_6_Mbps() + d.Samples_2_Mbps() + d.Samples_1_Mbps(), 0);
        EXPECT_EQ(d.Last_Signal(), -70);
        EXPECT_EQ(d.Last_SNR(), 20);
        EXPECT_EQ(d.High_Signal(), -70);
        EXPECT_EQ(d.Low_Noise(), -90);
    }
}

// Each counter runs from 0 to 99999; the hundred-thousandth sample wraps it to 0 and the next
// gives 1.
TEST(clsDiagnostic, TheHundredThousandthSampleAtARateWrapsItsCounterToZero)
{
    clsDiagnostic d;
    for (int i = 0; i < 99999; ++i)
        d.AddSample(-50, -95, QStringLiteral("2"));
    EXPECT_EQ(d.Samples_2_Mbps(), 99999);
    d.AddSample(-50, -95, QStringLiteral("2"));
    EXPECT_EQ(d.Samples_2_Mbps(), 0);
    d.AddSample(-50, -95, QStringLiteral("2"));
    EXPECT_EQ(d.Samples_2_Mbps(), 1);
}

TEST(clsDiagnostic, ClearAllStartsOver)
{
    vl::test::ScriptedMsgBoxes boxes;
    clsDiagnostic d;
    d.AddSample(-30, -99, QStringLiteral("11"));
    d.AddSample(-90, -99, QStringLiteral("2"));
    d.ClearALL();
    EXPECT_EQ(d.Samples_11_Mbps(), 0);
    EXPECT_EQ(d.Samples_2_Mbps(), 0);
    EXPECT_EQ(d.Last_Signal(), 0);
    EXPECT_EQ(d.Last_SNR(), 0);
    EXPECT_EQ(d.High_Signal(), -999);
    EXPECT_EQ(d.Low_Signal(), 999);
    EXPECT_EQ(d.High_SNR(), -999);
    EXPECT_EQ(d.Low_Noise(), 999);
    d.AddSample(-70, -99, QStringLiteral("11"));
    EXPECT_EQ(d.High_Signal(), -70);
    EXPECT_EQ(d.Low_Signal(), -70);
    EXPECT_EQ(d.Samples_11_Mbps(), 1);
}

// The SNR saturates: INT32_MAX - INT32_MIN clamps to INT32_MAX and the reverse to INT32_MIN
// instead of wrapping.
TEST(clsDiagnostic, ExtremeReadingsDoNotOverflowTheRatio)
{
    vl::test::ScriptedMsgBoxes boxes;
    clsDiagnostic d;
    d.AddSample(INT32_MAX, INT32_MIN, QStringLiteral("11"));
    EXPECT_EQ(d.Last_SNR(), INT32_MAX);
    d.AddSample(INT32_MIN, INT32_MAX, QStringLiteral("11"));
    EXPECT_EQ(d.Last_SNR(), INT32_MIN);
}

// The initial Minimum and Maximum are plus and minus 1.79769313486231E+308, slightly inside the
// largest double, so any reading replaces them.
TEST(clsNoiseAverage, StartsWithAWindowOfEightAndDivisorFour)
{
    clsNoiseAverage n;
    EXPECT_EQ(n.Number_Of_Samples(), 8);
    EXPECT_EQ(n.Divisor(), 4);
    EXPECT_EQ(n.Minimum(), 1.79769313486231E+308);
    EXPECT_EQ(n.Maximum(), -1.79769313486231E+308);
    EXPECT_LT(n.Minimum(), std::numeric_limits<double>::max());
}

// Each AddSample returns the window mean less (max - min) / divisor: for -90 then -94 the mean is
// -92 and the spread 4, and 4 / 4 gives -93. A lone reading has no spread and comes back
// unchanged.
TEST(clsNoiseAverage, WeightedAverageIsTheMeanLessAQuarterOfTheSpread)
{
    struct Row {
        const char* name;
        std::vector<double> readings;
        std::vector<double> returned;  // by each AddSample
        double raw;
    };
    const Row rows[] = {
        {"worked example", {-95, -91, -99}, {-95, -94, -97}, -95},
        {"equal readings", {-90, -90, -90}, {-90, -90, -90}, -90},
        {"two readings", {-90, -94}, {-90, -93}, -92},
        {"the first reading comes back", {-73.5}, {-73.5}, -73.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clsNoiseAverage n;
        for (std::size_t i = 0; i < row.readings.size(); ++i)
            EXPECT_DOUBLE_EQ(n.AddSample(row.readings[i]), row.returned[i]) << i;
        EXPECT_DOUBLE_EQ(n.Raw_Average(), row.raw);
        EXPECT_DOUBLE_EQ(n.Weighted_Average(), row.returned.back());
    }
}

// Eight slots fill with -60 and -91 to -97; -98 overwrites the -60, leaving mean -756 / 8 = -94.5,
// maximum -91 and minimum -98, so the weighted value is -94.5 - 7 / 4.
TEST(clsNoiseAverage, TheNinthReadingEvictsTheFirst)
{
    clsNoiseAverage n;
    // The first reading is the window's only extreme: once it has gone, the spread is 7 to 1.
    const double readings[] = {-60, -91, -92, -93, -94, -95, -96, -97};
    for (double r : readings)
        n.AddSample(r);
    EXPECT_EQ(n.Maximum(), -60);
    const double returned = n.AddSample(-98);
    EXPECT_EQ(n.Maximum(), -91);
    EXPECT_EQ(n.Minimum(), -98);
    EXPECT_DOUBLE_EQ(n.Raw_Average(), -94.5);
    EXPECT_DOUBLE_EQ(returned, -94.5 - 7.0 / 4);
    // The tenth evicts the second.
    n.AddSample(-98);
    EXPECT_EQ(n.Maximum(), -92);
}

// A size of 0 and a divisor of 0 or below are ignored; with divisor 2, -90 and -94 give -92 - 4 /
// 2 = -94.
TEST(clsNoiseAverage, WritesOfSizeAndDivisorFollowTheirRules)
{
    clsNoiseAverage n;
    n.set_Number_Of_Samples(0);
    n.set_Divisor(0);
    n.set_Divisor(-3);
    EXPECT_EQ(n.Number_Of_Samples(), 8);
    EXPECT_EQ(n.Divisor(), 4);

    n.set_Divisor(2);
    n.AddSample(-90);
    EXPECT_DOUBLE_EQ(n.AddSample(-94), -92 - 4.0 / 2);

    // A smaller window keeps the readings in the slots that remain.
    n.set_Number_Of_Samples(1);
    EXPECT_EQ(n.Number_Of_Samples(), 1);
    EXPECT_DOUBLE_EQ(n.AddSample(-80), -80);

    // A larger one fills on from its end before it overwrites.
    n.set_Number_Of_Samples(3);
    // -82 joins the -80 kept from the one-slot window (mean -81), and -84 then fills the third
    // slot (mean -82).
    n.AddSample(-82);
    EXPECT_DOUBLE_EQ(n.Raw_Average(), -81);
    n.AddSample(-84);
    EXPECT_DOUBLE_EQ(n.Raw_Average(), -82);

    // A negative size gives back an empty window of eight.
    n.set_Number_Of_Samples(-1);
    EXPECT_EQ(n.Number_Of_Samples(), 8);
    EXPECT_DOUBLE_EQ(n.AddSample(-70), -70);
}

// ClearSamples returns false here and puts the extremes back to their start values, so the next
// reading is averaged alone.
TEST(clsNoiseAverage, ClearSamplesEmptiesTheWindow)
{
    clsNoiseAverage n;
    n.AddSample(-60);
    n.AddSample(-99);
    EXPECT_FALSE(n.ClearSamples());
    EXPECT_EQ(n.Minimum(), 1.79769313486231E+308);
    EXPECT_EQ(n.Maximum(), -1.79769313486231E+308);
    EXPECT_DOUBLE_EQ(n.AddSample(-93), -93);
}

}  // namespace
}  // namespace vl::app
