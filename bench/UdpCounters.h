#pragma once

#include <QtGlobal>

namespace vl::bench {

// The kernel's UDP counters of this network namespace (the "Udp:" lines of /proc/net/snmp); -1
// where they cannot be read.
struct UdpCounters {
    qint64 inDatagrams = -1;
    qint64 rcvbufErrors = -1;  // datagrams dropped because a socket's receive buffer was full
};

UdpCounters ReadUdpCounters();

// The rise of RcvbufErrors from `before` to `after`; -1 when either reading failed.
qint64 RcvbufErrorsBetween(const UdpCounters& before, const UdpCounters& after);

// net.core.rmem_max: the most receive buffer an unprivileged socket may ask for; -1 when unreadable.
qint64 ReceiveBufferMax();

}  // namespace vl::bench
