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
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>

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

void Receive(const QByteArray& data, bool answerCameFirst);
// Tells the exchange that receives what of its held text has arrived so far.
void TellArrival(const QByteArray& payload);

bool Acknowledges(quint8 code) { return code == kAck || code == kAckAlt; }

// The text's pairs, as its reader parses them.
QVector<ReplyPair> PairsOf(const QByteArray& payload) { return ParseReplyPairs(FromLatin1Bytes(payload)); }

// Packets carry no length: a reply is cut from the stream by the shape the last request sent
// expects, never by looking for the signature inside it; a text reply by what its reader keeps
// (Packets.h). No timer decides a reply's end: a text is taken when a piece makes it whole for
// the unit, or looked at once more when its waiter's time is up (heldAtTheEnd).
class ReplyAssembler : public QObject {
public:
    // What a waiter's time-out finds held: nothing to take, a raw text to take as it stands, or
    // a text that is all the unit sent only if the unit proves it, lacking `lack`.
    enum class AtTheEnd { Nothing, Take, Prove };
    struct Held {
        AtTheEnd what = AtTheEnd::Nothing;
        QByteArray packet;
        ReplyLack lack;
        // When its last piece arrived.
        quint32 lastArrival = 0;
    };

    void attach(QTcpSocket* socket)
    {
        if (m_socket)
            QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket = socket;
        clear();
        m_lacked.clear();
        if (!socket)
            return;
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { onData(); });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { onClosed(); });
        // A new connection: nothing is known of what the unit sends.
        QObject::connect(socket, &QTcpSocket::connected, this, [this] { m_lacked.clear(); });
    }

    QTcpSocket* socket() const { return m_socket; }

    // The reply shape of the request just sent and what its reader keeps; stale bytes go.
    void expectReplyTo(qint32 command, WholeTextRule whole)
    {
        clear();
        m_command = command;
        m_fixedPayload = FixedPayloadOf(command);
        m_whole = std::move(whole);
    }

    void clear()
    {
        m_buffer.clear();
        m_dropped = false;
    }

    Held heldAtTheEnd()
    {
        if (m_fixedPayload >= 0 || !startsWithHeader())
            return {};
        Held held{AtTheEnd::Take, m_buffer, {}, m_lastArrival};
        if (m_whole) {
            const QByteArray payload = m_buffer.mid(kHeaderSize);
            if (!endsCleanly(payload) || !Acknowledges(PacketCode(m_buffer)) || PacketId(m_buffer) != lngLastPacketID)
                return {};
            held.lack = m_whole(PairsOf(payload));
            held.what = AtTheEnd::Prove;
        }
        clear();
        return held;
    }

    // What the unit left out of its latest reply to `command` on this connection.
    void remember(qint32 command, const ReplyLack& lack)
    {
        const QSet<QString> left(lack.keys.begin(), lack.keys.end());
        if (left.isEmpty())
            m_lacked.remove(command);
        else
            m_lacked.insert(command, left);
    }

    void forgetTheUnit() { m_lacked.clear(); }

