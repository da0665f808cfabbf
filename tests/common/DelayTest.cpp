#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// CPU time of the calling thread, the one that waits: other threads of the process (the
// sanitizers', Qt's) may start up meanwhile and are no part of the wait.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct TickOffsetReset {
    ~TickOffsetReset() { vl::SetTickOffsetForTests(0); }
};

TEST(Delay, TimersFireInsideTheWait)
{
    bool fired = false;
    QTimer::singleShot(30, [&] { fired = true; });
    const auto start = Clock::now();
    vl::Delay(200);
    EXPECT_TRUE(fired);
    EXPECT_GE(msSince(start), 199);
}

TEST(Delay, SleepsInsteadOfSpinning)
{
    const double cpuBefore = threadCpuMs();
    const auto start = Clock::now();
    vl::Delay(1000);
    const double cpuUsed = threadCpuMs() - cpuBefore;
    EXPECT_GE(msSince(start), 999);
    // A spinning wait uses about the whole second; a sleeping one a few milliseconds, more on a
    // loaded machine or under the sanitizers.
    EXPECT_LT(cpuUsed, 100.0) << "a one-second wait used " << cpuUsed << " ms of CPU";
}

TEST(Delay, WrapOfTheTickCounterNeitherCutsNorProlongs)
{
    TickOffsetReset reset;
    // Put the counter 100 ms before its wrap point, then wait 300 ms across the wrap.
    vl::SetTickOffsetForTests(0);
    const std::uint32_t raw = vl::TickCount();
    vl::SetTickOffsetForTests(0xFFFFFFFFu - raw - 100u);
    const std::uint32_t before = vl::TickCount();
    const auto start = Clock::now();
    vl::Delay(300);
    const long long took = msSince(start);
    EXPECT_LT(vl::TickCount(), before) << "the counter should have wrapped during the wait";
    EXPECT_GE(took, 299);
    EXPECT_LT(took, 2000);
}

TEST(Delay, ZeroReturnsAtOnceWithoutRunningEvents)
{
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    vl::Delay(0);
    EXPECT_FALSE(fired);
    vl::Delay(-5);
    EXPECT_FALSE(fired);
    vl::Delay(20);  // lets the pending timer run so it cannot outlive this test's variable
    EXPECT_TRUE(fired);
}

TEST(TicksSince, IsModuloTheCounterWidth)
{
    EXPECT_EQ(vl::TicksSince(0xFFFFFFF0u, 0x10u), 0x20u);
    EXPECT_EQ(vl::TicksSince(100u, 350u), 250u);
}

}  // namespace
