#include "utilities/clsDiagnostic.h"

#include <cstdint>

namespace vl::app {

namespace {

void Increment(qint32& counter)
{
    counter = (counter + 1) % clsDiagnostic::kCounterWrap;
}

// Strict comparisons: a value equal to the high or low changes neither.
void Widen(qint32 value, qint32& high, qint32& low)
{
    if (value > high)
        high = value;
    if (value < low)
        low = value;
}

}  // namespace

void clsDiagnostic::CountRate(const QString& rate)
{
    if (rate == QLatin1String("11"))
        Increment(m_samples11);
    else if (rate == QLatin1String("6"))
        Increment(m_samples6);
    else if (rate == QLatin1String("2"))
        Increment(m_samples2);
    else if (rate == QLatin1String("1"))
        Increment(m_samples1);
}

void clsDiagnostic::AddSample(const qint32& Signal, const qint32& Noise, const QString& Rate)
{
    CountRate(Rate);
    // Widened to 64 bits: a difference of two extreme readings must not overflow.
    const qint64 snr = static_cast<qint64>(Signal) - Noise;
    m_lastSnr = static_cast<qint32>(qBound<qint64>(qint64{INT32_MIN}, snr, qint64{INT32_MAX}));
    m_lastSignal = Signal;
    m_lastNoise = Noise;
    Widen(m_lastSignal, m_highSignal, m_lowSignal);
    Widen(m_lastNoise, m_highNoise, m_lowNoise);
    Widen(m_lastSnr, m_highSnr, m_lowSnr);
}

void clsDiagnostic::ClearALL()
{
    *this = clsDiagnostic();
}

}  // namespace vl::app
