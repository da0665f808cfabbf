#include "controller/Packets.h"

#include "controller/Timings.h"

#include "common/Delay.h"
#include "platform/DataFolder.h"
#include "platform/Latin1.h"
#include "platform/SteadyClock.h"

#include <vl_link/Protocol.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vl::link {

bool blnPacketPending = false;
bool blnACK = false;
bool blnNAK = false;
bool blnCommandBusy = false;
bool blnDiagnostics = false;
qint32 lngLastPacketID = 0;
quint32 lngLastRXTime = 0;
QByteArray strReply;

namespace {

using namespace vl::protocol;

QByteArray bytPacketSignature;

// The exchange on the wire: sent, neither settled nor given up; nullptr when none is.
Exchange* receiver = nullptr;

// UnitChangingRequests.
quint64 unitChangingRequests = 0;
// RepliesReceived.
quint64 repliesReceived = 0;
// Requests waiting for their turn on the wire (WireBusy).
int waitingForTheWire = 0;
// The connection requests are asked in (EndConnectionGeneration), and the innermost scope.
quint64 connectionGeneration = 0;
ConnectionScope* innermostScope = nullptr;

// Bytes of payload the reply to `command` carries when acknowledged, or -1 when it carries
// text of any length.
qsizetype FixedPayloadOf(qint32 command)
{
    switch (command) {
    case Cmd_ReadPage: return kFlashPageSize;
    case Cmd_Ping: case Cmd_Reboot: case Cmd_LoadAddress: case Cmd_WritePage: case Cmd_LockBootBlock:
    case Cmd_EraseBoot: case Cmd_ErasePar1: case Cmd_ErasePar2: case Cmd_EraseMain: case Cmd_EraseAll:
    case Cmd_TestSubCommand: case Cmd_LinkTestPartner:
        return 0;
    default: return -1;
    }
}

void logEntry(const QString& text);
void wakeWaits();
// The exchange on the wire has more time: its reply's end is being asked of the unit.
void ExtendReceiversWait(qint32 ms);
// The unit sent bytes while a ping is on the wire: what it owed ahead of the ping is coming, and
// the ping's waiter's time runs afresh from now.
void RestartPingsTime();

// Whether a request waits: one on the wire, or one waiting for its turn.
bool SomeoneWaits() { return receiver != nullptr || waitingForTheWire > 0; }

// The later of two tick counts on the wrapping counter, taken to be less than 2^31 ms apart.
quint32 LaterTick(quint32 a, quint32 b) { return TicksSince(a, b) < 0x80000000u ? b : a; }

bool Acknowledges(quint8 code) { return code == kAck || code == kAckAlt; }

const QByteArray& Signature()
{
    static const QByteArray signature(kSignature, kSignatureSize);
    return signature;
}

// The text's pairs, as its reader parses them.
QVector<ReplyPair> PairsOf(const QByteArray& payload) { return ParseReplyPairs(FromLatin1Bytes(payload)); }

// Bytes a unit may send after a text's last line in the same send (a C string's terminator, a
// line end of another convention, blanks): they end no line and open none.
bool IsTrailingJunk(char c) { return c == '\0' || c == '\r' || c == ' ' || c == '\t'; }

// Whether the reply text that starts at `from` is inside a value at `at`: its last line (trailing
// junk aside) has an opening bracket and no closing bracket after it. A value is the one part of a
// text a unit does not write itself (a name from the air may hold any bytes but "]" and a line
// end), so only there can bytes look like the start of the next reply.
bool InsideAValueAt(const QByteArray& buffer, qsizetype from, qsizetype at)
{
    qsizetype end = at;
    while (end > from && IsTrailingJunk(buffer[end - 1]))
        --end;
    const qsizetype lineStart = std::max(from, buffer.lastIndexOf('\n', end - 1) + 1);
    const qsizetype open = buffer.lastIndexOf('[', end - 1);
    if (open < lineStart)
        return false;
    const qsizetype close = buffer.indexOf(']', open);
    return close < 0 || close >= end;
}

// Whether the text is whole for its reader: it ends at a complete line and lacks nothing the
// reader keeps (Packets.h).
bool WholeFor(const WholeTextRule& whole, const QByteArray& text)
{
    if (!whole || !EndsAtACompleteLine(text))
        return false;
    const ReplyLack lack = whole(PairsOf(text));
    return !lack.itemsOwed && lack.keys.isEmpty();
}

// Where the complete lines of a text end: after its last closing bracket (after its header line
// when it has no key line), when nothing after that opens a bracket; -1 when its last line is
// unfinished or its header line has not ended. What follows is a trailer, not a line.
qsizetype CompleteLinesEnd(const QByteArray& text)
{
    const qsizetype firstFeed = text.indexOf('\n');
    if (firstFeed < 0)
        return -1;
    const qsizetype lastClose = text.lastIndexOf(']');
    const qsizetype end = lastClose > firstFeed ? lastClose + 1 : firstFeed + 1;
    return text.indexOf('[', end) >= 0 ? -1 : end;
}

// Whether a text whose end the unit never showed is read all the same when its waiter gives it
// up: its complete lines hold every key its reader counts, whatever trails them.
bool ReadableAsItStands(const WholeTextRule& whole, const QByteArray& text)
{
    const qsizetype end = CompleteLinesEnd(text);
    if (!whole || end < 0)
        return false;
    const ReplyLack lack = whole(PairsOf(text.left(end)));
    return !lack.itemsOwed && !lack.countedMissing;
}

// One reply the unit still owes, in the order it sends them (Packets.h).
struct Owed {
    qint32 command = 0;          // its request's command: the reply's shape
    qint32 id = 0;               // its request's id, which the reply echoes
    quint64 sentAt = 0;          // the bytes received before it went out: its reply comes after them
    quint32 sentTick = 0;        // the tick count when it went out
    Exchange* taker = nullptr;   // the exchange that takes it; none: dropped when it comes
    WholeTextRule whole;         // what a text's reader keeps, kept after the reader gave it up
    bool ownPing = false;        // a ping the layer sent itself: a reply's end proof, or a turn's
    bool givenUp = false;        // its waiter gave it up (a later ping's waiter may take it again)

