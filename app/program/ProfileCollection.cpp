#include "program/ProfileCollection.h"

#include <algorithm>

namespace vl::app {

namespace {

// `name` folded the way QString's case-insensitive compare folds it: two names compare equal without
// regard to letter case exactly when their keys are equal.
std::u32string NameKey(const QString& name)
{
    // Unit by unit, as the compare goes: a low surrogate after a high one stands for the folded
    // code point of the pair, every other unit for its own folded value.
    std::u32string key;
    key.reserve(static_cast<std::size_t>(name.size()));
    char32_t last = 0;
    for (const QChar unit : name) {
        char32_t code = unit.unicode();
        if (QChar::isLowSurrogate(code) && QChar::isHighSurrogate(last))
            code = QChar::surrogateToUcs4(static_cast<char16_t>(last), static_cast<char16_t>(code));
        last = unit.unicode();
        key.push_back(QChar::toCaseFolded(code));
    }
    return key;
}

}  // namespace

bool IsBuiltInProfileName(const QString& name)
{
    return name.compare(QLatin1String(kDefaultISProfileName), Qt::CaseInsensitive) == 0;
}

// The names' set has already said the name is there; the compare that NameKey follows finds it
// without building a key per profile.
ProfileCollection::const_iterator ProfileCollection::Position(const QString& name) const
{
    return std::find_if(m_profiles.begin(), m_profiles.end(), [&name](const clsWirelessProfile& p) {
        return p.strProfile_Name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

bool ProfileCollection::Add(const clsWirelessProfile& profile)
{
    if (!m_nameKeys.insert(NameKey(profile.strProfile_Name())).second)
        return false;
    m_profiles.push_back(profile);
    return true;
}

void ProfileCollection::Replace(const clsWirelessProfile& profile)
{
    Remove(profile.strProfile_Name());
    Add(profile);
}

bool ProfileCollection::Capture(const clsWirelessProfile& unitProfile)
{
    if (IsBuiltInProfileName(unitProfile.strProfile_Name()))
        return false;
    Replace(unitProfile);
    return true;
}

bool ProfileCollection::Remove(const QString& name)
{
    if (m_nameKeys.erase(NameKey(name)) == 0)
        return false;
    m_profiles.erase(Position(name));
    return true;
}

const clsWirelessProfile* ProfileCollection::Find(const QString& name) const
{
    if (!m_nameKeys.contains(NameKey(name)))
        return nullptr;
    return &*Position(name);
}

void ProfileCollection::clear()
{
    m_profiles.clear();
    m_nameKeys.clear();
}

}  // namespace vl::app
