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

void Receive(const QByteArray& data, bool textLookedWhole);

// Packets carry no length: a reply is cut from the stream by the shape the last request sent
// expects, never by looking for the signature inside it. A text reply is whole when its text
// looks whole to its request's rule, or when the stream stayed quiet for the longer gap.
class ReplyAssembler : public QObject {
public:
    ReplyAssembler()
    {
        m_quiet.setSingleShot(true);
        QObject::connect(&m_quiet, &QTimer::timeout, this, [this] { deliverText(m_looksWhole); });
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

    // The reply shape of the request just sent and what it knows of a whole text; stale bytes go.
    void expectReplyTo(qint32 command, WholeTextRule whole)
    {
        clear();
        m_fixedPayload = FixedPayloadOf(command);
        m_whole = std::move(whole);
    }

    void clear()
    {
        m_buffer.clear();
        m_quiet.stop();
        m_looksWhole = false;
    }

private:
    void onData()
    {
        if (!m_socket)
            return;
        m_buffer.append(m_socket->readAll());
        // No reply is this long: the stream is garbage, and the request times out.
        constexpr qsizetype kMaxBuffer = 1 << 20;
        if (m_buffer.size() > kMaxBuffer)
            clear();
        deliverWhole();
        // Only a text reply ends by silence; a short page stays incomplete and times out. Each
        // piece starts the wait for the next one afresh.
        if (!m_buffer.isEmpty() && m_fixedPayload < 0) {
            m_looksWhole = textLooksWhole();
            m_quiet.start(m_looksWhole ? Timings().replyQuiet : Timings().replyGap);
        }
    }

    // The stream has ended: a text reply that looks whole is taken, any other is not a reply;
    // then the request ends.
    void onClosed()
    {
        if (m_socket && m_socket->bytesAvailable() > 0)
            m_buffer.append(m_socket->readAll());
        deliverWhole();
        if (m_fixedPayload < 0 && textLooksWhole())
            deliverText(true);
        clear();
        AbandonOutstandingRequest();
    }

    // The buffer holds a text reply whose text ends at a line's end and satisfies its rule.
    bool textLooksWhole()
    {
        if (!startsWithHeader() || m_buffer.size() <= kHeaderSize || m_buffer.back() != '\n')
            return false;
        return !m_whole || m_whole(ParseReplyPairs(FromLatin1Bytes(m_buffer.mid(kHeaderSize))));
    }

    // Drops what cannot start a packet; true when the buffer starts with a whole header.
    bool startsWithHeader()
    {
        static const QByteArray signature(kSignature, kSignatureSize);
        const qsizetype start = m_buffer.indexOf(signature);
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
                return;  // text: runs until the stream is quiet
            if (code == kAck || code == kAckAlt)
                size += std::max<qsizetype>(m_fixedPayload, 0);
            if (m_buffer.size() < size)
                return;
            const QByteArray packet = m_buffer.left(size);
            m_buffer.remove(0, size);
            Receive(packet, true);
        }
    }

    void deliverText(bool lookedWhole)
    {
        m_quiet.stop();
        if (m_fixedPayload >= 0 || !startsWithHeader())
            return;
        const QByteArray packet = m_buffer;
        m_buffer.clear();
        Receive(packet, lookedWhole);
    }

    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    QTimer m_quiet;
    qsizetype m_fixedPayload = -1;
    WholeTextRule m_whole;
    bool m_looksWhole = false;  // the text as it stood at its latest piece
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
        e.m_textLookedWhole = true;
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
    // What is left of the waiter's time.
    static qint32 WaitLeft(const Exchange& e)
    {
        const quint32 limit = static_cast<quint32>(std::max(e.m_waitMs, 0));
        const quint32 elapsed = TicksSince(e.m_waitStarted);
        return elapsed >= limit ? 0 : static_cast<qint32>(limit - elapsed);
    }
    static void Store(Exchange& e, quint8 code, const QByteArray& payload, bool textLookedWhole)
    {
        e.m_answered = true;
        e.m_payload = payload;
        e.m_textLookedWhole = textLookedWhole;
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
};

Exchange::~Exchange()
{
    if (receiver == this) {
        receiver = nullptr;
        blnPacketPending = false;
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

bool SendPacket(Exchange& exchange, const QByteArray& payload, qint32 command, qint32 id)
{
    if (blnPacketPending) {
        Delay(Timings().refusedSendPause);
        return false;
    }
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

void ReceivePacket(const QByteArray& data) { Receive(data, true); }

namespace {

void Receive(const QByteArray& data, bool textLookedWhole)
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
    strReply = payload;
    if (code == kAck || code == kAckAlt) {
        blnACK = true;
        blnNAK = false;
    } else if (code == kNak) {
        blnACK = false;
        blnNAK = true;
    }
    logEntry(QStringLiteral("\tRX %1").arg(code));
    lngLastRXTime = TickCount();
    blnPacketPending = false;
    if (receiver) {
        ExchangeAccess::Store(*receiver, code, payload, textLookedWhole);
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

// The waiter's time for `exchange` is up: one more look at what has arrived, then the request
// is given up unless that look settled it.
void GiveUpAtTimeOut(const Exchange& exchange)
{
    QCoreApplication::processEvents();
    if (receiver == &exchange) {
        receiver = nullptr;
        blnPacketPending = false;
    }
}

// Returns once nothing is on the wire: the request there was answered, or its waiter's time ran
// out and it was given up as that waiter's own time-out gives it up.
void WaitForTheWire()
{
    while (const Exchange* onTheWire = receiver) {
        SleepForReplies(ExchangeAccess::WaitLeft(*onTheWire), [onTheWire] { return receiver != onTheWire; });
        if (receiver == onTheWire)
            GiveUpAtTimeOut(*onTheWire);
    }
    // No exchange receives: nothing can answer on the wire.
    blnPacketPending = false;
}

}  // namespace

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
    SleepForReplies(ms, [&exchange] { return ExchangeAccess::Settled(exchange) || receiver != &exchange; });
    if (meter) {
        // The wait could have returned when its reply settled it, or when its time was up.
        const quint32 limit = static_cast<quint32>(std::max(ms, 0));
        const quint32 ready = ExchangeAccess::Settled(exchange) ? TicksSince(exchange.SettledAt())
                                                                 : (TicksSince(started) > limit ? TicksSince(started) - limit : 0);
        meter->m_heldMs += ready;
    }
    if (!ExchangeAccess::Settled(exchange) && receiver == &exchange)
        GiveUpAtTimeOut(exchange);
    return ExchangeAccess::Settled(exchange);
}

bool StandardRequest(Exchange& exchange, qint32 command, const QByteArray& payload, qint32 waitMs, qint32 id)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (SendPacket(exchange, payload, command, id)) {
            WaitForReply(exchange, waitMs);
            break;
        }
    }
    return exchange.Acknowledged();
}

bool LetGoRequest(Exchange& exchange, qint32 command, const QByteArray& payload, qint32 waitMs, qint32 id)
{
    WaitForTheWire();
    // Nothing is on the wire and nothing ran since: the send goes out, or the connection is gone.
    if (SendPacket(exchange, payload, command, id))
        WaitForReply(exchange, waitMs);
    return exchange.Acknowledged();
}

void AbandonOutstandingRequest()
{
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
        return std::all_of(keys.begin(), keys.end(), [&pairs](const QString& key) {
            return std::any_of(pairs.begin(), pairs.end(), [&key](const ReplyPair& pair) { return pair.Key == key; });
        });
    };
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