    bool IsPing() const { return command == Cmd_Ping; }
    // Owed to nobody in particular, or to a waiter who gave it up once: the unit owes it.
    bool Orphaned() const { return taker == nullptr || givenUp; }
};

// Packets carry no length: the stream is cut into the replies the unit owes, front first, each
// by its request's shape, a text where the next reply begins or where its reader has all it keeps
// (Packets.h). No timer decides a reply's end: the short rest before an end ping only spares a
// ping for each piece of a burst.
class ReplyStream : public QObject {
public:
    ReplyStream()
    {
        m_rest.setSingleShot(true);
        QObject::connect(&m_rest, &QTimer::timeout, this, [this] { onRest(); });
    }

    void attach(QTcpSocket* socket)
    {
        if (m_socket)
            QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket = socket;
        reset();
        if (!socket)
            return;
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { onData(); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { onClosed(); });
        // A new connection owes nothing.
        QObject::connect(socket, &QTcpSocket::connected, this, [this] { reset(); });
    }

    QTcpSocket* socket() const { return m_socket; }

    // Nothing owed, nothing held.
    void reset()
    {
        m_owed.clear();
        ClearBuffer();
        m_rest.stop();
        m_lastHeard = TickCount();
        noteOwing();
    }

    // A request went out: its reply is the last one the unit owes.
    void expect(qint32 command, qint32 id, Exchange* taker, WholeTextRule whole)
    {
        m_owed.push_back({command, id, m_received, TickCount(), taker, std::move(whole), false, false});
        noteOwing();
    }

    // The request expected last never went out.
    void unexpect()
    {
        if (!m_owed.empty())
            m_owed.pop_back();
        noteOwing();
    }

    // `exchange` takes nothing more: what it was owed is owed to nobody, and dropped when it comes.
    void release(const Exchange* exchange)
    {
        for (Owed& owed : m_owed)
            if (owed.taker == exchange) {
                owed.taker = nullptr;
                owed.givenUp = true;
            }
        noteOwing();
    }

    // Whether the unit owes a reply that no exchange on the wire takes.
    bool owes() const
    {
        return std::any_of(m_owed.begin(), m_owed.end(), [](const Owed& owed) { return owed.taker == nullptr; });
    }

    // Whether it owes the answer to a ping that no exchange takes.
    bool owesAPing() const
    {
        return std::any_of(m_owed.begin(), m_owed.end(), [](const Owed& owed) { return owed.IsPing() && !owed.taker; });
    }

    // How long it has owed a reply given up without a pause; 0 when it owes none.
    quint32 owingMs() const { return m_owingSince ? std::max<quint32>(TicksSince(*m_owingSince), 1) : 0; }

    quint32 lastHeard() const { return m_lastHeard; }

    // The ping `exchange` asks for takes the answer to the ping the unit owes last, when that is
    // the last reply it owes (Packets.h); the tick count that ping went out at, nothing when there
    // is none to take.
    std::optional<quint32> takeOwedPing(Exchange& exchange, qint32 id)
    {
        if (m_owed.empty() || !m_owed.back().IsPing() || m_owed.back().id != id || !connected())
            return std::nullopt;
        Owed& ping = m_owed.back();
        ping.taker = &exchange;
        noteOwing();
        return ping.sentTick;
    }

    // A request has waited owedReplyWait for the replies the unit owes: a ping goes out behind
    // them, and the request waits for its answer (Packets.h). False when the link is gone.
    bool sendTurnPing() { return writeOwnPing(); }

    // The waiter of `exchange` is out of time. When its text is held and its end was not asked
    // yet, asks it now and returns true (the waiter has the end ping's time more).
    bool askEndAtTimeOut(const Exchange& exchange)
    {
        if (!holdsTextOf(exchange) || m_owed.size() > 1)
            return false;
        return sendEndPing();
    }

    // `exchange` is given up: a text it holds (without the start of the next reply) is taken
    // when raw, or when it holds every key its reader counts and ends at a complete line; any
    // other text is no reply. What it was owed stays owed.
    void giveUp(Exchange& exchange)
    {
        if (holdsTextOf(exchange)) {
            const QByteArray packet = m_buffer.left(heldTextEnd());
            const WholeTextRule& whole = m_owed.front().whole;
            if (!whole || ReadableAsItStands(whole, packet.mid(kHeaderSize)))
                hand(m_owed.front(), packet);
        }
        release(&exchange);
    }

    // A packet handed over whole, past the stream (a test's or a fuzzer's): the front reply.
    void takeWhole(const QByteArray& packet)
    {
        m_lastHeard = TickCount();
        if (m_owed.empty())
            return;
        Owed front = popFront();
        hand(front, packet);
        noteOwing();
    }

private:
    // Whether `exchange`'s reply is a text whose header has arrived and whose end is not known.
    bool holdsTextOf(const Exchange& exchange) const
    {
        return !m_owed.empty() && m_owed.front().taker == &exchange && FixedPayloadOf(m_owed.front().command) < 0
            && m_buffer.size() >= kHeaderSize && HasSignature(m_buffer) && PacketCode(m_buffer) != kNak;
    }

