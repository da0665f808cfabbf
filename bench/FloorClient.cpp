/*
 * Replays recorded device commands over a plain TCP socket to measure the bare round-trip cost.
 * Connect must succeed before Replay. Each RoundTrip records the command code, sends, and waits in
 * m_wait. OnData appends incoming bytes and ends the wait once ReplyWhole judges the buffer
 * complete for that code.
 */
#include "bench/FloorClient.h"

#include <vl_link/Protocol.h>

namespace vl::bench {

namespace p = vl::protocol;

FloorClient::FloorClient(const QHostAddress& device) : m_device(device)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { OnData(); });
    // The wait quits as soon as the socket connects, so Connect waits only as long as the
    // connection takes.
    connect(&m_socket, &QTcpSocket::connected, &m_wait, &BoundedWait::Quit);
}

bool FloorClient::Connect(int timeoutMs)
{
    m_socket.connectToHost(m_device, p::kCommandPort);
    // If connectToHost connects immediately, the wait is skipped.
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        m_wait.Run(timeoutMs);
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void FloorClient::Close() { m_socket.abort(); }

bool FloorClient::Replay(const QVector<vl::sim::RequestRecord>& requests, int timeoutMs, QString* problem)
{
    for (const vl::sim::RequestRecord& request : requests) {
        // UDP records are skipped, so only TCP round trips are replayed.
        if (request.transport != vl::sim::RequestRecord::Transport::Tcp)
            continue;
        if (!RoundTrip(CodeSent(request.code), PayloadFor(request), timeoutMs)) {
            if (problem)
                *problem = QStringLiteral("no whole reply to command %1").arg(request.code);
            return false;
        }
    }
    return true;
}

bool FloorClient::RoundTrip(quint8 code, const QByteArray& payload, int timeoutMs)
{
    // The buffer is cleared and m_code set before sending, so OnData judges the new reply against
    // the right command.
    m_buffer.clear();
    m_code = code;
    const QByteArray packet = p::BuildPacket(code, IdFor(code), payload);
    if (m_socket.write(packet) != packet.size())
        return false;
    m_wait.Run(timeoutMs);
    return ReplyWhole();
}

void FloorClient::OnData()
{
    m_buffer.append(m_socket.readAll());
    if (ReplyWhole())
        m_wait.Quit();
}

bool FloorClient::ReplyWhole() const
{
    if (m_buffer.size() < p::kHeaderSize)
        return false;
    const quint8 result = p::PacketCode(m_buffer);
    // Any result other than an acknowledgement counts as whole once the header has arrived,
    // whatever payload follows.
    if (result != p::kAck && result != p::kAckAlt)
        return true;
    const qsizetype payload = m_buffer.size() - p::kHeaderSize;
    switch (m_code) {
    // A page read is complete only once a full flash page of payload has arrived.
    case p::Cmd_ReadPage: return payload >= static_cast<qsizetype>(p::kFlashPageSize);
    case p::Cmd_Ping: case p::Cmd_LoadAddress: case p::Cmd_WritePage: case p::Cmd_LockBootBlock:
    case p::Cmd_EraseBoot: case p::Cmd_ErasePar1: case p::Cmd_ErasePar2: case p::Cmd_EraseMain: case p::Cmd_EraseAll:
    case p::Cmd_TestSubCommand: case p::Cmd_LinkTestPartner:
        return true;
    default:
        // Other acknowledged commands are treated as text replies, complete once the buffer ends
        // with a newline after some payload.
        return payload > 0 && m_buffer.endsWith('\n');
    }
}

quint8 FloorClient::CodeSent(quint8 code) { return code == p::Cmd_Reboot ? quint8{p::Cmd_Ping} : code; }

QByteArray FloorClient::PayloadFor(const vl::sim::RequestRecord& request)
{
    const auto size = static_cast<qsizetype>(request.payloadLength);
    switch (request.code) {
    case p::Cmd_Reboot: return {};
    case p::Cmd_LoadAddress: {
        QByteArray address(4, '\0');
        for (int i = 0; i < 4; ++i)
            address[i] = static_cast<char>((p::kPar2Base >> (24 - 8 * i)) & 0xFF);
        return address;
    }
    case p::Cmd_WritePage: return QByteArray(size, '\xFF');
    case p::Cmd_TestSubCommand: return QByteArray(1, static_cast<char>(p::kSubTransmitMode));
    default: return QByteArray(size, '\0');
    }
}

quint16 FloorClient::IdFor(quint8 code)
{
    // The page commands use kPageId; every other command uses kDefaultId.
    const bool page = code == p::Cmd_ReadPage || code == p::Cmd_WritePage || code == p::Cmd_LockBootBlock;
    return page ? p::kPageId : p::kDefaultId;
}

}  // namespace vl::bench
