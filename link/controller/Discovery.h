#pragma once

#include <vl_link/VL_Block.h>

#include <QObject>
#include <QUdpSocket>
#include <QVector>

#include <optional>

namespace vl::link {

// A discovery run keeps at most this many devices.
inline constexpr qsizetype kMaxDiscoveredDevices = 1024;

// The receive buffer asked for on the reply port. The units of a segment answer a broadcast
// within a few milliseconds, each reply costing about 1.3 KiB of the socket's buffer (the
// datagram and the kernel's bookkeeping), so the burst of a full table needs some 1.3 MiB. The
// kernel doubles the request and caps it at twice net.core.rmem_max; with less, the replies
// beyond what the buffer holds are kept only as far as they are read while they arrive.
inline constexpr int kReplyBufferRequest = 4 * 1024 * 1024;

// The device a discovery reply describes: the keys of its text after the header (its result code
// and id are not looked at). Nothing without the signature, or when a counted key is missing or
// repeated.
std::optional<VL_Block> ParseDiscoveryDatagram(const QByteArray& datagram);

// Adds `block` to a run's table unless a device with its MAC is there already or the table holds
// kMaxDiscoveredDevices.
void AddDiscoveredVL(QVector<VL_Block>& table, const VL_Block& block);

// Device discovery: the two UDP sockets of the communication object and the discovery table.
// Sends the discovery broadcast from local port 15701 and collects replies on port 15741.
class Discovery : public QObject {
    Q_OBJECT
public:
    explicit Discovery(QObject* parent = nullptr);

    // Binds udpPeerA (15701) and udpPeerB (15741), udpPeerB with a receive buffer of up to
    // kReplyBufferRequest. False when either failed; the other stays.
    bool Bind();

    // The receive buffer the kernel granted udpPeerB, in bytes of its accounting; 0 when unbound.
    qint64 ReplyBufferBytes();

    // One scan run: returns the number of devices found and replaces `blocks` by them. A run
    // with numberOfScans below 1 returns 0 at once, sends nothing and leaves `blocks` alone.
    qint32 FillVLTable(QVector<VL_Block>& blocks, qint32 timeBetweenScans, qint32 numberOfScans);

    bool SendDiscoveryRequest();

private:
    bool SendUdpPacket(const QByteArray& payload, qint32 command, qint32 id);
    void udpPeerB_DataArrival();
    void ParseDiscoveryReply(const QByteArray& datagram);

    QUdpSocket udpPeerA;
    QUdpSocket udpPeerB;
    QVector<VL_Block> m_table;
};

}  // namespace vl::link
