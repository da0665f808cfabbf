#include "wizards/clsSerialSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace vl::app {
namespace {

struct RateLimits {
    qint32 baud;
    qint32 minimumValue;
    qint32 minimumMs;
    qint32 maximumMs;
    qint32 valueOfMaximumMs;
};

// The baud rates the wizard offers and the limits the wait rules give for them.
constexpr std::array<RateLimits, 10> kOfferedRates = {{
    {600, 1, 7, 1700, 255},
    {1200, 1, 3, 850, 255},
    {2400, 1, 2, 425, 255},
    {4800, 2, 2, 213, 256},
    {9600, 3, 1, 106, 255},
    {19200, 5, 1, 53, 255},
    {28800, 8, 1, 35, 252},
    {38400, 10, 1, 27, 260},
    {57600, 15, 1, 18, 260},
    {115200, 29, 1, 9, 260},
}};

// The wait value by counting up from 0, as the device's units are defined: the first value whose
// time (4 bit times per unit) reaches the time asked for.
qint32 CountedWaitValue(qint32 baud, qint32 ms)
{
    qint32 value = 0;
    while (((1.0 / baud) * (value * 4)) * 1000.0 < ms)
        ++value;
    return value;
}

TEST(SerialSettings, NewObjectReadsZeroExceptTheBufferSizes)
{
    const clsSerialSettings settings;
    EXPECT_EQ(settings.lngBaudRate(), 0);
    EXPECT_EQ(settings.lngMinimumWaitTime_Value(), 0);
    EXPECT_EQ(settings.lngMaximumWaitTime_Value(), 0);
    EXPECT_EQ(settings.lngMinimumWaitTime_MS(), 0);
    EXPECT_EQ(settings.lngMaximumWaitTime_MS(), 0);
    EXPECT_EQ(settings.lngMinimumBufferSize(), 1);
    EXPECT_EQ(settings.lngMaximumBufferSize(), 1460);
    EXPECT_EQ(settings.Get_BufferWaitTimeValue(10), 0);
}

TEST(SerialSettings, LimitsAtEachOfferedRate)
{
    for (const RateLimits& row : kOfferedRates) {
        SCOPED_TRACE(row.baud);
        clsSerialSettings settings;
        settings.set_lngBaudRate(row.baud);
        EXPECT_EQ(settings.lngBaudRate(), row.baud);
        EXPECT_EQ(settings.lngMinimumWaitTime_Value(), row.minimumValue);
        EXPECT_EQ(settings.lngMaximumWaitTime_Value(), 255);
        EXPECT_EQ(settings.lngMinimumWaitTime_MS(), row.minimumMs);
        EXPECT_EQ(settings.lngMaximumWaitTime_MS(), row.maximumMs);
        // The rounded maximum time can need more than 255 units, or fewer.
        EXPECT_EQ(settings.Get_BufferWaitTimeValue(settings.lngMaximumWaitTime_MS()), row.valueOfMaximumMs);
    }
}

TEST(SerialSettings, ExactHalfMillisecondsRoundToTheEvenNeighbour)
{
    clsSerialSettings settings;
    settings.set_lngBaudRate(1600);  // one unit lasts exactly 2.5 ms
    EXPECT_EQ(settings.lngMinimumWaitTime_Value(), 1);
    EXPECT_EQ(settings.lngMinimumWaitTime_MS(), 2);
    settings.set_lngBaudRate(960);  // 255 units last exactly 1062.5 ms
    EXPECT_EQ(settings.lngMaximumWaitTime_MS(), 1062);
}

TEST(SerialSettings, WaitValueOfATime)
{
    struct Case {
        const char* what;
        qint32 baud;
        qint32 ms;
        qint32 value;
    };
    const std::array<Case, 7> cases = {{
        {"exactly 10.0 ms at 9600", 9600, 10, 24},
        {"the rounded minimum time needs two units at 600", 600, 7, 2},
        {"not limited to 255 at 115200", 115200, 9, 260},
        {"not limited to 255 at 4800", 4800, 213, 256},
        {"no time", 9600, 0, 0},
        {"a negative time", 9600, -40, 0},
        {"the smallest negative time", 9600, std::numeric_limits<qint32>::min(), 0},
    }};
    for (const Case& c : cases) {
        clsSerialSettings settings;
        settings.set_lngBaudRate(c.baud);
        EXPECT_EQ(settings.Get_BufferWaitTimeValue(c.ms), c.value) << c.what;
    }
}

TEST(SerialSettings, WaitValueIsTheFirstValueReachingTheTimeAcrossTheOfferedRange)
{
    for (const RateLimits& row : kOfferedRates) {
        clsSerialSettings settings;
        settings.set_lngBaudRate(row.baud);
        // The times the page accepts, and as many again beyond them.
        for (qint32 ms = 0; ms <= 2 * row.maximumMs; ++ms)
            ASSERT_EQ(settings.Get_BufferWaitTimeValue(ms), CountedWaitValue(row.baud, ms))
                << row.baud << " baud, " << ms << " ms";
    }
}

TEST(SerialSettings, RateAtOrBelowZeroKeepsTheLimitsAndGivesZero)
{
    for (const qint32 rate : {0, -1, -9600, std::numeric_limits<qint32>::min()}) {
        SCOPED_TRACE(rate);
        clsSerialSettings fresh;
        fresh.set_lngBaudRate(rate);
        EXPECT_EQ(fresh.lngBaudRate(), rate);
        EXPECT_EQ(fresh.lngMaximumWaitTime_Value(), 0);
        EXPECT_EQ(fresh.lngMaximumWaitTime_MS(), 0);
        EXPECT_EQ(fresh.Get_BufferWaitTimeValue(100), 0);

        clsSerialSettings settings;
        settings.set_lngBaudRate(9600);
        settings.set_lngBaudRate(rate);
        EXPECT_EQ(settings.lngMinimumWaitTime_Value(), 3);
        EXPECT_EQ(settings.lngMaximumWaitTime_Value(), 255);
        EXPECT_EQ(settings.lngMinimumWaitTime_MS(), 1);
        EXPECT_EQ(settings.lngMaximumWaitTime_MS(), 106);
        EXPECT_EQ(settings.Get_BufferWaitTimeValue(10), 0);
    }
}

TEST(SerialSettings, LongestTimesEndTheSearch)
{
    const qint32 longest = std::numeric_limits<qint32>::max();
    clsSerialSettings slow;
    slow.set_lngBaudRate(1);
    // 4000 ms per unit: the first value reaching the longest time, found exactly.
    EXPECT_EQ(slow.Get_BufferWaitTimeValue(longest), 536871);

    // At a fast rate even the largest value whose time still fits the arithmetic is too short.
    clsSerialSettings fast;
    fast.set_lngBaudRate(115200);
    EXPECT_EQ(fast.Get_BufferWaitTimeValue(longest), clsSerialSettings::kLargestWaitValue);
}

}  // namespace
}  // namespace vl::app
