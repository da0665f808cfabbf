#pragma once

// The program's profile store as a file, for runs that end on a signal: one profile written
// before the run, the names read back after it.

#include "editor/ProfileStore.h"
#include "security/clsBlowfish.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace vl::test {

inline QString ProfileStoreKey() { return QString::fromLatin1(vl::app::kDefaultProfileStoreKey); }

// A store at `path` holding the one profile "Stored".
inline void WriteStoreOfOneProfile(const QString& path)
{
    vl::app::clsWirelessProfile stored;
    stored.set_strProfile_Name(QStringLiteral("Stored"));
    stored.set_lngNetwork_Type(4);
    stored.set_lngChannel_ID(3);
    stored.set_lngACKTimer(324);
    vl::app::ProfileCollection profiles;
    profiles.Add(stored);
    vl::app::clsBlowfish cipher;
    ASSERT_TRUE(vl::app::SaveProfileStore(path, profiles, cipher, ProfileStoreKey()));
}

// The names of the profiles the store at `path` decrypts to, the built-in profile first.
inline std::vector<QString> StoredProfileNames(const QString& path)
{
    vl::app::ProfileCollection profiles;
    QString text;
    vl::app::clsBlowfish cipher;
    EXPECT_TRUE(vl::app::LoadProfileStore(path, text, profiles, cipher, ProfileStoreKey()));
    std::vector<QString> names;
    for (const vl::app::clsWirelessProfile& p : profiles)
        names.push_back(p.strProfile_Name());
    return names;
}

}  // namespace vl::test
