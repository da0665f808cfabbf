#pragma once

#include "sim/Device.h"
#include "sim/Fault.h"

#include <vl_link/Protocol.h>

#include <QString>

namespace vl::test {

// A query whose reply leaves the pings that asked for its end owed when the query returns: the
// unit sends the reply in pieces, and the link asks for the end while the first piece rests; the
// last piece makes the text whole for its reader, which takes it at once. Its pings are answered
// `pingLateMs` late, one after the other.
enum class OwedEndPings {
    // The status reply in two pieces: one ping owed.
    One,
    // The IP settings reply holding a look-alike of a ping's answer inside a value, in three
    // pieces: cut before the look-alike and after it. The look-alike ends a piece while the first
    // ping is out, so a second ping asks whether it is that ping's answer: two pings owed.
    Two,
};

inline int QueryOf(OwedEndPings owed)
{
    return owed == OwedEndPings::One ? vl::protocol::Cmd_Status : vl::protocol::Cmd_IPSettings;
}

inline void ArrangeOwedEndPings(vl::sim::Device& unit, OwedEndPings owed, int pingLateMs)
{
    const auto fault = [&unit](const QString& rule) { unit.SetFault(*vl::sim::ParseFaultRule(rule)); };
    fault(QStringLiteral("delay:cmd=%1,value=%2").arg(vl::protocol::Cmd_Ping).arg(pingLateMs));
    if (owed == OwedEndPings::One) {
        fault(QStringLiteral("split:cmd=%1,times=1,value=50").arg(vl::protocol::Cmd_Status));
        return;
    }
    // The header, the header line "ip settings\n", then "note: [" before the look-alike.
    const int before = vl::protocol::kHeaderSize + 12 + 7;
    const int after = before + vl::protocol::kHeaderSize;
    fault(QStringLiteral("look-alike:cmd=%1,times=1").arg(vl::protocol::Cmd_IPSettings));
    fault(QStringLiteral("split:cmd=%1,times=1,value=50,at=%2/%3").arg(vl::protocol::Cmd_IPSettings).arg(before).arg(after));
}

}  // namespace vl::test
