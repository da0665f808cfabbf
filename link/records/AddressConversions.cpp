/*
 * Converts between stored numbers and address texts: 32-bit values and the four bytes behind them,
 * dotted quads and their numbers, hex texts and dotted quads, and six characters and a colon MAC
 * text. IPStringToLong and LongToIPString are inverses, with the first octet in the lowest byte.
 * Malformed input never fails: missing or unreadable parts become 0.
 */
#include <vl_link/AddressConversions.h>

#include "platform/Latin1.h"

#include <QStringList>

#include <algorithm>

namespace vl {

namespace {

constexpr qint64 kTwoTo32 = 4294967296LL;
constexpr qint64 kMaxSigned32 = 2147483647LL;

// Values above the signed 32-bit maximum wrap negative: 3232235521 becomes -1062731775.
qint32 WrapToSigned32(qint64 sum) { return static_cast<qint32>(sum > kMaxSigned32 ? sum - kTwoTo32 : sum); }

// The decimal number at the start of a text: leading blanks skipped, an optional sign, then digits
// up to the first character that cannot continue it; no digits give 0. Large values saturate.
qint64 LeadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 number = 0;
    for (; i < text.size() && text[i].isDigit() && text[i].unicode() < 128; ++i)
        number = std::min<qint64>(number * 10 + (text[i].unicode() - u'0'), 1000000);
    return negative ? -number : number;
}

int HexDigitValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

}  // namespace

void ConvertLongBytes(std::array<quint8, 4>& bytes, qint64& value)
{
    // A zero value means read: the four bytes, most significant first, become the value. So zero
    // itself can never be written to the bytes.
    if (value == 0) {
        const qint64 sum = (qint64{bytes[0]} << 24) | (qint64{bytes[1]} << 16) | (qint64{bytes[2]} << 8)
                           | qint64{bytes[3]};
        value = WrapToSigned32(sum);
        return;
    }
    // A value outside the signed 32-bit range leaves the bytes unchanged.
    if (value < -kMaxSigned32 - 1 || value > kMaxSigned32)
        return;
    const auto bits = static_cast<quint32>(static_cast<qint32>(value));
    for (int k = 0; k < 4; ++k)
        bytes[static_cast<std::size_t>(k)] = static_cast<quint8>(bits >> (24 - 8 * k));
}

qint32 IPStringToLong(QStringView text)
{
    std::array<QStringView, 4> parts{};
    QStringView rest = text;
    // Only the first three dots split; a text with fewer parts leaves the rest empty, which count
    // as 0.
    for (std::size_t k = 0; k < 3; ++k) {
        const qsizetype dot = rest.indexOf(u'.');
        parts[k] = dot < 0 ? rest : rest.left(dot);
        rest = dot < 0 ? QStringView{} : rest.mid(dot + 1);
    }
    parts[3] = rest;

    qint64 sum = 0;
    for (std::size_t k = 0; k < 4; ++k)
        sum += std::clamp<qint64>(LeadingNumber(parts[k]), 0, 255) << (8 * k);
    return WrapToSigned32(sum);
}

QString LongToIPString(qint64 value)
{
    if (value < 0)
        value += kTwoTo32;
    if (value < 0 || value >= kTwoTo32)
        value = 0;
    QStringList octets;
    for (int shift = 0; shift < 32; shift += 8)
        octets << QString::number((value >> shift) & 0xFF);
    return octets.join(u'.');
}

int HexPairValue(QStringView text, qsizetype position)
{
    int value = 0;
    // A negative position reads nothing. Reading stops at the first non-hex character, so "1Z"
    // gives 1.
    for (qsizetype i = position; i >= 0 && i < position + 2 && i < text.size(); ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

QString HexToDottedIP(QStringView text)
{
    QStringList octets;
    for (qsizetype k = 0; k < 4; ++k)
        octets << QString::number(HexPairValue(text, 2 * k));
    return octets.join(u'.');
}

QString BytesToMACString(QStringView text)
{
    QStringList pairs;
    for (qsizetype k = 0; k < 6; ++k) {
        // Characters past the end of the text print as "00".
        const unsigned code = k < text.size() ? Latin1Code(text[k]) : 0u;
        pairs << PadHex2(QString::number(code, 16).toUpper());
    }
    return pairs.join(u':');
}

QString PadHex2(QStringView text)
{
    // A longer text keeps its first two characters, and an empty one stays empty.
    if (text.size() == 1)
        return u'0' + text.toString();
    return text.left(2).toString();
}

}  // namespace vl
