#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

namespace vl::app {

// The folder of the firmware image files: "ImageData" in the data folder.
QString FirmwareImageFolder();

// One listed image file: its base name (the file name up to its first '.') and its real path.
struct FirmwareImageFile {
    QString baseName;
    QString path;
};

// The image files in `folder` that match "??_???*.mem" without regard to case, in descending
// character-code order of their base names: for one family and one layout, the newest release
// first. Files whose base name is too short to form a display text are left out. A list that
// keeps each entry's path flashes the file it shows, whatever the case of its extension.
QList<FirmwareImageFile> FirmwareImageFiles(const QString& folder);

// The base names of FirmwareImageFiles, in its order.
QStringList FirmwareImageBaseNames(const QString& folder);

// "VL_309A" shows as "VL 3.09A": the family prefix, the major digit, '.', the rest.
QString FirmwareImageDisplayText(const QString& baseName);

// The reverse: "VL 3.09A" gives "VL_309A".
QString FirmwareImageBaseName(const QString& displayText);

// The display texts of the images in `folder`, newest first.
QStringList FirmwareImageDisplayTexts(const QString& folder);

// Appends every image of the image folder to `list`, newest first, each entry's data its real
// path (the file the entry flashes), and chooses the first; a list without images stays as it is.
void AddFirmwareImages(QComboBox& list);

}  // namespace vl::app
