#pragma once

#include "sim/FirmwareImage.h"

#include <vl_link/FlashImages.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>

namespace vl::test {

// Where the sections of an image file start.
inline constexpr qint64 kFilePar1Offset = 16384;
inline constexpr qint64 kFilePar2Offset = 24576;
inline constexpr qint64 kFileMainOffset = 32768;
inline constexpr qint64 kFileMainMax = 262144;

// An image file whose pages differ from every other page of the file (`seed` makes two files
// differ), with `mainBytes` bytes of main firmware that carry packet signatures as real
// firmware does.
inline QByteArray ImageFileBytes(qint64 mainBytes, int seed = 0)
{
    QByteArray bytes(kFileMainOffset + mainBytes, '\0');
    for (qint64 o = 0; o < bytes.size(); ++o)
        bytes[o] = static_cast<char>((o / 256) * 31 + (o % 256) * 7 + 3 + seed * 101);
    vl::sim::PlantPacketSignatures(bytes);
    return bytes;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The 256 bytes of `file` from `offset`, zero past its end.
inline ImagePage FilePage(const QByteArray& file, qint64 offset)
{
    ImagePage page{};
    for (qint64 i = 0; i < kImagePageSize && offset + i < file.size(); ++i)
        page[static_cast<std::size_t>(i)] = static_cast<quint8>(file[offset + i]);
    return page;
}

}  // namespace vl::test
