/*
 * Builds a run's two device records and the shared wireless profile, and builds them again on
 * ReInitialize.
 */
#include "wizards/clsWizard.h"

namespace vl::app {

namespace {

constexpr qint32 kNormalRangeACKTimer = 324;

}  // namespace

clsWizard::clsWizard()
{
    CreateObjects();
    // This must come after CreateObjects, which replaces m_profile; a value set earlier would be
    // lost.
    m_profile->set_lngACKTimer(kNormalRangeACKTimer);
}

void clsWizard::ReInitialize()
{
    CreateObjects();
}

void clsWizard::CreateObjects()
{
    m_vl1 = std::make_shared<clsVL_Wizard>();
    m_vl2 = std::make_shared<clsVL_Wizard>();
    m_profile = std::make_shared<clsWirelessProfile>();
}

}  // namespace vl::app
