/*
 * Builds a full-size firmware image file from a device's flash record areas and writes it to disk.
 * Failures are reported through problem, which must be non-null.
 */
#include "bench/FirmwareFile.h"

#include "sim/FirmwareImage.h"

#include <vl_link/Protocol.h>

#include <QFile>

namespace vl::bench {

namespace p = vl::protocol;

bool WriteFirmwareFile(const QString& path, const QByteArray& flash, QString* problem)
{
    // Per the header, the record areas are 32768 bytes, which leaves 262144 bytes for the MAIN
    // pages.
    const auto recordAreas = static_cast<qsizetype>(p::kMainBase - p::kFlashBase);
    if (flash.size() < recordAreas) {
        *problem = QStringLiteral("the device's flash is shorter than its record areas");
        return false;
    }
    // Only the record areas are taken from flash; the image builder supplies the rest up to
    // kFullImageFileSize.
    const QByteArray image = vl::sim::FirmwareImageFile(flash.left(recordAreas), kFullImageFileSize - recordAreas);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size()) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

}  // namespace vl::bench
