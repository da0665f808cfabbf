#pragma once

namespace vl::link {

// Every time the device link waits for, in one table. Tests shorten it; the program uses
// the defaults. Times in milliseconds.
struct LinkTimings {
    // Requests
    int requestWait = 10000;         // text requests, load address, page read and write, lock
    int eraseWait = 25000;
    int rebootWait = 100;
    // A text reply not whole for its reader is asked of the unit (a ping behind it, Packets.h)
    // once it has rested this long: the rest only spares a ping for each piece of a burst, it
    // decides nothing.
    int replyRest = 1;
    // The least time the ping that asks for a reply's end is given: as long as a ping before a
    // write may take (a unit answers it as soon as its reply is out, a slow one within that).
    int replyEndPingWait = 4000;
    // The longest a request waits for the replies the unit still owes before it goes out behind
    // them (a ping goes at once): as long as the ping before a write may take.
    int owedReplyWait = 4000;
    int statusWait = 1400;           // the status query
    int scanWait = 1900;             // the network and peer scans

    // Settings write and reboot request
    int settingsPingWait = 4000;     // the connection check that starts each pass
    int rebootPingWait = 3000;       // the ping that tells whether the device went down
    int rebootRoundPause = 500;      // from one round's reboot request going out to the next round
    int rebootRounds = 10;           // rounds at most: a unit has (rounds - 1) x pause (4.5 s) to go down

    // Connection
    int attemptFirstTick = 10;       // Connect arms the attempt timer with this
    int attemptRetry = 100;
    // The longest wait for a unit's answer to the discovery request a connection sends first
    // (HostRoute.h); an answer from the address ends the wait. Units answer within a few
    // milliseconds.
    int addressProbeWait = 1000;
    // For an address given alone: how long, from the first answer at the address, further answers
    // there are still taken, so that a second unit at that address is heard (HostRoute.h). Units
    // on the PC's networks answer one broadcast within a few milliseconds of each other; a lone
    // unit costs this much on top of its answer.
    int addressAnswersWindow = 100;
    int tcpAtLoad = 10000;           // the TCP timer's interval before its first use
    int tcpFirstTick = 10;
    int tcpWhileClosed = 500;
    int tcpWhileConnecting = 1500;
    int connectingTicksLimit = 5;    // a count, not a time
    int tcpWhileConnected = 15000;
    // The keep-alive. Together its whole time: while a request waits, a ping owed through that
    // much of the unit's silence judges the unit lost (Packets.h).
    int keepAliveSilence = 15000;    // ping only after this long without a reply
    int keepAlivePingWait = 13000;
    int exitRetry = 100;
    int slowDownload = 15000;        // a longer download logs in with Login_Timeout

    // Firmware write
    int firmwarePingWait = 4000;     // the connection check that starts each pass
    int afterErasePause = 100;       // between the erase and the first page written

};

// The table in force.
const LinkTimings& Timings();

// Replaces the table (tests); ResetTimings restores the defaults.
void SetTimings(const LinkTimings& timings);
void ResetTimings();

}  // namespace vl::link
