#pragma once

#include <QtGlobal>

namespace vl::app {

// The limits the serial timing page offers at a baud rate, and the conversion of a buffer wait
// typed in milliseconds into the device's wait value. The device counts the wait in units of four
// bit times (4 / baud seconds each); 255 units is the longest wait offered. The maximum MTU size
// is 1 to 1460 bytes whatever the rate.
//
// Until a baud rate above 0 is assigned every limit reads 0 (the buffer sizes apart). A rate of
// 0 or below leaves the limits as they were, and the wait value of any time is then 0.
class clsSerialSettings {
public:
    qint32 lngBaudRate() const { return m_baudRate; }
    // Stores the rate and recomputes the wait limits.
    void set_lngBaudRate(qint32 value);

    qint32 lngMinimumWaitTime_Value() const { return m_minimumWaitValue; }
    qint32 lngMaximumWaitTime_Value() const { return m_maximumWaitValue; }
    qint32 lngMinimumWaitTime_MS() const { return m_minimumWaitMs; }
    qint32 lngMaximumWaitTime_MS() const { return m_maximumWaitMs; }
    qint32 lngMinimumBufferSize() const { return kMinimumBufferSize; }
    qint32 lngMaximumBufferSize() const { return kMaximumBufferSize; }

    // The smallest wait value whose time is at least `ms`; 0 for a time of 0 or less. It is not
    // limited to 255: a time above that of 255 units gives more.
    qint32 Get_BufferWaitTimeValue(qint32 ms) const { return ComputeWaitTimeValue(ms); }

    // The largest wait value the search considers: four times it still fits a 32-bit number.
    static constexpr qint32 kLargestWaitValue = 0x7FFFFFFF / 4;

private:
    static constexpr qint32 kMinimumBufferSize = 1;
    static constexpr qint32 kMaximumBufferSize = 1460;
    static constexpr qint32 kMaximumWaitValue = 255;

    void RecalculateLimits();
    qint32 ComputeWaitTimeValue(qint32 ms) const;

    qint32 m_baudRate = 0;
    qint32 m_minimumWaitValue = 0;
    qint32 m_maximumWaitValue = 0;
    qint32 m_minimumWaitMs = 0;
    qint32 m_maximumWaitMs = 0;
};

}  // namespace vl::app
