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

// True from the arrival of the awaited reply until its waiter has taken it. A timer that runs
// inside the wait could otherwise send a request of its own in between, and that request's
// start would clear the reply before the waiter reads it.
bool replyUntaken = false;

// Packets carry no length: the reply to the outstanding request is whole when the payload its
// command always has has arrived, when the next packet's signature starts in the stream, or
// when the stream has stayed quiet for a moment.
class ReplyAssembler : public QObject {
public:
    ReplyAssembler()
    {
        m_quiet.setSingleShot(true);
        QObject::connect(&m_quiet, &QTimer::timeout, this, [this] { flushAll(); });
    }

    void attach(QTcpSocket* socket)
    {
        if (m_socket)
            QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket = socket;
        m_buffer.clear();
        m_quiet.stop();
        if (socket)
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this] { onData(); });
    }

    QTcpSocket* socket() const { return m_socket; }

    // The reply shape of the request just sent; stale bytes go.
    void expectReplyTo(qint32 command)
    {
        m_buffer.clear();
        m_quiet.stop();
        m_fixedPayload = fixedPayloadOf(command);
    }

    void clear()
    {
        m_buffer.clear();
        m_quiet.stop();
    }

private:
    // Bytes of payload a reply always carries, or -1 when it carries text of any length.
    static qsizetype fixedPayloadOf(qint32 command)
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

    void onData()
    {
        if (!m_socket)
            return;
        m_buffer.append(m_socket->readAll());
        // A buffer that never starts a packet is bounded by dropping what precedes a signature.
        constexpr qsizetype kMaxBuffer = 1 << 20;
        if (m_buffer.size() > kMaxBuffer)
            m_buffer = m_buffer.right(kHeaderSize + kFlashPageSize);
        deliverComplete();
        // Only a text reply ends by silence; a short page stays incomplete and times out.
        if (!m_buffer.isEmpty() && m_fixedPayload < 0)
            m_quiet.start(Timings().replyQuiet);
    }

    void deliverComplete()
    {
        const QByteArray signature(kSignature, kSignatureSize);
        for (;;) {
            if (m_buffer.isEmpty())
                return;
            const qsizetype start = m_buffer.indexOf(signature);
            if (start < 0) {
                // Keep a possible partial signature at the end; the rest cannot start a packet.
                if (m_buffer.size() > kSignatureSize)
                    m_buffer = m_buffer.right(kSignatureSize - 1);
                return;
            }
            if (start > 0)
                m_buffer.remove(0, start);
            const qsizetype next = m_buffer.indexOf(signature, kSignatureSize);
            if (next > 0) {
                deliver(m_buffer.left(next));
                m_buffer.remove(0, next);
                continue;
            }
            if (m_buffer.size() >= kHeaderSize && m_fixedPayload >= 0) {
                // A refusal carries no page; an acknowledgement is whole with its payload.
                const quint8 code = PacketCode(m_buffer);
                const bool acknowledged = code == kAck || code == kAckAlt;
                const qsizetype size = kHeaderSize + (acknowledged ? m_fixedPayload : 0);
                if (m_buffer.size() >= size) {
                    const QByteArray packet = m_buffer.left(size);
                    m_buffer.remove(0, size);
                    deliver(packet);
                    continue;
                }
            }
            return;  // wait for more, or (text replies) for the stream to go quiet
        }
    }

    void flushAll()
    {
        if (m_buffer.isEmpty())
            return;
        const QByteArray rest = m_buffer;
        m_buffer.clear();
        deliver(rest);
    }

    void deliver(const QByteArray& packet) { ReceivePacket(packet); }

    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    QTimer m_quiet;
    qsizetype m_fixedPayload = -1;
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

void InitializeProtocolConstants()
{
    bytPacketSignature = QByteArray(kSignature, kSignatureSize);
}

void AttachCommandSocket(QTcpSocket* socket) { assembler().attach(socket); }

QTcpSocket* CommandSocket() { return assembler().socket(); }

bool CommandConnectionLost()
{
    const QTcpSocket* socket = CommandSocket();
    return !socket || socket->state() != QAbstractSocket::ConnectedState;
}

bool SendPacket(const QByteArray& payload, qint32 command, qint32 id)
{
    if (blnPacketPending || replyUntaken) {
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
    assembler().expectReplyTo(command);
    QTcpSocket* socket = assembler().socket();
    if (!socket || socket->state() != QAbstractSocket::ConnectedState || socket->write(packet) != packet.size()) {
        blnPacketPending = false;
        return false;
    }
    logEntry(QStringLiteral("\tTX %1").arg(command));
    return true;
}

void ReceivePacket(const QByteArray& data)
{
    if (!HasSignature(data))
        return;
    const quint8 code = PacketCode(data);
    const qint32 id = PacketId(data);
    if (id != lngLastPacketID) {
        // A stray packet never replaces the payload of the reply being waited for.
        logEntry(QStringLiteral("% Received Invalid Packet"));
        return;
    }
    strReply = data.mid(kHeaderSize);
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
    replyUntaken = !activeWaits().empty();
    wakeWaits();
}

bool WaitForReply(qint32 ms)
{
    // Whatever ends the wait, the reply (if any) is now the waiter's.
    struct TakeReply {
        ~TakeReply() { replyUntaken = false; }
    } const take;
    const std::uint32_t start = TickCount();
    const auto limit = static_cast<std::uint32_t>(ms < 0 ? 0 : ms);
    for (;;) {
        const std::uint32_t elapsed = TicksSince(start);
        if (elapsed >= limit)
            break;
        if (blnACK || blnNAK)
            return true;
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(static_cast<int>(limit - elapsed));
        activeWaits().push_back(&loop);
        loop.exec();
        std::erase(activeWaits(), &loop);
    }
    if (blnACK || blnNAK)
        return true;
    QCoreApplication::processEvents();
    blnPacketPending = false;
    return false;
}

bool StandardRequest(qint32 command, const QByteArray& payload, qint32 waitMs, qint32 id)
{
    for (int attempt = 1;; ++attempt) {
        if (SendPacket(payload, command, id)) {
            WaitForReply(waitMs);
            break;
        }
        if (attempt >= 3 || blnACK)
            break;
    }
    return blnACK;
}

bool CheckConnection(qint32 ms) { return StandardRequest(Cmd_Ping, {}, ms); }

QVector<ReplyPair> ParseReplyPairs(const QString& text)
{
    QVector<ReplyPair> pairs;
    QString rest = text;
    for (;;) {
        const qsizetype lineFeed = rest.indexOf(u'\n');
        if (lineFeed < 0)
            break;
        rest = rest.mid(lineFeed + 1);
        const qsizetype colon = rest.indexOf(u':');
        const qsizetype open = rest.indexOf(u'[');
        const qsizetype close = rest.indexOf(u']');
        if (colon < 0 || open < 0 || close < 0 || close < open)
            break;
        pairs.push_back({rest.left(colon), rest.mid(open + 1, close - open - 1)});
    }
    return pairs;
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
    replyUntaken = false;
    blnACK = false;
    blnNAK = false;
    blnCommandBusy = false;
    lngLastPacketID = 0;
    lngLastRXTime = 0;
    strReply.clear();
    assembler().clear();
}

}  // namespace vl::link
