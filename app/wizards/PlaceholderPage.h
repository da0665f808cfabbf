#pragma once

#include "wizards/WizardPage.h"

#include <QtGlobal>

namespace vl::app {

class WizardEngine;

// Stands in for a page frame whose page is not built yet. Arrival gives the frame its page title
// and, on the first and the last page, the buttons of those pages; Next goes on to the frame
// after it, as the universal wizard's path does when no page skips. Replaced with
// WizardEngine::SetPage once the frame's page exists.
class PlaceholderPage : public WizardPage {
public:
    PlaceholderPage(WizardEngine& engine, qint32 frame);

    void ArrivalSetUp() override;
    void NextStep() override;

private:
    WizardEngine& m_engine;
    qint32 m_frame;
};

}  // namespace vl::app
