#pragma once

#include "program/clsWirelessProfile.h"
#include "wizards/clsVL_Wizard.h"

#include <QtGlobal>

#include <memory>

namespace vl::app {

// One wizard run: which wizard runs, which page is current, how many devices take part, the serial
// arrangement chosen, and the answers gathered so far (one record per device and the wireless
// profile both devices share).
//
// The three objects are the run's own: a page that changes a property of VL_1() changes the run's
// first device. A reference taken before ReInitialize stays valid but no longer belongs to the run.
class clsWizard {
public:
    // The profile's ACK timer starts at the normal range, 324.
    clsWizard();

    std::shared_ptr<clsVL_Wizard> VL_1() const { return m_vl1; }
    // A null object is ignored: the run always has its three objects.
    void set_VL_1(std::shared_ptr<clsVL_Wizard> value) { Replace(m_vl1, std::move(value)); }
    std::shared_ptr<clsVL_Wizard> VL_2() const { return m_vl2; }
    void set_VL_2(std::shared_ptr<clsVL_Wizard> value) { Replace(m_vl2, std::move(value)); }
    std::shared_ptr<clsWirelessProfile> Wireless_Profile() const { return m_profile; }
    void set_Wireless_Profile(std::shared_ptr<clsWirelessProfile> value) { Replace(m_profile, std::move(value)); }

    // 0 universal, 1 serial, 2 wireless bridge wizard.
    qint32 WizardType() const { return m_wizardType; }
    void set_WizardType(qint32 value) { m_wizardType = value; }
    // The page frame 0..19 that is current.
    qint32 lngCurrentFrame() const { return m_currentFrame; }
    void set_lngCurrentFrame(qint32 value) { m_currentFrame = value; }
    qint32 lngNumberOfVLsToConfigure() const { return m_numberOfVLs; }
    void set_lngNumberOfVLsToConfigure(qint32 value) { m_numberOfVLs = value; }
    // 0 serial-to-serial, 1 serial-to-Ethernet, 2 no serial configuration.
    qint32 lngTypeOfSerialConfiguration() const { return m_typeOfSerialConfiguration; }
    void set_lngTypeOfSerialConfiguration(qint32 value) { m_typeOfSerialConfiguration = value; }

    // Fresh device records and a fresh profile; unlike a new run's, the profile's ACK timer is 0.
    // The four numbers keep their values.
    void ReInitialize();

private:
    template <typename T>
    static void Replace(std::shared_ptr<T>& member, std::shared_ptr<T> value)
    {
        if (value)
            member = std::move(value);
    }
    void CreateObjects();

    std::shared_ptr<clsVL_Wizard> m_vl1;
    std::shared_ptr<clsVL_Wizard> m_vl2;
    std::shared_ptr<clsWirelessProfile> m_profile;
    qint32 m_wizardType = 0;
    qint32 m_currentFrame = 0;
    qint32 m_numberOfVLs = 0;
    qint32 m_typeOfSerialConfiguration = 0;
};

}  // namespace vl::app
