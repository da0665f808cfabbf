#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace vl {

// The millisecond tick counter: a steady clock that wraps at 2^32 like the
// original platform's, so every elapsed-time computation must be wrap-safe.
std::uint32_t TickCount();

// Milliseconds from `start` to `now` on the wrapping counter.
inline std::uint32_t TicksSince(std::uint32_t start, std::uint32_t now)
{
    return now - start;  // unsigned arithmetic is modulo 2^32
}

inline std::uint32_t TicksSince(std::uint32_t start) { return TicksSince(start, TickCount()); }

// Tests move the counter close to its wrap point; the offset is added to every reading.
void SetTickOffsetForTests(std::uint32_t offset);

// A clock of its own for tests and fuzz targets. While one is installed, TickCount() reads it (the
// test offset still added) instead of the steady clock, and it moves only when told. Calls
// scheduled on it run when it reaches their time: a fake device answers "300 ms later" at no cost
// of real time. Delay's waits pass in its time (common/Delay.h). One at a time, used by the thread
// that runs the event loop.
class VirtualClock {
public:
    // Installs the clock, reading `start`.
    explicit VirtualClock(std::uint32_t start = 0);
    // TickCount() reads the steady clock again; calls still scheduled are dropped.
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    // The clock installed; nullptr when TickCount() reads the steady clock.
    static VirtualClock* Installed();

    // Runs `call` once the clock has moved `ms` on from now (0: at the next RunDue). Calls due at
    // the same time run in the order they were scheduled.
    void CallAfter(std::uint32_t ms, std::function<void()> call);
    // Milliseconds from now to the earliest call scheduled (0 when one is due); nothing when none
    // is.
    std::optional<std::uint32_t> NextCallIn() const;
    // Runs the calls due now, those they schedule for now included. Whether any ran.
    bool RunDue();
    // Moves the clock `ms` on, running each call due on the way at its own time.
    void Advance(std::uint32_t ms);

private:
    friend std::uint32_t TickCount();
    std::uint32_t Reading() const;

    std::uint32_t m_start;
    // Milliseconds moved since it was installed: never wraps, so calls keep their order across the
    // counter's wrap. Atomic, as TickCount() may be read on other threads.
    std::atomic<std::uint64_t> m_elapsed{0};
    // The scheduled calls by the time they are due at, then by the order they were scheduled in.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> m_calls;
    std::uint64_t m_scheduled = 0;
};

}  // namespace vl
