#pragma once

#include "program/ConnectionFlow.h"
#include "wizards/SerialLinePages.h"
#include "wizards/SerialPages.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsSerialSettings.h"
#include "wizards/clsWizard.h"

#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/PassThroughPages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace vl::app {

// A wizard panel with the serial pages installed, entered with a usable login; the pages before
// frame 11 are pass-through pages, so a test sets the run's answers itself and then shows its frame.
// Every message box must be announced through `boxes`.
class SerialPagesFixture : public ::testing::Test {
protected:
    SerialPagesFixture() : panel(MakeHost())
    {
        ProgramConnectionGlobals() = {};
        InstallSerialPages(panel);
        InstallSerialLinePages(panel);
        test::FillMissingPages(panel.Engine());
        panel.WZ_EnterPanel();
    }
    ~SerialPagesFixture() override { ProgramConnectionGlobals() = {}; }

    WizardPanelHost MakeHost()
    {
        WizardPanelHost host;
        host.Get_LogInMode = [] { return Master; };
        host.serialJacks = [] { return std::optional<SerialJacks>(SerialJacks{1, 0}); };
        host.focusButton = &command1;
        return host;
    }

    clsWizard& Run() { return *panel.Engine().mobjWizard(); }
    clsVL_Wizard& VL1() { return *Run().VL_1(); }
    clsVL_Wizard& VL2() { return *Run().VL_2(); }
    qint32 Current() { return Run().lngCurrentFrame(); }

    // The answers the earlier pages give: wizard, devices, serial arrangement.
    void Answers(qint32 wizardType, qint32 devices, qint32 serialConfiguration)
    {
        Run().set_WizardType(wizardType);
        Run().set_lngNumberOfVLsToConfigure(devices);
        Run().set_lngTypeOfSerialConfiguration(serialConfiguration);
    }

    // Makes `frame` the current page as the engine's page change does (arrival set-up, shown).
    void ArriveAt(qint32 frame)
    {
        panel.Engine().SetFrameVisible(Current(), false);
        Run().set_lngCurrentFrame(frame);
        panel.WZ_Navigate(-1);
    }

    // Next; returns the page shown afterwards.
    qint32 Next()
    {
        panel.WZ_cmdNext_Click();
        return Current();
    }

    template <typename W>
    W* Find(const QString& name) const
    {
        W* widget = panel.findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLabel* Label(int index) const { return Find<QLabel>(QStringLiteral("WZ_lblWizard_%1").arg(index)); }
    QLineEdit* Box(const char* name) const { return Find<QLineEdit>(QString::fromLatin1(name)); }
    QComboBox* List(const char* name, int index) const
    {
        return Find<QComboBox>(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(index));
    }
    QRadioButton* Option(int index) const { return panel.WZ_optWizard[static_cast<std::size_t>(index)]; }
    QRadioButton* SerialMode(int index) const
    {
        return Find<QRadioButton>(QStringLiteral("WZ_optSerialMode_%1").arg(index));
    }
    // The option whose click the operator makes.
    void Click(QRadioButton* option) { option->click(); }

    test::ScriptedMsgBoxes boxes;
    QPushButton command1{QStringLiteral("Command1")};
    WizardPanel panel;
};

}  // namespace vl::app
