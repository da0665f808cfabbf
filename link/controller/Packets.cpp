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

// The exchange that was sent last and still receives its reply; nullptr when none does.
Exchange* receiver = nullptr;

// UnitChangingRequests.
quint64 unitChangingRequests = 0;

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
void Receive(const QByteArray& data);
// Tells the exchange that receives what of its held text has arrived so far.
void TellArrival(const QByteArray& payload);
// The exchange that receives has more time: its reply's end is being asked of the unit.
void ExtendReceiversWait(qint32 ms);

bool Acknowledges(quint8 code) { return code == kAck || code == kAckAlt; }

const QByteArray& Signature()
{
    static const QByteArray signature(kSignature, kSignatureSize);
    return signature;
}

// The text's pairs, as its reader parses them.
QVector<ReplyPair> PairsOf(const QByteArray& payload) { return ParseReplyPairs(FromLatin1Bytes(payload)); }

// Packets carry no length: a reply is cut from the stream by the shape the last request sent
// expects, never by looking for the signature inside it; a text reply by what its reader keeps,
// or by the unit's answer to the ping that asks for its end (Packets.h). No timer decides a
// reply's end: the short rest before the ping only spares a ping for each piece of a burst.
class ReplyAssembler : public QObject {
public:
    ReplyAssembler()
    {
        m_rest.setSingleShot(true);
        QObject::connect(&m_rest, &QTimer::timeout, this, [this] { startProof(); });
    }

    void attach(QTcpSocket* socket)
    {
        if (m_socket)
            QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket = socket;
        clear();
        if (!socket)
            return;
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { onData(); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { onClosed(); });
    }

    QTcpSocket* socket() const { return m_socket; }

    // The reply shape of the request just sent and what its reader keeps; stale bytes go.
    void expectReplyTo(qint32 command, WholeTextRule whole)
    {
        clear();
        m_fixedPayload = FixedPayloadOf(command);
        m_whole = std::move(whole);
    }

    // Nothing held, nothing being proven: what arrives now is stale until the next request.
    void clear()
    {
        m_buffer.clear();
        m_rest.stop();
        m_proving = false;
    }

    // The waiter's time is up with a text held: its end is asked of the unit now, whatever the
    // rest. True when a proof started (the waiter's time was extended for it).
    bool proveWhatIsHeld()
    {
        if (m_proving || !holdsText())
            return false;
        return startProof();
    }

    // A raw text held when its waiter gives it up, or the connection ends, is taken as it stands
    // (without the start of a proof's answer); any other text is not.
    void takeRawAsItStands()
    {
        if (!m_whole && holdsText())
            takeText(m_buffer.left(textEnd()));
    }

private:
    bool holdsText() const { return m_fixedPayload < 0 && HasSignature(m_buffer); }

    void onData()
    {
        if (!m_socket)
            return;
        m_buffer.append(m_socket->readAll());
        // No reply is this long: the stream is garbage, and the request times out.
        constexpr qsizetype kMaxBuffer = 1 << 20;
        if (m_buffer.size() > kMaxBuffer) {
            clear();
            return;
        }
        if (m_proving) {
            if (proofAnswered())
                finishProof();
            else
                TellArrival(m_buffer.mid(kHeaderSize, textEnd() - kHeaderSize));
            return;
        }
        deliverWhole();
        if (m_fixedPayload >= 0 || !startsWithHeader())
            return;
        if (takeIfWhole())
            return;
        TellArrival(m_buffer.mid(kHeaderSize));
        if (receiver)
            m_rest.start(std::max(Timings().replyRest, 0));
    }

    // The stream has ended: a proof answered with it ends as proven, a raw text is taken as it
    // stands, any other held text is no reply (the unit never said it had ended); then the
    // request ends.
    void onClosed()
    {
        if (m_socket && m_socket->bytesAvailable() > 0)
            m_buffer.append(m_socket->readAll());
        if (m_proving) {
            if (proofAnswered())
                finishProof();
            else
                takeRawAsItStands();
        } else {
            deliverWhole();
            if (!holdsText() || !takeIfWhole())
                takeRawAsItStands();
        }
        clear();
        AbandonOutstandingRequest();
    }

    // Takes the buffered text reply when it is whole for its reader: it ends at a complete line,
    // holds every key the reader keeps and owes no announced item.
    bool takeIfWhole()
    {
        const QByteArray payload = m_buffer.mid(kHeaderSize);
        if (!m_whole || !EndsAtACompleteLine(payload))
            return false;
        const ReplyLack lack = m_whole(PairsOf(payload));
        if (lack.itemsOwed || !lack.keys.isEmpty())
            return false;
        takeText(m_buffer);
        return true;
    }

    void takeText(QByteArray packet)
    {
        m_rest.stop();
        m_proving = false;
        m_buffer.clear();
        Receive(packet);
    }

