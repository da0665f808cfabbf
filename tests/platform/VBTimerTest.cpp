/*
 * Checks VBTimer, which emits Timer at its Interval while Enabled, by counting emissions over real
 * waits. Delay waits while events go on being delivered, and WaitUntil polls a condition. The
 * tests show four behaviours: an interval of 0 or a disabled timer never emits, setting the
 * interval starts the countdown again, a tick is never entered again while an earlier one is
 * running, and a handler may delete the timer.
 */
#include "common/Delay.h"
#include "platform/SteadyClock.h"
#include "platform/VBTimer.h"

#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(VBTimer, IntervalZeroNeverTicks)
{
    vl::VBTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &vl::VBTimer::Timer, [&] { ++ticks; });
    // Enabled first and given interval 0 after, so the zero interval alone is what keeps it
    // silent.
    timer.set_Enabled(true);
    timer.set_Interval(0);
    vl::Delay(100);
    EXPECT_EQ(ticks, 0);
    timer.set_Interval(10);
    vl::test::WaitUntil([&] { return ticks > 0; });
    EXPECT_GT(ticks, 0);
}

TEST(VBTimer, DisabledNeverTicks)
{
    vl::VBTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &vl::VBTimer::Timer, [&] { ++ticks; });
    timer.set_Interval(10);
    timer.set_Enabled(false);
    vl::Delay(100);
    EXPECT_EQ(ticks, 0);
    // Disabling leaves the interval as it was set.
    EXPECT_EQ(timer.Interval(), 10);
}

TEST(VBTimer, SettingTheIntervalRestartsTheCountdown)
{
    vl::VBTimer timer;
    std::uint32_t firstTick = 0;
    QObject::connect(&timer, &vl::VBTimer::Timer, [&] {
        if (!firstTick)
            firstTick = std::max<std::uint32_t>(vl::TickCount(), 1);
    });
    timer.set_Interval(300);
    vl::Delay(120);
    const std::uint32_t restartedAt = vl::TickCount();
    timer.set_Interval(300);
    vl::test::WaitUntil([&] { return firstTick != 0; });
    ASSERT_NE(firstTick, 0u);
    // Without the restart the tick would come about 180 ms after it.
    EXPECT_GE(vl::TicksSince(restartedAt, firstTick), 299u);
}

TEST(VBTimer, TickNeverRunsInsideItsOwnEarlierTick)
{
    vl::VBTimer timer;
    int depth = 0;
    int maxDepth = 0;
    int ticks = 0;
    QObject::connect(&timer, &vl::VBTimer::Timer, [&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        // InTick stays true for the whole handler, the long wait included.
        EXPECT_TRUE(timer.InTick());
        if (ticks == 1)
            vl::Delay(100);  // ten intervals pass inside this wait
        --depth;
    });
    timer.set_Interval(10);
    vl::test::WaitUntil([&] { return ticks >= 3; });
    timer.set_Enabled(false);
    // A depth of 1 shows that no tick started inside the 100 ms wait of the first.
    EXPECT_EQ(maxDepth, 1);
    EXPECT_GE(ticks, 3) << "the timer goes on ticking once the long tick has returned";
    EXPECT_FALSE(timer.InTick());
}

TEST(VBTimer, OwnerMayDeleteTheTimerInsideItsTick)
{
    auto* timer = new vl::VBTimer;
    bool deleted = false;
    QObject::connect(timer, &vl::VBTimer::Timer, [&] {
        // The handler deletes the sender of the signal it is running in; the timer must not touch
        // itself once the handler returns.
        delete timer;
        deleted = true;
    });
    timer->set_Interval(5);
    vl::test::WaitUntil([&] { return deleted; });
    EXPECT_TRUE(deleted);
}

}  // namespace
