/*
 * Gives a baseline for a discovery scan: it broadcasts the discovery request from a plain socket
 * and counts signed replies on the reply port. Bind must succeed before Scan, and Release frees
 * the port for a controller. Scan blocks in m_wait until OnDatagrams reaches m_expected or the
 * timeout ends the wait.
 */
#include "bench/DiscoveryFloor.h"

#include <vl_link/Protocol.h>

#include <QNetworkDatagram>

namespace vl::bench {

namespace p = vl::protocol;

DiscoveryFloor::DiscoveryFloor()
{
    connect(&m_replies, &QUdpSocket::readyRead, this, [this] { OnDatagrams(); });
}

bool DiscoveryFloor::Bind(QString* problem)
{
    if (m_replies.bind(QHostAddress(QHostAddress::AnyIPv4), p::kDiscoveryReplyPort))
        return true;
    if (problem)
        *problem = m_replies.errorString();
    return false;
}

void DiscoveryFloor::Release()
{
    m_replies.close();
    m_sender.close();
}

// Counters are reset on every call, so each scan's count stands alone.
int DiscoveryFloor::Scan(int expected, int timeoutMs)
{
    m_expected = expected;
    m_received = 0;
    const QByteArray payload(reinterpret_cast<const char*>(p::kDiscoveryPayload.data()),
                             static_cast<qsizetype>(p::kDiscoveryPayload.size()));
    const QByteArray request = p::BuildPacket(p::Cmd_Discovery, p::kDefaultId, payload);
    // A short or failed send returns 0 without waiting.
    if (m_sender.writeDatagram(request, QHostAddress(QHostAddress::Broadcast), p::kDiscoveryDevicePort) != request.size())
        return 0;
    m_wait.Run(timeoutMs);
    return m_received;
}

void DiscoveryFloor::OnDatagrams()
{
    // Draining every pending datagram keeps replies that arrive between signals from being left
    // unread.
    while (m_replies.hasPendingDatagrams()) {
        const QByteArray datagram = m_replies.receiveDatagram().data();
        if (p::HasSignature(datagram))
            ++m_received;
    }
    // With expected at 0, the first readyRead ends the wait.
    if (m_received >= m_expected)
        m_wait.Quit();
}

}  // namespace vl::bench
