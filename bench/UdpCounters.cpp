/*
 * Reads the kernel's UDP counters and the largest receive buffer from procfs. Each reader leaves
 * -1 wherever a file cannot be opened or a value cannot be parsed, and RcvbufErrorsBetween passes
 * that -1 on instead of subtracting.
 */
#include "bench/UdpCounters.h"

#include <QFile>
#include <QList>
#include <QString>

namespace vl::bench {

UdpCounters ReadUdpCounters()
{
    UdpCounters counters;
    QFile file(QStringLiteral("/proc/net/snmp"));
    if (!file.open(QIODevice::ReadOnly))
        return counters;
    // Two lines start with "Udp:": the column names, then their values.
    QList<QByteArray> names;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("Udp:"))
            continue;
        // simplified collapses runs of blanks, so split(' ') gives one field per column; field 0
        // is the "Udp:" label, which is why the loop starts at 1.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (names.isEmpty()) {
            names = fields;
            continue;
        }
        for (qsizetype k = 1; k < fields.size() && k < names.size(); ++k) {
            bool ok = false;
            const qint64 value = fields[k].toLongLong(&ok);
            if (!ok)
                continue;
            if (names[k] == "InDatagrams")
                counters.inDatagrams = value;
            else if (names[k] == "RcvbufErrors")
                counters.rcvbufErrors = value;
        }
        // Only the first values line is read; any later "Udp:" line is ignored.
        break;
    }
    return counters;
}

qint64 RcvbufErrorsBetween(const UdpCounters& before, const UdpCounters& after)
{
    if (before.rcvbufErrors < 0 || after.rcvbufErrors < 0)
        return -1;
    return after.rcvbufErrors - before.rcvbufErrors;
}

qint64 ReceiveBufferMax()
{
    QFile file(QStringLiteral("/proc/sys/net/core/rmem_max"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 value = file.readAll().trimmed().toLongLong(&ok);
    return ok ? value : -1;
}

}  // namespace vl::bench
