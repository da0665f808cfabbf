/*
 * Wireless panel stubs: load and leave do nothing; apply reports valid.
 */
#include "editor/ConfigurationPanels.h"

namespace vl::app {

void ConfigurationPanels::WC_LoadSettings() {}

void ConfigurationPanels::WC_LeavePanel() {}

void ConfigurationPanels::WC_ApplySettings(bool& ok) { ok = true; }

}  // namespace vl::app
