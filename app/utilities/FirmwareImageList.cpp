#include "utilities/FirmwareImageList.h"

#include "shell/modGeneral.h"

#include "platform/DataFolder.h"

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
    return data.isEmpty() ? QString() : data + QStringLiteral("/ImageData");
}

QStringList FirmwareImageBaseNames(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("??_???*.mem")});
    dir.setFilter(QDir::Files | QDir::Hidden);  // no QDir::CaseSensitive: the match ignores case
    dir.setSorting(QDir::Unsorted);

    QStringList names;
    for (const QString& file : dir.entryList()) {
        const QString base = file.section(QLatin1Char('.'), 0, 0);
        if (base.size() >= kMinBaseNameLength)
            names << base;
    }
    QStringList sorted = SortStrings(names);
    std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

QString FirmwareImageDisplayText(const QString& baseName)
{
    return baseName.left(2) + QLatin1Char(' ') + baseName.mid(3, 1) + QLatin1Char('.') + baseName.mid(4);
}

QString FirmwareImageBaseName(const QString& displayText)
{
    return displayText.left(2) + QLatin1Char('_') + displayText.mid(3, 1) + displayText.mid(5);
}

QStringList FirmwareImageDisplayTexts(const QString& folder)
{
    QStringList texts;
    for (const QString& base : FirmwareImageBaseNames(folder))
        texts << FirmwareImageDisplayText(base);
    return texts;
}

}  // namespace vl::app