    void onData()
    {
        if (!m_socket)
            return;
        const QByteArray bytes = m_socket->readAll();
        if (bytes.isEmpty())
            return;
        m_lastHeard = TickCount();
        Append(bytes);
        // No reply is this long: the stream is garbage, and what is owed times out.
        constexpr qsizetype kMaxBuffer = 1 << 20;
        if (m_buffer.size() > kMaxBuffer)
            ClearBuffer();
        process();
        RestartPingsTime();
    }

    // The stream has ended: a text whole by its last bytes is taken, a raw text as it stands,
    // any other held text is no reply (the unit never said it had ended); nothing more is owed.
    void onClosed()
    {
        if (m_socket && m_socket->bytesAvailable() > 0)
            Append(m_socket->readAll());
        process();
        if (!m_owed.empty() && m_owed.front().taker && holdsTextOf(*m_owed.front().taker))
            giveUp(*m_owed.front().taker);
        reset();
        AbandonOutstandingRequest();
    }

    // Cuts every reply whose end is known, front first.
    void process()
    {
        while (!m_owed.empty() && startsWithHeader()) {
            const Owed& front = m_owed.front();
            const quint8 code = PacketCode(m_buffer);
            const qsizetype fixed = FixedPayloadOf(front.command);
            if (fixed >= 0 || code == kNak) {
                const qsizetype size = kHeaderSize + (Acknowledges(code) ? std::max<qsizetype>(fixed, 0) : 0);
                if (m_buffer.size() < size)
                    break;
                takeFront(size);
                continue;
            }
            const std::optional<qsizetype> end = textEnd();
            if (!end) {
                tellArrival();
                if (m_owed.size() == 1 || EndsWithAnAnswerInsideAValue())
                    m_rest.start(std::max(Timings().replyRest, 0));
                break;
            }
            takeFront(*end);
        }
        // The unit sends nothing unasked: with nothing owed, what came is stale.
        if (m_owed.empty())
            ClearBuffer();
        noteOwing();
    }

    // Where the text at the front ends, once known: where the next reply's header begins outside
    // a value, or where its reader has all it keeps. A header inside a value (the unit cut its
    // last line there, or a value holds bytes that look like one) is the next reply only when the
    // reply after it follows at once: the answer to a second end ping (onRest).
    std::optional<qsizetype> textEnd() const
    {
        if (m_owed.size() > 1) {
            for (qsizetype at = m_buffer.indexOf(Signature(), kHeaderSize); at >= 0;
                 at = m_buffer.indexOf(Signature(), at + 1)) {
                if (!HeaderOf(m_owed[1], at))
                    continue;
                if (!InsideAValueAt(m_buffer, kHeaderSize, at) || FollowedAtOnce(at))
                    return at;
            }
        }
        if (WholeFor(m_owed.front().whole, m_buffer.mid(kHeaderSize)))
            return m_buffer.size();
        return std::nullopt;
    }

    // Whether a whole header with `owed`'s id starts at `at`, after `owed`'s request went out.
    bool HeaderOf(const Owed& owed, qsizetype at) const
    {
        return at >= 0 && m_bufferStart + static_cast<quint64>(at) >= owed.sentAt && at + kHeaderSize <= m_buffer.size()
            && m_buffer.mid(at, kSignatureSize) == Signature() && PacketId(m_buffer.mid(at, kHeaderSize)) == owed.id;
    }

    // Where in the buffer bytes can begin the reply to `owed`: at or after what had come when it
    // went out.
    qsizetype FirstPlaceFor(const Owed& owed) const
    {
        return owed.sentAt > m_bufferStart ? static_cast<qsizetype>(owed.sentAt - m_bufferStart) : 0;
    }

    // Where the reply with a fixed shape that starts at `at` ends, the rest of its send aside (any
    // bytes up to the next packet's signature, but a closing bracket: after a look-alike inside a
    // value the value goes on and closes); nothing while it has not all come. The last bytes may
    // be the start of the next reply's signature only while another reply is owed after it: the
    // unit sends nothing unasked.
    std::optional<qsizetype> FixedReplyEnd(qint32 command, qsizetype at, bool anotherOwed) const
    {
        const qsizetype fixed = FixedPayloadOf(command);
        const quint8 code = PacketCode(m_buffer.mid(at, kHeaderSize));
        qsizetype end = at + kHeaderSize + (Acknowledges(code) ? std::max<qsizetype>(fixed, 0) : 0);
        if (fixed < 0 || end > m_buffer.size())
            return std::nullopt;
        for (; end < m_buffer.size() && m_buffer[end] != ']'; ++end) {
            const QByteArray rest = m_buffer.mid(end, kSignatureSize);
            if (rest == Signature() || (anotherOwed && Signature().startsWith(rest)))
                break;
        }
        return end;
    }

    // Whether the reply at `at` (the next owed one, a ping's answer) is followed at once by the
    // one after it: then it is no look-alike inside a value.
    bool FollowedAtOnce(qsizetype at) const
    {
        if (m_owed.size() < 3)
            return false;
        const std::optional<qsizetype> end = FixedReplyEnd(m_owed[1].command, at, true);
        return end && HeaderOf(m_owed[2], *end);
    }

    // Whether the text at the front has, at its end, a whole reply to the end ping behind it that
    // begins inside a value: its end needs a second ping (onRest).
    bool EndsWithAnAnswerInsideAValue() const
    {
        if (m_owed.size() != 2 || !m_owed[1].IsPing())
            return false;
        for (qsizetype at = m_buffer.indexOf(Signature(), kHeaderSize); at >= 0;
             at = m_buffer.indexOf(Signature(), at + 1)) {
            if (!HeaderOf(m_owed[1], at))
                continue;
            const std::optional<qsizetype> end = FixedReplyEnd(m_owed[1].command, at, false);
            if (end && *end == m_buffer.size())
                return true;
        }
        return false;
    }

