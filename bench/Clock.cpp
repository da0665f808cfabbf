/*
 * Reads the steady wall clock and the process CPU clock together, and can subtract one registered
 * thread's CPU clock, switched on and off through atomics shared with that thread.
 */
#include "bench/Clock.h"

#include <atomic>
#include <chrono>

namespace vl::bench {

namespace {

std::atomic<bool> excluding{false};
std::atomic<clockid_t> excludedClock{};

qint64 Read(clockid_t clock)
{
    timespec t{};
    // A failed read counts as zero.
    if (clock_gettime(clock, &t) != 0)
        return 0;
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

Instant Now()
{
    Instant at;
    at.wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
    if (!excluding.load()) {
        at.cpuNs = Read(CLOCK_PROCESS_CPUTIME_ID);
        return at;
    }
    // The excluded thread may run while the process clock is read: take its time around it.
    const clockid_t excluded = excludedClock.load();
    const qint64 before = Read(excluded);
    const qint64 process = Read(CLOCK_PROCESS_CPUTIME_ID);
    const qint64 after = Read(excluded);
    // Averaging the two thread readings estimates that thread's time at the moment the process
    // clock was read.
    at.cpuNs = process - (before + after) / 2;
    return at;
}

void ExcludeFromProcessCpu(clockid_t threadClock)
{
    // Stored before the flag, so a reader that sees the flag set also loads this clock.
    excludedClock.store(threadClock);
    excluding.store(true);
}

void IncludeAllThreadsInProcessCpu() { excluding.store(false); }

}  // namespace vl::bench
