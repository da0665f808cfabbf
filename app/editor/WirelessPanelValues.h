#pragma once

#include "common/NetworkTypes.h"

#include <vl_link/FieldType.h>
#include <vl_link/ImageRecord.h>

#include <QString>
#include <QtGlobal>

#include <array>

class QComboBox;

namespace vl::app {

// The values the wireless panel's display and its profile editing share.

// The entries of the network-type list, in list order, with their type codes as item data.
struct NetworkTypeEntry {
    int index;
    const char* text;
    qint32 code;
};
inline constexpr std::array<NetworkTypeEntry, 3> kNetworkTypeEntries{{
    {0, "Infrastructure", kNetworkTypeInfrastructure},
    {1, "Peer-To-Peer", kNetworkTypePeerToPeer},
    {2, "Wireless Bridge", kNetworkTypeBridge},
}};

// The entry of a type code; null for a code the list does not hold.
inline const NetworkTypeEntry* NetworkTypeEntryOf(qint32 code)
{
    for (const NetworkTypeEntry& entry : kNetworkTypeEntries)
        if (entry.code == code)
            return &entry;
    return nullptr;
}

// The acknowledgement timer of a bridge: normal range, and extended range; a timer above the
// normal range's shows as extended.
inline constexpr qint32 kAckTimerNormalRange = 324;
inline constexpr qint32 kAckTimerExtendedRange = 2500;
inline constexpr const char* kNormalRangeText = "Normal Range";
inline constexpr const char* kExtendedRangeText = "Extended Range";

// The longest network name a network of `type` keeps as typed: a bridge's name shares its field
// with the marker in front of it. The name boxes take this capacity whenever the type changes.
inline constexpr qint32 NetworkNameCapacity(qint32 type)
{
    return type == kNetworkTypeBridge ? ImageRecord::kBridgeNetworkNameCapacity : TextCapacity(Field_Text32);
}

// The network name that stands for any network; a profile stores it as an empty name.
inline constexpr const char* kAnyNetworkName = "any";

// The profile the bridge wizard keeps: the apply step leaves the record to the wizard for it.
inline constexpr const char* kBridgeWizardProfileName = "Wireless Bridge Wizard";

// The first entry whose text is exactly `text` (letter case included); -1 when none is.
int FindExactEntry(const QComboBox* list, const QString& text);

// Inserts `text` into a list kept in alphabetical order (letter case aside, ties by case) and
// returns its index; the selection is not changed and no handler runs.
int InsertSortedEntry(QComboBox* list, const QString& text);

}  // namespace vl::app
