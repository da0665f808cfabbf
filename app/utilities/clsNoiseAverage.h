#pragma once

#include <QVector>
#include <QtGlobal>

namespace vl::app {

// The noise level of one station smoothed over its last readings: a sliding window of N
// readings (8 to start with) whose mean is lowered by the window's spread (highest minus lowest
// reading) over Divisor (4 to start with), so that a noise burst weighs less.
class clsNoiseAverage {
public:
    static constexpr qint32 kDefaultSamples = 8;
    static constexpr qint32 kDefaultDivisor = 4;
    // The start values of Minimum and Maximum: the Double nearest 1.79769313486231E+308 (a little
    // inside the largest Double) and its negative.
    static constexpr double kStartMinimum = 1.79769313486231E+308;
    static constexpr double kStartMaximum = -1.79769313486231E+308;

    clsNoiseAverage();

    // Adds one reading, overwriting the oldest once the window is full; returns the new
    // Weighted_Average.
    double AddSample(double Sample);
    // Empties the window; always False.
    bool ClearSamples();

    // The mean of the held readings; 0 while the window holds none.
    double Raw_Average() const;
    // Raw_Average - (Maximum - Minimum) / Divisor; 0 while the window holds none.
    double Weighted_Average() const;
    // The extremes of the held readings as of the latest AddSample.
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }

    qint32 Number_Of_Samples() const { return m_size; }
    // 0 is ignored; 1 or more resizes the window, keeping the readings in the slots that remain;
    // a negative value gives back an empty window of 8.
    void set_Number_Of_Samples(qint32 value);
    qint32 Divisor() const { return m_divisor; }
    // Values below 1 are ignored.
    void set_Divisor(qint32 value);

private:
    double ComputeRawAverage() const;
    double ComputeWeightedAverage() const;

    QVector<double> mdblSamples;
    qint32 m_size = kDefaultSamples;
    qint32 m_divisor = kDefaultDivisor;
    qint32 mlngSampleCount = 0;  // readings held, in slots 0 to count-1
    qint32 mlngNextSlot = 0;     // the slot the next reading overwrites
    double m_minimum = kStartMinimum;
    double m_maximum = kStartMaximum;
};

}  // namespace vl::app
