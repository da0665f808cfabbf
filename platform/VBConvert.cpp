#include "platform/VBConvert.h"

#include <cmath>
#include <limits>

namespace vl {

namespace {

std::optional<std::int32_t> radixValue(const QString& digits, int radix)
{
    if (digits.isEmpty() || digits.size() > 11)
        return std::nullopt;
    bool ok = false;
    const qulonglong v = digits.toULongLong(&ok, radix);
    if (!ok || v > 0xFFFFFFFFull)
        return std::nullopt;
    // &H and &O literals up to 32 bits wrap into the signed range, as the run time did.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

bool isDecimalNumber(const QString& s)
{
    // sign? digits* (. digits*)? ([eEdD] sign? digits+)? with at least one mantissa digit
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype mantissaDigits = 0;
    while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; ++mantissaDigits; }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; ++mantissaDigits; }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        while (i < n && s[i].isDigit() && s[i].unicode() < 128) { ++i; ++expDigits; }
        if (expDigits == 0)
            return false;
    }
    return i == n;
}

}  // namespace

std::optional<std::int32_t> CLngText(const QString& text)
{
    const QString s = text.trimmed();
    if (s.size() > 2 && s[0] == u'&') {
        const QChar kind = s[1].toUpper();
        if (kind == u'H')
            return radixValue(s.mid(2), 16);
        if (kind == u'O')
            return radixValue(s.mid(2), 8);
        return std::nullopt;
    }
    if (!isDecimalNumber(s))
        return std::nullopt;
    QString normal = s;
    normal.replace(u'd', u'e').replace(u'D', u'e');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value);  // default rounding mode: half to even
    if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

}  // namespace vl
