/*
 * Reads the raw window's typed command code and escapes control characters in replies for display.
 */
#include "utilities/RawCommandText.h"

#include <QRegularExpression>

namespace vl::app {

namespace {

bool IsControlByte(char16_t u) { return u < 0x20 || (u >= 0x7F && u <= 0x9F); }

}  // namespace

std::optional<qint32> ParseCommandCode(const QString& text)
{
    // Anchored, so "1F" matches but "0x1F" and "123" do not; trimming first lets " 7 " read as 7.
    static const QRegularExpression code(QStringLiteral("^[0-9A-Fa-f]{1,2}$"));
    const QString digits = text.trimmed();
    if (!code.match(digits).hasMatch())
        return std::nullopt;
    return digits.toInt(nullptr, 16);
}

QString ResponseDisplayText(const QString& reply)
{
    QString shown;
    shown.reserve(reply.size());
    for (const QChar c : reply) {
        const char16_t u = c.unicode();
        // A tab becomes \x09 and 0x9B becomes \x9B; characters above 0x9F pass unchanged.
        if (u == u'\n' || !IsControlByte(u))
            shown += c;
        else
            shown += QStringLiteral("\\x") + QStringLiteral("%1").arg(static_cast<uint>(u), 2, 16, QLatin1Char('0')).toUpper();
    }
    return shown;
}

}  // namespace vl::app
