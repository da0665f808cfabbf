/*
 * Formats one received request as a text line and keeps the log of received requests, oldest
 * first, from which a test reads back the TCP codes in arrival order.
 */
#include "sim/RequestLog.h"

namespace vl::sim {

QString RequestRecord::ToString() const
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(transport == Transport::Tcp ? QStringLiteral("tcp") : QStringLiteral("udp"))
        .arg(code)
        .arg(id)
        .arg(payloadLength);
}

void RequestLog::Append(const RequestRecord& record)
{
    // At the limit, removes just enough from the front that the new record leaves exactly
    // kMaxEntries.
    if (m_entries.size() >= kMaxEntries)
        m_entries.remove(0, m_entries.size() - kMaxEntries + 1);
    m_entries.append(record);
}

QVector<int> RequestLog::TcpCodes() const
{
    QVector<int> codes;
    for (const RequestRecord& r : m_entries)
        if (r.transport == RequestRecord::Transport::Tcp)
            codes.append(r.code);
    return codes;
}

}  // namespace vl::sim
