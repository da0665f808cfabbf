#pragma once

#include "utilities/clsDiagnostic.h"
#include "utilities/clsNoiseAverage.h"

#include <vl_link/QueryRecords.h>

#include <QString>
#include <QtGlobal>

#include <array>

namespace vl::app {

// Halves go to the even neighbour: -94.5 gives -94, -93.5 gives -94, 12.5 gives 12. Values
// beyond the 32-bit range are limited to it; a value that is not a number gives 0.
qint32 RoundHalfEven(double value);

// The share of `count` in `received` as the rate rows show it: a whole percentage, halves to
// the even neighbour, followed by "%". Empty when `received` is 0 (the share is then not shown
// anew).
QString RateShare(qint32 count, qint32 received);

// One step of a counter that wraps to 0 when it would reach 100000.
qint32 NextPacketCount(qint32 count);

// A new level is a spike when it is at least 0.8 times the level shown: with the device's
// negative dBm levels, a sudden rise.
bool IsSpike(qint32 newLevel, qint32 heldLevel);

// What the link-test sampler of the Diagnostic Utility panel keeps from tick to tick, and the
// steps of a tick that need no controls: the packet counters, the spike filter that holds back
// sudden rises of the levels, the station and partner statistics and their noise windows.
class LinkTestSampler {
public:
    // A new tick was sampled.
    void CountSent();
    // The spike test, the received count and the hold-back, for a new sample. `showAveraged` is
    // the option "Smoothed Link Test Results": exactly 0 shortens the hold-back to one tick.
    void Take(const Link_Test& sample, qint32 showAveraged);
    // The level shown has a station signal.
    bool HasSignal() const { return lngHeldStationSignal != 0; }
    // No signal: the hold counter and the levels shown start again from 0.
    void LoseSignal();

    // Records the levels shown, with the sample's rates, in the station's and the partner's
    // statistics. The noise recorded is the level shown, smoothed by the station's noise window
    // when `showAveraged` is above 0.
    void RecordStatistics(const Link_Test& sample, qint32 showAveraged);
    // The noise values the last RecordStatistics recorded: a smoothed value is a copy; an
    // unsmoothed one is the level shown itself, which a bar then limits in place.
    qint32& StationNoiseValue() { return m_smoothed ? m_stationNoiseValue : lngHeldStationNoise; }
    qint32& PartnerNoiseValue() { return m_smoothed ? m_partnerNoiseValue : lngHeldPartnerNoise; }

    // The counters and both stations' statistics back to their start; the levels shown, the
    // hold counter and the noise windows stay.
    void ClearStatistics();

    // (0) ticks sampled, (1) ticks whose sample had a station signal.
    std::array<qint32, 2> malngPacketCounts{};
    qint32 lngHoldCount = 0;
    // The levels shown; the bars limit the signal levels in place.
    qint32 lngHeldStationSignal = 0;
    qint32 lngHeldStationNoise = 0;
    qint32 lngHeldPartnerSignal = 0;
    qint32 lngHeldPartnerNoise = 0;

    clsDiagnostic mobjStationDiagnostic;
    clsDiagnostic mobjPartnerDiagnostic;
    clsNoiseAverage mobjStationNoiseAverage;
    clsNoiseAverage mobjPartnerNoiseAverage;

private:
    bool IsSpikeSample(const Link_Test& sample) const;
    void HoldNew(const Link_Test& sample);
    void RecordStation(clsDiagnostic& statistics, clsNoiseAverage& window, qint32 heldSignal, qint32 heldNoise,
                       qint32& smoothedNoise, qint32 rate);

    bool m_smoothed = false;
    qint32 m_stationNoiseValue = 0;
    qint32 m_partnerNoiseValue = 0;
};

}  // namespace vl::app
