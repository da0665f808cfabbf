#include "wizards/clsSerialSettings.h"

#include <cmath>

namespace vl::app {

namespace {

constexpr qint32 kBitTimesPerUnit = 4;

// The time of `value` wait units at `baud`, in ms. The operations run in this order, each rounded
// to a double, because the order decides the results that lie next to a half millisecond.
double WaitTimeMs(qint32 baud, qint32 value)
{
    return ((1.0 / baud) * (value * kBitTimesPerUnit)) * 1000.0;
}

// To the nearest whole millisecond, exact halves to the even neighbour (the default rounding
// mode of the floating-point environment).
qint32 RoundHalfEven(double ms)
{
    return static_cast<qint32>(std::nearbyint(ms));
}

}  // namespace

void clsSerialSettings::set_lngBaudRate(qint32 value)
{
    m_baudRate = value;
    RecalculateLimits();
}

void clsSerialSettings::RecalculateLimits()
{
    if (m_baudRate <= 0)
        return;
    m_minimumWaitValue = ComputeWaitTimeValue(1);
    m_maximumWaitValue = kMaximumWaitValue;
    m_minimumWaitMs = RoundHalfEven(WaitTimeMs(m_baudRate, m_minimumWaitValue));
    m_maximumWaitMs = RoundHalfEven(WaitTimeMs(m_baudRate, kMaximumWaitValue));
}

qint32 clsSerialSettings::ComputeWaitTimeValue(qint32 ms) const
{
    if (m_baudRate <= 0)
        return 0;
    // The time grows with the value (each rounding step keeps the order), so the first value
    // whose time reaches `ms` is found by halving the range instead of counting up to it. A time
    // beyond the largest value gives that value.
    qint32 low = 0;
    qint32 high = kLargestWaitValue;
    if (WaitTimeMs(m_baudRate, high) < ms)
        return high;
    while (low < high) {
        const qint32 middle = low + (high - low) / 2;
        if (WaitTimeMs(m_baudRate, middle) < ms)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace vl::app
