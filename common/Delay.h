#pragma once

#include <functional>

class QEventLoop;

namespace vl {

// Waits `ms` milliseconds while the event loop keeps running: timers fire, sockets deliver
// and windows repaint inside the wait. The wait sleeps in the event loop; it never spins.
// A wrap of the tick counter neither prolongs nor cuts the wait. 0 (or less) returns at once.
void Delay(int ms);

// The same wait, ended early once `done` holds. `done` is looked at before each sleep and after
// whatever ends one; `sleeping` (may be empty) is told the loop a sleep runs in, and nullptr
// when it ends, so that an event can quit the loop and have `done` looked at at once.
//
// With a virtual clock installed (platform/SteadyClock.h) nothing sleeps: the wait runs what the
// event loop has ready and the clock's calls now due, looks at `done`, and when nothing is left
// moves the clock to its deadline or the next scheduled call, whichever comes first. Qt's timers
// keep real time there: only those already due fire. No loop runs, so `sleeping` is never told one.
void DelayUntil(int ms, const std::function<bool()>& done,
                const std::function<void(QEventLoop*)>& sleeping = {});

}  // namespace vl
