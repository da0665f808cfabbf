#pragma once

namespace vl::app {

// The wireless panel of the main window (panel 3) with its enter, leave and
// validate-and-write-back procedures.
//
// Its controls are not built yet: its frame is empty, entering and leaving change nothing, and the
// validate-and-write-back step has no field to check, so it reports the panel valid and writes
// nothing into Parameter_1.
class ConfigurationPanels {
public:
    // Panel 3, Wireless Configuration.
    void WC_LoadSettings();
    void WC_LeavePanel();
    void WC_ApplySettings(bool& ok);
};

}  // namespace vl::app
