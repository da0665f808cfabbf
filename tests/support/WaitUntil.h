#pragma once

#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include <cstdint>
#include <functional>

namespace vl::test {

// Runs the event loop until `done` holds or `limitMs` has passed; returns whether it holds.
// The bound is generous: a passing test returns as soon as the condition is met.
inline bool WaitUntil(const std::function<bool()>& done, int limitMs = 5000)
{
    const std::uint32_t start = TickCount();
    while (!done()) {
        if (TicksSince(start) >= static_cast<std::uint32_t>(limitMs))
            return done();
        Delay(2);
    }
    return true;
}

}  // namespace vl::test
