#include "editor/ConfigurationPanels.h"

namespace vl::app {

void ConfigurationPanels::VL_LoadSettings() {}

void ConfigurationPanels::VL_LeavePanel() {}

void ConfigurationPanels::VL_ApplySettings(bool& ok) { ok = true; }

void ConfigurationPanels::SC_LoadSettings() {}

void ConfigurationPanels::SC_LeavePanel() {}

void ConfigurationPanels::SC_ApplySettings(bool& ok) { ok = true; }

void ConfigurationPanels::WC_LoadSettings() {}

void ConfigurationPanels::WC_LeavePanel() {}

void ConfigurationPanels::WC_ApplySettings(bool& ok) { ok = true; }

}  // namespace vl::app