private:
    void onData()
    {
        if (!m_socket)
            return;
        m_buffer.append(m_socket->readAll());
        m_lastArrival = TickCount();
        // No reply is this long: the stream is garbage, and the request times out.
        constexpr qsizetype kMaxBuffer = 1 << 20;
        if (m_buffer.size() > kMaxBuffer)
            clear();
        deliverWhole();
        if (m_fixedPayload >= 0 || !startsWithHeader())
            return;
        if (takeIfWhole())
            return;
        TellArrival(m_buffer.mid(kHeaderSize));
    }

    // The stream has ended: a text whole for the unit is taken, a raw one as it stands, any
    // other is not a reply; then the request ends and nothing is known of the unit any more.
    void onClosed()
    {
        if (m_socket && m_socket->bytesAvailable() > 0)
            m_buffer.append(m_socket->readAll());
        deliverWhole();
        if (m_fixedPayload < 0 && startsWithHeader() && !takeIfWhole() && !m_whole) {
            const QByteArray packet = m_buffer;
            m_buffer.clear();
            Receive(packet, !m_dropped);
        }
        clear();
        m_lacked.clear();
        AbandonOutstandingRequest();
    }

    // Reply text that ends at a complete line, or that has not passed its header line: no key can
    // be in it yet, and a unit that sends none and no final line feed sends no more than that.
    static bool endsCleanly(const QByteArray& payload) { return !payload.contains('\n') || EndsAtACompleteLine(payload); }

    // Takes the buffered text reply when it is whole for the unit (Packets.h).
    bool takeIfWhole()
    {
        const QByteArray payload = m_buffer.mid(kHeaderSize);
        if (!m_whole || !endsCleanly(payload))
            return false;
        const ReplyLack lack = m_whole(PairsOf(payload));
        if (lack.itemsOwed)
            return false;
        const QSet<QString> left = m_lacked.value(m_command);
        for (const QString& key : lack.keys)
            if (!left.contains(key))
                return false;
        if (PacketId(m_buffer) == lngLastPacketID)
            remember(m_command, lack);
        const QByteArray packet = m_buffer;
        m_buffer.clear();
        Receive(packet, !m_dropped);
        return true;
    }

    // Drops what cannot start a packet; true when the buffer starts with a whole header.
    bool startsWithHeader()
    {
        static const QByteArray signature(kSignature, kSignatureSize);
        const qsizetype start = m_buffer.indexOf(signature);
        if (start < 0) {
            // Keep a possible partial signature at the end; the rest cannot start a packet.
            if (m_buffer.size() >= kSignatureSize) {
                m_buffer = m_buffer.right(kSignatureSize - 1);
                m_dropped = true;
            }
            return false;
        }
        if (start > 0) {
            m_buffer.remove(0, start);
            m_dropped = true;
        }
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
                return;  // text: runs until it is whole
            if (Acknowledges(code))
                size += std::max<qsizetype>(m_fixedPayload, 0);
            if (m_buffer.size() < size)
                return;
            const QByteArray packet = m_buffer.left(size);
            m_buffer.remove(0, size);
            Receive(packet, !m_dropped);
        }
    }

    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    // Bytes that could not start a packet were dropped since the request went out.
    bool m_dropped = false;
    quint32 m_lastArrival = 0;
    qint32 m_command = 0;
    qsizetype m_fixedPayload = -1;
    WholeTextRule m_whole;
    // Per command, the keys the unit left out of its latest reply on this connection.
    QHash<qint32, QSet<QString>> m_lacked;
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
        e.m_answerCameFirst = false;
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
    // `settledAt`: when the reply came, if not now.
    static void Store(Exchange& e, quint8 code, const QByteArray& payload, bool answerCameFirst,
                      std::optional<quint32> settledAt = std::nullopt)
    {
        e.m_answered = true;
        e.m_payload = payload;
        e.m_answerCameFirst = answerCameFirst;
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
            e.m_settledAt = settledAt.value_or(TickCount());
    }
    static bool Settled(const Exchange& e) { return e.m_acknowledged || e.m_refused; }
    static bool AnswerCameFirst(const Exchange& e) { return e.m_answered && e.m_answerCameFirst; }
    static qint32 Command(const Exchange& e) { return e.m_command; }
    static void Watch(const Exchange& e, const QByteArray& payload)
    {
        if (e.m_watch)
            e.m_watch(payload);
    }
};

namespace {

// A held text a ping is proving (GiveUpAtTimeOut): whose it is (nullptr once that exchange has
// ended) and the proof it runs inside, if any (a window opened over that ping's wait makes
// requests once the ping is answered, and one of them may need a proof of its own).
struct Proof {
    Exchange* owner;
    Proof* outer;
};
Proof* innermostProof = nullptr;

void TellArrival(const QByteArray& payload)
{
    if (receiver)
        ExchangeAccess::Watch(*receiver, payload);
}

}  // namespace