    // Where the held text ends as far as it has come: before what may be the start of the next
    // reply when one is owed behind it.
    qsizetype heldTextEnd() const
    {
        if (m_owed.size() < 2)
            return m_buffer.size();
        const qsizetype next = m_buffer.indexOf(Signature(), std::max<qsizetype>(kHeaderSize, FirstPlaceFor(m_owed[1])));
        if (next >= 0)
            return next;
        for (qsizetype k = std::min<qsizetype>(kSignatureSize - 1, m_buffer.size() - kHeaderSize); k > 0; --k)
            if (m_buffer.endsWith(Signature().left(k)))
                return m_buffer.size() - k;
        return m_buffer.size();
    }

    void takeFront(qsizetype size)
    {
        m_rest.stop();
        const QByteArray packet = m_buffer.left(size);
        DropFront(size);
        Owed front = popFront();
        hand(front, packet);
    }

    Owed popFront()
    {
        Owed front = std::move(m_owed.front());
        m_owed.pop_front();
        return front;
    }

    // Hands one reply to whoever takes it; an owed one is dropped.
    void hand(const Owed& owed, const QByteArray& packet)
    {
        const quint8 code = PacketCode(packet);
        if (PacketId(packet) != owed.id) {
            // The unit's answer, but not one to take.
            logEntry(QStringLiteral("% Received Invalid Packet"));
            wakeWaits();
            return;
        }
        lngLastRXTime = TickCount();
        ++repliesReceived;
        if (!owed.taker) {
            logEntry(owed.ownPing && !owed.givenUp ? QStringLiteral("\tRX %1").arg(code)
                                                   : QStringLiteral("\tRX %1 (given up before, dropped)").arg(code));
            wakeWaits();
            return;
        }
        Receive(*owed.taker, code, packet.mid(kHeaderSize));
    }

    static void Receive(Exchange& taker, quint8 code, const QByteArray& payload);

    // Tells the exchange that takes the held text what of it has arrived so far.
    void tellArrival() const;

    // The text at the front rests with nothing behind it: a ping goes out behind it, and its
    // answer shows where the text ends (the unit answers in order). When what came for that answer
    // begins inside a value, a second ping goes out: an answer followed at once by the second
    // one's is the unit's, not bytes of the value.
    void onRest()
    {
        if (m_owed.empty() || !startsWithHeader() || FixedPayloadOf(m_owed.front().command) >= 0
            || PacketCode(m_buffer) == kNak || textEnd())
            return;
        if (m_owed.size() == 1 || EndsWithAnAnswerInsideAValue())
            sendEndPing();
    }

    bool sendEndPing()
    {
        if (!writeOwnPing())
            return false;
        m_rest.stop();
        if (m_owed.front().taker != nullptr && m_owed.front().taker == receiver)
            ExtendReceiversWait(Timings().replyEndPingWait);
        return true;
    }

    bool connected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

    // A ping of the layer's own goes out behind what is owed; no exchange takes its answer.
    bool writeOwnPing()
    {
        if (!connected())
            return false;
        const QByteArray ping = BuildPacket(static_cast<quint8>(Cmd_Ping), kDefaultId);
        if (m_socket->write(ping) != ping.size())
            return false;
        m_owed.push_back({Cmd_Ping, kDefaultId, m_received, TickCount(), nullptr, {}, true, false});
        logEntry(QStringLiteral("\tTX %1").arg(Cmd_Ping));
        noteOwing();
        return true;
    }

public:
    // When a ping owed judges the unit lost (Packets.h), in ms from now; nothing while none is
    // owed. A ping's silence runs from the later of its going out and the unit's last bytes. The
    // request on the wire that asked the ping (its own ping, or a text whose end a ping asks) is
    // judged by its own waiter: the unit is looked at again once that waiter has given it up.
    std::optional<qint64> lossDueIn() const
    {
        std::optional<qint64> due;
        for (const Owed& owed : m_owed) {
            if (!owed.IsPing())
                continue;
            const qint64 in = KeepAlivesTime() - TicksSince(LaterTick(owed.sentTick, m_lastHeard));
            due = due ? std::min(*due, in) : in;
        }
        if (due && AskersWaiterWaits())
            due = std::max<qint64>({*due, ExchangeTimeLeft(*receiver), kLookAgainMs});
        return due;
    }

    // A ping owed through the unit's silence, while a request waits on it: the unit does not
    // answer, or answers out of step. The link is closed, which ends every request and is reported
    // as any loss.
    void judgeLost()
    {
        logEntry(QStringLiteral("% No answer to a ping for %1 ms: the link is taken as lost").arg(TicksSince(m_lastHeard)));
        if (connected())
            m_socket->abort();
        else
            reset();
    }

private:
    // The keep-alive's whole time: the silence after which it pings, and its ping's wait.
    static qint64 KeepAlivesTime()
    {
        return static_cast<qint64>(Timings().keepAliveSilence) + static_cast<qint64>(Timings().keepAlivePingWait);
    }

    // Whether the request on the wire is one that asked for what is owed: not a ping that took the
    // answer of one given up before, or of one the layer sent itself.
    bool AskersWaiterWaits() const
    {
        if (!receiver || ExchangeSettled(*receiver))
            return false;
        const auto mine = std::find_if(m_owed.begin(), m_owed.end(), [](const Owed& owed) { return owed.taker == receiver; });
        return mine != m_owed.end() && (!mine->IsPing() || (!mine->givenUp && !mine->ownPing));
    }

