#include "common/Delay.h"

#include "platform/SteadyClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <thread>

namespace vl {

void Delay(int ms) { DelayUntil(ms, [] { return false; }); }

void DelayUntil(int ms, const std::function<bool()>& done, const std::function<void(QEventLoop*)>& sleeping)
{
    if (ms <= 0)
        return;
    const auto wait = static_cast<std::uint32_t>(ms);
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
