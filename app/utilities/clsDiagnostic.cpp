#include "utilities/clsDiagnostic.h"

#include "platform/MsgBox.h"

namespace vl::app {

void clsDiagnostic::Range::widen(qint32 value)
{
    // The first sample sets both ends, whatever its value: the unset markers are no readings.
    if (!hasSample || value > high)
        high = value;
    if (!hasSample || value < low)
        low = value;
    hasSample = true;
}

bool clsDiagnostic::countRate(const QString& rate)
{
    if (rate == QLatin1String("11"))
        ++m_count11;
    else if (rate == QLatin1String("6"))
        ++m_count6;
    else if (rate == QLatin1String("2"))
        ++m_count2;
    else if (rate == QLatin1String("1"))
        ++m_count1;
    else
        return false;
    return true;
}

void clsDiagnostic::AddSample(qint32 Signal, qint32 Noise, const QString& Rate)
{
    if (!countRate(Rate))
        MsgBox(QString());
    m_lastSignal = Signal;
    m_lastNoise = Noise;
    // Widened to 64 bits: a difference of two extreme readings must not overflow.
    const qint64 snr = static_cast<qint64>(Signal) - Noise;
    m_lastSnr = static_cast<qint32>(qBound<qint64>(qint64{INT32_MIN}, snr, qint64{INT32_MAX}));
    m_signal.widen(m_lastSignal);
    m_noise.widen(m_lastNoise);
    m_snr.widen(m_lastSnr);
}

void clsDiagnostic::ClearALL()
{
    *this = clsDiagnostic();
}

}  // namespace vl::app
