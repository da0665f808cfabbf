#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QTcpSocket;

namespace vl::link {

// The request/reply layer on the TCP command connection, which every device operation goes
// through. Its rule:
//
//  - Every request is one Exchange, owned by the frame that makes it. The reply lands in that
//    exchange and nowhere else; a waiter reads only its own exchange.
//  - At most one request is on the wire (blnPacketPending, RequestOnTheWire), and the wire is
//    taken in turns: a request asked while another is on the wire waits until that one has its
//    reply or its own waiter's time is up, then goes out. It is never refused for a busy wire,
//    whoever asks: every write's checks and passes, resets, test commands, raw commands, the
//    windows' queries, and the requests sent to let go of a unit (the "off" of a test mode, the
//    reboot request and the pings that tell it went down). Only a send that fails (the connection
//    is gone) leaves a request unsent: no reply can ever reach it, and nothing went out.
//    The wait for the wire sleeps in the one wait until the request on the wire is answered, or
//    until its own waiter's time is up; then it gives that request up exactly as that waiter's
//    time-out would (a held text's end is asked of the unit first, as below), and sends. A
//    request still within its time is never given up for it: all requests carry one id, so that
//    request's reply would be taken as the next one's. The asker may run inside the waiting
//    request's own wait (a click, a timer tick, a close or a box inside it): that waiter still
//    receives its own reply if it came, and otherwise returns as given up. Requests asked inside
//    one another's waits go out in turn, each after the one on the wire before it.
//    What the program asks on its own clock (the status poll, the Diagnostic sampler, the
//    keep-alive, the lists' refreshes) does not wait: it skips its turn while RequestOnTheWire,
//    and a request that never went out is never counted, logged or shown as the unit's state.
//  - Once a reply has been stored in its exchange nothing is on the wire, so a request made
//    inside the waiter's wait (a timer, a click) goes out at once and cannot touch it.
//  - A reply is cut from the stream by what its request expects: a page read is the header and
//    exactly 256 bytes, an acknowledgement-only command or a refusal is the header. A text reply
//    ends where its text says it does, never because the network paused: TCP keeps no message
//    boundaries, and a delayed acknowledgement, a retransmission or a reply longer than a segment
//    cuts a reply into pieces that may arrive seconds apart.
//    Each reader says what it keeps of its reply (WholeTextRule, made with HoldsKeys): every key
//    it keeps and acts on, whether it counts it or not, and for a list the items it announced. A
//    text is whole for its reader when it ends at a complete line (a key line that ends with its
//    closing bracket, with or without a line end), holds every key the reader keeps and owes no
//    announced item. A whole text is taken at once.
//    Any other text (a kept key missing, bytes after its last complete line, a line or an item
//    still owed, only the header line; a raw request's text, which has no rule, always) has its
//    end asked of the unit: once the text has rested a moment (replyRest; the rest only spares a
//    ping for each piece of a burst and decides nothing), a ping goes out behind it, on the same
//    wire: the exchange keeps receiving and is still the request on the wire. The unit answers one
//    request at a time and in order, and TCP keeps that order, so everything that arrives before
//    the ping's answer belongs to the reply, and the answer ends the stream (the unit sends
//    nothing unasked). The reply is then the text as it stands, read by its reader's parser: a
//    line without its closing bracket, a NUL and any trailer are not pairs, and what is missing is
//    simply missing (a counted key missing is a malformed reply). A text still held when its
//    waiter's time is up is asked of the unit then. The waiter's time runs at least the ping's
//    own wait (replyEndPingWait) from the ping, and no less than the request's own wait: a unit
//    that sends nothing more and never answers the ping gives no reply (a raw request: what
//    arrived, as it stands); a reader never takes the first pieces of a reply for the whole, and
//    no pause decides a reply's end. Whoever watches a text (Send Command) is told each piece
//    as it arrives.
//    When the connection ends, a raw text is taken as it stands and any other text that was not
//    whole or proven is no reply. Whatever arrives after a reply was taken (a late piece, a
//    proof's answer given up) is never read into the next one: bytes still buffered when a
//    request is sent are stale and dropped. Signature bytes inside a reply are data; only a ping's
//    answer at the very end of the stream ends a text being proven.
//  - An exchange stops receiving when its wait times out, when a new request is sent, when it
//    is abandoned (Disconnect, RestartVL, a new download, a forced unload) and when the
//    connection closes: no reply can come any more, so its wait ends at once.
//  - After a request's own time is up a reply to it can still come; it is taken by whichever
//    request is then on the wire: one id cannot tell them apart.
//  - A request's time is its own: its wait, and every wait paced or bounded from it (the reboot
//    rounds, SettingsWrite.h), count from the moment it went out (Exchange::SentAt), never from
//    when it was asked for. The wait for the request on the wire delays them and never shortens
//    them, and what is paced from one request never goes out together with it.
//  - A request that may change the unit (MayChangeTheUnit: an erase, a page write, the boot
//    lock, a reboot request) is counted from the moment it goes out (UnitChangingRequests): a
//    reply that never comes, or comes late, leaves open what the unit did. One the unit refuses
//    changed nothing and is taken off the count again.
//
// The globals below keep the names the device link has always had and mirror the latest
// request and reply, for readers of the record; no decision is taken on them.

extern bool blnPacketPending;   // a request is on the wire: sent, neither answered nor timed out
extern bool blnACK;             // the latest reply acknowledged its request
extern bool blnNAK;             // the latest reply refused its request
extern bool blnCommandBusy;     // a device operation is running (keep-alive and unload wait)
extern bool blnDiagnostics;     // the communication log is written
extern qint32 lngLastPacketID;  // id of the last request sent
extern quint32 lngLastRXTime;   // tick count of the last matching reply
extern QByteArray strReply;     // payload of the latest matching reply; emptied by every send

struct ReplyPair {
    QString Key;
    QString Value;
};

// What a text lacks for its reader, asked of a text that ends at a complete line: the keys it
// keeps that are missing, and whether a list still owes items it announced.
struct ReplyLack {
    QStringList keys;
    bool itemsOwed = false;
};

// What a text request's reader keeps of its reply (the rule above). An empty rule is a raw
// request's: everything that arrives within its wait.
using WholeTextRule = std::function<ReplyLack(const QVector<ReplyPair>& pairs)>;

// The rule of a reader that keeps each of `keys` (each at least once).
WholeTextRule HoldsKeys(QStringList keys);

// Whether reply text ends at a complete line: its last key line ends with its closing bracket
// (line end characters and blanks after it aside), or it is the header line with its line end.
bool EndsAtACompleteLine(const QByteArray& text);

// One request and its reply. Written only by the request layer while the exchange is the one
// that was sent last; read by the frame that owns it.
class Exchange {
public:
    Exchange() = default;
    // A text request whose reader keeps of its reply what `whole` says.
    explicit Exchange(WholeTextRule whole) : m_whole(std::move(whole)) {}
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool Sent() const { return m_sent; }
    // The tick count at which the request went out; 0 before.
    quint32 SentAt() const { return m_sentAt; }
    // A reply with the request's id arrived (any result code).
    bool Answered() const { return m_answered; }
    bool Acknowledged() const { return m_acknowledged; }
    bool Refused() const { return m_refused; }
    // The tick count at which the exchange settled (acknowledged or refused); 0 before.
    quint32 SettledAt() const { return m_settledAt; }
    // The reply's payload (empty before a reply).
    const QByteArray& Payload() const { return m_payload; }
    // The payload as text, one character per byte.
    QString Text() const;
    // Told the reply's payload as it stands each time a piece of a held text arrives (Send
    // Command shows a raw reply as it comes).
    void WatchArrivals(std::function<void(const QByteArray& payload)> watch) { m_watch = std::move(watch); }

private:
    friend struct ExchangeAccess;
    WholeTextRule m_whole;
    qint32 m_command = 0;
    qint32 m_id = 0;
    // The waiter's time: from when, and how long (its waiter's, once it waits; extended while its
    // reply's end is asked of the unit).
    quint32 m_waitStarted = 0;
    qint32 m_waitMs = 0;
    bool m_sent = false;
    quint32 m_sentAt = 0;
    bool m_answered = false;
    bool m_acknowledged = false;
    bool m_refused = false;
    // It may change the unit and is counted in UnitChangingRequests.
    bool m_countedChange = false;
    quint32 m_settledAt = 0;
    std::function<void(const QByteArray&)> m_watch;
    QByteArray m_payload;
};

// Builds the signature and guard constants (idempotent).
void InitializeProtocolConstants();

// The socket requests go to and replies come from; nullptr detaches. Arriving data is
// reassembled into packets and handed to ReceivePacket; the socket's end ends the request.
void AttachCommandSocket(QTcpSocket* socket);
QTcpSocket* CommandSocket();

// Sends `exchange`'s request once the wire is free (the request on it answered or given up at
// its waiter's time, the rule above). False when the send failed (the connection is gone); the
// exchange then stays unsent. `payload` is the data after the header.
bool SendPacket(Exchange& exchange, const QByteArray& payload, qint32 command, qint32 id);

// Whether a request is on the wire: sent, and neither answered nor given up. What the program
// asks on its own clock skips its turn meanwhile.
bool RequestOnTheWire();

// Takes one whole received packet: checks signature and id, updates the mirrors and stores the
// reply in the exchange that was sent last, if it still receives.
void ReceivePacket(const QByteArray& data);

// Waits for `exchange`'s reply: true when it acknowledged or refused within ms (or, when its
// reply's end was asked of the unit, within the ping's own wait, the rule above). An unsent or
// abandoned exchange returns false at once.
bool WaitForReply(Exchange& exchange, qint32 ms);

// Time that waits spent held, not waiting for their own request. A wait returns as soon as its
// reply has arrived (or its time is up), unless something run inside it holds it there: a window
// opened over the wait (a box, a dialog the operator opened from any control) runs its own event
// loop, and the wait returns only once that window has closed; the unit, answered, waits as long.
// A HeldTimeMeter counts that time, from the moment the wait could have returned until it did,
// for the waits made directly in its scope (a wait nested inside one of them is part of that
// wait's held time, not counted twice). Meters may nest; each counts its own scope's waits.
class HeldTimeMeter {
public:
    HeldTimeMeter();
    ~HeldTimeMeter();
    HeldTimeMeter(const HeldTimeMeter&) = delete;
    HeldTimeMeter& operator=(const HeldTimeMeter&) = delete;

