#pragma once

#include <vl_link/Enums.h>

#include <QtGlobal>

namespace vl::link {

class ProgressSession;

// Writes the parameter images into the device's two parameter areas, asks the device to
// reboot and ends the connection. No_Errors or Flash_Error. Once a pass has written and verified
// both areas the write is complete, whatever the reboot request then did (the rule below): the
// records kept for it are completed and the connection ends with RestartVL. The records written are
// kept until a write to the unit completes; a unit whose records read as erased gets the kept ones,
// and with none kept it is refused before anything is sent (KeptWrites.h).
FlashResults WriteSettingsToVL();

// Asks the device to reboot and ends the connection. No_Errors for a restart asked for (the rule
// below), confirmed or not. A reset that was not done (no reboot request went out, the unit kept
// answering, an error) is a Flash_Error with the connection left as it was, and the communication
// log says why.
FlashResults ResetVL(bool pDoNotWaitForRestart);

// How a reboot request ended.
enum class RebootOutcome {
    Restarted,               // the unit answered after a request went out, then went down
    WentDownUnacknowledged,  // a request went out, nothing was heard since, and the unit went quiet
    LinkEndedAtRequest,      // a request was written, nothing was heard, and the link ended
    StillAnswering,          // the unit still answered when the rounds were over
    NotSent,                 // no reboot request left the PC (the link had ended, or the send failed)
    Failed,                  // an unexpected error
};

// The reboot request that every restart of a unit goes through (the reset, the end of a settings
// write and of a firmware write), and how its outcome is read. The rule:
//  - A reboot request that went out (Exchange::Sent) is a restart asked for. What follows is the
//    restart's own sign, never a failure: the unit stops answering the ping, or the link ends (the
//    unit restarts at once without acknowledging, or the link dies at the request; a missing
//    acknowledgement does not matter). Restarted when the unit acknowledged or answered after the
//    first request went out (a late acknowledgement, owed when the request's short wait
//    ran out, arrives before the ping's answer); otherwise WentDownUnacknowledged when the unit went quiet with the link open, and
//    LinkEndedAtRequest when the link ended (at the request, or just before it: a link the unit
//    closed is seen only once something was written to it).
//  - Only a reboot request that never went out (the link already gone, the socket failed first)
//    is a restart not asked for: NotSent.
//  - A unit's time is its own (Packets.h). A unit is given the time a restart
//    takes, not a count of quick answers, and that time runs from the moment its first reboot
//    request went out, never from when the restart was asked for: the rounds (a reboot request, then a ping of rebootPingWait)
//    each start at least rebootRoundPause after the reboot request of the round before went out
//    (Exchange::SentAt), at most rebootRounds of them (Timings.h). With the defaults a unit that
//    goes down within 4.5 s of its first request is restarted, and one that still answers the
//    last round's ping StillAnswering. A unit not heard since its first request is judged gone
//    down only once its time is up: the ping waits the rest of the unit's 4.5 s (at least
//    rebootPingWait), so an acknowledgement that comes late, up to the end of that time, is an
//    answer and the rounds go on; the program does not connect again before the unit's restart
//    was seen or its time ran out. Whatever holds a round back (the request on the wire the
//    first one waits for, a query made in the pause between two rounds, a late ping) delays the
//    rounds after it and never shortens the unit's time: no two rounds go out together.
//  - The reboot request and its pings go out in their turn (Packets.h): each after the request
//    on the wire, never refused for a busy wire; each one's own wait starts when it goes out.
//  - The link's end at a restart is no loss: a loss that comes while a write runs is held for it
//    (frmMain.h), and the write ends the connection with RestartVL, whose vlNotConnected is the
//    only one its client receives, before the result.
// Its readers: the reset is done exactly when IsRestart holds; a settings or firmware write whose
// passes wrote and verified everything is complete whatever the outcome
// (RestartAfterCompleteWrite). All of them log the outcome (LogRebootOutcome), in the log of this
// connection and of the next one to the unit (KeptWrites.h).
RebootOutcome RequestRebootOutcome();

// Whether the outcome is a restart asked for: Restarted, WentDownUnacknowledged or
// LinkEndedAtRequest.
bool IsRestart(RebootOutcome outcome);

// How many writes of this process have ended the link with the unit's restart (a settings or
// firmware write complete, or a reset done): the controller compares it across a write
// (clsEthernetController::WriteRestartedUnit).
quint64 RestartsEndingTheLink();
// Of them, those whose restart was confirmed (Restarted): the controller compares it across a
// write (clsEthernetController::WriteRestartConfirmed).
quint64 ConfirmedRestartsEndingTheLink();

// Writes the communication log's line for an outcome that is not a confirmed restart, saying what
// was seen; the line is kept for the log of the next connection to the unit too.
void LogRebootOutcome(RebootOutcome outcome);

// The end of a settings or firmware write whose passes wrote and verified everything: progress
// row `row` Active, the reboot request and its log line, the row Complete, then RestartVL. The
// write is complete whatever the request did.
void RestartAfterCompleteWrite(ProgressSession& progress, qint32 row);

}  // namespace vl::link
