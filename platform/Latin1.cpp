/*
 * Converts between QString and one-byte Latin-1 text: decoding uses QString::fromLatin1, and
 * encoding maps each UTF-16 code unit through Latin1Code.
 */
#include "platform/Latin1.h"

namespace vl {

unsigned char Latin1Code(QChar ch)
{
    return ch.unicode() <= 0xFF ? static_cast<unsigned char>(ch.unicode()) : '?';
}

QByteArray ToLatin1Bytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text)
        out.append(static_cast<char>(Latin1Code(ch)));
    return out;
}

QString FromLatin1Bytes(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

QString FromLatin1Bytes(const char* data, qsizetype size) { return QString::fromLatin1(data, size); }

QString Latin1(const char* text) { return QString::fromLatin1(text); }

bool IsLatin1(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() > 0xFF)
            return false;
    return true;
}

}  // namespace vl
