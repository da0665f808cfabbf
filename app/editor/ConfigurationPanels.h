#pragma once

namespace vl::app {

// The Ethernet, serial and wireless panels of the main window (panels 1, 2 and 3) with their
// enter, leave and validate-and-write-back procedures.
//
// The panels' controls are not built yet: their frames are empty, entering and leaving change
// nothing, and each validate-and-write-back step has no field to check, so it reports the panel
// valid and writes nothing into Parameter_1.
class ConfigurationPanels {
public:
    // Panel 1, Ethernet Configuration.
    void VL_LoadSettings();
    void VL_LeavePanel();
    void VL_ApplySettings(bool& ok);

    // Panel 2, Serial Configuration.
    void SC_LoadSettings();
    void SC_LeavePanel();
    void SC_ApplySettings(bool& ok);

    // Panel 3, Wireless Configuration.
    void WC_LoadSettings();
    void WC_LeavePanel();
    void WC_ApplySettings(bool& ok);
};

}  // namespace vl::app