    static qint64 ExchangeTimeLeft(const Exchange& exchange);
    static bool ExchangeSettled(const Exchange& exchange);
    // How soon a unit its asker's waiter judges is looked at again.
    static constexpr qint64 kLookAgainMs = 50;

    // Drops what cannot start the reply at the front (bytes before a signature, and what came
    // before its request went out); true when the buffer starts with a whole header.
    bool startsWithHeader()
    {
        const qsizetype from = m_owed.empty() ? 0 : std::min(FirstPlaceFor(m_owed.front()), m_buffer.size());
        const qsizetype start = m_buffer.indexOf(Signature(), from);
        if (start < 0) {
            // Keep a possible partial signature at the end; the rest cannot start a packet.
            DropFront(std::max(from, m_buffer.size() - (kSignatureSize - 1)));
            return false;
        }
        DropFront(start);
        return m_buffer.size() >= kHeaderSize;
    }

    void Append(const QByteArray& bytes)
    {
        m_buffer.append(bytes);
        m_received += static_cast<quint64>(bytes.size());
    }

    void DropFront(qsizetype count)
    {
        if (count <= 0)
            return;
        m_buffer.remove(0, count);
        m_bufferStart += static_cast<quint64>(count);
    }

    void ClearBuffer()
    {
        m_buffer.clear();
        m_bufferStart = m_received;
    }

    void noteOwing()
    {
        if (std::none_of(m_owed.begin(), m_owed.end(), [](const Owed& owed) { return owed.Orphaned(); }))
            m_owingSince.reset();
        else if (!m_owingSince)
            m_owingSince = TickCount();
    }

    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    // Bytes received on the connection so far, and how many of them came before m_buffer's first.
    quint64 m_received = 0;
    quint64 m_bufferStart = 0;
    std::deque<Owed> m_owed;
    std::optional<quint32> m_owingSince;
    // The tick count of the unit's last bytes (or of the connection's start).
    quint32 m_lastHeard = 0;
    // A held text's rest before its end is asked of the unit.
    QTimer m_rest;
};

ReplyStream& stream()
{
    static ReplyStream* s = new ReplyStream;  // lives as long as the process
    return *s;
}

// The waits currently running; a reply wakes them so they return at once.
std::vector<QEventLoop*>& activeWaits()
{
    static std::vector<QEventLoop*> waits;
    return waits;
}

void wakeWaits()
{
    for (QEventLoop* loop : activeWaits())
        loop->quit();
}

void logEntry(const QString& text)
{
    if (blnDiagnostics)
        WriteLog(text);
}

}  // namespace

struct ExchangeAccess {
    static void Start(Exchange& e, qint32 command, qint32 id)
    {
        e.m_command = command;
        e.m_id = id;
        e.m_sent = false;
        e.m_answered = false;
        e.m_acknowledged = false;
        e.m_refused = false;
        e.m_countedChange = false;
        e.m_settledAt = 0;
        e.m_payload.clear();
    }
    static const WholeTextRule& Rule(const Exchange& e) { return e.m_whole; }
    static void MarkSent(Exchange& e, quint32 sentAt)
    {
        e.m_sent = true;
        e.m_sentAt = sentAt;
        if (MayChangeTheUnit(e.m_command)) {
            e.m_countedChange = true;
            ++unitChangingRequests;
        }
        // Until its waiter starts (nothing runs in between), its time is the default request's.
        SetWait(e, TickCount(), Timings().requestWait);
    }
    static void SetWait(Exchange& e, quint32 started, qint32 ms)
    {
        e.m_waitStarted = started;
        e.m_waitMs = ms;
    }
    // The waiter's time runs at least `ms` from now.
    static void ExtendWait(Exchange& e, qint32 ms)
    {
        if (WaitLeft(e) < ms)
            e.m_waitMs = static_cast<qint32>(TicksSince(e.m_waitStarted)) + ms;
    }
    // What is left of the waiter's time.
    static qint32 WaitLeft(const Exchange& e)
    {
        const quint32 limit = static_cast<quint32>(std::max(e.m_waitMs, 0));
        const quint32 elapsed = TicksSince(e.m_waitStarted);
        return elapsed >= limit ? 0 : static_cast<qint32>(limit - elapsed);
    }
    // The waiter's time from its start, extensions included.
    static qint32 WaitMs(const Exchange& e) { return e.m_waitMs; }
    static qint32 Command(const Exchange& e) { return e.m_command; }
    // How long after `started` the waiter's time ends, extensions and a ping's late start included.
    static quint32 WaitEndsAfter(const Exchange& e, quint32 started)
    {
        return TicksSince(started, e.m_waitStarted) + static_cast<quint32>(std::max(e.m_waitMs, 0));
    }
    static void Store(Exchange& e, quint8 code, const QByteArray& payload)
    {
        e.m_answered = true;
        e.m_payload = payload;
        if (code == kAck || code == kAckAlt) {
            e.m_acknowledged = true;
            e.m_refused = false;
        } else if (code == kNak) {
            e.m_acknowledged = false;
            e.m_refused = true;
            // Refused: the unit did not carry it out.
            if (std::exchange(e.m_countedChange, false))
                --unitChangingRequests;
        }
        if (Settled(e))
            e.m_settledAt = TickCount();
    }
    static bool Settled(const Exchange& e) { return e.m_acknowledged || e.m_refused; }
    static void Watch(const Exchange& e, const QByteArray& payload)
    {
        if (e.m_watch)
            e.m_watch(payload);
    }
};

