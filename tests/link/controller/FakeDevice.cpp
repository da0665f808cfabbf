/*
 * Runs a TCP server on the command port that stands in for a unit. onConnection takes each new
 * socket as the current peer, and onData collects its bytes into a buffer. answerWhole cuts the
 * buffer into requests by header size plus a payload size per command, and replyTo builds each
 * reply from the device's fields and its flash images. Replies pass through the shape hook and are
 * written chunk by chunk by send. A late ping sets m_holding, which keeps later requests in the
 * buffer until the timer sends the reply and resume answers the rest, so replies keep the order of
 * the requests.
 */
#include "FakeDevice.h"

#include "common/Delay.h"

#include <vl_link/Protocol.h>

#include <QTimer>

namespace vl::test {

namespace proto = vl::protocol;

FakeDevice::FakeDevice(const QString& address) : m_address(address)
{
    // Only the server signal is wired here; nothing listens until Listen.
    connect(&m_server, &QTcpServer::newConnection, this, &FakeDevice::onConnection);
}

// Binds the address given at construction on the protocol's command port; returns false if the
// bind fails.
bool FakeDevice::Listen() { return m_server.listen(m_address, proto::kCommandPort); }

void FakeDevice::StopListening() { m_server.close(); }

void FakeDevice::DropConnection()
{
    // Does nothing without a peer.
    if (m_peer)
        m_peer->close();
}

void FakeDevice::onConnection()
{
    // Each pending connection replaces the peer, and the buffer and hold state start over.
    // m_connection moves on, so a late reply timed for an older socket is dropped.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_peer = socket;
        m_buffer.clear();
        m_holding = false;
        ++m_connection;
        connect(socket, &QTcpSocket::readyRead, this, &FakeDevice::onData);
    }
}

QByteArray FakeDevice::TextReply(const QList<std::pair<QString, QString>>& pairs)
{
    // One line per pair in the form key: [value]; for example {"boot_stat", "1"} gives "boot_stat:
    // [1]\n". Keys and values are converted to Latin-1.
    QByteArray body;
    for (const auto& [key, value] : pairs)
        body += key.toLatin1() + ": [" + value.toLatin1() + "]\n";
    return body;
}

// A unit answers one request at a time and in order: a request that arrives while a reply is
// being written (its chunks, its delay) is answered after it. (The socket does not announce data
// again while its announcement's slot runs, so what came meanwhile is read here.)
void FakeDevice::onData()
{
    // m_answering stops re-entry while a reply is being written; whatever arrives meanwhile is
    // read by the loop below.
    if (!m_peer || m_answering)
        return;
    m_answering = true;
    while (m_peer && m_peer->bytesAvailable() > 0) {
        m_buffer += m_peer->readAll();
        answerWhole();
    }
    m_answering = false;
}

void FakeDevice::resume()
{
    if (!m_peer || m_answering)
        return;
    m_answering = true;
    answerWhole();
    m_answering = false;
    onData();
}

void FakeDevice::answerWhole()
{
    // Stops while a late reply is held or while the buffer lacks a whole header.
    while (!m_holding && m_buffer.size() >= proto::kHeaderSize) {
        const quint8 command = proto::PacketCode(m_buffer);
        qsizetype payloadSize = 0;
        // Payload sizes: 4 address bytes, 256 bytes for a page write or lock, 1 byte for a
        // sub-command or reboot, none for anything else.
        if (command == proto::Cmd_LoadAddress)
            payloadSize = 4;
        else if (command == proto::Cmd_LockBootBlock || command == proto::Cmd_WritePage)
            payloadSize = 256;
        else if (command == proto::Cmd_TestSubCommand || command == proto::Cmd_Reboot)
            payloadSize = 1;
        // An incomplete request stays in the buffer until more bytes come.
        if (m_buffer.size() < proto::kHeaderSize + payloadSize)
            return;
        const QByteArray payload = m_buffer.mid(proto::kHeaderSize, payloadSize);
        m_buffer.remove(0, proto::kHeaderSize + payloadSize);
        // Recorded before answering, so a request whose reply is shaped away still counts.
        requests.push_back(command);
        answer(command, payload);
    }
}

void FakeDevice::answer(quint8 command, const QByteArray& payload)
{
    const QByteArray reply = replyTo(command, payload);
    if (reply.isEmpty())
        return;
    // Without shape the whole reply is one chunk; an empty list from shape sends nothing.
    const QList<QByteArray> chunks = shape ? shape(command, reply) : QList<QByteArray>{reply};
    // A late ping holds the queue. The timer checks the captured connection count and sends
    // nothing if a new connection came meanwhile.
    if (command == proto::Cmd_Ping && pingReplyLateMs > 0) {
        m_holding = true;
        QTimer::singleShot(pingReplyLateMs, this, [this, chunks, connection = m_connection] {
            if (connection != m_connection)
                return;
            m_holding = false;
            send(chunks);
            resume();
        });
        return;
    }
    // Other replies wait replyDelayMs in place, so requests behind them wait too.
    if (replyDelayMs > 0)
        vl::Delay(replyDelayMs);
    send(chunks);
}

