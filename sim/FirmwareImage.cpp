#include "sim/FirmwareImage.h"

#include <vl_link/Protocol.h>

#include <algorithm>

namespace vl::sim {

namespace {

namespace p = vl::protocol;

constexpr qint64 kMainOffset = p::kMainBase - p::kFlashBase;
constexpr qint64 kPage = p::kFlashPageSize;

void Plant(QByteArray& image, qint64 at, const QByteArray& bytes)
{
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
    for (qint64 page = 8; main + page * kPage < image.size(); page += 8)
        Plant(image, main + page * kPage + (page * 37) % (kPage - p::kSignatureSize), signature);
}

QByteArray FirmwareImageFile(const QByteArray& recordAreas, qint64 mainBytes, int seed)
{
    QByteArray image = recordAreas.left(kMainOffset);
    image.resize(kMainOffset, '\0');
    image.reserve(kMainOffset + mainBytes);
    for (qint64 o = 0; o < mainBytes; ++o)
        image.append(static_cast<char>((o / kPage) * 7 + (o % kPage) * 13 + 1 + seed * 101));
    PlantPacketSignatures(image);
    return image;
}

}  // namespace vl::sim
