#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>

namespace vl {

// In a 32-bit address value the first octet of the dotted text is the least significant byte.

// value != 0: splits value (as a signed 32-bit number) into bytes, most significant first
// (bytes[0] = bits 24-31 ... bytes[3] = bits 0-7); a value outside the 32-bit range stores nothing.
// value == 0: joins the bytes into value, wrapped to signed 32 bits.
void ConvertLongBytes(std::array<quint8, 4>& bytes, qint64& value);

// Dotted text to a value, each octet clamped to 0-255. Parts missing for want of dots count as 0.
qint32 IPStringToLong(QStringView text);

// A value (negative taken as unsigned 32-bit; anything else outside 0..4294967295 as 0) to dotted text.
QString LongToIPString(qint64 value);

// Eight hexadecimal digits, first pair first octet, to dotted text.
QString HexToDottedIP(QStringView text);

// Six characters, one byte each, to six upper-case hex pairs joined by ':'. Missing characters
// count as byte 0.
QString BytesToMACString(QStringView text);

// One character gets a leading "0"; any other text is cut to its first two characters.
QString PadHex2(QStringView text);

// The hexadecimal number formed by the (at most two) characters at `position`, as far as they are
// hex digits; 0 when the pair is missing or begins with a character that is not a hex digit.
int HexPairValue(QStringView text, qsizetype position);

}  // namespace vl
