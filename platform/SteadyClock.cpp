/*
 * Supplies the wrapping millisecond counter. TickCount reads either the installed VirtualClock or
 * the steady clock's milliseconds truncated to 32 bits, then adds a shared test offset.
 * VirtualClock claims an atomic slot when constructed and clears it when destroyed. Its scheduled
 * calls are keyed by due time and scheduling sequence, so Advance and RunDue run them in time
 * order, and calls due at the same time run in the order CallAfter was called.
 */
#include "platform/SteadyClock.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <utility>

namespace vl {

namespace {
std::atomic<std::uint32_t> tickOffset{0};
std::atomic<VirtualClock*> installedClock{nullptr};
}

std::uint32_t TickCount()
{
    if (const VirtualClock* clock = installedClock.load())
        return clock->Reading() + tickOffset.load();
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Truncating to 32 bits and then adding the offset wraps modulo 2^32. For example, offset
    // 0xFFFFFFF0 turns a reading of 20 ms into 4.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms)) + tickOffset.load();
}

void SetTickOffsetForTests(std::uint32_t offset) { tickOffset.store(offset); }

VirtualClock::VirtualClock(std::uint32_t start) : m_start(start)
{
    [[maybe_unused]] VirtualClock* const previous = installedClock.exchange(this);
    assert(!previous && "one virtual clock at a time");
}

VirtualClock::~VirtualClock() { installedClock.store(nullptr); }

VirtualClock* VirtualClock::Installed() { return installedClock.load(); }

std::uint32_t VirtualClock::Reading() const { return m_start + static_cast<std::uint32_t>(m_elapsed.load()); }

void VirtualClock::CallAfter(std::uint32_t ms, std::function<void()> call)
{
    m_calls.emplace(std::make_pair(m_elapsed + ms, m_scheduled++), std::move(call));
}

std::optional<std::uint32_t> VirtualClock::NextCallIn() const
{
    if (m_calls.empty())
        return std::nullopt;
    const std::uint64_t due = m_calls.begin()->first.first;
    const std::uint64_t now = m_elapsed;
    return static_cast<std::uint32_t>(due > now ? due - now : 0);
}

bool VirtualClock::RunDue()
{
    bool ran = false;
    while (!m_calls.empty() && m_calls.begin()->first.first <= m_elapsed) {
        // Taken out before it runs: it may schedule further calls.
        const std::function<void()> call = std::move(m_calls.begin()->second);
        m_calls.erase(m_calls.begin());
        call();
        ran = true;
    }
    return ran;
}

void VirtualClock::Advance(std::uint32_t ms)
{
    // A call may move the clock itself (a wait inside it): the clock never goes back.
    const std::uint64_t target = m_elapsed + ms;
    while (!m_calls.empty() && m_calls.begin()->first.first <= target) {
        // The clock stops at each due time, so each call reads its own time through TickCount. The
        // max keeps any further move that a call made itself.
        m_elapsed = std::max(m_elapsed.load(), m_calls.begin()->first.first);
        RunDue();
    }
    m_elapsed = std::max(m_elapsed.load(), target);
}

}  // namespace vl
