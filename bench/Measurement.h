#pragma once

#include "bench/Timeline.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace vl::bench {

// A stretch of an operation spent in a wait whose length the system's rules fix (a timer tick,
// a Delay, the reboot wait, the progress window), as measured or as the timing table sets it.
struct FixedPart {
    QString what;
    double ms = 0;
};

// One run of one operation and of its floor.
struct Measurement {
    QString operation;
    bool available = false;
    QStringList notes;            // what failed or looked wrong, shown under the table

    int roundTrips = 0;           // requests the devices received (a discovery reply each)
    QString roundTripText;        // how they are made up, when it is not plain
    Span whole;                   // the operation: wall and process CPU time
    std::vector<FixedPart> fixed;
    Span waits;                   // the long gaps between requests: the waits

    bool floorMeasured = false;
    Span floor;                   // the same round trips over a plain socket
    std::map<int, StepStats> steps;
    QStringList breakdown;        // further lines on where the time went
    std::map<int, StepStats> floorSteps;

    double WallMs() const { return Ms(whole.wallNs); }
    double CpuMs() const { return Ms(whole.cpuNs); }
    double FixedMs() const;
    double ProtocolMs() const { return WallMs() - FixedMs(); }
    double FloorMs() const { return Ms(floor.wallNs); }
    // Protocol time over the floor; 0 when there is no floor.
    double Ratio() const;
    double CpuShare() const;      // CPU time / wall time, percent
    double WaitCpuShare() const;  // CPU time / wall time in the waits, percent
};

// The run whose protocol time is the median of those available (the first run when none is).
const Measurement& Median(const std::vector<Measurement>& runs);

}  // namespace vl::bench
