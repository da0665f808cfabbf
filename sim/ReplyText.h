#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <initializer_list>

namespace vl::sim {

// A device's text reply: a header line, then one `key: [value]` line per key, each ended by LF.
// List items carry their item number and a dot before the key ("1.network_name"). Text is
// Latin-1; a value loses any "]", CR or LF, which would end its line early.
class ReplyText {
public:
    // One line: a key and its value as text or as a whole number.
    struct Field {
        Field(const char* k, QString v) : key(QLatin1String(k)), value(std::move(v)) {}
        Field(const char* k, qint64 v) : key(QLatin1String(k)), value(QString::number(v)) {}
        QString key;
        QString value;
    };

    explicit ReplyText(QString header, std::initializer_list<Field> fields = {});

    ReplyText& Add(std::initializer_list<Field> fields);
    // The fields of list item `item` ("1.network_name" ...).
    ReplyText& AddItem(int item, std::initializer_list<Field> fields);

    ReplyText& Add(const QString& key, const QString& value);
    ReplyText& Add(const QString& key, qint64 value);

    // The fault forms. `key` names a key as written ("1.noise") or the key after an item prefix
    // ("noise"); each acts on the first line it names and returns false when no line has it.
    bool DropKey(const QString& key);
    bool DuplicateKey(const QString& key);
    bool SwapKeyCase(const QString& key);

    QByteArray ToBytes() const;

private:
    struct Line {
        QString key;
        QString value;
    };
    qsizetype FindLine(const QString& key) const;

    QString m_header;
    QVector<Line> m_lines;
};

}  // namespace vl::sim
