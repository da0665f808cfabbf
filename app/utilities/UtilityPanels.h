#pragma once

#include "platform/VBTimer.h"

namespace vl::app {

// The Diagnostic Utility and Firmware Utility panels of the main window (panels 4 and 5) with
// their enter and leave procedures, the link-test sampling timer and the statistics.
//
// The panels' controls are not built yet: their frames are empty and entering or leaving them
// changes nothing but the sampling timer, which is never started, so no link-test sample runs.
class UtilityPanels {
public:
    UtilityPanels();

    // Panel 4, Diagnostic Utility.
    void DU_EnterPanel();
    void DU_LeavePanel();
    // Clears the panel's counters and the station and partner statistics (none are kept yet).
    void DU_ClearStatistics();

    // Panel 5, Firmware Utility.
    void FU_EnterPanel();
    void FU_LeavePanel();

    // The link-test sampling timer; the main window's close and the parameter list stop it.
    VBTimer& trmDiagnostic() { return m_trmDiagnostic; }
    // True while a link-test sample runs; the main window's close waits for it.
    bool mblnLinkTestBusy() const { return m_linkTestBusy; }

private:
    VBTimer m_trmDiagnostic;
    bool m_linkTestBusy = false;
};

}  // namespace vl::app
