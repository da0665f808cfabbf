#pragma once

#include <QtGlobal>

#include <ctime>

namespace vl::bench {

// One reading of the wall clock (steady) and of the process's CPU time, in nanoseconds. The CPU
// time leaves out the bench's own sampling thread (see ExcludeFromProcessCpu).
struct Instant {
    qint64 wallNs = 0;
    qint64 cpuNs = 0;
};

Instant Now();

// Wall and CPU time over a stretch of time.
struct Span {
    qint64 wallNs = 0;
    qint64 cpuNs = 0;

    Span& operator+=(const Span& other)
    {
        wallNs += other.wallNs;
        cpuNs += other.cpuNs;
        return *this;
    }
    static Span Between(const Instant& from, const Instant& to) { return {to.wallNs - from.wallNs, to.cpuNs - from.cpuNs}; }
};

// A stretch of wall-clock time, nanoseconds.
struct Stretch {
    qint64 fromNs = 0;
    qint64 toNs = 0;

    qint64 Ns() const { return toNs - fromNs; }
    bool Contains(qint64 ns) const { return ns >= fromNs && ns < toNs; }
};

// A thread's CPU clock whose time Now() subtracts from the process's.
void ExcludeFromProcessCpu(clockid_t threadClock);
void IncludeAllThreadsInProcessCpu();

inline double Ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

}  // namespace vl::bench
