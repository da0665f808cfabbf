#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <span>

class QComboBox;

namespace vl::app {

// Four address bytes; index 0 holds the leftmost number of the dotted text.
using AddressBytes = std::array<quint8, 4>;

// The beep with which the program turns down an action it refuses (a locked view, an edit under
// way): 880 Hz for 250 ms.
void RefusalBeep();

// Background of an editable box (the system window colour) and of a locked one (&HF0FBFF).
QColor EditableBackColor();
inline const QColor kLockedBackColor{0xFF, 0xFB, 0xF0};

// The dotted text as four bytes. A part whose value is not a whole number from 0 to 255 (after
// rounding half to even) leaves its byte 0; a missing dot leaves the byte before it 0 and the
// next part starts again at the beginning of the text.
AddressBytes IPAddressToBytes(const QString& IP);

// True for the 25 masks of 8 to 32 leading one bits; anything but four bytes is False.
bool IsValidSubnetMask(std::span<const quint8> MaskBytes);

// A unicast, non-loopback address that is neither the network nor the broadcast address of
// its mask. With an empty mask only a last byte of 0 is refused.
bool IsValidHostAddress(const QString& IP, const QString& Mask);

// Each address combined with its own mask gives the same network.
bool IsSameSubnet(const QString& IP1, const QString& Mask1, const QString& IP2, const QString& Mask2);

// Six hexadecimal pairs separated by ':' (17 characters).
bool IsValidMACAddress(QString MAC);

// The first character is 0-9, a-f or A-F.
bool IsHexDigit(const QString& Character);

// Selects the first entry whose item data equals Value (the selection stays when none does)
// and colours and locks the box as editable or not. Always returns 0.
int SelectComboItemByData(QComboBox* Combo, qint32 Value, bool Editable);
// The same for a record's value: the list shows its entry, or no entry at all when it has none
// (never the entry selected before), so that a check finds nothing chosen.
void ShowComboItemByData(QComboBox* Combo, qint32 Value, bool Editable);

// The item data of the selected entry; nothing when no entry is selected or its data is not a
// whole number.
std::optional<qint32> SelectedItemData(const QComboBox* Combo);

// The background of an editable list (the system window colour) or of a locked one (&HF0FBFF);
// the selection and the lock stay as they are.
void SetComboBackColor(QComboBox* Combo, bool Editable);
// An editable list takes input on the editable background; a locked one refuses it on the
// locked background. The selection stays as it is.
void SetComboEditable(QComboBox* Combo, bool Editable);

// A locked combo box keeps its look but takes neither mouse, wheel nor keyboard input.
void SetComboLocked(QComboBox* Combo, bool Locked);
bool ComboLocked(const QComboBox* Combo);

// Ascending, stable sort by character codes (upper case before lower case).
QStringList SortStrings(const QStringList& Items);

// The steps of SortStrings.
void SplitStringArray(const QStringList& Items, QStringList& Lower, QStringList& Upper);
QStringList MergeStringArrays(const QStringList& Lower, const QStringList& Upper);
void BubbleSortStrings(QStringList& Items);

}  // namespace vl::app
