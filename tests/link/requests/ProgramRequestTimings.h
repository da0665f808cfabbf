#pragma once

#include "tests/support/ShortLinkTimings.h"

#include "controller/Timings.h"

namespace vl::test {

// The tests' short connection timings with every request timing as the program has it: a reply
// cut in pieces meets the program's own waits.
inline vl::link::LinkTimings ProgramRequestTimings()
{
    vl::link::LinkTimings t = ShortLinkTimings();
    const vl::link::LinkTimings program;
    t.requestWait = program.requestWait;
    t.eraseWait = program.eraseWait;
    t.rebootWait = program.rebootWait;
    t.replyRest = program.replyRest;
    t.replyEndPingWait = program.replyEndPingWait;
    t.statusWait = program.statusWait;
    t.scanWait = program.scanWait;
    return t;
}

}  // namespace vl::test
