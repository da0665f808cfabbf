#pragma once

#include "sim/Simulator.h"

#include <vl_link/Protocol.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QMap>
#include <QStringList>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QVector>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "tests/support/WaitUntil.h"

namespace simtest {

namespace p = vl::protocol;

using vl::test::WaitUntil;

// One packet as received.
struct Packet {
    quint8 code = 0;
    quint16 id = 0;
    QByteArray payload;
    QByteArray raw;
};
std::optional<Packet> ParsePacket(const QByteArray& raw);

// The keys of a reply text, in order, with their values; the first line is the header.
struct ReplyLines {
    QString header;
    QVector<QPair<QString, QString>> pairs;
    bool wellFormed = true;  // every line after the header is `key: [value]` ended by LF

    int Count(const QString& key) const;
    QString Value(const QString& key) const;
};
ReplyLines ParseReply(const QByteArray& payload);

// A client speaking the wire protocol with raw sockets, independent of the component.
class RawClient {
public:
    bool Connect(const QHostAddress& address, int ms = 2000);
    void Send(const QByteArray& bytes);
    void SendRequest(quint8 code, quint16 id = p::kDefaultId, const QByteArray& payload = {});
    // Everything that arrives until the stream has been quiet for `quietMs` after the first byte,
    // or nothing within `ms`.
    QByteArray Receive(int ms = 2000, int quietMs = 40);
    // One request and its reply.
    std::optional<Packet> Request(quint8 code, const QByteArray& payload = {}, quint16 id = p::kDefaultId, int ms = 2000);
    // Chunks as they arrived (for split and merge checks), with their arrival times.
    QVector<QPair<qint64, QByteArray>> ReceiveChunks(int ms);
    QTcpSocket& Socket() { return m_socket; }

private:
    QTcpSocket m_socket;
};

QByteArray Address32(quint32 address);
QByteArray Page(char fill);

// A lab test with simulated devices at 10.77.0.11 and up, with short reboot times.
class SimTest : public ::testing::Test {
protected:
    void StartDevices(int count, int rebootMs = 200);
    vl::sim::Device& Dev(int index = 0) { return m_sim.At(index); }
    // Connects `client` to device `index`.
    void Open(RawClient& client, int index = 0);
    // Reads `count` pages from `address` on an open connection.
    QByteArray ReadPages(RawClient& client, quint32 address, int count);

    vl::sim::Simulator m_sim;
};

}  // namespace simtest
