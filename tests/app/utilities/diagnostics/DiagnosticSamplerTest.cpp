/*
 * Checks the display rules and the LinkTestSampler that turns each link-test reply into the levels
 * shown. Tables cover half-to-even rounding with clamping, rate shares of the received count, the
 * wrapping packet count and which partner names may be sent. The sampler tests feed Take a first
 * sample of -70 / -95 / -70 / -95, then read the held levels and counters. They show how rises are
 * held back, how RecordStatistics takes smoothed or raw noise, and what ClearStatistics keeps.
 */
#include "utilities/DiagnosticPanel.h"
#include "utilities/DiagnosticSampler.h"
#include "utilities/LinkQualityDisplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace vl::app {
namespace {

// Ties go to the even neighbour (12.5 gives 12, 37.5 gives 38, -93.5 gives -94), and values beyond
// the qint32 range clamp to its ends.
TEST(DiagnosticRules, RoundingGoesHalfToEven)
{
    const struct {
        double value;
        qint32 rounded;
    } rows[] = {{-94.5, -94}, {-93.5, -94}, {12.5, 12}, {37.5, 38}, {62.5, 62}, {-94.4, -94},
                {-94.6, -95}, {0.5, 0},     {1.5, 2},   {-0.5, 0},   {1e12, INT32_MAX}, {-1e12, INT32_MIN}};
    for (const auto& row : rows)
        EXPECT_EQ(RoundHalfEven(row.value), row.rounded) << row.value;
}

// A share is count / received * 100 rounded half to even, so 5 of 8 (62.5) shows 62% and 3 of 8
// (37.5) shows 38%; a received count of zero gives an empty string.
TEST(DiagnosticRules, RateSharesAreWholePercentagesOfTheReceivedCount)
{
    const struct {
        qint32 count, received;
        const char* share;
    } rows[] = {{1, 8, "12%"}, {3, 8, "38%"}, {5, 8, "62%"}, {8, 8, "100%"}, {0, 8, "0%"},
                {9, 8, "112%"},  // a partner's count may exceed the station's received count
                {1, 3, "33%"},   {2, 3, "67%"},   {1, 0, ""}};
    for (const auto& row : rows)
        EXPECT_EQ(RateShare(row.count, row.received), QLatin1String(row.share)) << row.count << "/" << row.received;
}

TEST(DiagnosticRules, PacketCountsWrapAtAHundredThousand)
{
    EXPECT_EQ(NextPacketCount(0), 1);
    EXPECT_EQ(NextPacketCount(99998), 99999);
    EXPECT_EQ(NextPacketCount(99999), 0);
}

// Only ']', carriage return and line feed reject a name; '[' and the empty name pass.
TEST(DiagnosticRules, PartnerNamesWithTheReplyDelimitersAreNotSent)
{
    EXPECT_TRUE(IsSendablePartnerName(QStringLiteral("VL-Peer")));
    EXPECT_TRUE(IsSendablePartnerName(QString()));
    EXPECT_TRUE(IsSendablePartnerName(QStringLiteral("a[b")));
    EXPECT_FALSE(IsSendablePartnerName(QStringLiteral("a]b")));
    EXPECT_FALSE(IsSendablePartnerName(QStringLiteral("ab\r")));
    EXPECT_FALSE(IsSendablePartnerName(QStringLiteral("a\nb")));
}

// The default levels equal the first sample each hold test starts from, so only the levels passed
// in differ from it; both rates are fixed at 11.
Link_Test Sample(qint32 stationSignal, qint32 stationNoise = -95, qint32 partnerSignal = -70, qint32 partnerNoise = -95)
{
    Link_Test t;
    t.Station_Signal = stationSignal;
    t.Station_Noise = stationNoise;
    t.Partner_Signal = partnerSignal;
    t.Partner_Noise = partnerNoise;
    t.Station_Rate = 11;
    t.Partner_Rate = 11;
    return t;
}

struct HoldRow {
    const char* name;
    qint32 showAveraged;
    std::vector<Link_Test> samples;  // after a first sample of -70 / -95 / -70 / -95
    std::vector<qint32> shown;       // the station signal shown after each
};

// A level is a spike when it reaches 0.8 times its held level: -50 against -70 (bound -56) is one,
// -69 is not. A spike in any of the four levels holds the whole sample, so noise -76 against -95
// and partner -56 against -70, both exactly on their bound, hold it.
TEST(LinkTestSampler, SpikesAreHeldBackTwoTicksSmoothedAndOneUnsmoothed)
{
    const HoldRow rows[] = {
        {"smoothed: the third rise is shown", 1, {Sample(-50), Sample(-50), Sample(-50)}, {-70, -70, -50}},
        {"unsmoothed: the second is shown", 0, {Sample(-50), Sample(-50)}, {-70, -50}},
        {"a negative option holds like smoothing", -1, {Sample(-50), Sample(-50), Sample(-50)}, {-70, -70, -50}},
        {"a quiet sample between resets the count", 1,
         {Sample(-50), Sample(-69), Sample(-50), Sample(-50), Sample(-50)}, {-70, -69, -69, -69, -50}},
        {"the spikes after a run are taken at once", 1, {Sample(-50), Sample(-50), Sample(-50), Sample(-40)},
         {-70, -70, -50, -40}},
        {"falls are shown at once", 1, {Sample(-80), Sample(-90)}, {-80, -90}},
        {"a noise rise holds the sample too", 1, {Sample(-71, -76), Sample(-72, -76)}, {-70, -70}},
        {"a partner rise holds the sample too", 1, {Sample(-71, -95, -56)}, {-70}},
        {"no station signal is never held", 1, {Sample(0)}, {0}},
        {"after no signal the first sample is shown", 1, {Sample(0), Sample(-60)}, {0, -60}},
    };
    for (const HoldRow& row : rows) {
        SCOPED_TRACE(row.name);
        LinkTestSampler sampler;
        sampler.Take(Sample(-70), row.showAveraged);
        ASSERT_EQ(sampler.lngHeldStationSignal, -70);
        for (std::size_t i = 0; i < row.samples.size(); ++i) {
            sampler.Take(row.samples[i], row.showAveraged);
            EXPECT_EQ(sampler.lngHeldStationSignal, row.shown[i]) << "sample " << i;
        }
    }
}

// Held ticks still raise the received count, index 1, to 3; the third tick shows all four levels
// at once, and a station signal of 0 is not counted and clears HasSignal.
TEST(LinkTestSampler, AHeldSampleStillCountsAsReceivedAndTakesAllFourLevels)
{
    LinkTestSampler sampler;
    sampler.Take(Sample(-70), 1);
    sampler.Take(Sample(-50, -90, -60, -91), 1);
    sampler.Take(Sample(-50, -90, -60, -91), 1);
    EXPECT_EQ(sampler.malngPacketCounts[1], 3);
    EXPECT_EQ(sampler.lngHeldStationNoise, -95);
    sampler.Take(Sample(-50, -90, -60, -91), 1);
    EXPECT_EQ(sampler.lngHeldStationNoise, -90);
    EXPECT_EQ(sampler.lngHeldPartnerSignal, -60);
    EXPECT_EQ(sampler.lngHeldPartnerNoise, -91);
    sampler.Take(Sample(0), 1);
    EXPECT_EQ(sampler.malngPacketCounts[1], 4);  // no station signal: not received
    EXPECT_FALSE(sampler.HasSignal());
}

// LoseSignal lets every reading through, so the noise window alone decides: -91 after -95 gives
// mean -93 less spread 4 / 4, so -94; -99 then gives -95 less 8 / 4, so -97.
TEST(LinkTestSampler, SmoothedNoiseFeedsTheStatisticsAndLeavesTheHeldLevel)
{
    LinkTestSampler sampler;
    const qint32 noises[] = {-95, -91, -99};
    const qint32 smoothed[] = {-95, -94, -97};
    for (int i = 0; i < 3; ++i) {
        sampler.LoseSignal();  // every level passes the spike filter
        sampler.Take(Sample(-60, noises[i]), 1);
        sampler.RecordStatistics(Sample(-60, noises[i]), 1);
        EXPECT_EQ(sampler.StationNoiseValue(), smoothed[i]) << i;
        EXPECT_EQ(sampler.mobjStationDiagnostic.Last_Noise(), smoothed[i]) << i;
        EXPECT_EQ(sampler.mobjStationDiagnostic.Last_SNR(), -60 - smoothed[i]) << i;
    }
    // The bar gets a copy: limiting it leaves the level shown.
    sampler.Take(Sample(-60, -120), 1);
    sampler.RecordStatistics(Sample(-60, -120), 1);
    DU_AdjustNoiseLevel(nullptr, sampler.StationNoiseValue(), 999, 999);
    EXPECT_EQ(sampler.lngHeldStationNoise, -120);
}

// With smoothing off the bar gets the held level itself, so its limit of -120 to -102 is written
// back into lngHeldStationNoise.
TEST(LinkTestSampler, UnsmoothedNoiseIsTheHeldLevelWhichTheBarLimits)
{
    LinkTestSampler sampler;
    sampler.Take(Sample(-60, -120), 0);
    sampler.RecordStatistics(Sample(-60, -120), 0);
    EXPECT_EQ(sampler.mobjStationDiagnostic.Last_Noise(), -120);
    DU_AdjustNoiseLevel(nullptr, sampler.StationNoiseValue(), 999, 999);
    EXPECT_EQ(sampler.lngHeldStationNoise, -102);
}

// A level shown beyond the bar's range stays limited: the next spike test compares with it.
TEST(LinkTestSampler, TheNextSpikeTestComparesWithTheLimitedLevel)
{
    LinkTestSampler sampler;
    // A first sample is shown as it comes, so -5 is held until the bar limits it to -10.
    sampler.Take(Sample(-5), 1);
    DU_AdjustSignalLevel(nullptr, sampler.lngHeldStationSignal, 999, 999);
    ASSERT_EQ(sampler.lngHeldStationSignal, -10);
    sampler.Take(Sample(-8), 1);  // -8 >= 0.8 * -10: a spike; against -5 it would not be one
    EXPECT_EQ(sampler.lngHeldStationSignal, -10);
}

// ClearStatistics zeroes both counts and both diagnostics but leaves the held levels, lngHoldCount
// and the noise windows, so a hold or average in progress carries on.
TEST(LinkTestSampler, ClearingTheStatisticsKeepsTheLevelsShownAndTheNoiseWindows)
{
    LinkTestSampler sampler;
    sampler.CountSent();
    sampler.Take(Sample(-60, -91), 1);
    sampler.RecordStatistics(Sample(-60, -91), 1);
    sampler.lngHoldCount = 2;
    sampler.ClearStatistics();
    EXPECT_EQ(sampler.malngPacketCounts[0], 0);
    EXPECT_EQ(sampler.malngPacketCounts[1], 0);
    EXPECT_EQ(sampler.mobjStationDiagnostic.Samples_11_Mbps(), 0);
    EXPECT_EQ(sampler.mobjPartnerDiagnostic.High_Signal(), -999);
    EXPECT_EQ(sampler.lngHeldStationSignal, -60);
    EXPECT_EQ(sampler.lngHoldCount, 2);
    // The window still holds -91: the next reading's average covers both.
    EXPECT_DOUBLE_EQ(sampler.mobjStationNoiseAverage.AddSample(-95), -93 - 1.0);
}

}  // namespace
}  // namespace vl::app
