#pragma once

#include "platform/VBTimer.h"

namespace vl::app {

// The Diagnostic Utility panel of the main window (panel 4) with its enter and leave procedures,
// the link-test sampling timer and the statistics. (Panel 5 is FirmwarePanel.)
//
// The panel's controls are not built yet: its frame is empty and entering or leaving it changes
// nothing but the sampling timer, which is never started, so no link-test sample runs.
class UtilityPanels {
public:
    UtilityPanels();

    // Panel 4, Diagnostic Utility.
    void DU_EnterPanel();
    void DU_LeavePanel();
    // Clears the panel's counters and the station and partner statistics (none are kept yet).
    void DU_ClearStatistics();

    // The link-test sampling timer; the main window's close and the parameter list stop it.
    VBTimer& trmDiagnostic() { return m_trmDiagnostic; }
    // True while a link-test sample runs; the main window's close waits for it.
    bool mblnLinkTestBusy() const { return m_linkTestBusy; }

private:
    VBTimer m_trmDiagnostic;
    bool m_linkTestBusy = false;
};

}  // namespace vl::app
