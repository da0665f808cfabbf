/*
 * Tests WizardPanel, the widget over WizardEngine: its buttons, wizard choices, frame boxes, and
 * what happens when the panel is entered and left. The fixture builds a WizardPanelHost whose
 * callbacks read the fixture's login mode and serial jacks at call time, so a test can change them
 * between calls to WZ_EnterPanel. The callbacks also record view locks and unlocks, and the host's
 * focus button is a fixture button that entering the panel turns off. The shared connection
 * globals are cleared before and after each test, so a pending second device never carries over to
 * the next test. Shown frames are read from the frame boxes themselves.
 */
#include "wizards/WizardPanel.h"

#include "program/ConnectionFlow.h"
#include "wizards/clsWizard.h"
#include "tests/support/PassThroughPages.h"
#include "tests/support/PassThroughPages.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <vector>

namespace vl::app {
namespace {

class WizardPanelTest : public ::testing::Test {
protected:
    // The panel is built from MakeHost in the initialiser list. This works because panel is
    // declared after every field its callbacks and focus button use.
    WizardPanelTest() : panel(MakeHost())
    {
        // Clears gblnWizardSecondVLPending and the other connection globals, which decide whether
        // entering the panel keeps the run.
        ProgramConnectionGlobals() = {};
        test::FillMissingPages(panel.Engine());
    }
    ~WizardPanelTest() override { ProgramConnectionGlobals() = {}; }

    WizardPanelHost MakeHost()
    {
        WizardPanelHost host;
        // The lambdas capture this, so they return the fields' current values each time the panel
        // asks, not the values at construction.
        host.Get_LogInMode = [this] { return mode; };
        host.serialJacks = [this] { return jacks; };
        host.LockAllViews = [this](qint32 panelIndex) { locks.push_back(panelIndex); };
        host.UnlockAllViews = [this] { ++unlocks; };
        host.focusButton = &command1;
        return host;
    }

    std::vector<qint32> VisibleFrames() const
    {
        std::vector<qint32> frames;
        for (int frame = 0; frame < kWizardFrameCount; ++frame) {
            // isHidden is used because the panel is never shown on screen; isVisible would be
            // false for every frame, while isHidden reflects only the panel's own hide and show
            // calls.
            if (!panel.WZ_frmMain(frame)->isHidden())
                frames.push_back(frame);
        }
        return frames;
    }

    qint32 Current() { return panel.Engine().mobjWizard()->lngCurrentFrame(); }

