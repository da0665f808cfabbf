#include "bench/FirmwareFile.h"

#include <vl_link/Protocol.h>

#include <QFile>

namespace vl::bench {

namespace p = vl::protocol;

bool WriteFirmwareFile(const QString& path, const QByteArray& flash, QString* problem)
{
    const auto recordAreas = static_cast<qsizetype>(p::kMainBase - p::kFlashBase);
    if (flash.size() < recordAreas) {
        *problem = QStringLiteral("the device's flash is shorter than its record areas");
        return false;
    }
    QByteArray image = flash.left(recordAreas);
    image.reserve(kFullImageFileSize);
    for (quint32 page = 0; page < p::kMainMaxPages; ++page) {
        for (quint32 i = 0; i < p::kFlashPageSize; ++i)
            image.append(static_cast<char>((page * 7 + i * 13 + 1) % 251));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

}  // namespace vl::bench
