#pragma once

#include "platform/SteadyClock.h"

// The clock of the fuzz targets that wait: those on the request layer (apart from FuzzSupport, as
// it needs the waits of common/Delay, which the other targets do not link).
namespace vl::fuzz {

// The target's own clock (platform/SteadyClock.h), installed at the first call and kept for the
// process: the request layer's waits and a fake device's late answers pass in its time, so that a
// wait or an answer seconds late costs no real time.
VirtualClock& Clock();

// Lets everything the fake device still has to send arrive: runs what the event loop has ready and
// moves the clock to each call scheduled on it in turn, until nothing is ready or scheduled.
void Settle();

}  // namespace vl::fuzz