    LoginMode mode = Master;
    std::optional<SerialJacks> jacks = SerialJacks{1, 0};
    std::vector<qint32> locks;
    int unlocks = 0;
    QPushButton command1{QStringLiteral("Command1")};
    WizardPanel panel;
};

TEST_F(WizardPanelTest, ControlsAndCaptionsAtLoad)
{
    EXPECT_EQ(panel.WZ_cmdBack->text(), QStringLiteral("< Back"));
    EXPECT_EQ(panel.WZ_cmdNext->text(), QStringLiteral("Next >"));
    EXPECT_EQ(panel.WZ_cmdCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(panel.WZ_optWizard[0]->text(), QStringLiteral("Universal Configuration Wizard"));
    EXPECT_EQ(panel.WZ_optWizard[1]->text(), QStringLiteral("Serial Configuration Wizard"));
    EXPECT_EQ(panel.WZ_optWizard[2]->text(), QStringLiteral("Wireless Bridge Wizard"));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(panel.WZ_optWizard[static_cast<std::size_t>(k)]->parentWidget(), panel.WZ_frmMain(0)) << k;
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(panel.WZ_frmMain(0)->title(), QStringLiteral("Please choose a Wizard "));
    // Frames run from 0 to 19, so frame 20 has no box and the accessor returns null.
    EXPECT_EQ(panel.WZ_frmMain(20), nullptr);
}

TEST_F(WizardPanelTest, LoginWithoutWriteRightsDisablesTheButtons)
{
    // A login without write rights creates no run and turns off all three buttons and the host's
    // focus button. It also still checks the universal choice.
    for (const LoginMode refused : {No_Login, Read_Only}) {
        SCOPED_TRACE(refused);
        WizardPanel fresh(MakeHost());
        test::FillMissingPages(fresh.Engine());
        command1.setEnabled(true);
        mode = refused;
        fresh.WZ_EnterPanel();
        EXPECT_FALSE(fresh.WZ_cmdBack->isEnabled());
        EXPECT_FALSE(fresh.WZ_cmdNext->isEnabled());
        EXPECT_FALSE(fresh.WZ_cmdCancel->isEnabled());
        EXPECT_EQ(fresh.WZ_cmdNext->text(), QStringLiteral("Start >"));
        EXPECT_EQ(fresh.Engine().mobjWizard(), nullptr);
        EXPECT_FALSE(command1.isEnabled());
        EXPECT_TRUE(fresh.WZ_optWizard[0]->isChecked());
    }
}

TEST_F(WizardPanelTest, EveryOtherLoginStartsAtFrameZero)
{
    for (const LoginMode usable : {Master, Read_Write, Failed_Login, Login_Timeout}) {
        SCOPED_TRACE(usable);
        WizardPanel fresh(MakeHost());
        test::FillMissingPages(fresh.Engine());
        command1.setEnabled(true);
        mode = usable;
        fresh.WZ_EnterPanel();
        ASSERT_NE(fresh.Engine().mobjWizard(), nullptr);
        ASSERT_NE(fresh.Engine().mobjSerialSettings(), nullptr);
        EXPECT_EQ(fresh.Engine().mobjWizard()->lngCurrentFrame(), 0);
        EXPECT_FALSE(fresh.WZ_frmMain(0)->isHidden());
        EXPECT_FALSE(fresh.WZ_cmdBack->isEnabled());
        EXPECT_TRUE(fresh.WZ_cmdNext->isEnabled());
        EXPECT_EQ(fresh.WZ_cmdNext->text(), QStringLiteral("Start >"));
        EXPECT_FALSE(fresh.WZ_cmdCancel->isEnabled());
        EXPECT_FALSE(command1.isEnabled());
    }
}

TEST_F(WizardPanelTest, SerialWizardNeedsAPopulatedSerialJack)
{
    struct Case {
        const char* what;
        std::optional<SerialJacks> jacks;
        bool enabled;
    };
    // The serial choice is enabled when either jack count is above zero; {-1, -1} counts as no
    // jack.
    const std::vector<Case> cases = {
        {"no jack", SerialJacks{0, 0}, false},
        {"jack 1", SerialJacks{1, 0}, true},
        {"jack 2 only", SerialJacks{0, 2}, true},
        {"negative counts", SerialJacks{-1, -1}, false},
    };
    for (const Case& c : cases) {
        jacks = c.jacks;
        panel.WZ_EnterPanel();
        EXPECT_EQ(panel.WZ_optWizard[1]->isEnabled(), c.enabled) << c.what;
    }
    // A boot block that cannot be read leaves the option as it was.
    jacks = std::nullopt;
    panel.WZ_EnterPanel();
    EXPECT_FALSE(panel.WZ_optWizard[1]->isEnabled());
    // Without write rights the option is not looked at.
    mode = Read_Only;
    jacks = SerialJacks{1, 1};
    panel.WZ_EnterPanel();
    EXPECT_FALSE(panel.WZ_optWizard[1]->isEnabled());
}

TEST_F(WizardPanelTest, EnteringChoosesTheUniversalWizardAgain)
{
    panel.WZ_EnterPanel();
    panel.WZ_optWizard[2]->click();
    ASSERT_TRUE(panel.WZ_optWizard[2]->isChecked());
    panel.WZ_LeavePanel();
    panel.WZ_EnterPanel();
    EXPECT_TRUE(panel.WZ_optWizard[0]->isChecked());
    EXPECT_FALSE(panel.WZ_optWizard[2]->isChecked());
}

TEST_F(WizardPanelTest, ButtonsWalkThePages)
{
    panel.WZ_EnterPanel();
    panel.WZ_cmdNext->click();
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{1});
    EXPECT_EQ(panel.WZ_frmMain(1)->title(), QStringLiteral("Universal Configuration Wizard - Network Configuration "));
    EXPECT_EQ(panel.WZ_cmdNext->text(), QStringLiteral("Next >"));
    EXPECT_TRUE(panel.WZ_cmdBack->isEnabled());
    EXPECT_TRUE(panel.WZ_cmdCancel->isEnabled());
    // From frame 2, Back returns to frame 1. Cancel then gives a run on frame 0 with Cancel turned
    // off.
    panel.WZ_cmdNext->click();
    panel.WZ_cmdBack->click();
    EXPECT_EQ(Current(), 1);
    panel.WZ_cmdCancel->click();
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_FALSE(panel.WZ_cmdCancel->isEnabled());
}

// With the second-device flag set, leaving and entering keeps the same run, serial settings, page
// and Next state, instead of starting afresh as in the mid-run case.
TEST_F(WizardPanelTest, PendingSecondDeviceKeepsTheRunAndThePage)
{
    panel.WZ_EnterPanel();
    for (int k = 0; k < 19; ++k)
        panel.WZ_cmdNext_Click();
    ASSERT_EQ(Current(), 19);
    const std::shared_ptr<clsWizard> run = panel.Engine().mobjWizard();
    const std::shared_ptr<clsSerialSettings> serial = panel.Engine().mobjSerialSettings();
    run->VL_1()->set_strVL_Name(QStringLiteral("First"));
    // The finish disables the buttons while the first device is written.
    panel.Engine().SetButtonEnabled(WizardButton::Next, false);
    ProgramConnectionGlobals().gblnWizardSecondVLPending = true;
    command1.setEnabled(true);

    panel.WZ_LeavePanel();
    panel.WZ_EnterPanel();

    EXPECT_EQ(panel.Engine().mobjWizard(), run);
    EXPECT_EQ(panel.Engine().mobjSerialSettings(), serial);
    EXPECT_EQ(run->VL_1()->strVL_Name(), QStringLiteral("First"));
    EXPECT_EQ(Current(), 19);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{19});
    EXPECT_FALSE(panel.WZ_cmdNext->isEnabled());
    EXPECT_EQ(panel.WZ_cmdNext->text(), QStringLiteral("Finish"));
    EXPECT_FALSE(command1.isEnabled());
    EXPECT_TRUE(panel.WZ_optWizard[0]->isChecked());

