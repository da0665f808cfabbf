#pragma once

#include "wizards/WizardPage.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QTextEdit;

namespace vl::app {

class WizardEngine;
class WizardFinish;
class WizardPanel;

// The lines of frame 19's two texts: WZ_rtbGreeting(0) for two devices, (1) for one.
QStringList TwoDeviceGreetingLines();
QStringList OneDeviceGreetingLines();

// Frame 19, the last page of every wizard: one of two read-only texts tells what Finish will do.
// It has no check of its own: Next ("Finish") runs the finishing step instead.
class FinishPage : public WizardPage {
public:
    // Builds WZ_rtbGreeting(0) and (1) on page frame 19 of `panel`.
    explicit FinishPage(WizardPanel& panel);

    // Appends "Finishing ", captions Next "Finish" and shows the text for the run's devices.
    void ArrivalSetUp() override;
    void NextStep() override {}

    // The text `index` 0 or 1 (null for other numbers).
    QTextEdit* WZ_rtbGreeting(int index) const;

private:
    WizardEngine& m_engine;
    std::array<QTextEdit*, 2> m_greetings{};
};

// Puts frame 19's page into the panel's engine and installs the finishing step as its finisher;
// the returned finish also serves the second device, and must outlive the engine's use of it.
std::unique_ptr<WizardFinish> InstallFinishPage(WizardPanel& panel);

}  // namespace vl::app
