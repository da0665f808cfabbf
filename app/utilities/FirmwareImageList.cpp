/*
 * Finds the firmware image files in the data folder's ImageData folder, sorts them newest first,
 * and converts base names to display texts and back. FirmwareImageFiles is the only function that
 * scans the folder. The base-name lists, display-text lists and combo-box filler all keep its
 * order.
 */
#include "utilities/FirmwareImageList.h"

#include "platform/DataFolder.h"

#include <QComboBox>
#include <QDir>

#include <algorithm>

namespace vl::app {

namespace {

// The shortest base name that still forms a display text: prefix, '_', major digit.
constexpr qsizetype kMinBaseNameLength = 4;

}  // namespace

QString FirmwareImageFolder()
{
    const QString data = DataFolder();
    // Without a data folder the path is empty, and FirmwareImageFiles then returns an empty list.
    return data.isEmpty() ? QString() : data + QStringLiteral("/ImageData");
}

QList<FirmwareImageFile> FirmwareImageFiles(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("??_???*.mem")});
    dir.setFilter(QDir::Files | QDir::Hidden);  // no QDir::CaseSensitive: the match ignores case
    dir.setSorting(QDir::Unsorted);

    QList<FirmwareImageFile> files;
    for (const QString& file : dir.entryList()) {
        // The base name stops at the first '.', so "VL_.12.mem" gives "VL_", which is too short
        // and is skipped.
        const QString base = file.section(QLatin1Char('.'), 0, 0);
        if (base.size() >= kMinBaseNameLength)
            files.append({base, dir.filePath(file)});
    }
    // SortStrings' order (ascending by character code, equal names kept in order), reversed.
    std::stable_sort(files.begin(), files.end(), [](const FirmwareImageFile& a, const FirmwareImageFile& b) {
        return QString::compare(a.baseName, b.baseName, Qt::CaseSensitive) < 0;
    });
    // Reversing the ascending sort puts "VL_310A" before "VL_309A".
    std::reverse(files.begin(), files.end());
    return files;
}

QStringList FirmwareImageBaseNames(const QString& folder)
{
    QStringList names;
    for (const FirmwareImageFile& file : FirmwareImageFiles(folder))
        names << file.baseName;
    return names;
}

QString FirmwareImageDisplayText(const QString& baseName)
{
    // "VL_309A" gives "VL", then "3", then "09A", which forms "VL 3.09A"; the '_' at index 2 is
    // dropped.
    return baseName.left(2) + QLatin1Char(' ') + baseName.mid(3, 1) + QLatin1Char('.') + baseName.mid(4);
}

QString FirmwareImageBaseName(const QString& displayText)
{
    // "VL 3.09A" gives "VL", then "3", then "09A"; the space and the '.' are dropped.
    return displayText.left(2) + QLatin1Char('_') + displayText.mid(3, 1) + displayText.mid(5);
}

QStringList FirmwareImageDisplayTexts(const QString& folder)
{
    QStringList texts;
    for (const QString& base : FirmwareImageBaseNames(folder))
        texts << FirmwareImageDisplayText(base);
    return texts;
}

void AddFirmwareImages(QComboBox& list)
{
    const QList<FirmwareImageFile> files = FirmwareImageFiles(FirmwareImageFolder());
    if (files.isEmpty())
        return;
    for (const FirmwareImageFile& file : files)
        list.addItem(FirmwareImageDisplayText(file.baseName), file.path);
    // Index 0 is the newest image.
    list.setCurrentIndex(0);
}

}  // namespace vl::app