void FakeDevice::send(const QList<QByteArray>& chunks)
{
    // Chunks after the first go 5 ms apart; a peer destroyed mid-reply ends the rest, and each
    // chunk is flushed on its own.
    for (int i = 0; i < chunks.size(); ++i) {
        if (!m_peer)
            return;
        if (i > 0)
            vl::Delay(5);
        m_peer->write(chunks[i]);
        m_peer->flush();
    }
}

// Maps an address to a page of boot, par1 or par2 by base and page count, where the upper bound
// base + pages × page size is exclusive. An address one and a half pages past a base gives index
// 1, and an address outside all three reads as 256 bytes of 0xFF.
QByteArray FakeDevice::pageAt(quint32 address) const
{
    const auto copy = [](const ImagePage& page) {
        return QByteArray(reinterpret_cast<const char*>(page.data()), static_cast<qsizetype>(page.size()));
    };
    const auto pageIn = [&](quint32 base, quint32 pages) -> qint64 {
        if (address < base || address >= base + pages * proto::kFlashPageSize)
            return -1;
        return (address - base) / proto::kFlashPageSize;
    };
    if (const qint64 p = pageIn(proto::kBootBase, proto::kBootPages); p >= 0)
        return copy(boot[static_cast<std::size_t>(p)]);
    if (const qint64 p = pageIn(proto::kPar1Base, proto::kParPages); p >= 0)
        return copy(par1[static_cast<std::size_t>(p)]);
    if (const qint64 p = pageIn(proto::kPar2Base, proto::kParPages); p >= 0)
        return copy(par2[static_cast<std::size_t>(p)]);
    return QByteArray(256, '\xFF');
}

QByteArray FakeDevice::replyTo(quint8 command, const QByteArray& payload)
{
    // Builds a kAck packet with the default id unless another is given; page reads and the lock
    // reply pass kPageId.
    const auto ack = [&](const QByteArray& data = {}, quint16 id = proto::kDefaultId) {
        return proto::BuildPacket(proto::kAck, id, data);
    };
    const auto text = [&](const char* header, const QByteArray& body) {
        // A text reply is a header line, a newline, then the body, which editText may replace per
        // command.
        return ack(QByteArray(header) + "\n" + (editText ? editText(command, body) : body));
    };
    switch (command) {
    case proto::Cmd_Ping:
        return ack();
    case proto::Cmd_GeneralInformation:
        return text("general information",
                    TextReply({{"number", firmwareVersion}, {"date", firmwareDate}, {"time", firmwareTime},
                               {"pri_var", "1"}, {"pri_major", "2"}, {"pri_minor", "3"},
                               {"nic_var", "4"}, {"nic_major", "5"}, {"nic_minor", "6"},
                               {"sta_var", "7"}, {"sta_major", "8"}, {"sta_minor", "9"}}));
    case proto::Cmd_BootStatus:
        return text("boot status", TextReply({{"boot_stat", QString::number(bootStat)}}));
    case proto::Cmd_ActiveParameterSet:
        return text("active parameters", TextReply({{"which_par", whichPar}}));
    case proto::Cmd_RadioCard:
        return text("pc card",
                    TextReply({{"network_name", "Office"}, {"vl_name", "VL-1"}, {"partner_vl_name", "VL-2"},
                               {"network_type", "4"}, {"channel_id", "6"}, {"power_management", "0"},
                               {"wep_status", "0"}, {"wep_index", "0"}, {"wep_key_size", QString::number(wepKeySize)},
                               {"country_code", "1"}, {"int_antenna", "0"}, {"which_mac", "0"},
                               {"channel_list", QString::number(channelList)}}));
    case proto::Cmd_LoadAddress: {
        quint32 address = 0;
        // The payload is read big-endian: bytes 01 02 03 04 give 0x01020304.
        for (const char byte : payload)
            address = (address << 8) | static_cast<quint8>(byte);
        const bool inFlash = address >= proto::kFlashBase && address < proto::kFlashBase + proto::kFlashSize;
        // Addresses outside flash get kNak, except kBootLockGuard.
        if (!inFlash && address != proto::kBootLockGuard)
            return proto::BuildPacket(proto::kNak, proto::kDefaultId);
        m_pointer = address;
        return ack();
    }
    case proto::Cmd_ReadPage: {
        const QByteArray page = pageAt(m_pointer);
        // Each read moves the pointer on one page, so consecutive reads walk through the flash.
        m_pointer += proto::kFlashPageSize;
        return ack(page, proto::kPageId);
    }
    case proto::Cmd_LockBootBlock:
        return ack({}, proto::kPageId);
    // Any other command, including page writes, sub-commands and reboots, gets kNak.
    default:
        return proto::BuildPacket(proto::kNak, proto::kDefaultId);
    }
}

}  // namespace vl::test
