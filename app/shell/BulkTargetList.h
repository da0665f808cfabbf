#pragma once

#include "utilities/clsBFU.h"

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

// The targets of a bulk firmware update, or why they could not be built.
struct BulkTargets {
    std::vector<clsBFU> targets;
    bool refused = false;
    QString refusal;  // the message shown for a refusal; empty for one that shows no box
};

// Appends a target when `ipAddress` is a usable host address (checked without a mask: first
// byte neither 127 nor above 223, last byte not 0). Returns whether it was appended.
bool AddBulkTarget(std::vector<clsBFU>& targets, const QString& ipAddress, const QString& macAddress);

// The targets from `start` up to `stop` (both already trimmed), each address formed as four
// decimal numbers. Addresses ending in 0 are skipped; the third byte never takes the value 255.
// The walk ends when the formed text equals `stop`, so a stop address written with leading zeros
// is never met.
BulkTargets BulkTargetsFromRange(const QString& start, const QString& stop);

}  // namespace vl::app
