#pragma once

#include <QHostAddress>
#include <QUdpSocket>

namespace vl::sim {

// Reads every pending datagram of a socket and hands it with its sender to `take`. A datagram
// larger than kMaxDatagram is cut (discovery datagrams are a few hundred bytes).
template <typename Take>
void ForEachDatagram(QUdpSocket& socket, Take take)
{
    constexpr qint64 kMaxDatagram = 2048;
    while (socket.hasPendingDatagrams()) {
        QHostAddress sender;
        QByteArray datagram(static_cast<qsizetype>(std::clamp<qint64>(socket.pendingDatagramSize(), 0, kMaxDatagram)), '\0');
        const qint64 got = socket.readDatagram(datagram.data(), datagram.size(), &sender);
        datagram.truncate(static_cast<qsizetype>(std::max<qint64>(0, got)));
        take(datagram, sender);
    }
}

}  // namespace vl::sim
