#pragma once

#include "wizards/WizardEngine.h"
#include "wizards/WizardPage.h"
#include "wizards/clsWizard.h"

#include <QString>

#include <memory>

namespace vl::test {

// Stands in for a page frame a test does not install: arrival gives the frame its page title and,
// on the first and the last frame, the buttons of those frames; Next goes on to the frame after
// it, as the universal wizard's path does when no page skips.
class PassThroughPage : public vl::app::WizardPage {
public:
    PassThroughPage(vl::app::WizardEngine& engine, qint32 frame) : m_engine(engine), m_frame(frame) {}

    void ArrivalSetUp() override
    {
        if (m_frame == vl::app::kWizardChoiceFrame)
            m_engine.SetFirstPageButtons();
        m_engine.AppendPageTitle(m_frame);
        if (m_frame == vl::app::kFinishingFrame)
            m_engine.SetNextCaption(QString::fromLatin1(vl::app::kFinishCaption));
    }
    void NextStep() override
    {
        if (m_frame == vl::app::kWizardChoiceFrame)
            m_engine.SetRunningButtons();
        if (const std::shared_ptr<vl::app::clsWizard> run = m_engine.mobjWizard())
            run->set_lngCurrentFrame(m_frame + 1);
    }

private:
    vl::app::WizardEngine& m_engine;
    qint32 m_frame;
};

// Gives every frame still without a page a pass-through page, so that a test of some pages can
// walk the frames around them.
inline void FillMissingPages(vl::app::WizardEngine& engine)
{
    for (qint32 frame = 0; frame < vl::app::kWizardFrameCount; ++frame) {
        if (engine.Page(frame) == nullptr)
            engine.SetPage(frame, std::make_unique<PassThroughPage>(engine, frame));
    }
}

}  // namespace vl::test
