#include "shell/DeviceWrites.h"

#include "editor/SaveSettings.h"
#include "reports/frmParameterList.h"
#include "utilities/FirmwarePanel.h"

#include <vl_link/clsEthernetController.h>

#include <QApplication>
#include <QWidget>

namespace vl::app {

namespace {

// The Parameter List is a top-level window of its own, open at most once.
bool ParameterListSaving()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const auto* list = qobject_cast<const frmParameterList*>(window);
        if (list && list->Saving())
            return true;
    }
    return false;
}

}  // namespace

bool DeviceWriteRunning(const clsEthernetController* controller, const SettingsActions* settings,
                        const FirmwarePanel* firmware)
{
    return (controller && controller->WriteRunning()) || (settings && settings->SaveRunning()) ||
           (firmware && firmware->UpdateRunning()) || ParameterListSaving();
}

}  // namespace vl::app