    // Asks the unit whether the held text is all it sent: a ping goes out behind it. The unit
    // answers one request at a time and in order, and TCP keeps that order, so everything before
    // the ping's answer is the reply. The ping goes on the wire of the request that waits (its
    // exchange keeps receiving; nothing else can be sent meanwhile), which has at least the
    // ping's own wait left. False when nothing is held or the ping could not be sent.
    bool startProof()
    {
        if (m_proving || !receiver || !holdsText() || !m_socket
            || m_socket->state() != QAbstractSocket::ConnectedState)
            return false;
        const QByteArray ping = BuildPacket(static_cast<quint8>(Cmd_Ping), kDefaultId);
        if (m_socket->write(ping) != ping.size())
            return false;
        m_rest.stop();
        m_proving = true;
        m_proofFrom = m_buffer.size();
        logEntry(QStringLiteral("\tTX %1").arg(Cmd_Ping));
        ExtendReceiversWait(Timings().replyEndPingWait);
        return true;
    }

    // The ping's answer has arrived: the unit sends nothing unasked, so it ends the stream.
    bool proofAnswered() const
    {
        if (m_buffer.size() < m_proofFrom + kHeaderSize)
            return false;
        const QByteArray answer = m_buffer.right(kHeaderSize);
        return HasSignature(answer) && PacketId(answer) == kDefaultId;
    }

    void finishProof()
    {
        const quint8 answerCode = PacketCode(m_buffer.right(kHeaderSize));
        takeText(m_buffer.left(m_buffer.size() - kHeaderSize));
        logEntry(QStringLiteral("\tRX %1").arg(answerCode));
    }

    // Where the reply's text ends in the buffer: while a proof runs, before what may be the start
    // of its answer.
    qsizetype textEnd() const
    {
        if (!m_proving)
            return m_buffer.size();
        const qsizetype answer = m_buffer.indexOf(Signature(), m_proofFrom);
        if (answer >= 0)
            return answer;
        for (qsizetype k = std::min<qsizetype>(kSignatureSize - 1, m_buffer.size() - m_proofFrom); k > 0; --k)
            if (m_buffer.endsWith(Signature().left(k)))
                return m_buffer.size() - k;
        return m_buffer.size();
    }

    // Drops what cannot start a packet; true when the buffer starts with a whole header.
    bool startsWithHeader()
    {
        const qsizetype start = m_buffer.indexOf(Signature());
        if (start < 0) {
            // Keep a possible partial signature at the end; the rest cannot start a packet.
            if (m_buffer.size() >= kSignatureSize)
                m_buffer = m_buffer.right(kSignatureSize - 1);
            return false;
        }
        if (start > 0)
            m_buffer.remove(0, start);
        return m_buffer.size() >= kHeaderSize;
    }

    // Delivers every reply whose end its shape tells: a refusal at its header, an acknowledged
    // fixed-shape reply at its header plus payload, any other fixed-shape answer at its header.
    void deliverWhole()
    {
        while (startsWithHeader()) {
            const quint8 code = PacketCode(m_buffer);
            qsizetype size = kHeaderSize;
            if (code != kNak && m_fixedPayload < 0)
                return;  // text: runs until it is whole or proven
            if (Acknowledges(code))
                size += std::max<qsizetype>(m_fixedPayload, 0);
            if (m_buffer.size() < size)
                return;
            const QByteArray packet = m_buffer.left(size);
            m_buffer.remove(0, size);
            Receive(packet);
        }
    }

    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    qsizetype m_fixedPayload = -1;
    WholeTextRule m_whole;
    // A held text's rest before its end is asked of the unit.
    QTimer m_rest;
    // A ping asks for the held text's end; its answer starts at or after m_proofFrom.
    bool m_proving = false;
    qsizetype m_proofFrom = 0;
};