namespace {

void ExtendReceiversWait(qint32 ms)
{
    if (receiver)
        ExchangeAccess::ExtendWait(*receiver, ms);
}

void RestartPingsTime()
{
    if (receiver && ExchangeAccess::Command(*receiver) == Cmd_Ping && !ExchangeAccess::Settled(*receiver))
        ExchangeAccess::SetWait(*receiver, TickCount(), ExchangeAccess::WaitMs(*receiver));
}

qint64 ReplyStream::ExchangeTimeLeft(const Exchange& exchange) { return ExchangeAccess::WaitLeft(exchange); }

bool ReplyStream::ExchangeSettled(const Exchange& exchange) { return ExchangeAccess::Settled(exchange); }

// The mirrors of the latest matching reply.
void MirrorReply(quint8 code, const QByteArray& payload)
{
    strReply = payload;
    if (Acknowledges(code)) {
        blnACK = true;
        blnNAK = false;
    } else if (code == kNak) {
        blnACK = false;
        blnNAK = true;
    }
    logEntry(QStringLiteral("\tRX %1").arg(code));
}

void ReplyStream::Receive(Exchange& taker, quint8 code, const QByteArray& payload)
{
    MirrorReply(code, payload);
    ExchangeAccess::Store(taker, code, payload);
    // An acknowledgement or refusal settles the exchange; an answer that is neither leaves its
    // waiter to its time, with nothing more owed to it.
    if (receiver == &taker && ExchangeAccess::Settled(taker)) {
        receiver = nullptr;
        blnPacketPending = false;
    }
    wakeWaits();
}

void ReplyStream::tellArrival() const
{
    if (Exchange* taker = m_owed.front().taker)
        ExchangeAccess::Watch(*taker, m_buffer.mid(kHeaderSize, heldTextEnd() - kHeaderSize));
}

}  // namespace

Exchange::~Exchange()
{
    if (receiver == this) {
        receiver = nullptr;
        blnPacketPending = false;
    }
    // Its reply, when it comes, is owed to nobody.
    stream().release(this);
}

QString Exchange::Text() const { return FromLatin1Bytes(m_payload); }

void InitializeProtocolConstants()
{
    bytPacketSignature = QByteArray(kSignature, kSignatureSize);
}

void AttachCommandSocket(QTcpSocket* socket) { stream().attach(socket); }

QTcpSocket* CommandSocket() { return stream().socket(); }

bool MayChangeTheUnit(qint32 command)
{
    switch (command) {
    case Cmd_Reboot: case Cmd_WritePage: case Cmd_LockBootBlock:
    case Cmd_EraseBoot: case Cmd_ErasePar1: case Cmd_ErasePar2: case Cmd_EraseMain: case Cmd_EraseAll:
        return true;
    default: return false;
    }
}

quint64 UnitChangingRequests() { return unitChangingRequests; }

quint64 RepliesReceived() { return repliesReceived; }

bool CommandConnectionLost()
{
    const QTcpSocket* socket = CommandSocket();
    return !socket || socket->state() != QAbstractSocket::ConnectedState;
}

