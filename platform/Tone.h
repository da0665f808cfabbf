#pragma once

#include <cstdint>
#include <functional>

namespace vl {

// Sounds a sine tone of `frequency` Hz for `ms` milliseconds and returns at once; the tone
// plays on while the event loop runs, and a new tone replaces one still playing. A frequency
// or duration of zero or less sounds nothing. Where no audio output exists the system's
// short beep sounds instead. Under the offscreen or minimal platform (tests, headless runs)
// nothing sounds.
void Beep(int frequency, int ms);

// The system's plain short beep, without frequency or duration (a refused key press). Recorded
// as a tone of frequency 0 and 0 ms. Under the offscreen or minimal platform nothing sounds.
void PlainBeep();

// Tests record tones instead of hearing them. Installing an empty recorder restores real
// tones. Returns the recorder that was installed before.
using BeepRecorder = std::function<void(int frequency, int ms)>;
BeepRecorder SetBeepRecorder(BeepRecorder recorder);

// The samples of a tone: signed 16-bit mono, `total` samples long at `sampleRate`. Writes the
// samples numbered [first, first + count) into `out` (a piece of a longer tone can be
// produced at a time); indexes outside [0, total) are written as silence. The first and last
// few milliseconds ramp the amplitude so the tone starts and ends without a click.
void FillToneSamples(int frequency, int sampleRate, std::int64_t total, std::int64_t first,
                     std::int16_t* out, std::int64_t count);

// The number of samples a tone of `ms` milliseconds takes at `sampleRate` (never negative).
std::int64_t ToneSampleCount(int sampleRate, int ms);

}  // namespace vl
