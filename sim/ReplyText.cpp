/*
 * Builds a text reply as a header line followed by "key: [value]" lines. The lines stay in order
 * so that DropKey, DuplicateKey and SwapKeyCase can change one line before ToBytes renders them
 * all as Latin-1.
 */
#include "sim/ReplyText.h"

#include "platform/Latin1.h"

namespace vl::sim {

ReplyText::ReplyText(QString header, std::initializer_list<Field> fields) : m_header(std::move(header)) { Add(fields); }

ReplyText& ReplyText::Add(std::initializer_list<Field> fields)
{
    for (const Field& field : fields)
        Add(field.key, field.value);
    return *this;
}

ReplyText& ReplyText::AddItem(int item, std::initializer_list<Field> fields)
{
    for (const Field& field : fields)
        Add(QStringLiteral("%1.%2").arg(item).arg(field.key), field.value);
    return *this;
}

ReplyText& ReplyText::Add(const QString& key, const QString& value)
{
    QString clean = value;
    // ']' closes a value and '\n' ends a line, so these and '\r' are removed to keep a value from
    // ending its field or line early; "a]b" is sent as "ab".
    clean.remove(QLatin1Char(']')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    m_lines.append({key, clean});
    return *this;
}

ReplyText& ReplyText::Add(const QString& key, qint64 value) { return Add(key, QString::number(value)); }

qsizetype ReplyText::FindLine(const QString& key) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& k = m_lines[i].key;
        const qsizetype dot = k.indexOf(QLatin1Char('.'));
        // A key matches whole or after its first dot, so "name" also finds "3.name". Only the
        // first match is used.
        if (k == key || (dot >= 0 && k.mid(dot + 1) == key))
            return i;
    }
    return -1;
}

bool ReplyText::DropKey(const QString& key)
{
    const qsizetype i = FindLine(key);
    if (i >= 0)
        m_lines.removeAt(i);
    return i >= 0;
}

bool ReplyText::DuplicateKey(const QString& key)
{
    const qsizetype i = FindLine(key);
    // The copy goes right after the original line.
    if (i >= 0)
        m_lines.insert(i + 1, m_lines[i]);
    return i >= 0;
}

bool ReplyText::SwapKeyCase(const QString& key)
{
    const qsizetype i = FindLine(key);
    if (i < 0)
        return false;
    QString& k = m_lines[i].key;
    for (QChar& ch : k)
        ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
    return true;
}

QByteArray ReplyText::ToBytes() const
{
    QString text = m_header + QLatin1Char('\n');
    for (const Line& line : m_lines)
        text += line.key + QStringLiteral(": [") + line.value + QStringLiteral("]\n");
    return ToLatin1Bytes(text);
}

}  // namespace vl::sim
