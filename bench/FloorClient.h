#pragma once

#include "bench/BoundedWait.h"

#include "sim/RequestLog.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

namespace vl::bench {

// The floor of a device operation: the same request/reply round trips made over a plain
// QTcpSocket, with nothing around them but the wait for each whole reply. A reply is whole when
// its header has come and, for an acknowledgement, the payload its command always carries (256
// bytes for a page read, none for the flash and ping commands) or, for a text reply, its last
// line. The simulated device writes each reply in one send, so this is the least a client must
// wait for.
class FloorClient : public QObject {
public:
    explicit FloorClient(const QHostAddress& device);

    bool Connect(int timeoutMs);
    void Close();

    // One round trip per request of `requests`, with the same codes and payload sizes. A reboot
    // request goes out as a ping, so the device stays up; load addresses point at PAR2, and page
    // writes carry 0xFF bytes, which leave flash as it was. False at the first request that gets
    // no whole reply within `timeoutMs`.
    bool Replay(const QVector<vl::sim::RequestRecord>& requests, int timeoutMs, QString* problem);

private:
    bool RoundTrip(quint8 code, const QByteArray& payload, int timeoutMs);
    bool ReplyWhole() const;
    void OnData();
    static quint8 CodeSent(quint8 code);
    static QByteArray PayloadFor(const vl::sim::RequestRecord& request);
    static quint16 IdFor(quint8 code);

    QHostAddress m_device;
    QTcpSocket m_socket;
    BoundedWait m_wait;
    QByteArray m_buffer;
    quint8 m_code = 0;
};

}  // namespace vl::bench
