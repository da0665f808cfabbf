/*
 * Derives totals, ratios and CPU shares from a measured run's spans, and picks the median run by
 * protocol time.
 */
#include "bench/Measurement.h"

#include <algorithm>

namespace vl::bench {

double Measurement::FixedMs() const
{
    double sum = 0;
    for (const FixedPart& part : fixed)
        sum += part.ms;
    return sum;
}

double Measurement::Ratio() const
{
    // A floor that was never measured, or has no positive wall time, gives 0 rather than a
    // division.
    if (!floorMeasured || floor.wallNs <= 0)
        return 0;
    return ProtocolMs() / FloorMs();
}

double Measurement::CpuShare() const
{
    return whole.wallNs > 0 ? 100.0 * static_cast<double>(whole.cpuNs) / static_cast<double>(whole.wallNs) : 0;
}

double Measurement::WaitCpuShare() const
{
    // The readings around a wait that used no CPU can differ by a few nanoseconds either way.
    const qint64 cpu = std::max<qint64>(waits.cpuNs, 0);
    // The negative CPU readings the comment above describes are clamped to 0 before the share is
    // computed.
    return waits.wallNs > 0 ? 100.0 * static_cast<double>(cpu) / static_cast<double>(waits.wallNs) : 0;
}

const Measurement& Median(const std::vector<Measurement>& runs)
{
    std::vector<const Measurement*> available;
    for (const Measurement& run : runs) {
        if (run.available)
            available.push_back(&run);
    }
    // runs must hold at least one element, because when none is available the first run is
    // returned.
    if (available.empty())
        return runs.front();
    std::sort(available.begin(), available.end(),
              [](const Measurement* a, const Measurement* b) { return a->ProtocolMs() < b->ProtocolMs(); });
    // Index size/2 takes the upper of the two middle runs for an even count: with four runs it
    // returns the third fastest.
    return *available[available.size() / 2];
}

}  // namespace vl::bench