namespace {

// Sends `exchange`'s request now (SendPacket has waited for its turn); false when the send
// failed.
bool Transmit(Exchange& exchange, const QByteArray& payload, qint32 command, qint32 id)
{
    blnACK = false;
    blnNAK = false;
    InitializeProtocolConstants();
    const QByteArray packet = BuildPacket(static_cast<quint8>(command), static_cast<quint16>(id), payload);
    lngLastPacketID = id;
    strReply.clear();
    ExchangeAccess::Start(exchange, command, id);
    QTcpSocket* socket = stream().socket();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    stream().expect(command, id, &exchange, ExchangeAccess::Rule(exchange));
    if (socket->write(packet) != packet.size()) {
        stream().unexpect();
        return false;
    }
    receiver = &exchange;
    blnPacketPending = true;
    ExchangeAccess::MarkSent(exchange, TickCount());
    logEntry(QStringLiteral("\tTX %1").arg(command));
    return true;
}

// The ping `exchange` asks for takes the answer to the one the unit owes (Packets.h): nothing is
// sent. False when no ping is owed last.
bool TakeOwedPing(Exchange& exchange, qint32 id)
{
    ExchangeAccess::Start(exchange, Cmd_Ping, id);
    const std::optional<quint32> sentAt = stream().takeOwedPing(exchange, id);
    if (!sentAt)
        return false;
    blnACK = false;
    blnNAK = false;
    lngLastPacketID = id;
    strReply.clear();
    receiver = &exchange;
    blnPacketPending = true;
    ExchangeAccess::MarkSent(exchange, *sentAt);
    logEntry(QStringLiteral("\t(%1 still owed: its answer awaited)").arg(Cmd_Ping));
    return true;
}

HeldTimeMeter*& CurrentMeter()
{
    static HeldTimeMeter* meter = nullptr;
    return meter;
}

// How many waits for replies are on the stack.
int& WaitDepth()
{
    static int depth = 0;
    return depth;
}

// Sleeps in the one wait until `done` holds or ms have passed. A reply quits every sleeping wait,
// so each looks at its own exchange at once. Counted as a wait on the stack. While a request waits,
// the sleep is where the unit is judged (Packets.h): a ping owed through the keep-alive's time of
// its silence ends the link, and the sleep ends no later than that moment, so its caller looks
// again.
void SleepForReplies(qint32 ms, const std::function<bool()>& done)
{
    if (SomeoneWaits()) {
        if (const std::optional<qint64> due = stream().lossDueIn()) {
            if (*due <= 0) {
                stream().judgeLost();
                return;
            }
            ms = static_cast<qint32>(std::min<qint64>(ms, *due));
        }
    }
    ++WaitDepth();
    const struct DepthScope {
        ~DepthScope() { --WaitDepth(); }
    } depthScope;
    QEventLoop* sleepingIn = nullptr;
    DelayUntil(ms, done, [&sleepingIn](QEventLoop* loop) {
        if (sleepingIn)
            std::erase(activeWaits(), sleepingIn);
        sleepingIn = loop;
        if (loop)
            activeWaits().push_back(loop);
    });
}

// The waiter's time for `exchange` is up: one more look at what has arrived. A text still held
// whose end was not asked yet is asked of the unit now (the waiter's time is extended for the
// ping and the exchange stays on the wire); otherwise the request is given up (a raw text taken
// as it stands): its reply is owed from now on.
void GiveUpAtTimeOut(Exchange& exchange)
{
    QCoreApplication::processEvents();
    if (receiver != &exchange || stream().askEndAtTimeOut(exchange))
        return;
    stream().giveUp(exchange);
    if (receiver == &exchange) {
        receiver = nullptr;
        blnPacketPending = false;
    }
}

// A sleep with no time of its own: what ends it is a reply, or the loss of the link (a ping owed
// through the unit's silence closes it, Packets.h).
constexpr qint32 kUntilWokenMs = 60000;

// Sleeps until `exchange` is settled or no longer on the wire, its waiter's time (extended while
// its reply's end is asked of the unit, afresh for a ping while the unit sends what it owed ahead
// of its answer) given up as a time-out.
void WaitOut(Exchange& exchange)
{
    while (receiver == &exchange && !ExchangeAccess::Settled(exchange)) {
        SleepForReplies(ExchangeAccess::WaitLeft(exchange),
                        [&exchange] { return ExchangeAccess::Settled(exchange) || receiver != &exchange; });
        if (receiver == &exchange && !ExchangeAccess::Settled(exchange) && ExchangeAccess::WaitLeft(exchange) == 0)
            GiveUpAtTimeOut(exchange);
    }
}

// Returns once it is the asker's turn (Packets.h): nothing on the wire, and nothing owed (a ping,
// `ping`, goes out behind owed replies at once). A ping owed is waited for; other owed replies
// for owedReplyWait, then a ping goes out behind them and is waited for.
void WaitForTheWire(bool ping)
{
    ++waitingForTheWire;
    const struct WaitingScope {
        ~WaitingScope() { --waitingForTheWire; }
    } waitingScope;
    std::optional<quint32> owedWaitFrom;
    for (;;) {
        if (Exchange* onTheWire = receiver) {
            WaitOut(*onTheWire);
            continue;
        }
        if (ping || !stream().owes())
            break;
        if (stream().owesAPing()) {
            SleepForReplies(kUntilWokenMs, [] { return receiver != nullptr || !stream().owesAPing(); });
            continue;
        }
        if (!owedWaitFrom)
            owedWaitFrom = TickCount();
        const qint64 left = static_cast<qint64>(Timings().owedReplyWait) - TicksSince(*owedWaitFrom);
        if (left <= 0) {
            // The link gone, the request's own send fails as well.
            if (!stream().sendTurnPing())
                break;
            continue;
        }
        SleepForReplies(static_cast<qint32>(left),
                        [] { return receiver != nullptr || !stream().owes() || stream().owesAPing(); });
    }
    // No exchange receives: nothing can answer on the wire.
    blnPacketPending = false;
}

}  // namespace

// The connection the request asked now belongs to (Packets.h).
quint64 AskersGeneration()
{
    return innermostScope ? innermostScope->Generation() : connectionGeneration;
}

void ReceivePacket(const QByteArray& data)
{
    if (HasSignature(data))
        stream().takeWhole(data);
}

bool SendPacket(Exchange& exchange, const QByteArray& payload, qint32 command, qint32 id)
{
    const quint64 asked = AskersGeneration();
    WaitForTheWire(command == Cmd_Ping);
    // Asked for a connection that was ended or replaced meanwhile: it does not go out.
    if (asked != connectionGeneration) {
        ExchangeAccess::Start(exchange, command, id);
        return false;
    }
    if (command == Cmd_Ping && TakeOwedPing(exchange, id))
        return true;
    // Nothing is on the wire and nothing ran since: the send goes out, or the connection is gone.
    return Transmit(exchange, payload, command, id);
}

void EndConnectionGeneration() { ++connectionGeneration; }

ConnectionScope::ConnectionScope() : m_generation(connectionGeneration), m_outer(innermostScope) { innermostScope = this; }

ConnectionScope::~ConnectionScope() { innermostScope = m_outer; }

bool ConnectionScope::Current() { return AskersGeneration() == connectionGeneration; }

bool RequestOnTheWire() { return receiver != nullptr; }

bool AwaitFreeWire(qint32 ms)
{
    const quint32 start = TickCount();
    for (;;) {
        if (!WireBusy())
            return true;
        const qint64 left = static_cast<qint64>(ms) - TicksSince(start);
        if (left <= 0)
            return false;
        // A request whose waiter's time is up is given up as that waiter would give it up (its
        // waiter may be below this wait on the stack, where it cannot look).
        if (receiver && !ExchangeAccess::Settled(*receiver) && ExchangeAccess::WaitLeft(*receiver) == 0) {
            GiveUpAtTimeOut(*receiver);
            continue;
        }
        const qint64 sleep = receiver ? std::min<qint64>(left, std::max(ExchangeAccess::WaitLeft(*receiver), 1)) : left;
        SleepForReplies(static_cast<qint32>(sleep), [] { return !WireBusy(); });
    }
}

bool WireBusy() { return receiver != nullptr || waitingForTheWire > 0 || stream().owes(); }

