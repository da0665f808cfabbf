#pragma once

class QWidget;

namespace vl::app {

// The Wizard Manager panel of the main window (panel 6) with its enter and leave procedures and
// the completion of a two-device wizard on the second device.
//
// The wizard's controls and page frames are not built yet: the panel's frame is empty, entering
// and leaving it change nothing, and no wizard can leave a second device pending.
class WizardPanel {
public:
    void WZ_EnterPanel();
    // Does nothing.
    void WZ_LeavePanel();
    // Completes a two-device wizard on the newly connected second device and clears
    // gblnWizardSecondVLPending. With no wizard yet there is nothing to complete: it only
    // clears the flag.
    void WZ_ConfigureSecondVL();

    // The wizard's page frame `index` 0..19; none exists yet (null).
    QWidget* WZ_frmMain(int index) const;
    // Hides page frame 19, the wait for the second device, when the wizard is abandoned.
    void HideSecondVLPage();
};

}  // namespace vl::app
