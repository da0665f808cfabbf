#pragma once

#include <QString>
#include <QStringList>

namespace vl::app {

// The folder of the firmware image files: "ImageData" in the data folder.
QString FirmwareImageFolder();

// The base names (file name up to its first '.') of the image files in `folder` that match
// "??_???*.mem" without regard to case, in descending character-code order: for one family and
// one layout, the newest release first. Names too short to form a display text are left out.
QStringList FirmwareImageBaseNames(const QString& folder);

// "VL_309A" shows as "VL 3.09A": the family prefix, the major digit, '.', the rest.
QString FirmwareImageDisplayText(const QString& baseName);

// The reverse: "VL 3.09A" gives "VL_309A".
QString FirmwareImageBaseName(const QString& displayText);

// The display texts of the images in `folder`, newest first.
QStringList FirmwareImageDisplayTexts(const QString& folder);

}  // namespace vl::app
