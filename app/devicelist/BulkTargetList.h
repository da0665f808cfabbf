#pragma once

#include "program/clsBFU.h"

#include <QString>

#include <vector>

namespace vl::app {

inline constexpr const char* kInvalidSelectionText = "Invalid Selection!";
inline constexpr const char* kInvalidStartText = "Invalid Start IP Address!";
inline constexpr const char* kInvalidStopText = "Invalid Stop IP Address!";
inline constexpr const char* kStopNotGreaterText = "The Stop IP Address must be greater than the Start IP Address!";
inline constexpr const char* kRangeTooLargeText = "Please specify a range that does not exceed 255 devices!";

// A bulk run takes at most this many targets from an address range.
inline constexpr std::size_t kMaxRangeTargets = 255;

// The targets of a bulk firmware update, or the message that refuses them.
struct BulkTargets {
    std::vector<clsBFU> targets;
    bool refused = false;
    QString refusal;
};

// Appends a target when `ipAddress` is a usable host address (checked without a mask: first
// byte neither 127 nor above 223, last byte not 0). Returns whether it was appended.
bool AddBulkTarget(std::vector<clsBFU>& targets, const QString& ipAddress, const QString& macAddress,
                   const QString& direction = QString());

// A unit the device list's scans found, as much of it as a range target takes: its latest
// address and the side of the PC it was found on ("Wireless", "Local").
struct ScannedDevice {
    QString ipAddress;
    QString direction;
};

// The targets from `start` up to `stop` (both already trimmed), in address order, each formed as
// four decimal numbers without leading zeros. The addresses are walked as 32-bit numbers, so a
// byte of 255 carries like any other and a stop written with leading zeros is met; addresses
// ending in .0 are skipped, those ending in .255 kept. More than kMaxRangeTargets usable
// addresses, or a range across 127.0.0.0/8, is refused as too large; the range is judged before
// any address is formed.
//
// A target takes the direction of the unit of `scanned` at its address, when exactly one unit is
// there, so the old-firmware safeguard of a wireless unit applies as for a target chosen by its
// row. `scanned` holds every unit the list's scans found, shown in the grid or not (the Local VL
// Selection mode leaves wireless units out of the grid). With no unit at the address, or
// several, the target names no direction and counts as wired. A range target names no MAC
// whatever was found: it is whichever unit answers at its address.
BulkTargets BulkTargetsFromRange(const QString& start, const QString& stop,
                                 const std::vector<ScannedDevice>& scanned = {});

}  // namespace vl::app
