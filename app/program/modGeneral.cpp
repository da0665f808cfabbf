/*
 * Helpers shared by the program's forms: tests on dotted addresses, subnet masks and MAC text,
 * selecting, colouring and locking combo boxes through their item data, and a stable string sort.
 * Every address test starts from IPAddressToBytes, so a part that does not read as a byte counts
 * as 0 in all of them. A combo box's lock lives on the widget as dynamic properties:
 * SetComboLocked writes them and ComboLocked reads them back. SortStrings is a merge sort that
 * uses SplitStringArray, itself and MergeStringArrays, and hands two-item lists to
 * BubbleSortStrings.
 */
#include "program/modGeneral.h"

#include "platform/Tone.h"
#include "platform/VBConvert.h"

#include <QApplication>
#include <QComboBox>
#include <QPalette>

#include <cmath>
#include <limits>

namespace vl::app {

namespace {

// The box's lock flag, and the focus policy it had before locking so that unlocking can restore
// it.
constexpr const char* kLockedProperty = "Locked";
constexpr const char* kUnlockedFocusProperty = "UnlockedFocusPolicy";

std::optional<quint8> addressByte(const QString& part)
{
    const std::optional<double> value = ValText(part);
    if (!value)
        return std::nullopt;
    const double rounded = std::nearbyint(*value);  // default rounding mode: half to even
    // Examples: 254.5 rounds to 254 and is kept; 255.5 rounds to 256 and is refused; -0.4 rounds
    // to -0.0, which is not below 0.0, so it is kept as 0.
    if (rounded < 0.0 || rounded > 255.0)
        return std::nullopt;
    return static_cast<quint8>(rounded);
}

}  // namespace

void RefusalBeep() { Beep(880, 250); }

QColor EditableBackColor()
{
    return QApplication::palette().color(QPalette::Base);
}

// Bytes 0 to 2 come from the text before each of the first three dots, and byte 3 from everything
// after the last dot found. For "10" no dot is found, bytes 0 to 2 stay 0 and byte 3 reads the
// whole text, giving 0.0.0.10.
AddressBytes IPAddressToBytes(const QString& IP)
{
    AddressBytes bytes{0, 0, 0, 0};
    qsizetype start = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const qsizetype point = IP.indexOf(u'.', start);
        if (point < 0) {
            start = 0;
            continue;
        }
        if (const std::optional<quint8> b = addressByte(IP.mid(start, point - start)))
            bytes[k] = *b;
        start = point + 1;
    }
    if (const std::optional<quint8> b = addressByte(IP.mid(start)))
        bytes[3] = *b;
    return bytes;
}

bool IsValidSubnetMask(std::span<const quint8> MaskBytes)
{
    if (MaskBytes.size() != 4 || MaskBytes[0] != 0xFF)
        return false;
    const quint32 mask = (quint32{MaskBytes[0]} << 24) | (quint32{MaskBytes[1]} << 16) |
                         (quint32{MaskBytes[2]} << 8) | quint32{MaskBytes[3]};
    // Contiguous leading ones: the inverted mask plus one is a power of two (or zero).
    const quint32 inverted = ~mask;
    return (inverted & (inverted + 1u)) == 0;
}

bool IsValidHostAddress(const QString& IP, const QString& Mask)
{
    const AddressBytes b = IPAddressToBytes(IP);
    if (b[0] == 127 || b[0] > 223)
        return false;
    if (Mask.isEmpty())
        return b[3] != 0;
    const AddressBytes m = IPAddressToBytes(Mask);
    if (!IsValidSubnetMask(m))
        return false;
    bool allZero = true;
    bool allSet = true;
    for (std::size_t k = 0; k < 4; ++k) {
        const quint8 notMask = static_cast<quint8>(~m[k]);
        const quint8 host = b[k] & notMask;
        allZero = allZero && host == 0;
        allSet = allSet && host == notMask;
    }
    return !allZero && !allSet;
}

bool IsSameSubnet(const QString& IP1, const QString& Mask1, const QString& IP2, const QString& Mask2)
{
    const AddressBytes a = IPAddressToBytes(IP1);
    const AddressBytes ma = IPAddressToBytes(Mask1);
    const AddressBytes b = IPAddressToBytes(IP2);
    const AddressBytes mb = IPAddressToBytes(Mask2);
    for (std::size_t k = 0; k < 4; ++k) {
        if ((a[k] & ma[k]) != (b[k] & mb[k]))
            return false;
    }
    return true;
}

bool IsValidMACAddress(QString MAC)
{
    if (MAC.size() != 17)
        return false;
    for (qsizetype i = 0; i < MAC.size(); ++i) {
        const bool separator = i % 3 == 2;  // positions 3, 6, 9, 12 and 15 counting from 1
        if (separator ? MAC[i] != u':' : !IsHexDigit(QString(MAC[i])))
            return false;
    }
    return true;
}

bool IsHexDigit(const QString& Character)
{
    if (Character.isEmpty())
        return false;
    // Lower-casing first lets one pair of code ranges, '0'-'9' and 'a'-'f', cover both cases.
    const char16_t c = Character[0].toLower().unicode();
    return (c >= 48 && c <= 57) || (c >= 97 && c <= 102);
}

