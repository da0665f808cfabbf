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
//  - At most one request is on the wire (blnPacketPending). A send made while one is refused
//    after the 50 ms pause; the standard request tries three times in all. A request that was
//    refused, or whose send failed, is unsent: no reply can ever reach it. Only a let-go request
//    (below) is never refused.
//  - Once a reply has been stored in its exchange nothing is on the wire, so a request made
//    inside the waiter's wait (a timer, a click) goes out at once and cannot touch it.
//  - A reply is cut from the stream by what its request expects: a page read is the header and
//    exactly 256 bytes, an acknowledgement-only command or a refusal is the header. A text reply
//    is whole when its text is whole, never because the network paused: TCP keeps no message
//    boundaries, and a delayed acknowledgement, a retransmission or a reply longer than a segment
//    cuts a reply into pieces that may arrive hundreds of milliseconds apart.
//    Each text request carries what its reader knows of a whole reply (WholeTextRule: the keys
//    it counts; none for a raw code). A text that ends at a line's end and satisfies that rule
//    looks whole: it is taken once the stream has stayed quiet for replyQuiet, so a unit that
//    answers in one piece is read as fast as ever. Any other (a header with no text yet, text
//    ending inside a line, keys still missing) is held for its rest, each piece waiting afresh
//    for the next: it is taken as all the unit sends only once nothing more has come for
//    replyGap, and its exchange then says it did not look whole (TextLookedWhole). A reply not
//    taken when its waiter's time is up is no reply; when the connection ends, a text that
//    looks whole is taken and any other is no reply. So a reader never takes a reply's first
//    piece for the whole, whatever gap (up to replyGap) follows it.
//    Keys a reader does not count are not waited for: a text cut at a line's end after every
//    counted key, and paused longer than replyQuiet, is read without the lines after the cut.
//    Signature bytes inside a reply are data. Bytes still buffered when a request is sent are
//    stale and dropped.
//  - An exchange stops receiving when its wait times out, when a new request is sent, when it
//    is abandoned (Disconnect, RestartVL, a new download, a forced unload) and when the
//    connection closes: no reply can come any more, so its wait ends at once.
//  - A request sent to let go of a unit is never lost to a busy wire (LetGoRequest: the "off" of
//    a test mode, the reboot request that restarts a unit and the pings that tell it went down).
//    It goes out after the request waiting on the wire has been answered or given up, and is
//    never refused for a busy wire. While another request is on the wire it sleeps in the one
//    wait until that request is answered or its own waiter's time is up; then it gives that
//    request up exactly as that waiter's time-out would, and sends. A request still within its
//    time is never given up for it: all requests carry one id, so that request's reply would
//    be taken as the let-go request's acknowledgement. The let-go may run inside the waiting
//    request's own wait (a close, a click, a timer tick or a box inside it): that waiter still
//    receives its own reply if it came, and otherwise returns as given up. Let-go requests made
//    inside one another's waits go out in turn, each after the one on the wire before it. With
//    the connection gone there is nothing to wait for: the send fails at once and nothing went
//    out.
//    After a request's own time is up a reply to it can still come; it is taken by whichever
//    request is then on the wire, let-go or not: one id cannot tell them apart.
//    A let-go request's time is its own: its wait, and every wait paced or bounded from it (the
//    reboot rounds, SettingsWrite.h), count from the moment it went out (Exchange::SentAt), never
//    from when it was asked for. The wait for the request on the wire delays them and never
//    shortens them, and what is paced from one let-go request never goes out together with it.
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

// What a text request knows of its whole reply: whether the pairs of a text that ends at a
// line's end are all its reader needs. An empty rule knows nothing: the line's end alone.
using WholeTextRule = std::function<bool(const QVector<ReplyPair>& pairs)>;

// The rule of a reader that needs each of `keys` at least once.
WholeTextRule HoldsKeys(QStringList keys);

// One request and its reply. Written only by the request layer while the exchange is the one
// that was sent last; read by the frame that owns it.
class Exchange {
public:
    Exchange() = default;
    // A text request whose reader knows its whole reply by `whole`.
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
    // False when a text reply was taken without looking whole: the stream stayed quiet for
    // replyGap after a piece that did not satisfy the request's rule. True for every other reply.
    bool TextLookedWhole() const { return m_textLookedWhole; }

private:
    friend struct ExchangeAccess;
    WholeTextRule m_whole;
    qint32 m_command = 0;
    qint32 m_id = 0;
    // The waiter's time: from when, and how long (its waiter's, once it waits).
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
    bool m_textLookedWhole = true;
    QByteArray m_payload;
};

// Builds the signature and guard constants (idempotent).
void InitializeProtocolConstants();

// The socket requests go to and replies come from; nullptr detaches. Arriving data is
// reassembled into packets and handed to ReceivePacket; the socket's end ends the request.
void AttachCommandSocket(QTcpSocket* socket);
QTcpSocket* CommandSocket();

// Sends `exchange`'s request. False when refused (another request on the wire: waits first) or
// when the send failed; the exchange then stays unsent. `payload` is the data after the header.
bool SendPacket(Exchange& exchange, const QByteArray& payload, qint32 command, qint32 id);

// Takes one whole received packet: checks signature and id, updates the mirrors and stores the
// reply in the exchange that was sent last, if it still receives.
void ReceivePacket(const QByteArray& data);

// Waits for `exchange`'s reply: true when it acknowledged or refused within ms. An unsent or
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

// The standard request: up to three attempts while the send is refused, one wait once sent.
// Returns whether this request's own reply acknowledged it.
bool StandardRequest(Exchange& exchange, qint32 command, const QByteArray& payload, qint32 waitMs,
                     qint32 id = 0xFFFE);

// A request sent to let go of a unit (the rule above): never refused for a busy wire; it goes out
// once the request on the wire has been answered or given up at its waiter's time, then waits
// waitMs for its own reply. Returns whether its own reply acknowledged it; false at once, with
// nothing sent, when the connection is gone.
bool LetGoRequest(Exchange& exchange, qint32 command, const QByteArray& payload, qint32 waitMs,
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

// Back to the state at load: nothing pending, no flags, empty reply and receive buffer.
void ResetCommunicationState();

}  // namespace vl::link
