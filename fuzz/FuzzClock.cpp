#include "fuzz/FuzzClock.h"

#include "common/Delay.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace vl::fuzz {

VirtualClock& Clock()
{
    // Lives as long as the process, as the application does.
    static auto* clock = new VirtualClock;
    return *clock;
}

void Settle()
{
    VirtualClock& clock = Clock();
    // Each wait runs what is ready, then moves the clock to the next call, runs it and what it made
    // ready, and ends there; 1 ms when nothing is scheduled, for what is ready only.
    do {
        const std::uint32_t next = std::max<std::uint32_t>(clock.NextCallIn().value_or(1), 1);
        Delay(static_cast<int>(std::min<std::uint32_t>(next, INT_MAX)));
    } while (clock.NextCallIn());
}

}  // namespace vl::fuzz
