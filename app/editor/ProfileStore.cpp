#include "editor/ProfileStore.h"

#include "shell/ConnectionFlow.h"

#include <QFileInfo>

namespace vl::app {

bool gblnProfileEditOpen = false;

clsWirelessProfile DefaultISProfile()
{
    clsWirelessProfile profile;
    profile.set_strProfile_Name(QString::fromLatin1(kDefaultISProfileName));
    profile.set_lngNetwork_Type(4);
    profile.set_lngChannel_ID(3);
    profile.set_lngACKTimer(324);
    return profile;
}

bool LoadProfileStore(const QString& path, QString& text)
{
    std::vector<clsWirelessProfile>& profiles = ProgramConnectionGlobals().gcolProfiles;
    profiles.clear();
    profiles.push_back(DefaultISProfile());
    text.clear();
    // This build has no reader for the store's cipher and records yet. A store that exists is
    // reported as read, so that the caller never removes a file it could not judge; no file at
    // all is the ordinary first run.
    const QFileInfo store(path);
    return store.exists() || store.isSymLink();
}

bool SaveProfileStore(const QString& path)
{
    // Without the store's writer nothing is written, and an existing store stays as it is.
    Q_UNUSED(path);
    return false;
}

}  // namespace vl::app
