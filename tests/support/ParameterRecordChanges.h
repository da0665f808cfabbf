#pragma once

#include <vl_link/FieldDescriptor.h>
#include <vl_link/FlashImages.h>
#include <vl_link/clsParameter_1.h>

#include <QByteArray>
#include <QStringList>

#include <algorithm>

namespace vl::test {

// The parameter record's bytes as the PAR1 image holds them now (pages 0-2).
inline QByteArray Par1RecordBytes()
{
    QByteArray bytes;
    for (std::size_t page = 0; page < 3; ++page)
        bytes.append(reinterpret_cast<const char*>(bytPar1Image[page].data()), kImagePageSize);
    return bytes;
}

// The names of the parameter fields whose bytes differ between two copies of the record, by the
// record's own field table, in table order; "bytes after the record" when bytes past its last
// field differ.
inline QStringList ChangedParameterFields(const QByteArray& before, const QByteArray& now)
{
    QStringList names;
    qint32 end = 0;
    for (const FieldDescriptor& field : clsParameter_1::Fields()) {
        const int entries = field.shape == PropertyShape::Indexed ? kIndexedEntries : 1;
        for (int entry = 0; entry < entries; ++entry) {
            const qint32 at = field.offset + entry * kIndexedEntryStride;
            end = std::max(end, at + field.size);
            const QString name = QString::fromLatin1(field.name);
            if (before.mid(at, field.size) != now.mid(at, field.size) && !names.contains(name))
                names << name;
        }
    }
    if (before.mid(end) != now.mid(end))
        names << QStringLiteral("bytes after the record");
    return names;
}

}  // namespace vl::test
