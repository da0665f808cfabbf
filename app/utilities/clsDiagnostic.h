#pragma once

#include <QString>

namespace vl::app {

// The link statistics of one station: samples counted by data rate, the last signal, noise and
// signal-to-noise ratio, and the high and low of each since the last ClearALL.
class clsDiagnostic {
public:
    static constexpr qint32 kNoHigh = -999;  // high value before the first sample
    static constexpr qint32 kNoLow = 999;    // low value before the first sample

    // Records one sample. A rate other than "11", "6", "2" or "1" is counted nowhere and shows
    // an empty message box; its signal and noise are still recorded.
    void AddSample(qint32 Signal, qint32 Noise, const QString& Rate);
    void ClearALL();

    qint32 Count_11() const { return m_count11; }
    qint32 Count_6() const { return m_count6; }
    qint32 Count_2() const { return m_count2; }
    qint32 Count_1() const { return m_count1; }

    qint32 Last_Signal() const { return m_lastSignal; }
    qint32 Last_Noise() const { return m_lastNoise; }
    qint32 Last_SNR() const { return m_lastSnr; }

    qint32 High_Signal() const { return m_signal.high; }
    qint32 Low_Signal() const { return m_signal.low; }
    qint32 High_Noise() const { return m_noise.high; }
    qint32 Low_Noise() const { return m_noise.low; }
    qint32 High_SNR() const { return m_snr.high; }
    qint32 Low_SNR() const { return m_snr.low; }

private:
    struct Range {
        qint32 high = kNoHigh;
        qint32 low = kNoLow;
        bool hasSample = false;
        void widen(qint32 value);
    };
    bool countRate(const QString& rate);

    qint32 m_count11 = 0;
    qint32 m_count6 = 0;
    qint32 m_count2 = 0;
    qint32 m_count1 = 0;
    qint32 m_lastSignal = 0;
    qint32 m_lastNoise = 0;
    qint32 m_lastSnr = 0;
    Range m_signal;
    Range m_noise;
    Range m_snr;
};

}  // namespace vl::app
