/*
 * Builds image-file bytes: record areas padded with zeros up to the MAIN offset, then a byte
 * pattern for MAIN with packet signatures planted at fixed places, and an optional version mark.
 * FirmwareVersionIn finds that mark again at the same fixed offset. WriteFirmwareImageFile builds
 * such an image from a flash's record areas and stores it through QSaveFile.
 */
#include "sim/FirmwareImage.h"

#include <vl_link/Protocol.h>

#include <QSaveFile>

#include <algorithm>

namespace vl::sim {

namespace {

namespace p = vl::protocol;

constexpr qint64 kMainOffset = p::kMainBase - p::kFlashBase;
constexpr qint64 kPage = p::kFlashPageSize;

// The version mark: this text, the version, a 0 byte; in MAIN page 0, clear of the signatures.
constexpr char kVersionMark[] = "VEXLO-FIRMWARE ";
constexpr qint64 kVersionMarkOffset = kMainOffset + 64;
constexpr qsizetype kVersionMax = 16;

void Plant(QByteArray& image, qint64 at, const QByteArray& bytes)
{
    // The count drops to zero or below when `at` is at or past the end, so the loop writes nothing
    // then, and the image never grows.
    const qint64 count = std::min<qint64>(bytes.size(), image.size() - at);
    for (qint64 i = 0; i < count; ++i)
        image[at + i] = bytes[i];
}

}  // namespace

void PlantPacketSignatures(QByteArray& image)
{
    const qint64 main = kMainOffset;
    Plant(image, main, p::BuildPacket(p::kAck, p::kPageId));
    Plant(image, main + kPage + 100, p::BuildPacket(p::kAck, p::kDefaultId, "forged\nvl_name: [x]\n"));
    const QByteArray signature(p::kSignature, p::kSignatureSize);
    Plant(image, main + 3 * kPage - 10, signature);
    // Runs every eighth page from page 8 while the page starts inside the image. The offset inside
    // the page, page*37 modulo (page size minus signature size), differs from page to page and
    // always leaves room for the whole signature.
    for (qint64 page = 8; main + page * kPage < image.size(); page += 8)
        Plant(image, main + page * kPage + (page * 37) % (kPage - p::kSignatureSize), signature);
}

QByteArray FirmwareImageFile(const QByteArray& recordAreas, qint64 mainBytes, int seed, const QString& version)
{
    QByteArray image = recordAreas.left(kMainOffset);
    image.resize(kMainOffset, '\0');
    image.reserve(kMainOffset + mainBytes);
    for (qint64 o = 0; o < mainBytes; ++o)
        image.append(static_cast<char>((o / kPage) * 7 + (o % kPage) * 13 + 1 + seed * 101));
    PlantPacketSignatures(image);
    if (!version.isEmpty())
        Plant(image, kVersionMarkOffset, QByteArray(kVersionMark) + version.left(kVersionMax).toLatin1() + '\0');
    return image;
}

bool WriteFirmwareImageFile(const QString& path, const QByteArray& flash, const QString& version, QString* problem)
{
    if (flash.size() < kMainOffset) {
        *problem = QStringLiteral("the flash is shorter than its record areas");
        return false;
    }
    const QByteArray image = FirmwareImageFile(flash.left(kMainOffset), p::kFlashSize - kMainOffset, 0, version);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit()) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

std::optional<QString> FirmwareVersionIn(const QByteArray& flash)
{
    const QByteArray mark(kVersionMark);
    if (flash.mid(kVersionMarkOffset, mark.size()) != mark)
        return std::nullopt;
    const QByteArray field = flash.mid(kVersionMarkOffset + mark.size(), kVersionMax + 1);
    const qsizetype end = field.indexOf('\0');
    // Gives nothing when no 0 byte lies within the 17 bytes read (-1), and also for an empty
    // version (0 byte first).
    if (end <= 0)
        return std::nullopt;
    return QString::fromLatin1(field.left(end));
}

}  // namespace vl::sim
