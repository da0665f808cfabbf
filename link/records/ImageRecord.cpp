/*
 * Maps a record's named fields onto bytes of a flash image and applies per-field rules on the way
 * in and out. AddressOf turns a descriptor's offset, counted from the record's first page, into
 * image, page and byte; indexed fields add an entry stride. Property and SetProperty find a
 * descriptor by name and convert the QVariant. They then go through Read and Write, which the
 * generated typed accessors also call. ReadAt and WriteAt apply the master-password lock,
 * fixed-length WEP keys, erased-flash repair, the network-name marker and ack-timer clamping
 * before GetParameterValue or SetParameterValue touch the bytes.
 */
#include <vl_link/ImageRecord.h>

#include <vl_link/AddressConversions.h>
#include <vl_link/FlashImages.h>
#include <vl_link/ParameterValue.h>

#include "records/VariantValue.h"

#include "common/NetworkTypes.h"

#include <QLatin1String>

namespace vl {

namespace {

// The address text that the three Erased repairs treat as erased flash.
const QString kErasedAddress = QStringLiteral("255.255.255.255");

// The value an out-of-range indexed entry reads as, matching the field's type.
QVariant EmptyValue(FieldType type) { return type == Field_Long ? QVariant(qint32{0}) : QVariant(QString()); }

// A MAC field is written as Field_MACAddress but read as six raw bytes, shown as hex pairs.
QVariant ReadStored(const FieldAddress& at, FieldType type)
{
    // Reading six raw bytes keeps a 0 or 0xFF byte inside the address, where the terminated MAC
    // text read would stop.
    if (type == Field_MACAddress)
        return BytesToMACString(GetParameterValue(at.which, at.page, at.byte, Field_RawBytes, 6).toString());
    return GetParameterValue(at.which, at.page, at.byte, type, 0);
}

void WriteStored(const FieldAddress& at, const QVariant& value, FieldType type)
{
    // Long values go to the qint32 overload and all others to the QString overload; each overload
    // ignores a type meant for the other.
    if (type == Field_Long)
        SetParameterValue(at.which, at.page, at.byte, value.toInt(), type);
    else
        SetParameterValue(at.which, at.page, at.byte, value.toString(), type);
}

// True when the stored value matches the pattern this repair corrects; NoRepair never triggers a
// rewrite.
bool ShowsErasedFlash(FieldRepair repair, const QVariant& value)
{
    switch (repair) {
    case FieldRepair::NoRepair: return false;
    case FieldRepair::ErasedAddressToZero:
    case FieldRepair::ErasedDestinationToZero:
    case FieldRepair::ErasedAddressToMask: return value.toString() == kErasedAddress;
    case FieldRepair::MinusOneToZero:
    case FieldRepair::MinusOneToAckMinimum: return value.toInt() == -1;
    case FieldRepair::NegativeToZero: return value.toInt() < 0;
    }
    return false;
}

// The value written over an erased field; MinusOneToZero and NegativeToZero fall through to 0.
QVariant RepairValue(FieldRepair repair)
{
    switch (repair) {
    case FieldRepair::ErasedAddressToZero:
    case FieldRepair::ErasedDestinationToZero: return QStringLiteral("0.0.0.0");
    case FieldRepair::ErasedAddressToMask: return QStringLiteral("255.255.255.0");
    case FieldRepair::MinusOneToAckMinimum: return ImageRecord::kAckTimerMinimum;
    case FieldRepair::NoRepair:
    case FieldRepair::MinusOneToZero:
    case FieldRepair::NegativeToZero: break;
    }
    return qint32{0};
}

// A value above the maximum is replaced by the minimum, not clamped down to the maximum.
qint32 AckTimerInRange(qint32 value, qint32 maximum)
{
    if (value < ImageRecord::kAckTimerMinimum)
        value = ImageRecord::kAckTimerMinimum;
    if (value > maximum)
        value = ImageRecord::kAckTimerMinimum;
    return value;
}

}  // namespace

ImageRecord::ImageRecord(const Rules& rules, std::span<const FieldDescriptor> fields)
    : m_rules(rules), m_fields(fields)
{
}

// Linear search with a case-sensitive exact match; the first descriptor with the name wins.
const FieldDescriptor* ImageRecord::FindField(QAnyStringView name) const
{
    for (const FieldDescriptor& field : m_fields)
        if (QAnyStringView::compare(name, QLatin1String(field.name)) == 0)
            return &field;
    return nullptr;
}

// Returns the first descriptor carrying the rule, or null if the record has none.
const FieldDescriptor* ImageRecord::FindRule(FieldRule rule) const
{
    for (const FieldDescriptor& field : m_fields)
        if (field.rule == rule)
            return &field;
    return nullptr;
}

// Non-indexed fields ignore vIndex. With 256-byte pages, offset 300 lands on firstPage + 1, byte
// 44.
std::optional<FieldAddress> ImageRecord::AddressOf(const FieldDescriptor& field, qint32 vIndex) const
{
    qint32 offset = field.offset;
    if (field.shape == PropertyShape::Indexed) {
        if (vIndex < 0 || vIndex >= kIndexedEntries)
            return std::nullopt;
        offset += vIndex * kIndexedEntryStride;
    }
    return FieldAddress{m_rules.place.which, m_rules.place.firstPage + offset / kImagePageSize,
                        offset % kImagePageSize};
}

QVariant ImageRecord::Property(QAnyStringView name, qint32 vIndex) const
{
    const FieldDescriptor* field = FindField(name);
    if (field == nullptr)
        return {};
    // The pointer difference is the descriptor's position, the same index the typed accessors
    // pass.
    return Read(static_cast<int>(field - m_fields.data()), vIndex);
}

bool ImageRecord::SetProperty(QAnyStringView name, const QVariant& value, qint32 vIndex)
{
    const FieldDescriptor* field = FindField(name);
    // Read-only fields cannot be set by name.
    if (field == nullptr || field->shape == PropertyShape::ReadOnly)
        return false;
    QVariant typed;
    // Conversion is strict: decimal text is accepted for a Long field, but a number is refused for
    // a text field.
    if (field->type == Field_Long) {
        qint32 number = 0;
        if (!VariantToLong(value, number))
            return false;
        typed = number;
    } else {
        QString text;
        if (!VariantToText(value, text))
            return false;
        typed = text;
    }
    Write(static_cast<int>(field - m_fields.data()), vIndex, typed);
    return true;
}

QVariant ImageRecord::Read(int field, qint32 vIndex) const
{
    const FieldDescriptor& descriptor = m_fields[static_cast<std::size_t>(field)];
    const std::optional<FieldAddress> at = AddressOf(descriptor, vIndex);
    return at ? ReadAt(descriptor, *at) : EmptyValue(descriptor.type);
}

void ImageRecord::Write(int field, qint32 vIndex, const QVariant& value)
{
    const FieldDescriptor& descriptor = m_fields[static_cast<std::size_t>(field)];
    if (const std::optional<FieldAddress> at = AddressOf(descriptor, vIndex))
        WriteAt(descriptor, *at, value);
}

QVariant ImageRecord::ReadAt(const FieldDescriptor& field, const FieldAddress& at) const
{
    // While locked, the master password reads as empty text, and its bytes are never read.
    if (field.rule == FieldRule::MasterPassword && !blnUnlocked)
        return QString();
    // A fixed-length key is returned as all 31 raw bytes, padding included, with no repair.
    if (field.rule == FieldRule::WepKey && m_rules.fixedLengthWepKey)
        return GetParameterValue(at.which, at.page, at.byte, Field_RawBytes, kWepKeyLength);

    QVariant value = ReadStored(at, field.type);
    // The repair is written back into the image, so a read can change the image and set
    // blnParameterChanged; a broadcast port's destination is left alone.
    if (ShowsErasedFlash(field.repair, value) && !SerialBroadcastDestination(field)) {
        WriteStored(at, RepairValue(field.repair), field.type);
        // Reading again returns what was actually stored after the type conversion, rather than
        // the repair value itself.
        value = ReadStored(at, field.type);
    }
    if (field.rule == FieldRule::NetworkName) {
        const QString name = value.toString();
        // The marker is stripped here, so callers never see it.
        if (name.startsWith(kNetworkNameMarker))
            return name.mid(1);
    }
    return value;
}

void ImageRecord::WriteAt(const FieldDescriptor& field, const FieldAddress& at, QVariant value)
{
    switch (field.rule) {
    case FieldRule::NetworkName: {
        const FieldDescriptor* type = FindRule(FieldRule::NetworkType);
        QString name = value.toString();
        // The type is read through Read, so an erased type may be repaired first; the marker is
        // added only once.
        if (type != nullptr && Read(static_cast<int>(type - m_fields.data()), 0).toInt() == kNetworkTypeBridge
            && !name.startsWith(kNetworkNameMarker))
            name.prepend(kNetworkNameMarker);
        value = name;
        break;
    }
    case FieldRule::NetworkType:
        if (value.toInt() == kNetworkTypeBridge)
            PutMarkerBeforeNetworkName();
        break;
    // The clamp runs before the write, so an out-of-range timer is never stored.
    case FieldRule::AckTimer: value = AckTimerInRange(value.toInt(), m_rules.ackTimerMaximum); break;
    case FieldRule::WepKey:
        if (m_rules.fixedLengthWepKey) {
            WriteFixedLengthWepKey(at, value.toString());
            // The key writer stores the bytes itself, so the generic store below is skipped.
            return;
        }
        break;
    case FieldRule::Plain:
    case FieldRule::MasterPassword:
    case FieldRule::SerialTransport: break;
    }
    WriteStored(at, value, field.type);
}

// The broadcast address in the serial destination of a broadcast port is the address it sends
// to. The type is read as stored: looking at it repairs nothing (an erased type is no broadcast).
bool ImageRecord::SerialBroadcastDestination(const FieldDescriptor& field) const
{
    if (field.repair != FieldRepair::ErasedDestinationToZero)
        return false;
    const FieldDescriptor* type = FindRule(FieldRule::SerialTransport);
    // An absent transport field means the destination is not a broadcast one, so it gets repaired.
    const std::optional<FieldAddress> at = type ? AddressOf(*type) : std::nullopt;
    return at && ReadStored(*at, type->type).toInt() == kBroadcastSerialTransport;
}

// Writing the bridge type first rewrites the stored name with the marker in front; the name's own
// rule still sees the old type here, so it adds no second marker.
void ImageRecord::PutMarkerBeforeNetworkName()
{
    const FieldDescriptor* nameField = FindRule(FieldRule::NetworkName);
    if (nameField == nullptr)
        return;
    const int id = static_cast<int>(nameField - m_fields.data());
    const QString name = Read(id, 0).toString();
    if (!name.startsWith(kNetworkNameMarker))
        Write(id, 0, QString(kNetworkNameMarker + name));
}

// The key is kept as exactly 31 characters: a shorter key is padded with code-0 characters, and
// a key equal to the stored one (before or after padding) writes nothing.
void ImageRecord::WriteFixedLengthWepKey(const FieldAddress& at, const QString& key)
{
    const QString current = GetParameterValue(at.which, at.page, at.byte, Field_RawBytes, kWepKeyLength).toString();
    // The stored key is compared before padding and again after, so an unchanged key leaves
    // blnParameterChanged untouched.
    if (key == current)
        return;
    QString padded = key;
    if (padded.size() < kWepKeyLength)
        padded.append(QString(kWepKeyLength - padded.size(), QChar(0)));
    if (padded == current)
        return;
    SetParameterValue(at.which, at.page, at.byte, padded, Field_Text32);
}

}  // namespace vl