    quint32 HeldMs() const { return m_heldMs; }

private:
    friend bool WaitForReply(Exchange& exchange, qint32 ms);
    HeldTimeMeter* m_outer;
    int m_waitDepth;  // the depth of waits at which its scope's own waits run
    quint32 m_heldMs = 0;
};

// The standard request: sent in its turn (the rule above), then one wait for its reply. Returns
// whether this request's own reply acknowledged it; false at once, with nothing sent, when the
// connection is gone.
bool StandardRequest(Exchange& exchange, qint32 command, const QByteArray& payload, qint32 waitMs,
                     qint32 id = 0xFFFE);

// Whether `command` may change the unit: it erases, writes a page, locks the boot area or
// restarts the unit.
bool MayChangeTheUnit(qint32 command);
// The requests that may change the unit sent so far in this process, less those the unit refused
// (the rule above). A caller compares two readings: more means the unit was reached in between.
quint64 UnitChangingRequests();

// Ping (command 19): true when the device acknowledged within ms.
bool CheckConnection(qint32 ms);

// The request that was sent last receives nothing more and its wait ends; nothing is on the
// wire afterwards.
void AbandonOutstandingRequest();

// Splits reply text into key/value pairs: every line after the first of the form key: [value].
QVector<ReplyPair> ParseReplyPairs(const QString& text);

// The latest reply payload (strReply) as text, one character per byte.
QString ReplyText();

// word not 0: splits it into high and low bytes; word 0: joins them into word.
void SplitJoinWord(qint32& high, qint32& low, qint32& word);

// Appends "<tick>: <text>" to log.txt in the data folder while diagnostics are on.
void WriteLog(const QString& text);
// Deletes the log file (at each successful connection, with diagnostics on).
void DeleteLog();

// True when there is no command socket or it is not connected.
bool CommandConnectionLost();

// Marks a device operation as running (blnCommandBusy) for its scope and restores the previous
// mark afterwards, so a query run inside another operation's wait keeps that operation's mark.
class CommandBusyScope {
public:
    CommandBusyScope() : m_previous(blnCommandBusy) { blnCommandBusy = true; }
    ~CommandBusyScope() { blnCommandBusy = m_previous; }
    CommandBusyScope(const CommandBusyScope&) = delete;
    CommandBusyScope& operator=(const CommandBusyScope&) = delete;

private:
    bool m_previous;
};

// Back to the state at load: nothing pending, no flags, empty reply and receive buffer, nothing
// known of what the unit sends.
void ResetCommunicationState();

}  // namespace vl::link
