/*
 * Saves the component's three images and two flags, erases the images and unlocks on construction,
 * and copies every saved value back in the destructor.
 */
#include "sim/RecordScope.h"

namespace vl::sim {

RecordScope::RecordScope()
    : m_boot(bytBootImage), m_par1(bytPar1Image), m_par2(bytPar2Image), m_unlocked(blnUnlocked),
      m_changed(blnParameterChanged)
{
    for (const qint32 which : {Which_Boot, Which_Par1, Which_Par2})
        for (ImagePage& page : ImageByWhich(which))
            page.fill(0xFF);
    blnUnlocked = true;
}

RecordScope::~RecordScope()
{
    bytBootImage = m_boot;
    bytPar1Image = m_par1;
    bytPar2Image = m_par2;
    blnUnlocked = m_unlocked;
    blnParameterChanged = m_changed;
}

}  // namespace vl::sim
