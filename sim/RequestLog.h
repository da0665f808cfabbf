#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

namespace vl::sim {

// One request a device received.
struct RequestRecord {
    enum class Transport { Tcp, Udp };
    Transport transport = Transport::Tcp;
    quint8 code = 0;
    quint16 id = 0;
    int payloadLength = 0;

    bool operator==(const RequestRecord&) const = default;
    QString ToString() const;  // "tcp 33 0 0"
};

// The requests a device received, oldest first. Bounded: past kMaxEntries the oldest go.
class RequestLog {
public:
    static constexpr qsizetype kMaxEntries = 100000;

    void Append(const RequestRecord& record);
    void Clear() { m_entries.clear(); }
    const QVector<RequestRecord>& Entries() const { return m_entries; }
    // The codes of the TCP requests, in order (what a test of a request sequence compares).
    QVector<int> TcpCodes() const;

private:
    QVector<RequestRecord> m_entries;
};

}  // namespace vl::sim
