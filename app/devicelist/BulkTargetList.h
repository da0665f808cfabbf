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

// The targets from `start` up to `stop` (both already trimmed), in address order, each formed as
// four decimal numbers without leading zeros. The addresses are walked as 32-bit numbers, so a
// byte of 255 carries like any other and a stop written with leading zeros is met; addresses
// ending in .0 are skipped, those ending in .255 kept. More than kMaxRangeTargets usable
// addresses, or a range across 127.0.0.0/8, is refused as too large; the range is judged before
// any address is formed.
BulkTargets BulkTargetsFromRange(const QString& start, const QString& stop);

}  // namespace vl::app
