#include "platform/SettingsStore.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace vl {

namespace {

QString& overridePath()
{
    static QString path;
    return path;
}

// Separators would make QSettings nest groups; the registry has no such names either.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// The stored spelling of `wanted` among `names`: the exact one when present, else the first
// that differs only in case; empty when none matches.
QString storedSpelling(const QStringList& names, const QString& wanted)
{
    if (names.contains(wanted))
        return wanted;
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return {};
}

QString valueText(const QVariant& value)
{
    // A hand-edited value with unquoted commas reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

}  // namespace

QString SettingsFilePath()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QString home = qEnvironmentVariable("VANTELO_HOME");
    if (!home.isEmpty())
        return home + QStringLiteral("/Halvery.ini");
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Halvery"),
                     QStringLiteral("Halvery"))
        .fileName();
}

QString SetSettingsFile(const QString& iniPath)
{
    QString previous = overridePath();
    overridePath() = iniPath;
    return previous;
}

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    if (!isPlainName(section) || !isPlainName(key))
        return defaultValue;
    QSettings store(SettingsFilePath(), QSettings::IniFormat);
    const QString group = storedSpelling(store.childGroups(), section);
    if (group.isEmpty())
        return defaultValue;
    store.beginGroup(group);
    const QString storedKey = storedSpelling(store.childKeys(), key);
    if (storedKey.isEmpty())
        return defaultValue;
    return valueText(store.value(storedKey));
}

bool SaveSetting(const QString& section, const QString& key, const QString& value)
{
    if (!isPlainName(section) || !isPlainName(key))
        return false;
    QSettings store(SettingsFilePath(), QSettings::IniFormat);
    if (!store.isWritable())
        return false;
    QString group = storedSpelling(store.childGroups(), section);
    store.beginGroup(group.isEmpty() ? section : group);
    const QStringList keys = store.childKeys();
    QString storedKey = storedSpelling(keys, key);
    if (storedKey.isEmpty())
        storedKey = key;
    // Other spellings of the same name (a hand-edited file) would shadow each other: one stays.
    for (const QString& other : keys) {
        if (other != storedKey && other.compare(key, Qt::CaseInsensitive) == 0)
            store.remove(other);
    }
    store.setValue(storedKey, value);
    store.endGroup();
    store.sync();
    return store.status() == QSettings::NoError;
}

}  // namespace vl