    // Abandoned: the connect sequencer ends the run; the waiting page goes with it.
    panel.EndRun();
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(Current(), 0);
}

TEST_F(WizardPanelTest, EnteringDuringTheFinishKeepsTheRun)
{
    std::shared_ptr<clsWizard> runDuringFinish;
    // The finisher leaves and re-enters the panel. Because the finish is still in progress,
    // entering keeps the run, and after the finish the run is still on frame 19.
    panel.Engine().SetFinisher([&] {
        // The save shows the current panel again: it is left and entered.
        panel.WZ_LeavePanel();
        panel.WZ_EnterPanel();
        runDuringFinish = panel.Engine().mobjWizard();
    });
    panel.WZ_EnterPanel();
    for (int k = 0; k < 19; ++k)
        panel.WZ_cmdNext_Click();
    const std::shared_ptr<clsWizard> run = panel.Engine().mobjWizard();
    panel.WZ_cmdNext_Click();
    EXPECT_EQ(runDuringFinish, run);
    EXPECT_EQ(Current(), 19);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{19});
}

TEST_F(WizardPanelTest, EnteringAgainMidRunStartsAfreshWithOnlyFrameZeroShown)
{
    panel.WZ_EnterPanel();
    for (int k = 0; k < 5; ++k)
        panel.WZ_cmdNext_Click();
    const std::shared_ptr<clsWizard> run = panel.Engine().mobjWizard();
    // The connection dropped and the current panel is shown again.
    panel.WZ_LeavePanel();
    // Without a pending device or a finish in progress, entering again replaces the run and shows
    // only frame 0.
    panel.WZ_EnterPanel();
    EXPECT_NE(panel.Engine().mobjWizard(), run);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(panel.WZ_cmdNext->text(), QStringLiteral("Start >"));
}

TEST_F(WizardPanelTest, AnswersOfTheQuestionPagesHandTheFocusToNext)
{
    // AddOption fills indices 3 to kOptionCount - 1 and returns null for an index past the end, so
    // every option exists before the clicks below.
    for (int index = 3; index < WizardPanel::kOptionCount; ++index)
        ASSERT_NE(panel.AddOption(index, 1, QStringLiteral("Answer")), nullptr) << index;
    EXPECT_EQ(panel.AddOption(WizardPanel::kOptionCount, 1, QStringLiteral("Answer")), nullptr);
    for (int index = 0; index < WizardPanel::kOptionCount; ++index) {
        // Only answers 3 to 8 and 19 to 26 move the focus to Next; the other options leave it on
        // Cancel.
        const bool toNext = (index >= 3 && index <= 8) || (index >= 19 && index <= 26);
        panel.WZ_cmdCancel->setFocus();
        ASSERT_EQ(panel.focusWidget(), panel.WZ_cmdCancel);
        panel.WZ_optWizard[static_cast<std::size_t>(index)]->click();
        EXPECT_EQ(panel.focusWidget(), toNext ? panel.WZ_cmdNext : panel.WZ_cmdCancel) << index;
    }
}

}  // namespace
}  // namespace vl::app
