#pragma once

#include <QtGlobal>

namespace vl::app {

// The serial transport ports the serial panel and the wizard take: none above 10000, and one below
// 1024 only once the operator confirms it.
inline constexpr qint32 kHighestPort = 10000;
inline constexpr qint32 kFirstUnreservedPort = 1024;
inline constexpr const char* kReservedPortQuestion =
    "Port numbers between 0 and 1024 are reserved for various protocols.\r\nAre you sure you want to continue?";

}  // namespace vl::app
