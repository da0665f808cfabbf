#include "common/Delay.h"

#include "platform/SteadyClock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

namespace vl {

namespace {

// Runs what the event loop has ready, without waiting, until nothing is. A timer of interval 0
// that keeps firing is always ready: the passes are bounded so that the clock still moves.
void RunReadyEvents()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!QCoreApplication::instance() || !dispatcher)
        return;
    constexpr int kMaxPasses = 64;
    for (int pass = 0; pass < kMaxPasses && dispatcher->processEvents(QEventLoop::AllEvents); ++pass) {
    }
}

// The wait on a virtual clock (Delay.h): what is ready runs first, then the clock moves to the
// next thing that can happen. Its time is read on the wrapping counter as the real wait's is.
void DelayOnVirtualClock(VirtualClock& clock, std::uint32_t wait, const std::function<bool()>& done)
{
    const std::uint32_t start = TickCount();
    if (done())
        return;
    for (;;) {
        RunReadyEvents();
        if (done())
            return;
        if (clock.RunDue())
            continue;
        const std::uint32_t elapsed = TicksSince(start);
        if (elapsed >= wait)
            return;
        const std::uint32_t remaining = wait - elapsed;
        clock.Advance(std::min(remaining, clock.NextCallIn().value_or(remaining)));
    }
}

}  // namespace

void Delay(int ms) { DelayUntil(ms, [] { return false; }); }

void DelayUntil(int ms, const std::function<bool()>& done, const std::function<void(QEventLoop*)>& sleeping)
{
    if (ms <= 0)
        return;
    const auto wait = static_cast<std::uint32_t>(ms);
    if (VirtualClock* clock = VirtualClock::Installed()) {
        DelayOnVirtualClock(*clock, wait, done);
        return;
    }
    const std::uint32_t start = TickCount();
    for (;;) {
        const std::uint32_t elapsed = TicksSince(start);
        if (elapsed >= wait || done())
            return;
        const auto remaining = static_cast<int>(wait - elapsed);
        if (!QCoreApplication::instance()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(remaining));
            continue;
        }
        // A nested loop that sleeps until the deadline or until something quits it early
        // (an outer loop's quit does not reach this one; the elapsed check decides).
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(remaining);
        if (sleeping)
            sleeping(&loop);
        loop.exec(QEventLoop::AllEvents);
        if (sleeping)
            sleeping(nullptr);
    }
}

}  // namespace vl
