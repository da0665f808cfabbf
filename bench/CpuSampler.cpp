/*
 * A background thread writes timestamped process-CPU readings every 2 ms into a preallocated array
 * and publishes the count with release stores. Queries binary-search the published prefix and
 * interpolate linearly between neighbouring samples.
 */
#include "bench/CpuSampler.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace vl::bench {

namespace {

// Often enough for the waits of 50 ms and more that the bench looks at; reading the process's
// CPU clock is not cheap.
constexpr auto kPeriod = std::chrono::milliseconds(2);

}  // namespace

CpuSampler::CpuSampler() : m_samples(kCapacity)
{
    m_thread = std::thread([this] { Sample(); });
    // Busy-waits until the thread has excluded itself, so no reading taken after construction
    // includes its time.
    while (!m_ready.load())
        std::this_thread::yield();
}

CpuSampler::~CpuSampler()
{
    m_running.store(false);
    m_thread.join();
    // Restores plain process CPU readings once the sampling thread is gone.
    IncludeAllThreadsInProcessCpu();
}

void CpuSampler::Sample()
{
    clockid_t own{};
    if (pthread_getcpuclockid(pthread_self(), &own) == 0)
        ExcludeFromProcessCpu(own);
    m_ready.store(true);
    auto next = std::chrono::steady_clock::now();
    while (m_running.load()) {
        const std::size_t n = m_count.load(std::memory_order_relaxed);
        // Once the array is full, no more samples are stored, but the thread keeps sleeping until
        // shutdown.
        if (n < kCapacity) {
            m_samples[n] = Now();
            m_count.store(n + 1, std::memory_order_release);
        }
        // Advancing from the previous target rather than from now keeps the period from drifting.
        next += kPeriod;
        std::this_thread::sleep_until(next);
    }
}

qint64 CpuSampler::CpuAt(qint64 wallNs) const
{
    const std::size_t n = m_count.load(std::memory_order_acquire);
    if (n == 0)
        return 0;
    const auto begin = m_samples.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(n);
    const auto after = std::lower_bound(begin, end, wallNs,
                                        [](const Instant& s, qint64 ns) { return s.wallNs < ns; });
    // Before the first sample or after the last, the nearest sample's CPU time is used.
    if (after == begin)
        return begin->cpuNs;
    if (after == end)
        return (end - 1)->cpuNs;
    const Instant& a = *(after - 1);
    const Instant& b = *after;
    if (b.wallNs == a.wallNs)
        return b.cpuNs;
    // Example: samples at 0 and 2 ms with CPU 10 and 14; a query at 0.5 ms gives share 0.25 and
    // CPU 11.
    const double share = static_cast<double>(wallNs - a.wallNs) / static_cast<double>(b.wallNs - a.wallNs);
    return a.cpuNs + static_cast<qint64>(share * static_cast<double>(b.cpuNs - a.cpuNs));
}

Span CpuSampler::Over(qint64 fromNs, qint64 toNs) const { return {toNs - fromNs, CpuAt(toNs) - CpuAt(fromNs)}; }

}  // namespace vl::bench
