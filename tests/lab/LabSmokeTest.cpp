#include "common/Delay.h"
#include "platform/SteadyClock.h"

#include <QNetworkInterface>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// The lab gives the PC address 10.77.0.1 and lets a broadcast to 255.255.255.255 reach
// listeners of the same private namespace, without touching any real network.
TEST(Lab, BroadcastFromDiscoveryPortReachesListener)
{
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(QHostAddress::AnyIPv4, 15700));
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress::AnyIPv4, 15701));

    const QByteArray datagram("lab smoke");
    ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress::Broadcast, 15700), datagram.size())
        << sender.errorString().toStdString();

    // Polls for up to 3000 ticks in 5-tick steps, so a lost broadcast fails the assertion below
    // instead of hanging the run.
    const std::uint32_t start = vl::TickCount();
    while (!listener.hasPendingDatagrams() && vl::TicksSince(start) < 3000)
        vl::Delay(5);
    ASSERT_TRUE(listener.hasPendingDatagrams());
    // Sizes the buffer from the pending datagram so that one read takes it whole.
    QByteArray got(static_cast<int>(listener.pendingDatagramSize()), '\0');
    quint16 fromPort = 0;
    listener.readDatagram(got.data(), got.size(), nullptr, &fromPort);
    EXPECT_EQ(got, datagram);
    // The sender is bound to 15701, so this source port shows the datagram came from that socket.
    EXPECT_EQ(fromPort, 15701);
}

TEST(Lab, HasOnlyItsOwnAddresses)
{
    bool hasPc = false;
    for (const QHostAddress& a : QNetworkInterface::allAddresses()) {
        if (a == QHostAddress("10.77.0.1"))
            hasPc = true;
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            EXPECT_TRUE(a.isLoopback() || a.isInSubnet(QHostAddress("10.77.0.0"), 24))
                << "address outside the lab: " << a.toString().toStdString();
        }
    }
    EXPECT_TRUE(hasPc);
    QUdpSocket device;
    EXPECT_TRUE(device.bind(QHostAddress("10.77.0.11"), 15742)) << "device addresses are local";
}

}  // namespace
