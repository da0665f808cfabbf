#pragma once

#include <vl_link/Enums.h>

namespace vl::link {

// Writes the parameter images into the device's two parameter areas, asks the device to
// reboot and ends the connection. No_Errors or Flash_Error. The records written are kept until a
// write to the unit completes; a unit whose records read as erased gets the kept ones, and with
// none kept it is refused before anything is sent (KeptWrites.h).
FlashResults WriteSettingsToVL();

// Asks the device to reboot and ends the connection. No_Errors or Flash_Error; a reset that was not
// done (the request never reached the unit, the connection ended first, the unit kept answering)
// is a Flash_Error with the connection left as it was, and the communication log says why.
FlashResults ResetVL(bool pDoNotWaitForRestart);

// How a reboot request ended.
enum class RebootOutcome {
    Stopped,         // the device stopped answering: it is rebooting
    StillAnswering,  // it kept answering pings for the whole round limit
    ConnectionLost,  // the connection went before the device acknowledged a reboot request
    NotSent,         // no reboot request left the PC: its send failed
    Failed,          // an unexpected error
};

// Sends the reboot request until the device stops answering pings, and says how it ended
// (Stopped: it is rebooting). The reboot request and its pings are let-go requests
// (Packets.h): each goes out after the request on the wire, never refused for a busy wire. A
// connection that closes after the device has acknowledged a reboot request is the reboot itself;
// one that closes earlier leaves it open whether the device got the request, so the caller must
// not report success.
RebootOutcome RequestRebootOutcome();

}  // namespace vl::link
