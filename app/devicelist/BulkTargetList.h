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

// A unit a discovery found, as much of it as a range target takes: its MAC text, the address it
// answered from and the side of the PC it was found on ("Wireless", "Local").
struct ScannedDevice {
    QString macAddress;
    QString ipAddress;
    QString direction;
};

// The targets from `start` up to `stop` (both already trimmed), in address order, each formed as
// four decimal numbers without leading zeros. The addresses are walked as 32-bit numbers, so a
// byte of 255 carries like any other and a stop written with leading zeros is met; addresses
// ending in .0 are skipped, those ending in .255 kept. More than kMaxRangeTargets usable
// addresses, or a range across 127.0.0.0/8, is refused as too large; the range is judged before
// any address is formed. A range target names no MAC whatever was found: it is whichever unit
// answers at its address.
//
// Range target direction. A range run learns its targets' directions from the network, not from
// what the device list's grid happens to hold, so that the old-firmware safeguard of a unit
// reached over its wireless side holds whatever the operator did to the list before Update (a
// mode switch, Clear List, a quick click, the slowest scan level):
// - Update makes a discovery for the run (frmSelectVL: a scan at the window's scan level, made
//   once the range is accepted; a scan already running when Update is pressed serves instead).
//   `discovered` is what it found: the network's word at the time of the run.
// - A target takes the direction of the unit `discovered` holds at its address, when exactly one
//   unit is there; several units there give no direction.
// - An address where the run's discovery found no unit takes the unit the window's earlier scans
//   found there (`foundEarlier`, every unit found since the window opened, by MAC with its
//   latest address, whatever the grid shows or has cleared; a unit the run's discovery found is
//   judged by that discovery alone), by the same one-unit rule. A unit that missed the run's
//   discovery keeps what the network last said of it. Such a word may be stale: a stale
//   "Wireless" only keeps old firmware from a unit, and a stale "Local" gives what an address
//   nobody answered at gets anyway; the run's own discovery overrides both.
// - A target no discovery found, or found shared, names no direction and counts as wired.
// The direction travels in the target (clsBFU::Direction); the connection of the target sets
// GeneralInformation.lngDirection from it, which the controller's old-firmware check reads.
BulkTargets BulkTargetsFromRange(const QString& start, const QString& stop,
                                 const std::vector<ScannedDevice>& discovered = {},
                                 const std::vector<ScannedDevice>& foundEarlier = {});

}  // namespace vl::app
