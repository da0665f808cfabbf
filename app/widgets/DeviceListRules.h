#pragma once

#include <vl_link/VL_Block.h>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>

namespace vl::app {

// The device list's columns, in grid order.
enum DeviceListColumn : int {
    kColStatus = 0,
    kColDirection,
    kColIPAddress,
    kColMACAddress,
    kColVLName,
    kColNetworkType,
    kColNetworkName,
    kColFirmware,
    kColPassword,
    kColSerialNumber,
    kDeviceListColumns
};

struct DeviceListColumnSpec {
    const char* header;
    int widthTwips;
    bool centred;  // data cells centred; otherwise left-aligned
};

inline constexpr std::array<DeviceListColumnSpec, kDeviceListColumns> kDeviceListColumnSpecs{{
    {"Status", 700, true},
    {"Direction", 800, true},
    {"IP Address", 1300, true},
    {"MAC Address", 1500, true},
    {"VL Name", 2200, false},
    {"Network Type", 1200, false},
    {"Network Name", 2000, false},
    {"Firmware", 850, true},
    {"Password", 850, true},
    {"Serial Number", 1500, false},
}};

// The texts a status or device cell can take besides what the device reports; a column is
// never narrower than its widest fixed text.
QStringList DeviceListFixedTexts(int column);

// The ten cell texts of the row for `block`.
QStringList DeviceRowTexts(const VL_Block& block);

// The side of the PC `block`'s unit was found on, as its "Direction" cell shows it: "Wireless"
// over its radio, "Local" otherwise.
QString DeviceDirectionText(const VL_Block& block);

// "Busy" for a device another user is logged in to, else "Online".
QString DeviceStatusText(qint32 loggedIn);

// The network type code a "Network Type" cell stands for; nothing for an empty or other text.
std::optional<qint32> NetworkTypeFromText(const QString& text);

// The rows of a device list sorted by header click: "IP Address", "Network Type" and "Network
// Name" compare as numbers, the other columns as case-sensitive text. A dotted address counts as
// the 32-bit number it stands for and a finite number as its value; cells that are not numbers
// (NaN and infinities included) come after all numbers, among themselves in text order.
bool HeaderSortLess(int column, const QString& a, const QString& b);

// The texts of the sort box; entry i sorts by column i - 1, entry 0 does not sort.
QStringList SortByTexts();

// One level of the scan-rate slider.
struct ScanLevel {
    qint32 scanInterval;     // period of the scan timer, ms
    qint32 timeBetweenScans; // ms between the discovery requests of one scan
    qint32 numberOfScans;
};

using ScanLevelTable = std::array<ScanLevel, 5>;

// Levels 1 to 5, from the least to the most aggressive.
inline constexpr ScanLevelTable kScanLevels{{
    {30200, 1000, 1},
    {15200, 1000, 2},
    {5200, 500, 3},
    {3200, 200, 4},
    {1200, 100, 5},
}};

}  // namespace vl::app
