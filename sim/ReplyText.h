#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace vl::sim {

// A device's text reply: a header line, then one `key: [value]` line per key, each ended by LF.
// List items carry their item number and a dot before the key ("1.network_name"). Text is
// Latin-1; a value loses any "]", CR or LF, which would end its line early.
class ReplyText {
public:
    explicit ReplyText(QString header);

    ReplyText& Add(const QString& key, const QString& value);
    ReplyText& Add(const QString& key, qint64 value);
    ReplyText& AddItem(int item, const QString& key, const QString& value);
    ReplyText& AddItem(int item, const QString& key, qint64 value);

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