Exchange::~Exchange()
{
    if (receiver == this) {
        receiver = nullptr;
        blnPacketPending = false;
    }
    for (Proof* proof = innermostProof; proof; proof = proof->outer)
        if (proof->owner == this)
            proof->owner = nullptr;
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

bool SendPacket(Exchange& exchange, const QByteArray& payload, qint32 command, qint32 id)
{
    if (blnPacketPending) {
        Delay(Timings().refusedSendPause);
        return false;
    }
    return Transmit(exchange, payload, command, id);
}

void ReceivePacket(const QByteArray& data) { Receive(data, true); }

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

void Receive(const QByteArray& data, bool answerCameFirst)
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
        ExchangeAccess::Store(*receiver, code, payload, answerCameFirst);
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

void GiveUpAtTimeOut(Exchange& exchange);

// Whether the unit has sent nothing more since the text held last: a ping goes out in that
// text's place, and the unit, answering in order, answers it only after all it sent before; so
// its answer arriving first proves the text was all (Packets.h). Another request's reply would
// be taken as the ping's: it goes out as any request does on a wire with nothing on it.
bool UnitSentNothingMore()
{
    Exchange ping;
    if (!Transmit(ping, {}, Cmd_Ping, kDefaultId))
        return false;
    const qint32 waitMs = Timings().replyEndPingWait;
    ExchangeAccess::SetWait(ping, TickCount(), waitMs);
    SleepForReplies(waitMs, [&ping] { return receiver != &ping; });
    if (receiver == &ping)
        GiveUpAtTimeOut(ping);
    return ExchangeAccess::AnswerCameFirst(ping);
}

// The waiter's time for `exchange` is up: one more look at what has arrived; a held text is then
// taken as the rule in Packets.h says, and the request is given up unless that settled it.
void GiveUpAtTimeOut(Exchange& exchange)
{
    QCoreApplication::processEvents();
    if (receiver != &exchange)
        return;
    ReplyAssembler::Held held = assembler().heldAtTheEnd();
    if (held.what == ReplyAssembler::AtTheEnd::Take)
        Receive(held.packet, false);
    if (held.what == ReplyAssembler::AtTheEnd::Prove) {
        receiver = nullptr;
        Proof proof{&exchange, innermostProof};
        innermostProof = &proof;
        const qint32 command = ExchangeAccess::Command(exchange);
        const bool proven = UnitSentNothingMore();
        innermostProof = proof.outer;
        Exchange* const owner = proof.owner;
        if (proven) {
            assembler().remember(command, held.lack);
            if (owner) {
                const QByteArray payload = held.packet.mid(kHeaderSize);
                MirrorReply(PacketCode(held.packet), payload);
                // It was all the unit sent when its last piece came: the wait since was the
                // program's, for what the unit does not send.
                ExchangeAccess::Store(*owner, PacketCode(held.packet), payload, false, held.lastArrival);
                wakeWaits();
            }
        }
    }
    if (receiver == &exchange) {
        receiver = nullptr;
        blnPacketPending = false;
    }
}

// Returns once nothing is on the wire: the request there was answered, or its waiter's time ran
// out and it was given up as that waiter's own time-out gives it up.
void WaitForTheWire()
{
    while (Exchange* onTheWire = receiver) {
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
    const quint32 slept = TicksSince(started);
    if (!ExchangeAccess::Settled(exchange) && receiver == &exchange)
        GiveUpAtTimeOut(exchange);
    if (meter) {
        // The wait could have returned when its reply settled it (a reply proven whole at the
        // wait's end: when its last piece came), or when its time was up.
        const quint32 limit = static_cast<quint32>(std::max(ms, 0));
        meter->m_heldMs += ExchangeAccess::Settled(exchange) ? TicksSince(exchange.SettledAt())
                                                             : (slept > limit ? slept - limit : 0);
    }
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
    assembler().forgetTheUnit();
}

}  // namespace vl::link
