// The simulator's request framer: the device side of the command connection, which takes
// whatever a client writes.
//
// Input: one byte of arrival pattern, then the stream. The pattern's low six bits plus one
// give the size of the pieces the stream arrives in; its high two bits say how often the stream
// goes quiet between pieces (never, every piece, every second, every fourth). The stream always
// goes quiet at its end.
#include "fuzz/FuzzSupport.h"

#include "sim/RequestFramer.h"

#include <cstddef>
#include <cstdint>

namespace {

using vl::sim::Request;
using vl::sim::RequestFramer;
using vl::fuzz::Check;

void CheckRequest(const Request& request)
{
    const std::optional<int> fixed = RequestFramer::FixedPayloadSize(request.code);
    if (request.wrongLength)
        return;
    if (fixed)
        Check(request.payload.size() == *fixed, "a request of the right length has another payload size");
    else
        Check(request.payload.size() <= RequestFramer::kMaxTextPayload, "a text request over the limit");
}

// Takes every whole request; each one consumes buffered data, so this ends.
void TakeAll(RequestFramer& framer, bool quiet)
{
    for (;;) {
        const qsizetype before = framer.Buffered();
        const std::optional<Request> request = framer.Next(quiet);
        if (!request)
            return;
        Check(framer.Buffered() < before, "a request was taken without consuming data");
        CheckRequest(*request);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vl::fuzz::InputReader input(data, size);
    const std::uint8_t pattern = input.Byte();
    const std::size_t piece = (pattern & 0x3F) + 1u;
    const unsigned quietEvery = (pattern >> 6) == 0 ? 0u : 1u << ((pattern >> 6) - 1);

    RequestFramer framer;
    for (unsigned count = 1; !input.AtEnd(); ++count) {
        const QByteArray bytes = input.Bytes(piece);
        const qsizetype dropped = framer.Append(bytes);
        Check(dropped >= 0 && dropped <= bytes.size(), "more dropped than arrived");
        Check(framer.Buffered() <= RequestFramer::kMaxBuffered, "the buffer grew past its bound");
        TakeAll(framer, quietEvery != 0 && count % quietEvery == 0);
    }
    TakeAll(framer, true);
    Check(framer.Buffered() == 0, "a quiet stream left data behind");
    return 0;
}
