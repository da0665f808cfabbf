/*
 * Tests for clsDiagnostic, which keeps the last, highest and lowest signal, noise and SNR readings
 * and a counter per rate. Each test that adds samples holds a ScriptedMsgBoxes, whose shown() list
 * is checked where AddSample is expected to raise a box. The SNR values asserted are signal minus
 * noise, held at the int32 limits when the difference would overflow.
 */
#include "utilities/clsDiagnostic.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include <gtest/gtest.h>

namespace vl::app {
namespace {

TEST(clsDiagnostic, HighAndLowAreUnsetBeforeTheFirstSample)
{
    clsDiagnostic d;
    // -999 for a high and 999 for a low are the unset markers, so a state with no samples can be
    // told apart from one with real readings.
    EXPECT_EQ(d.High_Signal(), -999);
    EXPECT_EQ(d.Low_Signal(), 999);
    EXPECT_EQ(d.High_Noise(), -999);
    EXPECT_EQ(d.Low_Noise(), 999);
    EXPECT_EQ(d.High_SNR(), -999);
    EXPECT_EQ(d.Low_SNR(), 999);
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

TEST(clsDiagnostic, OneSampleIsBothHighAndLow)
{
    vl::test::ScriptedMsgBoxes boxes;
    clsDiagnostic d;
    // The high ends below -999 and the low above 999, so the first sample must replace the markers
    // outright, not be compared against them.
    d.AddSample(-1000, -99, QStringLiteral("1"));  // beyond the unset markers
    EXPECT_EQ(d.High_Signal(), -1000);
    EXPECT_EQ(d.Low_Signal(), -1000);
}

TEST(clsDiagnostic, EachRateHasItsOwnCounter)
{
    vl::test::ScriptedMsgBoxes boxes;
    clsDiagnostic d;
    // Three "11", two "6", one "2" and four "1": distinct totals catch a sample counted under the
    // wrong rate.
    const char* rates[] = {"11", "11", "11", "6", "6", "2", "1", "1", "1", "1"};
    for (const char* r : rates)
        d.AddSample(-50, -99, QLatin1String(r));
    EXPECT_EQ(d.Count_11(), 3);
    EXPECT_EQ(d.Count_6(), 2);
    EXPECT_EQ(d.Count_2(), 1);
    EXPECT_EQ(d.Count_1(), 4);
}

TEST(clsDiagnostic, AnUnknownRateShowsAnEmptyBoxCountsNothingButKeepsTheSample)
{
    // Rates match exactly, so an unlisted value, an empty string or a trailing space are all
    // unknown.
    const char* unknown[] = {"5.5", "", "11 ", "54"};
    for (const char* r : unknown) {
        SCOPED_TRACE(r);
        // A fresh recorder per case keeps each count of shown boxes to that case alone.
        vl::test::ScriptedMsgBoxes boxes;
        boxes.expect(QString(), vbOK);
        clsDiagnostic d;
        d.AddSample(-45, -90, QLatin1String(r));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].prompt.isEmpty());
        EXPECT_EQ(d.Count_11() + d.Count_6() + d.Count_2() + d.Count_1(), 0);
        EXPECT_EQ(d.Last_Signal(), -45);
        EXPECT_EQ(d.High_Signal(), -45);
        // The SNR here is -45 minus -90, which gives 45.
        EXPECT_EQ(d.Last_SNR(), 45);
    }
}

TEST(clsDiagnostic, ClearAllStartsOver)
{
    vl::test::ScriptedMsgBoxes boxes;
    clsDiagnostic d;
    d.AddSample(-30, -99, QStringLiteral("11"));
    d.AddSample(-90, -99, QStringLiteral("2"));
    // ClearALL resets the counters and puts every high and low back to the unset markers, so the
    // next sample becomes both the high and the low again.
    d.ClearALL();
    EXPECT_EQ(d.Count_11(), 0);
    EXPECT_EQ(d.Count_2(), 0);
    EXPECT_EQ(d.High_Signal(), -999);
    EXPECT_EQ(d.Low_Signal(), 999);
    EXPECT_EQ(d.High_SNR(), -999);
    d.AddSample(-70, -99, QStringLiteral("11"));
    EXPECT_EQ(d.High_Signal(), -70);
    EXPECT_EQ(d.Low_Signal(), -70);
    EXPECT_EQ(d.Count_11(), 1);
}

TEST(clsDiagnostic, ExtremeReadingsDoNotOverflowTheRatio)
{
    vl::test::ScriptedMsgBoxes boxes;
    clsDiagnostic d;
    // INT32_MAX minus INT32_MIN would overflow, so the result is held at INT32_MAX; the reverse
    // order is held at INT32_MIN.
    d.AddSample(INT32_MAX, INT32_MIN, QStringLiteral("11"));
    EXPECT_EQ(d.Last_SNR(), INT32_MAX);
    d.AddSample(INT32_MIN, INT32_MAX, QStringLiteral("11"));
    EXPECT_EQ(d.Last_SNR(), INT32_MIN);
}

}  // namespace
}  // namespace vl::app
