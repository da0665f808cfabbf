#pragma once

#include <QByteArray>
#include <QString>

namespace vl::bench {

// Size of a firmware image file with a full MAIN area: BOOT, PAR1, PAR2 and 1024 MAIN pages.
inline constexpr qsizetype kFullImageFileSize = 294912;

// Writes a firmware image file with a full MAIN area: the first 32768 bytes (BOOT, PAR1, PAR2)
// from `flash`, a device's flash from its first byte, then 1024 MAIN pages of a pattern that
// differs from page to page.
bool WriteFirmwareFile(const QString& path, const QByteArray& flash, QString* problem);

}  // namespace vl::bench
