#include "shell/DeviceWrites.h"

#include "editor/SaveSettings.h"
#include "reports/frmParameterList.h"
#include "utilities/FirmwarePanel.h"

#include <QApplication>
#include <QWidget>

namespace vl::app {

namespace {

// The Parameter List is a top-level window of its own that disables itself for exactly the
// length of its flash and the flash's result box.
bool ParameterListFlashing()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto* list = qobject_cast<const frmParameterList*>(window);
        if (list && !list->isEnabled())
            return true;
    }
    return false;
}

}  // namespace

bool DeviceWriteRunning(const SettingsActions* settings, const FirmwarePanel* firmware)
{
    return (settings && settings->mblnSavingSettings) || (firmware && firmware->UpdateRunning())
           || ParameterListFlashing();
}

}  // namespace vl::app
