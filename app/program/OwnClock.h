#pragma once

#include "program/DeviceBinding.h"

#include <vl_link/clsEthernetController.h>

#include <optional>
#include <utility>

namespace vl::app {

// What the program asks a unit on its own clock: the General Information panel's status poll, the
// Diagnostic sampler, the network and peer lists' refreshes; and the status the General
// Information panel reads for a peer-to-peer unit's channel once it has shown the records, which
// only refreshes what the records show: the fill itself never waits for the unit. Every one of
// them asks through this rule:
//  - It asks only while the wire is free (clsEthernetController::WireBusy is false): never while a
//    request is on the wire, one waits for its turn, or the unit still owes the reply to a request
//    that was given up. Otherwise it skips its turn: nothing goes out, and nothing is shown or
//    counted for it. So a unit slower than a poll's wait holds at most one of them, and an
//    operator's request never waits behind one that was asked after it.
//  - Its reading counts only in the connection it was asked in: when the connection ended or was
//    replaced (the same unit connected again included) while it waited, the reading is dropped.
//  - A reading that came back empty in its own connection (the unit did not answer in time) is a
//    reading: the caller shows it as its window shows a miss.
// Nothing (nullopt) for a turn skipped or a reading dropped.
inline bool MayAskOnOwnClock(const clsEthernetController* controller)
{
    return controller && controller->ConnectionState() == vlConnected && !controller->WireBusy();
}

// Waits, the event loop running, until the wire is free (WireBusy false) or `limitMs` passed.
inline void WaitForAFreeWire(clsEthernetController* controller, int limitMs)
{
    if (controller)
        controller->AwaitFreeWire(limitMs);
}

template <typename Ask>
auto AskOnOwnClock(clsEthernetController* controller, Ask&& ask) -> std::optional<decltype(ask(*controller))>
{
    if (!MayAskOnOwnClock(controller))
        return std::nullopt;
    const DeviceBinding connection(controller);
    auto reading = std::forward<Ask>(ask)(*controller);
    if (!connection.StillConnected())
        return std::nullopt;
    return reading;
}

}  // namespace vl::app
