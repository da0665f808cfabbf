/*
 * Keeps the diagnostic sampling timer disabled, both on construction and on leaving the panel; the
 * other procedures do nothing.
 */
#include "utilities/UtilityPanels.h"

namespace vl::app {

UtilityPanels::UtilityPanels()
{
    m_trmDiagnostic.set_Enabled(false);
}

void UtilityPanels::DU_EnterPanel() {}

void UtilityPanels::DU_LeavePanel()
{
    m_trmDiagnostic.set_Enabled(false);
}

void UtilityPanels::DU_ClearStatistics() {}

}  // namespace vl::app
