#pragma once

#include <vl_link/VL_Block.h>

#include <QObject>
#include <QUdpSocket>
#include <QVector>

namespace vl::link {

// Device discovery: the two UDP sockets of the communication object and the discovery table.
// Sends the discovery broadcast from local port 15701 and collects replies on port 15741.
class Discovery : public QObject {
    Q_OBJECT
public:
    explicit Discovery(QObject* parent = nullptr);

    // Binds udpPeerA (15701) and udpPeerB (15741). False when either failed; the other stays.
    bool Bind();

    // One scan run: returns the number of devices found and replaces `blocks` by them. A run
    // with numberOfScans below 1 returns 0 at once, sends nothing and leaves `blocks` alone.
    qint32 FillVLTable(QVector<VL_Block>& blocks, qint32 timeBetweenScans, qint32 numberOfScans);

    bool SendDiscoveryRequest();

private:
    // A discovery run keeps at most this many devices.
    static constexpr qsizetype kMaxDevices = 1024;

    bool SendUdpPacket(const QByteArray& payload, qint32 command, qint32 id);
    void udpPeerB_DataArrival();
    void ParseDiscoveryReply(const QByteArray& datagram);
    void AddDiscoveredVL(const QString& text);

    QUdpSocket udpPeerA;
    QUdpSocket udpPeerB;
    QVector<VL_Block> m_table;
};

}  // namespace vl::link
