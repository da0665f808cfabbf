#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QTcpSocket;

namespace vl::link {

// The request/reply layer on the TCP command connection, which every device operation goes
// through. The unit answers one request at a time, in the order it was asked, and TCP keeps that
// order; all requests but the page ones carry one id, so a reply is known by its place in the
// stream. The rule:
//
//  - Owed replies. The layer keeps, in order, one reply owed for every request that went out and
//    has not been answered. Arriving bytes are cut into them front first, each by its request's
//    shape (a page read: the header and 256 bytes; an acknowledgement or a refusal: the header; a
//    text: below), and a reply begins only in bytes that came after its request went out. A reply
//    goes to the exchange that sent its request (one Exchange per request, owned by the frame that
//    makes it) and nowhere else. A request whose waiter's time ran out (or whose exchange was
//    abandoned or ended) is given up, not forgotten: its reply is still owed, dropped when it
//    comes, never taken by a later request.
//  - One turn for every request. One exchange is on the wire at a time (RequestOnTheWire); a
//    request asked meanwhile, whoever asks and however nested, waits for it to be answered or
//    given up, never refused for a busy wire. Nothing but a ping goes out behind a reply the unit
//    owes: a request waits for the owed replies; after owedReplyWait it asks the unit with a ping
//    and waits for that ping's answer, which comes after everything owed ahead of it.
//  - The program's pings. Any answer to a ping proves the unit is there, whichever of the
//    program's pings it answers, so the unit never owes two of them (a reply's end proof aside,
//    below): a ping asked while the unit owes one last sends nothing and takes that one's answer.
//    A ping goes out behind owed replies at once; its waiter's time runs afresh whenever the unit
//    sends something before its answer (what it owed ahead), so "no answer" means the unit sent
//    nothing for that time. While a request waits, a ping owed through the keep-alive's whole time
//    (keepAliveSilence and keepAlivePingWait, frmMain.h) of the unit's silence, since it went out
//    or the unit's last bytes, judges the unit lost: the layer closes the link, which ends every
//    request and is reported as any loss. A unit that sends nothing, or one out of step (it
//    swallowed a request, and whatever it sends since is taken for the reply before), is so lost
//    whoever keeps asking. The request that sent the ping (or the text whose end it asks) is
//    judged by its own waiter until that waiter gives it up (the keep-alive's ping, frmMain.h).
//  - Own clock. What the program asks on its own clock (the status poll, the Diagnostic sampler,
//    the network and peer lists' refreshes) skips its turn while WireBusy (a request on the wire,
//    one waiting for its turn, or a reply owed) and shows or counts nothing for it.
//  - Texts. A text ends where the next owed reply's header begins outside a value (its last line
//    has no opening bracket left open); a value is the one part a unit does not write itself, and
//    bytes there that look like a header are data. A text whole for its reader (WholeTextRule,
//    made with HoldsKeys: it ends at a complete line and holds every key the reader keeps) is
//    taken at once. One that rests (replyRest) with nothing owed behind it has its end asked with
//    a ping; an answer that begins inside a value (a unit that cut its last line) counts only when
//    the answer to a second ping follows it, whatever bytes the unit's send carries after the
//    first. The reply is the text before the answer, read by its reader's parser. The waiter gets
//    at least replyEndPingWait from each such ping. A text still held at its waiter's time is read
//    as it stands when its complete lines hold every key the reader counts (bytes after the last
//    complete line that open no bracket are ignored); otherwise it is no reply (a
//    which-parameter-set reply without its key opens nothing), and a raw request's is what arrived.
//    When the connection ends, a raw text is taken as it stands, one whole by its last bytes is
//    taken, any other is no reply. Whoever watches a text (Send Command) is told each piece.
//  - Time. A request's time is its own: its wait, and every wait paced from it (the reboot rounds,
//    SettingsWrite.h), count from when it went out (Exchange::SentAt). A waiter still receives its
//    own reply when it came, also when a request asked inside its wait gave it up.
//  - Connections. A request belongs to the connection it was asked in: that of the innermost
//    ConnectionScope (a download's), else the one current when it was asked. When that connection
//    was ended or replaced (EndConnectionGeneration: Connect, Disconnect, RestartVL) before the
//    request's turn came, it does not go out. One already out keeps its reply.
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
// keeps that are missing, whether one of them is a key it counts (without which its record or
// its decision does not stand), and whether a list still owes items it announced.
struct ReplyLack {
    QStringList keys;
    bool countedMissing = false;
    bool itemsOwed = false;
};

// What a text request's reader keeps of its reply (the rule above). An empty rule is a raw
// request's: everything that arrives within its wait.
using WholeTextRule = std::function<ReplyLack(const QVector<ReplyPair>& pairs)>;

// The rule of a reader that keeps each of `counted` and `uncounted` (each at least once); the
// first it counts, the others a unit may leave out.
WholeTextRule HoldsKeys(QStringList counted, QStringList uncounted = {});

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

// Sends `exchange`'s request in its turn (the rule above). False when the send failed (the connection is gone); the
// exchange then stays unsent. `payload` is the data after the header.
bool SendPacket(Exchange& exchange, const QByteArray& payload, qint32 command, qint32 id);

// Whether a request is on the wire: sent, and neither answered nor given up.
bool RequestOnTheWire();
// Whether what the program asks on its own clock skips its turn: a request is on the wire, one
// waits for its turn, or the unit owes a reply that was given up (the rule above).
bool WireBusy();
// Waits, the event loop running, until WireBusy is false or ms have passed; a request whose
// waiter's time is up is given up meanwhile as its waiter would give it up. Sends nothing. Whether
// the wire is free.
bool AwaitFreeWire(qint32 ms);
// How long the unit has owed a reply given up (or the answer to a ping the layer sent itself)
// without a pause in which it owed none; 0 when it owes none. A given-up ping whose answer a
// later ping awaits is still owed.
quint32 UnitOwingMs();
// How long the unit has sent nothing on the connection (since it was attached or connected).
quint32 UnitSilentMs();
// The replies the unit has sent so far in this process with the id of their request, owed ones
// included: a caller compares two readings to tell whether the unit answered in between.
quint64 RepliesReceived();

// Takes one whole packet past the stream as the reply at the front of what is owed: checks
// signature and id, updates the mirrors and hands it to the exchange that takes it, if any.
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

// Ends the connection requests are asked in (the rule above): called when a connection is ended
// or replaced.
void EndConnectionGeneration();

// Requests made in its scope belong to the connection current when it was made (the rule above).
class ConnectionScope {
public:
    ConnectionScope();
    ~ConnectionScope();
    ConnectionScope(const ConnectionScope&) = delete;
    ConnectionScope& operator=(const ConnectionScope&) = delete;

    // Whether the innermost scope's connection is still the current one (true with no scope).
    static bool Current();
    quint64 Generation() const { return m_generation; }

private:
    quint64 m_generation;
    ConnectionScope* m_outer;
};

// Ping (command 19): true when the device acknowledged within ms of the time the ping's wait
// runs (the rule above: a ping still owed is waited for instead of sending another).
bool CheckConnection(qint32 ms);

// The request on the wire is given up: its wait ends at once, and its reply is owed from now on.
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

// Back to the state at load: nothing pending or owed, no flags, empty reply and receive buffer.
void ResetCommunicationState();

}  // namespace vl::link
