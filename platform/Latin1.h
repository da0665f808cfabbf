#pragma once

#include <QByteArray>
#include <QString>

namespace vl {

// Device text is one byte per character, Latin-1, both ways. A character with no
// Latin-1 code becomes '?'.
QByteArray ToLatin1Bytes(const QString& text);
QString FromLatin1Bytes(const QByteArray& bytes);
QString FromLatin1Bytes(const char* data, qsizetype size);

// The program's own text given as a Latin-1 C string.
QString Latin1(const char* text);

// The byte a single character is stored as.
unsigned char Latin1Code(QChar ch);

// True when every character of the text has a Latin-1 code.
bool IsLatin1(const QString& text);

}  // namespace vl
