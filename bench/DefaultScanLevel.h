#pragma once

#include "program/AppState.h"
#include "widgets/DeviceListRules.h"

#include <cstddef>

namespace vl::bench {

// The device list's scan level with the program's default options (level 3: a tick every 5.2 s,
// each of 3 scans 500 ms apart), from the program's own table.
inline const vl::app::ScanLevel& DefaultScanLevel()
{
    const int level = vl::app::ProgramOptions{}.glngShowScanRate;
    return vl::app::kScanLevels[static_cast<std::size_t>(level - 1)];
}

}  // namespace vl::bench
