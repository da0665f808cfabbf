/*
 * Implements the test helpers: a raw TCP client that sends packets built with the protocol library
 * and gathers replies by waiting for quiet on the stream, parsers for a packet and for line-based
 * reply text, and the SimTest steps that start devices, connect to them and read flash pages.
 * Replies are not framed by length, because Receive takes everything that arrives before a quiet
 * gap as one reply, so Request suits one request in flight at a time.
 */
#include "RawClient.h"

#include "common/Delay.h"

namespace simtest {

std::optional<Packet> ParsePacket(const QByteArray& raw)
{
    // Anything shorter than a header gives nullopt. Otherwise the code and id come from the
    // header, the payload is the rest of the bytes, and raw keeps the whole input.
    if (raw.size() < p::kHeaderSize)
        return std::nullopt;
    return Packet{p::PacketCode(raw), p::PacketId(raw), raw.mid(p::kHeaderSize), raw};
}

int ReplyLines::Count(const QString& key) const
{
    return static_cast<int>(std::count_if(pairs.begin(), pairs.end(), [&](const auto& kv) { return kv.first == key; }));
}

QString ReplyLines::Value(const QString& key) const
{
    // The first matching key wins. A missing key gives an empty string, which cannot be told apart
    // from an empty value.
    for (const auto& kv : pairs)
        if (kv.first == key)
            return kv.second;
    return {};
}

ReplyLines ParseReply(const QByteArray& payload)
{
    ReplyLines out;
    const QString text = QString::fromLatin1(payload);
    // A missing final LF marks the text as malformed, but parsing still goes on.
    if (!text.endsWith(QLatin1Char('\n')))
        out.wellFormed = false;
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting leaves the piece after the last LF, which is empty when the text is well formed,
    // and that piece is dropped. An empty payload gives no header and wellFormed false.
    lines.removeLast();
    if (lines.isEmpty())
        return out;
    out.header = lines.takeFirst();
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QStringLiteral(": ["));
        if (colon <= 0 || !line.endsWith(QLatin1Char(']')) || line.count(QLatin1Char(']')) != 1) {
            out.wellFormed = false;
            continue;
        }
        out.pairs.append({line.left(colon), line.mid(colon + 3, line.size() - colon - 4)});
    }
    return out;
}

bool RawClient::Connect(const QHostAddress& address, int ms)
{
    m_socket.connectToHost(address, p::kCommandPort);
    return WaitUntil([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, ms);
}

void RawClient::Send(const QByteArray& bytes)
{
    m_socket.write(bytes);
    // flush writes the bytes to the socket at once, without waiting for the event loop.
    m_socket.flush();
}

void RawClient::SendRequest(quint8 code, quint16 id, const QByteArray& payload) { Send(p::BuildPacket(code, id, payload)); }

QByteArray RawClient::Receive(int ms, int quietMs)
{
    QByteArray data;
    // Receive first waits up to ms for a first byte. After that, every new read restarts the quiet
    // timer, so with the defaults, pieces 10 ms apart join while a gap longer than 40 ms ends the
    // reply.
    if (!WaitUntil([this] { return m_socket.bytesAvailable() > 0; }, ms))
        return data;
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs) {
        if (m_socket.bytesAvailable() > 0) {
            data += m_socket.readAll();
            quiet.restart();
        }
        vl::Delay(2);
    }
    return data;
}

std::optional<Packet> RawClient::Request(quint8 code, const QByteArray& payload, quint16 id, int ms)
{
    SendRequest(code, id, payload);
    // The result is nullopt when nothing arrived, or fewer bytes than a header.
    return ParsePacket(Receive(ms));
}

QVector<QPair<qint64, QByteArray>> RawClient::ReceiveChunks(int ms)
{
    QVector<QPair<qint64, QByteArray>> chunks;
    QElapsedTimer timer;
    timer.start();
    // The loop always runs the full ms and records each read with its time since the start, so
    // split and merged arrivals stay visible.
    while (timer.elapsed() < ms) {
        if (m_socket.bytesAvailable() > 0)
            chunks.append({timer.elapsed(), m_socket.readAll()});
        vl::Delay(1);
    }
    return chunks;
}

QByteArray Address32(quint32 address)
{
    QByteArray bytes;
    // The address is written big-endian, so 0x00010000 becomes the bytes 00 01 00 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((address >> shift) & 0xFF));
    return bytes;
}

QByteArray Page(char fill) { return QByteArray(static_cast<qsizetype>(p::kFlashPageSize), fill); }

void SimTest::StartDevices(int count, int rebootMs)
{
    // All devices are added before Start, each with the configuration for its index and the shared
    // reboot time.
    for (int k = 0; k < count; ++k) {
        vl::sim::DeviceConfig config = vl::sim::DeviceConfig::ForIndex(k);
        config.rebootMs = rebootMs;
        m_sim.AddDevice(config);
    }
    QString error;
    ASSERT_TRUE(m_sim.Start(&error)) << error.toStdString();
}

void SimTest::Open(RawClient& client, int index)
{
    ASSERT_TRUE(client.Connect(Dev(index).Address()));
}

QByteArray SimTest::ReadPages(RawClient& client, quint32 address, int count)
{
    QByteArray data;
    // The address is loaded once, and each ReadPage request with the page id returns the next
    // page. Reading stops at the first failure and returns what was read so far.
    const auto load = client.Request(p::Cmd_LoadAddress, Address32(address));
    if (!load || load->code != p::kAck)
        return data;
    for (int k = 0; k < count; ++k) {
        const auto page = client.Request(p::Cmd_ReadPage, {}, p::kPageId);
        if (!page || page->code != p::kAck)
            return data;
        data += page->payload;
    }
    return data;
}

}  // namespace simtest
