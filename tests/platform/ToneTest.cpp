/*
 * Checks the tone helpers. A swappable beep recorder captures Beep calls instead of sounding them.
 * ToneSampleCount turns a sample rate and a length in milliseconds into a sample count.
 * FillToneSamples writes any slice of a tone of given total length into a buffer of 16-bit
 * samples. The sample tests count sign changes to check the frequency, and also check the level
 * and the silent ends. They also check that slices written separately join into the tone written
 * in one call, and that out-of-range or invalid input gives silence or no write at all.
 */
#include "platform/Tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// One captured Beep call; the defaulted equality lets whole vectors of calls be compared.
struct RecordedBeep {
    int frequency;
    int ms;
    bool operator==(const RecordedBeep&) const = default;
};

TEST(Tone, RecorderTakesEveryCallInOrderAndRestoresThePreviousOne)
{
    std::vector<RecordedBeep> outer;
    const vl::BeepRecorder before =
        vl::SetBeepRecorder([&](int f, int ms) { outer.push_back({f, ms}); });
    // No recorder was set before, so the previous one handed back is empty.
    EXPECT_FALSE(before);

    vl::Beep(880, 250);
    {
        std::vector<RecordedBeep> inner;
        vl::BeepRecorder previous =
            vl::SetBeepRecorder([&](int f, int ms) { inner.push_back({f, ms}); });
        vl::Beep(440, 100);
        vl::Beep(0, -5);  // recorded as called, even though it would sound nothing
        // Restoring the saved recorder sends the next Beep to outer again.
        vl::SetBeepRecorder(std::move(previous));
        EXPECT_EQ(inner, (std::vector<RecordedBeep>{{440, 100}, {0, -5}}));
    }
    vl::Beep(1000, 50);

    EXPECT_EQ(outer, (std::vector<RecordedBeep>{{880, 250}, {1000, 50}}));
    // Clearing with an empty recorder hands back the one just set, which is non-empty.
    EXPECT_TRUE(vl::SetBeepRecorder({}));
}

TEST(Tone, SampleCount)
{
    struct Row {
        const char* name;
        int rate;
        int ms;
        std::int64_t expected;
    };
    // Expected counts are rate * ms / 1000, e.g. 44100 * 250 / 1000 = 11025; the last row needs a
    // 64-bit product, since 48000 * INT_MAX is far beyond int.
    const Row rows[] = {
        {"refusal beep", 44100, 250, 11025},
        {"one ms", 48000, 1, 48},
        {"zero length", 44100, 0, 0},
        {"negative length", 44100, -10, 0},
        {"no rate", 0, 250, 0},
        {"longest length does not overflow", 48000, INT_MAX, std::int64_t(48000) * INT_MAX / 1000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(vl::ToneSampleCount(row.rate, row.ms), row.expected) << row.name;
}

std::vector<std::int16_t> tone(int frequency, int rate, std::int64_t total)
{
    // Filled with 12345 first, so any sample left unwritten would show up in the checks.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(total), 12345);
    vl::FillToneSamples(frequency, rate, total, 0, samples.data(), total);
    return samples;
}

TEST(Tone, SamplesHaveTheFrequencyAnAudibleLevelAndNoClickAtTheEnds)
{
    const int rate = 8000;
    // At 8000 Hz, 250 ms gives 8000 * 250 / 1000 = 2000 samples.
    const std::int64_t total = vl::ToneSampleCount(rate, 250);
    const auto samples = tone(880, rate, total);

    int crossings = 0;
    int peak = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        // A crossing is a change of sign between neighbouring samples; zero counts with the
        // non-negative side.
        if ((samples[i - 1] < 0) != (samples[i] < 0))
            ++crossings;
        peak = std::max(peak, std::abs(int(samples[i])));
    }
    // 880 Hz for a quarter second: 220 periods, two sign changes each.
    EXPECT_NEAR(crossings, 440, 3);
    EXPECT_GT(peak, 10000);
    // A peak under 32767 shows the level stays inside the 16-bit range without reaching its top.
    EXPECT_LT(peak, 32767);

    // The ramps: silent at both ends, and the first millisecond stays well below the peak.
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    // rate / 1000 is the number of samples in one millisecond, 8 at 8000 Hz.
    for (int i = 0; i < rate / 1000; ++i)
        EXPECT_LT(std::abs(int(samples[std::size_t(i)])), peak / 3) << i;
}

TEST(Tone, PiecesOfAToneJoinIntoTheWholeTone)
{
    const int rate = 11025;
    const std::int64_t total = 3000;
    const auto whole = tone(1000, rate, total);

    std::vector<std::int16_t> joined(whole.size());
    // Pieces of 777 samples start at 0, 777, 1554 and 2331, the last being 3000 - 2331 = 669 long;
    // the whole tone's total is passed every time so each piece knows where it sits.
    for (std::int64_t first = 0; first < total; first += 777) {
        const std::int64_t count = std::min<std::int64_t>(777, total - first);
        vl::FillToneSamples(1000, rate, total, first, joined.data() + first, count);
    }
    EXPECT_EQ(joined, whole);
}

TEST(Tone, SilenceOutsideTheToneAndForInvalidInput)
{
    struct Row {
        const char* name;
        int frequency;
        int rate;
        std::int64_t total;
        std::int64_t first;
    };
    const Row rows[] = {
        {"before the start", 880, 8000, 100, -50},
        {"past the end", 880, 8000, 100, 100},
        {"zero frequency", 0, 8000, 100, 0},
        {"negative frequency", -880, 8000, 100, 0},
        {"no sample rate", 880, 0, 100, 0},
    };
    for (const Row& row : rows) {
        std::vector<std::int16_t> out(50, 12345);
        // Each row asks for 50 samples: "before the start" covers samples -50 to -1, and "past the
        // end" starts at the total.
        vl::FillToneSamples(row.frequency, row.rate, row.total, row.first, out.data(), 50);
        EXPECT_EQ(out, std::vector<std::int16_t>(50, 0)) << row.name;
    }

    // A piece that straddles the end: tone up to the end, silence after it.
    std::vector<std::int16_t> out(40, 12345);
    // first 80 and count 40 against a total of 100: samples 80 to 99 are tone, 100 to 119 silence.
    vl::FillToneSamples(880, 8000, 100, 80, out.data(), 40);
    // Only the first 19 are checked for tone, since the tone's last sample, out[19], is 0 from the
    // end ramp.
    EXPECT_NE(std::count(out.begin(), out.begin() + 19, 0), 19);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + 20, out.end()), std::vector<std::int16_t>(20, 0));

    // A null buffer or a negative count writes nothing.
    vl::FillToneSamples(880, 8000, 100, 0, nullptr, 10);
    std::vector<std::int16_t> untouched(4, 12345);
    vl::FillToneSamples(880, 8000, 100, 0, untouched.data(), -1);
    EXPECT_EQ(untouched, std::vector<std::int16_t>(4, 12345));
}

}  // namespace
