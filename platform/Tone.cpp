/*
 * Plays tones for Beep and PlainBeep. An installed recorder takes every request first. Otherwise,
 * with Qt Multimedia, a QAudioSink pulls mono 16-bit samples from a ToneSource, which computes
 * them on demand with FillToneSamples. Without an output or the library, the system beep sounds
 * instead. Only one sink is tracked in currentSink: starting a tone stops the previous one, and
 * each sink deletes itself once it goes idle or stops.
 */
#include "platform/Tone.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#if defined(QT_MULTIMEDIA_LIB)
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QPointer>

#include <array>
#include <cstring>
#endif

namespace vl {

namespace {

// The peak sample value is 0.4 × 32767, about 13107, well inside the int16 range.
constexpr double kAmplitude = 0.4 * 32767.0;
constexpr int kRampMs = 5;

BeepRecorder& recorderSlot()
{
    static BeepRecorder recorder;
    return recorder;
}

// Test and headless platforms have no one to hear a tone.
bool platformIsSilent()
{
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

void systemBeep()
{
    // QApplication::beep needs a widget application, so a console QCoreApplication hears nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

#if defined(QT_MULTIMEDIA_LIB)

constexpr int kFallbackSampleRate = 44100;

// Produces the tone's samples as the sink pulls them; nothing is held in memory beyond one
// chunk, so a long tone costs no more than a short one.
class ToneSource : public QIODevice {
public:
    ToneSource(int frequency, int sampleRate, std::int64_t total, QObject* parent)
        : QIODevice(parent), m_frequency(frequency), m_sampleRate(sampleRate), m_total(total)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        return (m_total - m_next) * qint64(sizeof(std::int16_t)) + QIODevice::bytesAvailable();
    }
    bool atEnd() const override { return m_next >= m_total; }

protected:
    qint64 readData(char* data, qint64 maxlen) override
    {
        std::array<std::int16_t, 1024> chunk{};
        qint64 written = 0;
        // Fills maxlen in chunks of at most 1024 samples. Because room rounds down, an odd
        // trailing byte is left unfilled. For example, maxlen 5000 reads 1024, 1024 and then 452
        // samples, 5000 bytes in all.
        while (m_next < m_total) {
            const qint64 room = (maxlen - written) / qint64(sizeof(std::int16_t));
            const std::int64_t n = std::min<std::int64_t>({room, std::int64_t(chunk.size()), m_total - m_next});
            if (n <= 0)
                break;
            FillToneSamples(m_frequency, m_sampleRate, m_total, m_next, chunk.data(), n);
            const auto bytes = static_cast<std::size_t>(n) * sizeof(std::int16_t);
            std::memcpy(data + written, chunk.data(), bytes);
            written += static_cast<qint64>(bytes);
            m_next += n;
        }
        return written;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int m_frequency;
    int m_sampleRate;
    std::int64_t m_total;
    std::int64_t m_next = 0;
};

QPointer<QAudioSink>& currentSink()
{
    static QPointer<QAudioSink> sink;
    return sink;
}

void stopCurrentTone()
{
    if (QAudioSink* sink = currentSink()) {
        // The slot is cleared before stop(), so the stopped sink's stateChanged handler finds it
        // is no longer current and leaves the slot alone.
        currentSink() = nullptr;
        sink->stop();
        sink->deleteLater();
    }
}

// Returns false when there is no output able to play the tone.
bool playTone(int frequency, int ms)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format = device.preferredFormat();
    // Only the sample rate is kept from the device's preferred format, with 44100 Hz when it
    // reports none; mono Int16 is forced.
    if (format.sampleRate() <= 0)
        format.setSampleRate(kFallbackSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;

    stopCurrentTone();
    auto* sink = new QAudioSink(device, format, QCoreApplication::instance());
    auto* source = new ToneSource(frequency, format.sampleRate(),
                                  ToneSampleCount(format.sampleRate(), ms), sink);
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        // Idle: every sample has been played. Stopped: an error or a replacing tone.
        if (state != QAudio::IdleState && state != QAudio::StoppedState)
            return;
        if (currentSink() == sink)
            currentSink() = nullptr;
        sink->deleteLater();
    });
    currentSink() = sink;
    sink->start(source);
    // A sink that fails at start is stopped and released, and Beep then falls back to the system
    // beep.
    if (sink->error() != QAudio::NoError) {
        stopCurrentTone();
        return false;
    }
    return true;
}

#else

bool playTone(int, int)
{
    return false;
}

#endif

}  // namespace

BeepRecorder SetBeepRecorder(BeepRecorder recorder)
{
    return std::exchange(recorderSlot(), std::move(recorder));
}

void Beep(int frequency, int ms)
{
    if (const auto& recorder = recorderSlot()) {
        recorder(frequency, ms);
        return;
    }
    // Non-positive values and silent platforms return before any audio device is touched, while a
    // recorder still receives such values unchanged.
    if (frequency <= 0 || ms <= 0 || !QCoreApplication::instance() || platformIsSilent())
        return;
    if (!playTone(frequency, ms))
        systemBeep();
}

void PlainBeep()
{
    if (const auto& recorder = recorderSlot()) {
        recorder(0, 0);
        return;
    }
    if (!QCoreApplication::instance() || platformIsSilent())
        return;
    systemBeep();
}

std::int64_t ToneSampleCount(int sampleRate, int ms)
{
    if (sampleRate <= 0 || ms <= 0)
        return 0;
    // The count truncates: 44100 Hz for 250 ms gives 11025 samples, and 44100 Hz for 1 ms gives
    // 44.
    return std::int64_t(sampleRate) * ms / 1000;
}

void FillToneSamples(int frequency, int sampleRate, std::int64_t total, std::int64_t first,
                     std::int16_t* out, std::int64_t count)
{
    if (!out || count <= 0)
        return;
    // The ramp length in samples is 5 ms worth, but at most half the tone and at least one. At
    // 44100 Hz it is 220, and a 6-sample tone gets 3.
    const std::int64_t ramp =
        std::max<std::int64_t>(1, std::min<std::int64_t>(std::int64_t(sampleRate) * kRampMs / 1000,
                                                         total / 2));
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t i = first + k;
        if (frequency <= 0 || sampleRate <= 0 || i < 0 || i >= total) {
            out[k] = 0;
            continue;
        }
        // Gain rises linearly over the first ramp samples and falls to 0 at the last sample. With
        // a ramp of 220, sample 110 plays at half amplitude.
        const double gain =
            std::min({1.0, double(i) / double(ramp), double(total - 1 - i) / double(ramp)});
        const double phase = 2.0 * std::numbers::pi * double(frequency) *
                             double(i % sampleRate) / double(sampleRate);
        out[k] = static_cast<std::int16_t>(std::lround(kAmplitude * gain * std::sin(phase)));
    }
}

}  // namespace vl
