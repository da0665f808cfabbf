#pragma once

#include "program/ProfileCollection.h"
#include "program/clsWirelessProfile.h"

#include <QDateTime>
#include <QString>

namespace vl::app {

class clsBlowfish;

// A reserved name: like the built-in profile (kDefaultISProfileName), a profile so named is never
// written to the store.
inline constexpr const char* kDefaultWLProfileName = "Default WL Profile";
// The store's key when the setting Options/ProfileStoreKey holds none of 8 characters. Stores
// written under it open as long as the setting keeps it.
inline constexpr const char* kDefaultProfileStoreKey = "40261375";

// True while a wireless profile is being added or edited; the main window refuses to close then.
extern bool gblnProfileEditOpen;
// A new profile is being added, or the profile on show is being edited.
inline bool gblnProfileAddMode = false;
inline bool gblnProfileEditMode = false;
// The profile on show on the wireless panel, or being entered there: a copy of the stored one, so
// that an edit reaches gcolProfiles only when OK stores it and Cancel simply drops it.
inline clsWirelessProfile gobjCurrentProfile;

// "Default IS Profile": any infrastructure network on channel 3, normal range, WEP off.
clsWirelessProfile DefaultISProfile();

// The program's one cipher object; only the profile store uses it.
clsBlowfish& gobjBlowfish();

// The store's key: the setting Options/ProfileStoreKey, or the default (with a warning in the log)
// when that is not 8 characters long.
QString ProfileStoreKey();

// Adds the profiles of the store's plain text, its records one after the other, to `profiles`,
// consuming the text. A profile with an empty name, a name beginning with character 255 or a name
// already present is skipped. False, with the profiles before it kept, at a record that does not
// read or at text left over that is not a whole record.
bool ParseProfileStore(QString& text, ProfileCollection& profiles);

// Empties `profiles`, puts the built-in profile first and adds the profiles of the store at
// `path`, decrypted with `key` into `text`. False when the store is missing, does not decrypt or
// does not read to its end.
bool LoadProfileStore(const QString& path, QString& text, ProfileCollection& profiles, clsBlowfish& cipher,
                      const QString& key);
// The same for the program: gcolProfiles, gobjBlowfish and ProfileStoreKey.
bool LoadProfileStore(const QString& path, QString& text);

// The store's plain text for `profiles`: the records of all but the built-in and the reserved
// profile, in collection order.
QString ProfileStoreText(const ProfileCollection& profiles);

// Writes every profile of `profiles` but the built-in and the reserved one into the store at
// `path`, replacing it. True when a file was written; with nothing to write the store is removed.
bool SaveProfileStore(const QString& path, const ProfileCollection& profiles, clsBlowfish& cipher,
                      const QString& key);
bool SaveProfileStore(const QString& path);

// Puts a store that failed to load aside as `path`.bad-<yyyyMMdd-HHmmss> (a count follows when
// that name is taken), so the profiles in it are not lost. The new name, or empty when there was
// nothing to move or it could not be moved.
QString SetProfileStoreAside(const QString& path, const QDateTime& now);

}  // namespace vl::app
