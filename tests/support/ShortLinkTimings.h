#pragma once

#include "controller/Timings.h"

namespace vl::test {

// The device link's timings shortened for tests against a device on this machine: connection
// attempts and retries come quickly and a missing reply is noticed within a second.
inline vl::link::LinkTimings ShortLinkTimings()
{
    vl::link::LinkTimings t;
    t.requestWait = 1000;
    t.attemptRetry = 20;
    t.tcpWhileClosed = 50;
    t.tcpWhileConnecting = 50;
    t.exitRetry = 10;
    return t;
}

// Short timings for a unit that answers no discovery request: the fake device, or a simulated
// device without the simulator (it hears only requests sent to its own address, and a connection
// sends its discovery request to the broadcast address). Each connection's first attempt waits to
// the end of the wait for that answer, which is short here too.
inline vl::link::LinkTimings NoDiscoveryAnswerTimings()
{
    vl::link::LinkTimings t = ShortLinkTimings();
    t.addressProbeWait = 200;
    return t;
}

// Short timings, except that a connection attempt lasts 2.5 s while nothing answers: a device
// that restarts, or goes away and comes back within a few seconds, is found again by the same
// attempts.
inline vl::link::LinkTimings ReconnectTimings()
{
    vl::link::LinkTimings t = ShortLinkTimings();
    t.tcpWhileClosed = 2500;
    t.rebootPingWait = 1000;
    return t;
}

}  // namespace vl::test
