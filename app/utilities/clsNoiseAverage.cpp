#include "utilities/clsNoiseAverage.h"

namespace vl::app {

clsNoiseAverage::clsNoiseAverage() : mdblSamples(kDefaultSamples, 0.0)
{
    ClearSamples();
}

double clsNoiseAverage::AddSample(double Sample)
{
    if (mlngSampleCount < m_size)
        ++mlngSampleCount;
    mdblSamples[mlngNextSlot] = Sample;
    mlngNextSlot = (mlngNextSlot + 1) % m_size;
    // The extremes come from the held readings alone: one that has left the window no longer counts.
    m_minimum = kStartMinimum;
    m_maximum = kStartMaximum;
    for (qint32 slot = 0; slot < mlngSampleCount; ++slot) {
        if (mdblSamples[slot] < m_minimum)
            m_minimum = mdblSamples[slot];
        if (mdblSamples[slot] > m_maximum)
            m_maximum = mdblSamples[slot];
    }
    return Weighted_Average();
}

bool clsNoiseAverage::ClearSamples()
{
    mdblSamples.fill(0.0);
    mlngSampleCount = 0;
    mlngNextSlot = 0;
    m_minimum = kStartMinimum;
    m_maximum = kStartMaximum;
    return false;
}

double clsNoiseAverage::Raw_Average() const { return ComputeRawAverage(); }

double clsNoiseAverage::Weighted_Average() const { return ComputeWeightedAverage(); }

double clsNoiseAverage::ComputeRawAverage() const
{
    if (mlngSampleCount == 0)
        return 0.0;
    double sum = 0.0;
    for (qint32 slot = 0; slot < mlngSampleCount; ++slot)
        sum += mdblSamples[slot];
    return sum / mlngSampleCount;
}

double clsNoiseAverage::ComputeWeightedAverage() const
{
    if (mlngSampleCount == 0)
        return 0.0;
    return ComputeRawAverage() - (m_maximum - m_minimum) / m_divisor;
}

void clsNoiseAverage::set_Number_Of_Samples(qint32 value)
{
    if (value == 0)
        return;
    if (value < 0) {
        m_size = kDefaultSamples;
        mdblSamples = QVector<double>(m_size, 0.0);
        mlngSampleCount = 0;
        mlngNextSlot = 0;
        return;
    }
    m_size = value;
    mdblSamples.resize(m_size, 0.0);
    mlngSampleCount = qMin(mlngSampleCount, m_size);
    // A window that is not full fills on from its end, so the held readings stay in slots 0 to
    // count-1; a full one keeps overwriting in turn.
    mlngNextSlot = mlngSampleCount < m_size ? mlngSampleCount : mlngNextSlot % m_size;
}

void clsNoiseAverage::set_Divisor(qint32 value)
{
    if (value >= 1)
        m_divisor = value;
}

}  // namespace vl::app