quint32 UnitOwingMs() { return stream().owingMs(); }

quint32 UnitSilentMs() { return TicksSince(stream().lastHeard()); }

HeldTimeMeter::HeldTimeMeter() : m_outer(CurrentMeter()), m_waitDepth(WaitDepth()) { CurrentMeter() = this; }

HeldTimeMeter::~HeldTimeMeter() { CurrentMeter() = m_outer; }

bool WaitForReply(Exchange& exchange, qint32 ms)
{
    if (!exchange.Sent())
        return false;
    // The meter whose scope makes this wait directly, if any.
    HeldTimeMeter* meter = CurrentMeter() && CurrentMeter()->m_waitDepth == WaitDepth() ? CurrentMeter() : nullptr;
    const quint32 started = TickCount();
    ExchangeAccess::SetWait(exchange, started, ms);
    WaitOut(exchange);
    const quint32 slept = TicksSince(started);
    if (meter) {
        // The wait could have returned when its reply settled it, or when its time (extended
        // while its reply's end was asked of the unit) was up.
        const quint32 limit = ExchangeAccess::WaitEndsAfter(exchange, started);
        meter->m_heldMs += ExchangeAccess::Settled(exchange) ? TicksSince(exchange.SettledAt())
                                                             : (slept > limit ? slept - limit : 0);
    }
    return ExchangeAccess::Settled(exchange);
}

bool StandardRequest(Exchange& exchange, qint32 command, const QByteArray& payload, qint32 waitMs, qint32 id)
{
    if (SendPacket(exchange, payload, command, id))
        WaitForReply(exchange, waitMs);
    return exchange.Acknowledged();
}

void AbandonOutstandingRequest()
{
    if (receiver)
        stream().release(receiver);
    receiver = nullptr;
    blnPacketPending = false;
    wakeWaits();
}

bool CheckConnection(qint32 ms)
{
    Exchange ping;
    return StandardRequest(ping, Cmd_Ping, {}, ms);
}

namespace {

// The first position of one character at or after a position that only grows: each search picks
// up where the last one ended, so a whole parse reads the text once.
class NextOf {
public:
    NextOf(const QString& text, QChar c) : m_text(text), m_c(c) {}

    qsizetype From(qsizetype position)
    {
        if (m_at != kNone && m_at < position)
            m_at = m_text.indexOf(m_c, position);
        return m_at;
    }

private:
    const QString& m_text;
    QChar m_c;
    static constexpr qsizetype kNone = -1;  // what indexOf answers when there is none
    qsizetype m_at = -2;                    // the latest answer; below any position before the first
};

}  // namespace

QVector<ReplyPair> ParseReplyPairs(const QString& text)
{
    // Each step looks at the rest of the text after the next line feed: its first ":", "[" and
    // "]" anywhere in that rest, not only on the line.
    QVector<ReplyPair> pairs;
    NextOf lineFeed(text, u'\n');
    NextOf colon(text, u':');
    NextOf open(text, u'[');
    NextOf close(text, u']');
    qsizetype rest = 0;
    for (;;) {
        const qsizetype feed = lineFeed.From(rest);
        if (feed < 0)
            break;
        rest = feed + 1;
        const qsizetype c = colon.From(rest);
        const qsizetype o = open.From(rest);
        const qsizetype e = close.From(rest);
        if (c < 0 || o < 0 || e < 0 || e < o)
            break;
        pairs.push_back({text.mid(rest, c - rest), text.mid(o + 1, e - o - 1)});
    }
    return pairs;
}

WholeTextRule HoldsKeys(QStringList counted, QStringList uncounted)
{
    return [counted = std::move(counted), uncounted = std::move(uncounted)](const QVector<ReplyPair>& pairs) {
        const auto missing = [&pairs](const QString& key) {
            return std::none_of(pairs.begin(), pairs.end(), [&key](const ReplyPair& pair) { return pair.Key == key; });
        };
        ReplyLack lack;
        for (const QString& key : counted)
            if (missing(key)) {
                lack.keys << key;
                lack.countedMissing = true;
            }
        for (const QString& key : uncounted)
            if (missing(key))
                lack.keys << key;
        return lack;
    };
}

bool EndsAtACompleteLine(const QByteArray& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || IsTrailingJunk(text[end - 1])))
        --end;
    const qsizetype firstFeed = text.indexOf('\n');
    if (firstFeed < 0)
        return false;  // the header line has not ended
    // Only the header line: it ends at its line feed. A key line ends with its closing bracket.
    if (firstFeed >= end)
        return true;
    return text[end - 1] == ']';
}

QString ReplyText() { return FromLatin1Bytes(strReply); }

void SplitJoinWord(qint32& high, qint32& low, qint32& word)
{
    if (word != 0) {
        low = word & 0xFF;
        high = (word >> 8) & 0xFF;
    } else {
        word = high * 256 + low;
    }
}

void WriteLog(const QString& text)
{
    if (!blnDiagnostics)
        return;
    const QByteArray line = QByteArray::number(TickCount()) + ": " + ToLatin1Bytes(text);
    AppendLineNoFollow(DataFilePath(QStringLiteral("log.txt")), line);
}

void DeleteLog()
{
    const QString path = DataFilePath(QStringLiteral("log.txt"));
    if (!path.isEmpty())
        QFile::remove(path);
}

void ResetCommunicationState()
{
    blnPacketPending = false;
    receiver = nullptr;
    blnACK = false;
    blnNAK = false;
    blnCommandBusy = false;
    lngLastPacketID = 0;
    lngLastRXTime = 0;
    strReply.clear();
    waitingForTheWire = 0;
    stream().reset();
}

}  // namespace vl::link
