#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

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

// On a virtual clock a wait ends at its deadline in the clock's time, exactly, also across the
// counter's wrap, and takes no real time of its own: a real sleep of the longest wait would take
// 20 s, far over the bound.
TEST(DelayOnVirtualClock, EndsAtItsDeadlineWithoutSleeping)
{
    struct Case {
        std::uint32_t start;
        int ms;
    };
    for (const Case c : {Case{0u, 1}, Case{1000u, 300}, Case{0xFFFFFFFFu - 100u, 300}, Case{7u, 20000}}) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", " << c.ms << " ms");
        vl::VirtualClock clock(c.start);
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        const auto realStart = Clock::now();
        vl::Delay(c.ms);
        EXPECT_LT(msSince(realStart), 10000);
        EXPECT_EQ(vl::TickCount(), c.start + static_cast<std::uint32_t>(c.ms));
        EXPECT_TRUE(fired) << "what the event loop had ready did not run inside the wait";
    }
}

// A fake device answers on the clock: a call scheduled from inside the wait runs at its own time,
// what it makes ready runs before the clock moves on, and it ends the wait through `done`.
TEST(DelayOnVirtualClock, ScheduledCallsRunAtTheirTimeAndCanEndTheWait)
{
    vl::VirtualClock clock(5000);
    std::vector<std::uint32_t> ranAt;
    bool answered = false;
    // The request goes out in the wait; its answer comes 300 ms later, and the answer's event
    // asks for something 50 ms after that.
    QTimer::singleShot(0, [&] {
        clock.CallAfter(300, [&] {
            ranAt.push_back(vl::TickCount());
            QTimer::singleShot(0, [&] {
                clock.CallAfter(50, [&] {
                    ranAt.push_back(vl::TickCount());
                    answered = true;
                });
            });
        });
    });
    // Due after the wait's deadline: left for later.
    clock.CallAfter(2000, [&] { ranAt.push_back(vl::TickCount()); });
    vl::DelayUntil(1000, [&] { return answered; });
    EXPECT_EQ(ranAt, (std::vector<std::uint32_t>{5300u, 5350u}));
    EXPECT_EQ(vl::TickCount(), 5350u) << "the wait should end when its done holds";
    EXPECT_EQ(clock.NextCallIn(), std::optional<std::uint32_t>(1650u));

    // Done already: the clock does not move. Not done: the wait runs to its deadline, past calls
    // not yet due.
    vl::DelayUntil(400, [] { return true; });
    EXPECT_EQ(vl::TickCount(), 5350u);
    vl::DelayUntil(400, [] { return false; });
    EXPECT_EQ(vl::TickCount(), 5750u);
    EXPECT_EQ(ranAt.size(), 2u);
}

// A wait inside a call (a handler that waits in turn) holds the wait around it, as in real time;
// the clock never goes back.
TEST(DelayOnVirtualClock, AWaitInsideACallHoldsTheOuterWait)
{
    vl::VirtualClock clock(0);
    std::uint32_t innerEnded = 0;
    clock.CallAfter(10, [&] {
        vl::Delay(100);
        innerEnded = vl::TickCount();
    });
    vl::Delay(50);
    EXPECT_EQ(innerEnded, 110u);
    EXPECT_EQ(vl::TickCount(), 110u);
}

// Once the virtual clock is removed, the counter reads the steady clock and waits sleep in real
// time again.
TEST(DelayOnVirtualClock, RemovedClockGivesTheRealWaitBack)
{
    const auto steadyTicks = [] {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
    };
    {
        vl::VirtualClock clock(0x12345678u);
        EXPECT_EQ(vl::TickCount(), 0x12345678u);
        EXPECT_EQ(vl::VirtualClock::Installed(), &clock);
    }
    EXPECT_EQ(vl::VirtualClock::Installed(), nullptr);
    const std::uint32_t before = steadyTicks();
    const std::uint32_t reading = vl::TickCount();
    const std::uint32_t after = steadyTicks();
    EXPECT_LE(vl::TicksSince(before, reading), vl::TicksSince(before, after));
    const auto start = Clock::now();
    vl::Delay(50);
    EXPECT_GE(msSince(start), 49);
}

TEST(TicksSince, IsModuloTheCounterWidth)
{
    EXPECT_EQ(vl::TicksSince(0xFFFFFFF0u, 0x10u), 0x20u);
    EXPECT_EQ(vl::TicksSince(100u, 350u), 250u);
}

}  // namespace
