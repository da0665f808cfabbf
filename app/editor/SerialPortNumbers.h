#pragma once

#include <QString>
#include <QtGlobal>

namespace vl::app {

// The serial transport ports a window takes: ASCII digits only, from the window's lowest port to
// 65535. The wizard's port page and the Parameter List take 1 and up; the Serial panel takes 0 and
// up, so that a unit whose own record holds port 0 can keep it. A port below 1024 is reserved;
// where a window asks about it, it is taken only once the operator confirms it.
inline constexpr qint32 kLowestPort = 1;
inline constexpr qint32 kLowestSerialPanelPort = 0;
inline constexpr qint32 kHighestPort = 65535;
inline constexpr qint32 kFirstUnreservedPort = 1024;
inline constexpr const char* kReservedPortQuestion =
    "Port numbers between 0 and 1024 are reserved for various protocols.\r\nAre you sure you want to continue?";

enum class PortCheck { Accepted, Invalid, AboveMaximum, Reserved };
struct PortVerdict {
    PortCheck check = PortCheck::Invalid;
    qint32 port = 0;  // the number, when it is a port (Accepted or Reserved)
};
// `text` checked as a port of a window whose lowest port is `lowest`.
PortVerdict CheckPortNumber(const QString& text, qint32 lowest = kLowestPort);

// Whether the verdict names a port at all, reserved or not.
inline bool IsPort(const PortVerdict& verdict)
{
    return verdict.check == PortCheck::Accepted || verdict.check == PortCheck::Reserved;
}

}  // namespace vl::app
