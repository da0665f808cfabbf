/*
 * Parses dotted quads in one pass over the trimmed text and formats them back; both the plain form
 * and the validity test go through ParseDottedQuad.
 */
#include "common/IsValidIPAddress.h"

namespace vl {

std::optional<quint32> ParseDottedQuad(const QString& text)
{
    const QString trimmed = text.trimmed();
    quint32 address = 0;
    int parts = 0;
    int digits = 0;
    quint32 part = 0;
    for (const QChar ch : trimmed) {
        if (ch == QLatin1Char('.')) {
            // A dot needs a digit before it and may occur only three times, so "1..2.3" and
            // "1.2.3.4.5" fail here.
            if (digits == 0 || ++parts > 3)
                return std::nullopt;
            address = (address << 8) | part;
            part = 0;
            digits = 0;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9') || ++digits > 3)
            return std::nullopt;
        part = part * 10 + static_cast<quint32>(ch.unicode() - u'0');
        // Checked after every digit, so "256" fails at its last digit.
        if (part > 255)
            return std::nullopt;
    }
    // Fewer than three dots, or a trailing dot as in "1.2.3.", fail here.
    if (parts != 3 || digits == 0)
        return std::nullopt;
    return (address << 8) | part;
}

QString DottedQuadText(quint32 address)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFFU)
        .arg((address >> 8) & 0xFFU)
        .arg(address & 0xFFU);
}

std::optional<QString> CanonicalDottedQuad(const QString& text)
{
    const std::optional<quint32> address = ParseDottedQuad(text);
    if (!address)
        return std::nullopt;
    return DottedQuadText(*address);
}

bool IsValidIPAddress(const QString& text) { return ParseDottedQuad(text).has_value(); }

}  // namespace vl
