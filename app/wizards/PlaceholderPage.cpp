#include "wizards/PlaceholderPage.h"

#include "wizards/WizardEngine.h"
#include "wizards/clsWizard.h"

namespace vl::app {

PlaceholderPage::PlaceholderPage(WizardEngine& engine, qint32 frame) : m_engine(engine), m_frame(frame) {}

void PlaceholderPage::ArrivalSetUp()
{
    if (m_frame == kWizardChoiceFrame)
        m_engine.SetFirstPageButtons();
    m_engine.AppendPageTitle(m_frame);
    if (m_frame == kFinishingFrame)
        m_engine.SetNextCaption(QString::fromLatin1(kFinishCaption));
}

void PlaceholderPage::NextStep()
{
    if (m_frame == kWizardChoiceFrame)
        m_engine.SetRunningButtons();
    // With no run in the engine, Next only changes the buttons.
    if (const std::shared_ptr<clsWizard> run = m_engine.mobjWizard())
        run->set_lngCurrentFrame(m_frame + 1);
}

}  // namespace vl::app
