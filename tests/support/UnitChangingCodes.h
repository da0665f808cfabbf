#pragma once

#include <vl_link/Protocol.h>

#include <QList>

namespace vl::test {

// The codes among `codes` of requests that change a unit or restart it: an erase, a page write,
// the boot lock, a reboot request. A write that left the unit as it was sent none of them (or
// only ones the unit refused).
inline QList<int> UnitChangingCodes(const QList<int>& codes)
{
    QList<int> changing;
    for (const int code : codes) {
        const bool erase = code >= protocol::Cmd_EraseBoot && code <= protocol::Cmd_EraseAll;
        if (erase || code == protocol::Cmd_WritePage || code == protocol::Cmd_LockBootBlock
            || code == protocol::Cmd_Reboot)
            changing << code;
    }
    return changing;
}

}  // namespace vl::test
