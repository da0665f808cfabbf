#pragma once

#include "program/clsWirelessProfile.h"

#include <QString>

#include <string>
#include <unordered_set>
#include <vector>

namespace vl::app {

// The built-in profile's name: its entry is the program's own, first in the collection and never
// stored; no unit's profile ever takes its place.
inline constexpr const char* kDefaultISProfileName = "Default IS Profile";

// Whether `name` is the built-in profile's, as the collection keys names: without regard to letter
// case.
bool IsBuiltInProfileName(const QString& name);

// The wireless profiles of a run, keyed by profile name without regard to letter case, in the
// order they were added (the order the store is written in).
class ProfileCollection {
public:
    using const_iterator = std::vector<clsWirelessProfile>::const_iterator;

    // Adds `profile` under its name. False, and nothing changes, when the name is taken.
    bool Add(const clsWirelessProfile& profile);
    // Adds `profile` under its name in place of a profile of that name, which is removed first:
    // the new one stands last.
    void Replace(const clsWirelessProfile& profile);
    // Keeps the wireless settings a unit held when it connected as the profile of its name, in
    // place of a stored profile of that name (Replace). A unit whose profile bears the built-in
    // name, in any letter case, leaves the collection as it is: the built-in entry stays what it
    // is for every other use (a profile chosen for another unit, the panel shown while no unit is
    // connected), and the wireless panel shows such a unit from its own record. False when
    // nothing was kept.
    bool Capture(const clsWirelessProfile& unitProfile);
    // False when there is no profile of that name.
    bool Remove(const QString& name);
    const clsWirelessProfile* Find(const QString& name) const;

    std::size_t size() const { return m_profiles.size(); }
    bool empty() const { return m_profiles.empty(); }
    void clear();
    const clsWirelessProfile& front() const { return m_profiles.front(); }
    const clsWirelessProfile& operator[](std::size_t index) const { return m_profiles[index]; }
    const_iterator begin() const { return m_profiles.begin(); }
    const_iterator end() const { return m_profiles.end(); }

private:
    const_iterator Position(const QString& name) const;

    std::vector<clsWirelessProfile> m_profiles;
    // The names folded as QString's case-insensitive compare folds them, so that a taken name is
    // found without going through the list.
    std::unordered_set<std::u32string> m_nameKeys;
};

}  // namespace vl::app