// Entries whose data does not convert to an integer are skipped. The colour and lock are applied
// whether or not an entry matched.
int SelectComboItemByData(QComboBox* Combo, qint32 Value, bool Editable)
{
    if (Combo == nullptr)
        return 0;
    for (int i = 0; i < Combo->count(); ++i) {
        bool ok = false;
        const qint32 data = Combo->itemData(i).toInt(&ok);
        if (ok && data == Value) {
            Combo->setCurrentIndex(i);
            break;
        }
    }
    SetComboEditable(Combo, Editable);
    return 0;
}

void ShowComboItemByData(QComboBox* Combo, qint32 Value, bool Editable)
{
    // Clearing first means a value without an entry leaves index -1, which SelectedItemData then
    // reports as nothing.
    if (Combo != nullptr)
        Combo->setCurrentIndex(-1);
    SelectComboItemByData(Combo, Value, Editable);
}

// Combo must point to a box; there is no null check here.
std::optional<qint32> SelectedItemData(const QComboBox* Combo)
{
    if (Combo->currentIndex() < 0)
        return std::nullopt;
    bool ok = false;
    const qint32 value = Combo->currentData().toInt(&ok);
    return ok ? std::optional<qint32>(value) : std::nullopt;
}

void SetComboBackColor(QComboBox* Combo, bool Editable)
{
    if (Combo == nullptr)
        return;
    const QColor back = Editable ? EditableBackColor() : kLockedBackColor;
    QPalette palette = Combo->palette();
    // A drop-down list paints its face with the button colour, its open list with the base colour.
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Button, back);
    Combo->setPalette(palette);
}

void SetComboEditable(QComboBox* Combo, bool Editable)
{
    SetComboBackColor(Combo, Editable);
    SetComboLocked(Combo, !Editable);
}

void SetComboLocked(QComboBox* Combo, bool Locked)
{
    // Returning when the state already matches keeps a second lock from overwriting the saved
    // focus policy with NoFocus.
    if (Combo == nullptr || ComboLocked(Combo) == Locked)
        return;
    if (Locked) {
        Combo->setProperty(kUnlockedFocusProperty, static_cast<int>(Combo->focusPolicy()));
        Combo->setFocusPolicy(Qt::NoFocus);
        if (Combo->hasFocus())
            Combo->clearFocus();
    } else {
        const QVariant policy = Combo->property(kUnlockedFocusProperty);
        // A box never locked through this function has no saved policy and gets WheelFocus.
        Combo->setFocusPolicy(policy.isValid() ? static_cast<Qt::FocusPolicy>(policy.toInt())
                                               : Qt::WheelFocus);
    }
    // Mouse and wheel events pass through to the widget below, so the list cannot be opened, while
    // NoFocus keeps the keyboard out.
    Combo->setAttribute(Qt::WA_TransparentForMouseEvents, Locked);
    Combo->setProperty(kLockedProperty, Locked);
}

bool ComboLocked(const QComboBox* Combo)
{
    return Combo != nullptr && Combo->property(kLockedProperty).toBool();
}

void BubbleSortStrings(QStringList& Items)
{
    // Passes repeat until one swaps nothing. Equal neighbours are never swapped, so their order
    // holds.
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (qsizetype i = 0; i + 1 < Items.size(); ++i) {
            if (QString::compare(Items[i], Items[i + 1], Qt::CaseSensitive) > 0) {
                Items.swapItemsAt(i, i + 1);
                exchanged = true;
            }
        }
    }
}

void SplitStringArray(const QStringList& Items, QStringList& Lower, QStringList& Upper)
{
    // With an odd count the upper half takes the extra item, so 5 items split 2 and 3.
    const qsizetype h = Items.size() / 2;
    Lower = Items.mid(0, h);
    Upper = Items.mid(h);
}

QStringList MergeStringArrays(const QStringList& Lower, const QStringList& Upper)
{
    QStringList result;
    result.reserve(Lower.size() + Upper.size());
    qsizetype l = 0;
    qsizetype u = 0;
    while (l < Lower.size() && u < Upper.size()) {
        // On equal strings the lower half's goes first, which keeps the sort stable.
        if (QString::compare(Upper[u], Lower[l], Qt::CaseSensitive) < 0)
            result.append(Upper[u++]);
        else
            result.append(Lower[l++]);
    }
    result.append(Lower.mid(l));
    result.append(Upper.mid(u));
    return result;
}

// Example: [c, a, b] splits into [c] and [a, b]; the second is bubble-sorted, and merging [c] with
// [a, b] gives a, b, c.
QStringList SortStrings(const QStringList& Items)
{
    if (Items.size() <= 1)
        return Items;
    if (Items.size() == 2) {
        QStringList pair = Items;
        BubbleSortStrings(pair);
        return pair;
    }
    QStringList lower;
    QStringList upper;
    SplitStringArray(Items, lower, upper);
    return MergeStringArrays(SortStrings(lower), SortStrings(upper));
}

}  // namespace vl::app
