#include "wizards/WizardPanel.h"

#include "shell/ConnectionFlow.h"

#include <QWidget>

namespace vl::app {

namespace {

constexpr int kSecondVLPage = 19;

}  // namespace

void WizardPanel::WZ_EnterPanel() {}

void WizardPanel::WZ_LeavePanel() {}

void WizardPanel::WZ_ConfigureSecondVL()
{
    ProgramConnectionGlobals().gblnWizardSecondVLPending = false;
}

QWidget* WizardPanel::WZ_frmMain(int) const
{
    return nullptr;
}

void WizardPanel::HideSecondVLPage()
{
    if (QWidget* page = WZ_frmMain(kSecondVLPage))
        page->setVisible(false);
}

}  // namespace vl::app
