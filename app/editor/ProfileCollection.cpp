/*
 * Keeps wireless profiles in the order they were added and treats names without regard to case.
 * Position finds the first profile of a name; Add, Remove, Find and Replace each go through it, so
 * a name can appear at most once when it is only added with Add.
 */
#include "editor/ProfileCollection.h"

#include <algorithm>

namespace vl::app {

ProfileCollection::const_iterator ProfileCollection::Position(const QString& name) const
{
    // Names compare case-insensitively, so "Home" and "HOME" are one profile.
    return std::find_if(m_profiles.begin(), m_profiles.end(), [&name](const clsWirelessProfile& p) {
        return p.strProfile_Name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool ProfileCollection::Add(const clsWirelessProfile& profile)
{
    if (Position(profile.strProfile_Name()) != m_profiles.end())
        return false;
    m_profiles.push_back(profile);
    return true;
}

void ProfileCollection::Replace(const clsWirelessProfile& profile)
{
    // The old entry is dropped and the new one appended, so a replaced profile moves to the end of
    // the order; with no old entry it is simply appended.
    Remove(profile.strProfile_Name());
    m_profiles.push_back(profile);
}

bool ProfileCollection::Remove(const QString& name)
{
    const const_iterator at = Position(name);
    if (at == m_profiles.end())
        return false;
    m_profiles.erase(at);
    return true;
}

const clsWirelessProfile* ProfileCollection::Find(const QString& name) const
{
    const const_iterator at = Position(name);
    return at == m_profiles.end() ? nullptr : &*at;
}

}  // namespace vl::app
