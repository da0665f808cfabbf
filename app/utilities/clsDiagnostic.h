#pragma once

#include <QString>
#include <QtGlobal>

namespace vl::app {

// The link statistics of one station: samples counted by data rate, the last signal, noise and
// signal-to-noise ratio, and the high and low of each since the last ClearALL.
class clsDiagnostic {
public:
    static constexpr qint32 kNoHigh = -999;  // high value before the first sample
    static constexpr qint32 kNoLow = 999;    // low value before the first sample
    // A rate counter wraps to 0 when it would reach this.
    static constexpr qint32 kCounterWrap = 100000;

    // Records one sample. `Rate` is the rate's decimal text, compared exactly with "11", "6",
    // "2" and "1"; any other text counts at no rate, silently (it would come again at every
    // tick). The levels are recorded either way.
    void AddSample(const qint32& Signal, const qint32& Noise, const QString& Rate);
    // Back to the values a new record starts with: no samples, every high -999, every low 999.
    void ClearALL();

    qint32 Samples_11_Mbps() const { return m_samples11; }
    qint32 Samples_6_Mbps() const { return m_samples6; }  // the radio's 5.5 Mbps rate
    qint32 Samples_2_Mbps() const { return m_samples2; }
    qint32 Samples_1_Mbps() const { return m_samples1; }

    qint32 Last_Signal() const { return m_lastSignal; }
    qint32 Last_Noise() const { return m_lastNoise; }
    qint32 Last_SNR() const { return m_lastSnr; }

    qint32 High_Signal() const { return m_highSignal; }
    qint32 Low_Signal() const { return m_lowSignal; }
    qint32 High_Noise() const { return m_highNoise; }
    qint32 Low_Noise() const { return m_lowNoise; }
    qint32 High_SNR() const { return m_highSnr; }
    qint32 Low_SNR() const { return m_lowSnr; }

private:
    void CountRate(const QString& rate);

    qint32 m_samples11 = 0;
    qint32 m_samples6 = 0;
    qint32 m_samples2 = 0;
    qint32 m_samples1 = 0;
    qint32 m_lastSignal = 0;
    qint32 m_lastNoise = 0;
    qint32 m_lastSnr = 0;
    qint32 m_highSignal = kNoHigh;
    qint32 m_lowSignal = kNoLow;
    qint32 m_highNoise = kNoHigh;
    qint32 m_lowNoise = kNoLow;
    qint32 m_highSnr = kNoHigh;
    qint32 m_lowSnr = kNoLow;
};

}  // namespace vl::app
