#include "platform/SteadyClock.h"

#include <atomic>
#include <chrono>

namespace vl {

namespace {
std::atomic<std::uint32_t> tickOffset{0};
}

std::uint32_t TickCount()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)) + tickOffset.load();
}

void SetTickOffsetForTests(std::uint32_t offset) { tickOffset.store(offset); }

}  // namespace vl
