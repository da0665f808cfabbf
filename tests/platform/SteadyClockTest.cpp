#include "platform/SteadyClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ran = std::vector<std::pair<std::string, std::uint32_t>>;

// Calls run in the order of their times, those due at one time in the order they were scheduled,
// each when the clock reads its time, also across the counter's wrap; a call may schedule another,
// which runs in the same move when it falls due within it.
TEST(VirtualClock, CallsRunInTimeOrderEachAtItsTime)
{
    for (const std::uint32_t start : {0u, 1000u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(testing::Message() << "start " << start);
        vl::VirtualClock clock(start);
        Ran ran;
        const auto note = [&ran](std::string name) { ran.emplace_back(std::move(name), vl::TickCount()); };
        clock.CallAfter(50, [&] { note("50"); });
        clock.CallAfter(10, [&] { note("10 first"); });
        clock.CallAfter(10, [&] {
            note("10 second");
            clock.CallAfter(5, [&] { note("15 from 10"); });
        });
        clock.CallAfter(30, [&] { note("30"); });
        clock.CallAfter(0, [&] { note("0"); });
        EXPECT_EQ(clock.NextCallIn(), std::optional<std::uint32_t>(0u));

        clock.Advance(40);
        EXPECT_EQ(ran, (Ran{{"0", start}, {"10 first", start + 10}, {"10 second", start + 10},
                            {"15 from 10", start + 15}, {"30", start + 30}}));
        EXPECT_EQ(vl::TickCount(), start + 40);
        EXPECT_EQ(clock.NextCallIn(), std::optional<std::uint32_t>(10u));

        ran.clear();
        EXPECT_FALSE(clock.RunDue()) << "nothing is due before the clock moves";
        clock.Advance(100);
        EXPECT_EQ(ran, (Ran{{"50", start + 50}}));
        EXPECT_EQ(vl::TickCount(), start + 140);
        EXPECT_EQ(clock.NextCallIn(), std::nullopt);
    }
}

// RunDue runs what is due now, what those calls schedule for now included, and nothing later.
TEST(VirtualClock, RunDueRunsOnlyWhatIsDue)
{
    vl::VirtualClock clock(200);
    std::vector<std::string> ran;
    clock.CallAfter(0, [&] {
        ran.push_back("now");
        clock.CallAfter(0, [&] { ran.push_back("now from now"); });
        clock.CallAfter(1, [&] { ran.push_back("later"); });
    });
    EXPECT_TRUE(clock.RunDue());
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "now from now"}));
    EXPECT_EQ(vl::TickCount(), 200u);
    EXPECT_FALSE(clock.RunDue());
    EXPECT_EQ(clock.NextCallIn(), std::optional<std::uint32_t>(1u));
}

// The clock replaces the steady clock only while installed; the tests' offset is added to it as
// to the steady clock, and calls left scheduled go with it.
TEST(VirtualClock, ReadsOnlyWhileInstalledWithTheTestOffset)
{
    struct OffsetReset {
        ~OffsetReset() { vl::SetTickOffsetForTests(0); }
    } reset;
    EXPECT_EQ(vl::VirtualClock::Installed(), nullptr);
    bool ran = false;
    {
        vl::VirtualClock clock(100);
        EXPECT_EQ(vl::VirtualClock::Installed(), &clock);
        EXPECT_EQ(vl::TickCount(), 100u);
        vl::SetTickOffsetForTests(5);
        EXPECT_EQ(vl::TickCount(), 105u);
        clock.CallAfter(10, [&] { ran = true; });
    }
    EXPECT_EQ(vl::VirtualClock::Installed(), nullptr);
    vl::VirtualClock again(100);
    again.Advance(1000);
    EXPECT_FALSE(ran) << "a call of a removed clock ran on another";
    EXPECT_EQ(vl::TickCount(), 1105u);
}

}  // namespace
