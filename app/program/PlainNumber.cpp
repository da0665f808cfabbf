/*
 * Reads number-box text as whole numbers: PlainDigits adds up ASCII digits under a cap, and
 * PlainDecimal strips one leading minus, reads the rest through PlainDigits and checks the signed
 * 32-bit range.
 */
#include "program/PlainNumber.h"

#include <algorithm>
#include <limits>

namespace vl::app {

std::optional<qint64> PlainDigits(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        // Clamping at every step keeps the sum from overflowing: at the ceiling, value * 10 + 9 is
        // about 10^13, well inside qint64, and clamps back.
        value = std::min(value * 10 + (ch.unicode() - u'0'), kPlainDigitsCeiling);
    }
    return value;
}

std::optional<qint32> PlainDecimal(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    const std::optional<qint64> digits = PlainDigits(negative ? text.mid(1) : text);
    if (!digits)
        return std::nullopt;
    const qint64 value = negative ? -*digits : *digits;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(value);
}

}  // namespace vl::app
