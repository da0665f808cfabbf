#pragma once

#include "bench/Clock.h"

#include <atomic>
#include <thread>
#include <vector>

namespace vl::bench {

// Reads the process's CPU time (without its own thread's) every 2 ms from a thread of its
// own, so that the CPU time of a stretch inside a wait can be told without waking the waiting
// thread. The readings of a stretch's ends are interpolated between the samples around them.
class CpuSampler {
public:
    CpuSampler();
    ~CpuSampler();
    CpuSampler(const CpuSampler&) = delete;
    CpuSampler& operator=(const CpuSampler&) = delete;

    // Wall and CPU time between two points of the steady clock (CPU 0 outside the samples).
    Span Over(qint64 fromNs, qint64 toNs) const;

private:
    void Sample();
    qint64 CpuAt(qint64 wallNs) const;

    static constexpr std::size_t kCapacity = 300000;  // ten minutes of samples
    std::vector<Instant> m_samples;
    std::atomic<std::size_t> m_count{0};
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_ready{false};
    std::thread m_thread;
};

}  // namespace vl::bench
