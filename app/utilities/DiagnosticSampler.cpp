/*
 * Filters link-test samples before they reach the statistics. Take counts packets and compares
 * each sample with the held levels, holding back a run of spikes for a few ticks. RecordStatistics
 * then passes the held levels, with noise optionally smoothed through each station's window, to
 * that station's statistics along with its data rate.
 */
#include "utilities/DiagnosticSampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vl::app {

namespace {

constexpr double kSpikeFactor = 0.8;
// Spike samples in a row held back before one is taken.
constexpr qint32 kHoldTicks = 3;

}  // namespace

qint32 RoundHalfEven(double value)
{
    if (std::isnan(value))
        return 0;
    double rounded = std::round(value);
    // Exact halves round to even: 2.5 gives 2*round(1.25) = 2, and 3.5 gives 2*round(1.75) = 4.
    if (std::abs(value - std::trunc(value)) == 0.5)
        rounded = 2.0 * std::round(value / 2.0);
    constexpr double lowest = std::numeric_limits<qint32>::min();
    constexpr double highest = std::numeric_limits<qint32>::max();
    // Clamping first keeps the cast in range for values beyond qint32.
    return static_cast<qint32>(std::clamp(rounded, lowest, highest));
}

QString RateShare(qint32 count, qint32 received)
{
    // With no received samples the share is empty text, which also avoids dividing by zero.
    if (received == 0)
        return {};
    // For example, 3 of 8 received gives 37.5, which rounds half-even to 38, shown as "38%".
    const double share = static_cast<double>(count) / received * 100.0;
    return QString::number(RoundHalfEven(share)) + QLatin1Char('%');
}

qint32 NextPacketCount(qint32 count) { return (count + 1) % clsDiagnostic::kCounterWrap; }

bool IsSpike(qint32 newLevel, qint32 heldLevel)
{
    // A level counts as a spike when it is at least 0.8 of the held one: with held 50, a new level
    // of 40 counts and 39 does not.
    return static_cast<double>(newLevel) >= kSpikeFactor * static_cast<double>(heldLevel);
}

void LinkTestSampler::CountSent() { malngPacketCounts[0] = NextPacketCount(malngPacketCounts[0]); }

bool LinkTestSampler::IsSpikeSample(const Link_Test& sample) const
{
    return IsSpike(sample.Station_Signal, lngHeldStationSignal) || IsSpike(sample.Station_Noise, lngHeldStationNoise)
           || IsSpike(sample.Partner_Signal, lngHeldPartnerSignal)
           || IsSpike(sample.Partner_Noise, lngHeldPartnerNoise);
}

void LinkTestSampler::HoldNew(const Link_Test& sample)
{
    lngHeldStationSignal = sample.Station_Signal;
    lngHeldStationNoise = sample.Station_Noise;
    lngHeldPartnerSignal = sample.Partner_Signal;
    lngHeldPartnerNoise = sample.Partner_Noise;
}

void LinkTestSampler::Take(const Link_Test& sample, qint32 showAveraged)
{
    const bool spike = IsSpikeSample(sample);
    if (sample.Station_Signal != 0)
        malngPacketCounts[1] = NextPacketCount(malngPacketCounts[1]);
    // Without smoothing the counter runs twice as fast, so a spike is held back one tick only.
    if (showAveraged == 0)
        ++lngHoldCount;
    // With smoothing, the counter rises 1 per spike tick, so the third spike in a row is held.
    // Without smoothing it rises 2 per tick, so the second is held.
    if (spike && sample.Station_Signal != 0) {
        ++lngHoldCount;
        // Once a run of spikes has been held long enough the counter stays up, so the following
        // spikes of the run are taken at once.
        if (lngHoldCount >= kHoldTicks)
            HoldNew(sample);
        return;
    }
    // A non-spike sample, or one with zero station signal, ends the run and is held at once.
    lngHoldCount = 0;
    HoldNew(sample);
}

void LinkTestSampler::LoseSignal()
{
    lngHoldCount = 0;
    lngHeldStationSignal = 0;
    lngHeldStationNoise = 0;
    lngHeldPartnerSignal = 0;
    lngHeldPartnerNoise = 0;
}

void LinkTestSampler::RecordStatistics(const Link_Test& sample, qint32 showAveraged)
{
    m_smoothed = showAveraged > 0;
    RecordStation(mobjStationDiagnostic, mobjStationNoiseAverage, lngHeldStationSignal, lngHeldStationNoise,
                  m_stationNoiseValue, sample.Station_Rate);
    RecordStation(mobjPartnerDiagnostic, mobjPartnerNoiseAverage, lngHeldPartnerSignal, lngHeldPartnerNoise,
                  m_partnerNoiseValue, sample.Partner_Rate);
}

void LinkTestSampler::RecordStation(clsDiagnostic& statistics, clsNoiseAverage& window, qint32 heldSignal,
                                    qint32 heldNoise, qint32& smoothedNoise, qint32 rate)
{
    if (m_smoothed)
        smoothedNoise = RoundHalfEven(window.AddSample(heldNoise));
    // Without smoothing, smoothedNoise keeps its last smoothed value, and the raw held noise is
    // recorded instead.
    statistics.AddSample(heldSignal, m_smoothed ? smoothedNoise : heldNoise, QString::number(rate));
}

void LinkTestSampler::ClearStatistics()
{
    mobjStationDiagnostic.ClearALL();
    mobjPartnerDiagnostic.ClearALL();
    // Only the statistics and counters are cleared; the held levels and the hold counter stay as
    // they are.
    malngPacketCounts = {};
}

}  // namespace vl::app
