#pragma once

#include <cstdint>

namespace vl {

// The millisecond tick counter: a steady clock that wraps at 2^32 like the
// original platform's, so every elapsed-time computation must be wrap-safe.
std::uint32_t TickCount();

// Milliseconds from `start` to `now` on the wrapping counter.
inline std::uint32_t TicksSince(std::uint32_t start, std::uint32_t now)
{
    return now - start;  // unsigned arithmetic is modulo 2^32
}

inline std::uint32_t TicksSince(std::uint32_t start) { return TicksSince(start, TickCount()); }

// Tests move the counter close to its wrap point; the offset is added to every reading.
void SetTickOffsetForTests(std::uint32_t offset);

}  // namespace vl
