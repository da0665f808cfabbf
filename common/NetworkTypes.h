#pragma once

#include <QtGlobal>

namespace vl {

// The network type codes a device record, a wireless profile and a scanned network hold.
inline constexpr qint32 kNetworkTypePeerToPeer = 3;
inline constexpr qint32 kNetworkTypeInfrastructure = 4;
inline constexpr qint32 kNetworkTypeBridge = 6;

}  // namespace vl
