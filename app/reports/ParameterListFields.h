#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>
#include <span>

namespace vl::app {

// How a field's value is shown in its box and read back from it.
enum class ParameterFormat : quint8 {
    Text,     // the record's text as it is
    Decimal,  // the signed 32-bit value in plain decimal
    Port,     // a serial port number in plain decimal: 1 to 65535 once typed
    Hex,      // the 32-bit pattern in upper-case hexadecimal, no leading zeros
};

// The record a row of the parameter list reads and writes.
enum class ParameterSource : quint8 {
    GeneralInformation,  // shown only
    BootBlock,
    Parameters,  // Parameter_1 on tab "Parameter 1", Defaults on tab "Defaults in Boot Block"
};

// What a box must hold before anything is stored.
enum class ParameterCheck : quint8 {
    None,
    IPAddress,          // dotted IPv4 text
    MACAddress,         // six hex pairs with ':'; empty is refused
    MACAddressOrEmpty,  // the same, or nothing
};

// One box of the parameter list: where its caption and box go, which record property it shows
// and how. Boxes sharing a caption stand in one row, at their `slot` from the left.
struct ParameterListField {
    const char* caption;
    const char* box;       // the box's name; parameter boxes add "_0" or "_1" for their tab
    const char* property;  // the record property, by name
    ParameterFormat format = ParameterFormat::Text;
    ParameterSource source = ParameterSource::BootBlock;
    qint32 minimumLevel = 0;  // shown and stored only from this firmware build level on
    bool stored = true;       // false: shown only, never written back
    bool masked = false;      // passwords and keys: the text is not shown
    bool locked = false;      // read-only box
    ParameterCheck check = ParameterCheck::None;
    int slot = 0;
};

// The rows of tab "Boot Block" in the order they are filled and stored, the two general-
// information rows first.
std::span<const ParameterListField> BootBlockFields();

// The rows of tabs "Parameter 1" and "Defaults in Boot Block", in the order they are filled and
// stored. The network type stands before the network name, so that a stored name takes or drops
// its wireless-bridge marker by the type being stored with it.
std::span<const ParameterListField> ParameterFields();

// The three columns of the WEP key tables, for entries 0 to 3 of each record: their captions
// carry "%1" for the entry number, their boxes are numbered 0-3 for Parameter_1 and 4-7 for
// Defaults.
std::span<const ParameterListField> WepTableFields();
inline constexpr int kWepEntries = 4;

// Whether a row's box holds a parameter record's network name, which a record drops the
// wireless-bridge marker from.
bool HoldsNetworkName(const ParameterListField& field);

// Whether a row's box holds a key of the WEP table.
bool HoldsWepKey(const ParameterListField& field);

// The capacity of the record text field a row's box holds (see TextCapacity); -1 for a row that
// holds no record text (numbers, addresses, shown-only rows).
int TextCapacityOf(const ParameterListField& field);

// Two text rows take their capacity from another box of their tab, read as it will be stored:
// the network name from the network type (a bridge's name shares its field with the marker), a
// WEP key from the length of its table entry.
inline constexpr const char* kNetworkTypeProperty = "lngNetwork_Type";
inline constexpr const char* kWepLengthProperty = "lngWEP_Length";
int NetworkNameCapacity(const QString& networkTypeText);

// A WEP key box shows and takes the key's own characters: the stored key's first `length`
// characters, its table entry's length clamped to 0 to ImageRecord::kWepKeyLength (the current
// record keeps its key as that many raw characters, padding included).
QString WepKeyText(const QString& storedKey, qint32 length);
// The length an edited key must have: its entry's length box as typed, when it is 0 to
// ImageRecord::kWepKeyLength; nothing otherwise, so that no key fits.
std::optional<int> WepKeyLength(const QString& lengthText);
// Whether an edited key is stored as typed: exactly as long as its entry's length (an empty key
// with length 0 is no key).
bool FitsWepKey(const QString& key, const QString& lengthText);

// Whether a row is shown and stored at this firmware build level (compared as signed numbers).
inline bool PassesGate(const ParameterListField& field, qint32 glngFirmwareBuildLevel)
{
    return glngFirmwareBuildLevel >= field.minimumLevel;
}

// The box text of a record value.
QString ParameterText(ParameterFormat format, const QVariant& value);
QString HexText(qint32 value);

// The record value of a box text; nothing when the text does not convert.
std::optional<QVariant> ParameterValue(ParameterFormat format, const QString& text);
// ASCII digits with an optional leading minus, within the signed 32-bit range; any other text
// (blanks, a plus sign, a fraction, an exponent, "&H") gives nothing.
std::optional<qint32> DecimalValue(const QString& text);
// The leading hexadecimal digits of the text (either case) as a 32-bit pattern; text without a
// leading digit is 0; more than eight significant digits do not fit and give nothing.
std::optional<qint32> HexValue(const QString& text);

// Whether a box's text passes its check.
bool PassesCheck(ParameterCheck check, const QString& text);

// The record value a row's box stores: nothing when the text fails the row's check or does not
// convert; an address in the plain form of exactly what the check accepted. A port box that still
// holds `shown`, the text it was filled with, stores the record's own value back, whatever it is:
// the port rule is for a port the operator enters. So does a WEP key box that still holds
// `shown`: it stores `filled`, the record's own key (the box shows only part of it), which
// changes nothing.
std::optional<QVariant> StoredValue(const ParameterListField& field, const QString& text,
                                    const QString& shown = QString(), const QVariant& filled = QVariant());

}  // namespace vl::app