ReplyAssembler& assembler()
{
    static ReplyAssembler* a = new ReplyAssembler;  // lives as long as the process
    return *a;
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
    static void MarkSent(Exchange& e)
    {
        e.m_sent = true;
        e.m_sentAt = TickCount();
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
    // The waiter's whole time, extensions included.
    static quint32 WaitMs(const Exchange& e) { return static_cast<quint32>(std::max(e.m_waitMs, 0)); }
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

void TellArrival(const QByteArray& payload)
{
    if (receiver)
        ExchangeAccess::Watch(*receiver, payload);
}

void ExtendReceiversWait(qint32 ms)
{
    if (receiver)
        ExchangeAccess::ExtendWait(*receiver, ms);
}

}  // namespace

Exchange::~Exchange()
{
    if (receiver == this) {
        receiver = nullptr;
        blnPacketPending = false;
        // Its reply, or the answer to a ping asking for its end, would be stale.
        assembler().clear();
    }
}

QString Exchange::Text() const { return FromLatin1Bytes(m_payload); }

void InitializeProtocolConstants()
{
    bytPacketSignature = QByteArray(kSignature, kSignatureSize);
}

void AttachCommandSocket(QTcpSocket* socket) { assembler().attach(socket); }

QTcpSocket* CommandSocket() { return assembler().socket(); }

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

bool CommandConnectionLost()
{
    const QTcpSocket* socket = CommandSocket();
    return !socket || socket->state() != QAbstractSocket::ConnectedState;
}

namespace {

// Sends `exchange`'s request whatever is on the wire (SendPacket checks that first); false when
// the send failed.
bool Transmit(Exchange& exchange, const QByteArray& payload, qint32 command, qint32 id)
{
    blnACK = false;
    blnNAK = false;
    InitializeProtocolConstants();
    const QByteArray packet = BuildPacket(static_cast<quint8>(command), static_cast<quint16>(id), payload);
    lngLastPacketID = id;
    strReply.clear();
    blnPacketPending = true;
    ExchangeAccess::Start(exchange, command, id);
    receiver = &exchange;
    assembler().expectReplyTo(command, ExchangeAccess::Rule(exchange));
    QTcpSocket* socket = assembler().socket();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState || socket->write(packet) != packet.size()) {
        blnPacketPending = false;
        receiver = nullptr;
        return false;
    }
    ExchangeAccess::MarkSent(exchange);
    logEntry(QStringLiteral("\tTX %1").arg(command));
    return true;
}

}  // namespace

void ReceivePacket(const QByteArray& data) { Receive(data); }

namespace {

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
    lngLastRXTime = TickCount();
}

void Receive(const QByteArray& data)
{
    if (!HasSignature(data))
        return;
    const quint8 code = PacketCode(data);
    const qint32 id = PacketId(data);
    if (id != lngLastPacketID) {
        logEntry(QStringLiteral("% Received Invalid Packet"));
        return;
    }
    const QByteArray payload = data.mid(kHeaderSize);
    MirrorReply(code, payload);
    blnPacketPending = false;
    if (receiver) {
        ExchangeAccess::Store(*receiver, code, payload);
        // An acknowledgement or refusal settles the exchange; an answer that is neither leaves
        // it open to a later one until its wait runs out.
        if (ExchangeAccess::Settled(*receiver))
            receiver = nullptr;
    }
    wakeWaits();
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
// so each looks at its own exchange at once. Counted as a wait on the stack.
void SleepForReplies(qint32 ms, const std::function<bool()>& done)
{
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
// is asked of the unit now (the waiter's time is extended for the ping and the exchange stays on
// the wire); otherwise a raw text is taken as it stands, and the request is given up unless that
// settled it.
void GiveUpAtTimeOut(Exchange& exchange)
{
    QCoreApplication::processEvents();
    if (receiver != &exchange || assembler().proveWhatIsHeld())
        return;
    assembler().takeRawAsItStands();
    assembler().clear();
    if (receiver == &exchange) {
        receiver = nullptr;
        blnPacketPending = false;
    }
}

// Sleeps until `exchange` is settled or no longer on the wire, its waiter's time (extended while
// a proof of its reply's end runs) given up as a time-out.
void WaitOut(Exchange& exchange)
{
    while (receiver == &exchange && !ExchangeAccess::Settled(exchange)) {
        SleepForReplies(ExchangeAccess::WaitLeft(exchange),
                        [&exchange] { return ExchangeAccess::Settled(exchange) || receiver != &exchange; });
        if (receiver == &exchange && !ExchangeAccess::Settled(exchange) && ExchangeAccess::WaitLeft(exchange) == 0)
            GiveUpAtTimeOut(exchange);
    }
}

// Returns once nothing is on the wire: the request there was answered, or its waiter's time ran
// out and it was given up as that waiter's own time-out gives it up.
void WaitForTheWire()
{
    while (Exchange* onTheWire = receiver)
        WaitOut(*onTheWire);
    // No exchange receives: nothing can answer on the wire.
    blnPacketPending = false;
}

}  // namespace

bool SendPacket(Exchange& exchange, const QByteArray& payload, qint32 command, qint32 id)
{
    WaitForTheWire();
    // Nothing is on the wire and nothing ran since: the send goes out, or the connection is gone.
    return Transmit(exchange, payload, command, id);
}

bool RequestOnTheWire() { return receiver != nullptr; }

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
        const quint32 limit = ExchangeAccess::WaitMs(exchange);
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
    assembler().clear();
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

WholeTextRule HoldsKeys(QStringList keys)
{
    return [keys = std::move(keys)](const QVector<ReplyPair>& pairs) {
        ReplyLack lack;
        for (const QString& key : keys)
            if (std::none_of(pairs.begin(), pairs.end(), [&key](const ReplyPair& pair) { return pair.Key == key; }))
                lack.keys << key;
        return lack;
    };
}

bool EndsAtACompleteLine(const QByteArray& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ' || text[end - 1] == '\t'))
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
    assembler().clear();
}

}  // namespace vl::link
