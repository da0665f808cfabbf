/*
 * Reads numbers from text with one scanner. "&H" and "&O" prefixes go to scanRadix and anything
 * else to scanDecimal; each reports the value, where the number ended, whether a digit was read,
 * and overflow. ValText reads a leading number and gives 0 for none, CDblText requires the whole
 * trimmed text, and CLngText rounds that to 32 bits.
 */
#include "platform/VBConvert.h"

#include <cmath>
#include <limits>

namespace vl {

namespace {

struct NumberScan {
    double value = 0.0;
    qsizetype end = 0;     // index after the number
    bool digits = false;   // at least one digit was read
    bool overflow = false;
};

bool isDigit(QChar c, int radix)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0' < radix;
    return radix == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
}

NumberScan scanRadix(const QString& s, qsizetype i)
{
    NumberScan n;
    // scanNumber has already checked the two-character prefix, so s[i + 1] exists. Any letter
    // other than H or h means octal.
    const int radix = s[i + 1].toUpper() == u'H' ? 16 : 8;
    i += 2;
    quint64 v = 0;
    while (i < s.size() && isDigit(s[i], radix)) {
        v = v * static_cast<quint64>(radix) + static_cast<quint64>(QString(s[i]).toUInt(nullptr, 16));
        n.digits = true;
        n.overflow = n.overflow || v > 0xFFFFFFFFull;
        ++i;
    }
    const bool longSuffix = i < s.size() && s[i] == u'&';
    if (longSuffix)
        ++i;
    n.end = i;
    if (n.overflow)
        return n;
    // Without '&', values up to 0xFFFF are read as signed 16-bit, so "&HFFFF" gives -1. With '&'
    // or larger values, they are read as signed 32-bit: "&HFFFF&" gives 65535 and "&HFFFFFFFF"
    // gives -1.
    if (!longSuffix && v <= 0xFFFFull)
        n.value = static_cast<qint16>(static_cast<quint16>(v));
    else
        n.value = static_cast<qint32>(static_cast<quint32>(v));
    return n;
}

// sign? digits* (. digits*)? ([EeDd] sign? digits+)?
NumberScan scanDecimal(const QString& s, qsizetype i)
{
    NumberScan n;
    const qsizetype start = i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    while (i < s.size() && isDigit(s[i], 10)) { ++i; n.digits = true; }
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && isDigit(s[i], 10)) { ++i; n.digits = true; }
    }
    // A sign or point with no digit is not a number. end goes back to the start, so CDblText
    // rejects it and ValText gives 0.
    if (!n.digits) {
        n.end = start;
        return n;
    }
    if (i < s.size() && QStringLiteral("EeDd").contains(s[i])) {
        qsizetype e = i + 1;
        if (e < s.size() && (s[e] == u'+' || s[e] == u'-'))
            ++e;
        const qsizetype expStart = e;
        while (e < s.size() && isDigit(s[e], 10))
            ++e;
        if (e > expStart)
            i = e;
    }
    n.end = i;
    QString text = s.mid(start, i - start);
    text.replace(u'd', u'e').replace(u'D', u'e');
    n.value = text.toDouble();
    n.overflow = !std::isfinite(n.value);
    return n;
}

NumberScan scanNumber(const QString& s)
{
    if (s.size() >= 2 && s[0] == u'&' && QStringLiteral("HhOo").contains(s[1]))
        return scanRadix(s, 0);
    return scanDecimal(s, 0);
}

}  // namespace

std::optional<double> ValText(const QString& text)
{
    QString s = text;
    // Spaces, tabs and line feeds anywhere are dropped before scanning, so "1 2 3" reads as 123;
    // text after the number is ignored.
    s.remove(u' ').remove(u'\t').remove(u'\n');
    const NumberScan n = scanNumber(s);
    if (n.overflow)
        return std::nullopt;
    return n.digits ? n.value : 0.0;
}

std::optional<double> CDblText(const QString& text)
{
    const QString s = text.trimmed();
    const NumberScan n = scanNumber(s);
    // end must reach the end of the trimmed text, so "12abc" and the empty text are both rejected.
    if (!n.digits || n.overflow || n.end != s.size())
        return std::nullopt;
    return n.value;
}

std::optional<std::int32_t> CLngText(const QString& text)
{
    const std::optional<double> value = CDblText(text);
    if (!value)
        return std::nullopt;
    const double rounded = std::nearbyint(*value);  // default rounding mode: half to even
    // Results that round outside the int32 range are refused. For example, "2147483647.5" rounds
    // to 2147483648 and is refused.
    if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

}  // namespace vl
