#pragma once

#include "wizards/WizardPage.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class QLabel;

namespace vl::app {

class clsWizard;
class WizardPanel;

// Creates the pages of frames 0 to 3 (the wizard choice and the network questions) and puts them
// in the panel's engine in place of the placeholders.
void InstallNetworkPages(WizardPanel& panel);

// Frame 0: the choice of wizard. Arrival starts the run afresh (new device records and profile)
// and ends the locks of the other panels; Next stores the wizard and its serial arrangement,
// seeds the first device record from the connected device, whose connection the run then belongs
// to, and locks the other panels for the walk.
class WizardChoicePage : public WizardPage {
public:
    explicit WizardChoicePage(WizardPanel& panel);

    void ArrivalSetUp() override;
    void NextStep() override;

private:
    void StoreChosenWizard(clsWizard& run) const;
    void SeedFirstDeviceFromDevice(clsWizard& run) const;

    WizardPanel& m_panel;
};

// Frames 1 to 3: one question answered by one of two options (WZ_optWizard first and first + 1).
// Arrival shows the stored answer; Next stores the answer and names the next frame. The three
// pages differ only in their texts and in these two rules.
class NetworkQuestionPage : public WizardPage {
public:
    struct Question {
        qint32 frame;
        int labelIndex;  // WZ_lblWizard(labelIndex)
        const char* text;
        int firstOption;  // WZ_optWizard(firstOption) and (firstOption + 1)
        const char* firstCaption;
        const char* secondCaption;
        // Whether arrival chooses the first option, from the run's stored answers.
        std::function<bool(const clsWizard&)> firstChosen;
        // Stores the answer (true: the first option) and returns the next frame.
        std::function<qint32(clsWizard&, bool first)> store;
    };

    NetworkQuestionPage(WizardPanel& panel, Question question);

    void ArrivalSetUp() override;
    void NextStep() override;

private:
    WizardPanel& m_panel;
    Question m_question;
};

}  // namespace vl::app
