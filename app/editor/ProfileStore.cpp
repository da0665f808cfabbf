/*
 * Reads and writes the encrypted wireless profile store. Loading empties the collection, puts the
 * built-in profile first, decrypts the file with the shared cipher and the key from the settings,
 * and parses the bracketed records into the collection. Saving joins the records of every profile
 * but the built-in and reserved ones and encrypts them into the file. The overloads without a
 * collection bind to gcolProfiles, gobjBlowfish and ProfileStoreKey. A store that does not load
 * can be renamed aside under a time-stamped name.
 */
#include "editor/ProfileStore.h"

#include "program/BracketScan.h"
#include "program/ConnectionFlow.h"
#include "security/clsBlowfish.h"

#include "common/NetworkTypes.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace vl::app {

namespace {

// A setting of any other length falls back to the default key.
constexpr qsizetype kProfileStoreKeyLength = 8;
// Bounds the counted names SetProfileStoreAside tries before giving up.
constexpr int kMaxAsideNames = 1000;

bool IsStoredProfileName(const QString& name)
{
    return name != QLatin1String(kDefaultISProfileName) && name != QLatin1String(kDefaultWLProfileName);
}

}  // namespace

bool gblnProfileEditOpen = false;

clsWirelessProfile DefaultISProfile()
{
    clsWirelessProfile profile;
    profile.set_strProfile_Name(QString::fromLatin1(kDefaultISProfileName));
    profile.set_lngNetwork_Type(kNetworkTypeInfrastructure);
    profile.set_lngChannel_ID(3);
    profile.set_lngACKTimer(324);
    return profile;
}

clsBlowfish& gobjBlowfish()
{
    // Built on the first call and shared by every later caller.
    static clsBlowfish cipher;
    return cipher;
}

QString ProfileStoreKey()
{
    const QString key = GetSetting(QStringLiteral("Options"), QStringLiteral("ProfileStoreKey"),
                                   QString::fromLatin1(kDefaultProfileStoreKey));
    if (key.size() == kProfileStoreKeyLength)
        return key;
    qWarning("Options/ProfileStoreKey does not hold 8 characters; the profile store uses the default key");
    return QString::fromLatin1(kDefaultProfileStoreKey);
}

bool ParseProfileStore(QString& text, ProfileCollection& profiles)
{
    qsizetype position = 0;
    // Each return removes the text read so far, so after a failure `text` starts where the failing
    // scan began.
    const auto consumed = [&text, &position](bool result) {
        text.remove(0, position);
        return result;
    };
    while (position < text.size()) {
        // A record runs from the last "[" before the first "]" through that "]".
        const BracketSpan span = ScanBrackets(text, position, QLatin1Char('['), QLatin1Char(']'));
        if (!span.Found())
            return consumed(false);
        // The record includes both of its brackets.
        QString record = text.mid(span.open, span.close - span.open + 1);
        clsWirelessProfile profile;
        if (!profile.ParseProfile(record))
            return consumed(false);
        const QString name = profile.strProfile_Name();
        // A second profile of a name already read is dropped; the first stays.
        if (!name.isEmpty() && name.front() != QChar(0xFF))
            profiles.Add(profile);
        // The next scan starts just after this record's closing bracket.
        position = span.close + 1;
    }
    return consumed(true);
}

bool LoadProfileStore(const QString& path, QString& text, ProfileCollection& profiles, clsBlowfish& cipher,
                      const QString& key)
{
    // Cleared before decrypting, so a store that fails to decrypt leaves only the built-in
    // profile.
    profiles.clear();
    profiles.Add(DefaultISProfile());
    if (!cipher.DecryptFile(text, path, key))
        return false;
    return ParseProfileStore(text, profiles);
}

bool LoadProfileStore(const QString& path, QString& text)
{
    return LoadProfileStore(path, text, ProgramConnectionGlobals().gcolProfiles, gobjBlowfish(), ProfileStoreKey());
}

QString ProfileStoreText(const ProfileCollection& profiles)
{
    QString store;
    for (const clsWirelessProfile& profile : profiles) {
        if (!IsStoredProfileName(profile.strProfile_Name()))
            continue;
        QString record;
        // A profile whose record cannot be produced is left out, and the others are still written.
        if (profile.GetProfilesForFile(record))
            store += record;
    }
    return store;
}

bool SaveProfileStore(const QString& path, const ProfileCollection& profiles, clsBlowfish& cipher,
                      const QString& key)
{
    return cipher.EncryptFile(ProfileStoreText(profiles), path, true, key);
}

bool SaveProfileStore(const QString& path)
{
    return SaveProfileStore(path, ProgramConnectionGlobals().gcolProfiles, gobjBlowfish(), ProfileStoreKey());
}

QString SetProfileStoreAside(const QString& path, const QDateTime& now)
{
    if (path.isEmpty() || !QFileInfo(path).exists())
        return QString();
    // When the plain time-stamped name is taken, the loop tries it with -1, then -2, up to -999.
    const QString stem = path + QStringLiteral(".bad-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int count = 0; count < kMaxAsideNames; ++count) {
        const QString aside = count == 0 ? stem : stem + QLatin1Char('-') + QString::number(count);
        // QFile::rename never replaces an existing file, so a store put aside earlier stays.
        if (!QFileInfo(aside).exists() && QFile::rename(path, aside))
            return aside;
    }
    // Every name tried was taken or could not be renamed to.
    return QString();
}

}  // namespace vl::app
