/*
 * Reads and writes typed values at a byte position of a flash image. A Long's four bytes are
 * reversed between storage and JoinLong/SplitLong, while an IP address's are not. Text may run on
 * into the next page and ends at a 0 or 0xFF byte. Writers refuse the boot image while it is
 * locked and skip values already stored. They set blnParameterChanged only when they actually
 * write.
 */
#include <vl_link/ParameterValue.h>

#include <vl_link/AddressConversions.h>
#include <vl_link/FlashImages.h>

#include "platform/Latin1.h"

#include <algorithm>
#include <array>

namespace vl {

namespace {

constexpr qint32 kMacAddressBytes = 6;
// A text field may run on into the next page, never further: index 511 is the last reachable.
constexpr qint64 kLastTextIndex = 2 * kImagePageSize - 1;

// Accepts any enum value from Field_Long to Field_RawBytes.
bool IsKnownType(FieldType type) { return type >= Field_Long && type <= Field_RawBytes; }

// A byte of a text field: index i past 255 is byte i - 256 of the next page.
quint8* TextByte(qint32 which, qint32 page, qint64 index)
{
    if (index < 0 || index > kLastTextIndex)
        return nullptr;
    const auto i = static_cast<qint32>(index);
    // For example, index 300 on page 3 is byte 44 of page 4.
    return i < kImagePageSize ? ImageByte(which, page, i) : ImageByte(which, page + 1, i - kImagePageSize);
}

// The four bytes at byte..byte+3 of one page; a byte outside the image counts as 0.
std::array<quint8, 4> ReadFourBytes(qint32 which, qint32 page, qint32 byte)
{
    // Zero-initialised, so a byte that is missing from the image reads as 0.
    std::array<quint8, 4> bytes{};
    for (qint32 k = 0; k < 4; ++k)
        if (const quint8* b = ImageByte(which, page, byte + k))
            bytes[static_cast<std::size_t>(k)] = *b;
    return bytes;
}

void StoreFourBytes(qint32 which, qint32 page, qint32 byte, const std::array<quint8, 4>& bytes)
{
    for (qint32 k = 0; k < 4; ++k)
        if (quint8* b = ImageByte(which, page, byte + k))
            *b = bytes[static_cast<std::size_t>(k)];
}

qint32 JoinLong(std::array<quint8, 4> mostSignificantFirst)
{
    qint64 value = 0;
    ConvertLongBytes(mostSignificantFirst, value);
    return static_cast<qint32>(value);
}

std::array<quint8, 4> SplitLong(qint32 value)
{
    std::array<quint8, 4> bytes{};
    qint64 wide = value;
    ConvertLongBytes(bytes, wide);
    return bytes;
}

qint32 ReadLong(qint32 which, qint32 page, qint32 byte)
{
    std::array<quint8, 4> bytes = ReadFourBytes(which, page, byte);
    // The bytes are reversed into the order JoinLong takes; ReadIPAddress skips this step, so the
    // two types store their bytes in opposite orders.
    std::reverse(bytes.begin(), bytes.end());
    return JoinLong(bytes);
}

QString ReadIPAddress(qint32 which, qint32 page, qint32 byte)
{
    return LongToIPString(JoinLong(ReadFourBytes(which, page, byte)));
}

QString ReadText(qint32 which, qint32 page, qint32 byte, qint64 width, bool stopAtTerminator)
{
    QByteArray bytes;
    // With byte 240 and width 32, the last index is 271: bytes 240 to 255, then 0 to 15 of the
    // next page. A width of 0 reads nothing.
    const qint64 last = std::min<qint64>(qint64{byte} + width - 1, kLastTextIndex);
    for (qint64 i = std::max<qint64>(byte, 0); i <= last; ++i) {
        const quint8* b = TextByte(which, page, i);
        // A byte past the image end is skipped rather than ending the read.
        if (b == nullptr)
            continue;
        // Raw reads pass false, so 0 and 0xFF bytes are kept.
        if (stopAtTerminator && (*b == 0 || *b == 0xFF))
            break;
        bytes.append(static_cast<char>(*b));
    }
    return FromLatin1Bytes(bytes);
}

// Stores the bytes and then one 0 byte; the rest of the field keeps its content.
void StoreText(qint32 which, qint32 page, qint32 byte, const QByteArray& bytes)
{
    // Length is capped at 512 bytes; the loop writes one byte more for the terminator, which is
    // dropped when it falls past index 511.
    const qint64 length = std::min<qint64>(bytes.size(), kLastTextIndex + 1);
    for (qint64 k = 0; k <= length; ++k) {
        if (quint8* b = TextByte(which, page, qint64{byte} + k))
            *b = k < length ? static_cast<quint8>(bytes[static_cast<qsizetype>(k)]) : 0;
    }
}

QByteArray MacAddressBytes(const QString& text)
{
    QByteArray bytes;
    // Hex pairs are taken at positions 0, 3, 6 and so on, one separator character apart.
    for (qsizetype k = 0; k < kMacAddressBytes; ++k)
        bytes.append(static_cast<char>(HexPairValue(text, 3 * k)));
    return bytes;
}

// Common entry of both writers: the lock, then whether the field's first byte exists at all.
bool MayWrite(qint32 which, qint32 page, qint32 byte, FieldType type)
{
    // The boot image is writable only while unlocked.
    if (which == Which_Boot && !blnUnlocked)
        return false;
    // Only the first byte is checked; later bytes outside the image are silently dropped.
    return IsKnownType(type) && ImageByte(which, page, byte) != nullptr;
}

}  // namespace

QVariant GetParameterValue(qint32 which, qint32 page, qint32 byte, FieldType type, qint32 count)
{
    switch (type) {
    // count matters only for Field_RawBytes.
    case Field_Long: return ReadLong(which, page, byte);
    case Field_IPAddress: return ReadIPAddress(which, page, byte);
    case Field_Text32: return ReadText(which, page, byte, 32, true);
    case Field_Text64: return ReadText(which, page, byte, 64, true);
    // This terminated read stops at a 0 or 0xFF byte, which is why ImageRecord reads MAC fields
    // raw.
    case Field_MACAddress: return ReadText(which, page, byte, kMacAddressBytes, true);
    case Field_RawBytes: return ReadText(which, page, byte, count, false);
    }
    return QString();
}

void SetParameterValue(qint32 which, qint32 page, qint32 byte, qint32 value, FieldType type)
{
    if (type != Field_Long || !MayWrite(which, page, byte, type))
        return;
    // Comparing first keeps blnParameterChanged false when the value is already stored.
    if (GetParameterValue(which, page, byte, type, 0).toInt() == value)
        return;
    blnParameterChanged = true;
    std::array<quint8, 4> bytes = SplitLong(value);
    std::reverse(bytes.begin(), bytes.end());
    StoreFourBytes(which, page, byte, bytes);
}

void SetParameterValue(qint32 which, qint32 page, qint32 byte, const QString& value, FieldType type)
{
    if (type == Field_Long || !MayWrite(which, page, byte, type))
        return;
    if (GetParameterValue(which, page, byte, type, 0).toString() == value)
        return;
    blnParameterChanged = true;
    switch (type) {
    case Field_Text32: StoreText(which, page, byte, ToLatin1Bytes(value.left(TextCapacity(Field_Text32)))); break;
    case Field_Text64: StoreText(which, page, byte, ToLatin1Bytes(value.left(TextCapacity(Field_Text64)))); break;
    // Not reversed, matching ReadIPAddress.
    case Field_IPAddress: StoreFourBytes(which, page, byte, SplitLong(IPStringToLong(value))); break;
    case Field_MACAddress: StoreText(which, page, byte, MacAddressBytes(value)); break;
    case Field_RawBytes: StoreText(which, page, byte, ToLatin1Bytes(value)); break;
    case Field_Long: break;
    }
}

}  // namespace vl
