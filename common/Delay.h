#pragma once

namespace vl {

// Waits `ms` milliseconds while the event loop keeps running: timers fire, sockets deliver
// and windows repaint inside the wait. The wait sleeps in the event loop; it never spins.
// A wrap of the tick counter neither prolongs nor cuts the wait. 0 (or less) returns at once.
void Delay(int ms);

}  // namespace vl
