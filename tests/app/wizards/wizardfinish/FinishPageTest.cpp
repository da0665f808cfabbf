// Frame 19 and the finishing steps on a wizard panel offscreen. No device takes part: the save is
// played by the test, re-entering the panel as the main window's save does.

#include "wizards/FinishPage.h"

#include "program/ConnectionFlow.h"
#include "wizards/WizardPanel.h"
#include "wizards/clsWizard.h"

#include "tests/support/ScriptedMsgBoxes.h"
#include "tests/support/PassThroughPages.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace vl::app {
namespace {

// What the panel looked like when the save was called.
struct SeenAtSave {
    bool pending = false;
    bool backEnabled = true;
    bool nextEnabled = true;
    bool cancelEnabled = true;
    std::shared_ptr<clsWizard> run;
};

// Each test drives one offscreen WizardPanel. Its host's save hook records what the panel looked
// like at the moment of the save, then plays the main window's re-entry. The program's connection
// globals are reset before and after each test, so a raised partner flag cannot reach the next
// test.
class FinishPageTest : public ::testing::Test {
protected:
    FinishPageTest() : panel(MakeHost())
    {
        // Cleared before the pages are filled, so the engine starts with no partner pending.
        ProgramConnectionGlobals() = {};
        test::FillMissingPages(panel.Engine());
    }
    // Reset again so a run left waiting for its partner does not carry its flag into the next
    // test.
    ~FinishPageTest() override { ProgramConnectionGlobals() = {}; }

    // The host logs in as Master, its view lock and unlock hooks do nothing, and its save hook is
    // the only one that records anything.
    WizardPanelHost MakeHost()
    {
        WizardPanelHost host;
        host.Get_LogInMode = [] { return Master; };
        host.LockAllViews = [](qint32) {};
        host.UnlockAllViews = [] {};
        host.SaveSettings = [this] {
            SeenAtSave seen;
            // Everything seen is taken before the re-entry below, since that re-entry may renew
            // the run and reset the buttons.
            seen.pending = ProgramConnectionGlobals().gblnWizardSecondVLPending;
            seen.backEnabled = panel.WZ_cmdBack->isEnabled();
            seen.nextEnabled = panel.WZ_cmdNext->isEnabled();
            seen.cancelEnabled = panel.WZ_cmdCancel->isEnabled();
            // The save shows the current panel again: the wizard panel is left and entered.
            panel.WZ_LeavePanel();
            panel.WZ_EnterPanel();
            // Taken after the re-entry, so it shows which run the re-entry left in place: the same
            // run, or a fresh one.
            seen.run = panel.Engine().mobjWizard();
            saves.push_back(seen);
            // The Finish sees a success or a failure according to the test's choice, and nothing
            // is written anywhere.
            return saveSucceeds;
        };
        return host;
    }

    // A run with these answers on frame 19, reached as from the page before it.
    std::shared_ptr<clsWizard> ArriveAtFrame19(qint32 wizardType, qint32 networkType, qint32 devices)
    {
        // Entering first gives the engine its run, which is then answered and moved straight onto
        // the finishing frame.
        panel.WZ_EnterPanel();
        WizardEngine& engine = panel.Engine();
        const std::shared_ptr<clsWizard> run = engine.mobjWizard();
        run->set_WizardType(wizardType);
        run->set_lngNumberOfVLsToConfigure(devices);
        run->Wireless_Profile()->set_lngNetwork_Type(networkType);
        engine.SetRunningButtons();
        // The frame the run stands on is hidden before the jump, so only frame 19 ends up shown.
        engine.SetFrameVisible(run->lngCurrentFrame(), false);
        run->set_lngCurrentFrame(kFinishingFrame);
        engine.WZ_Navigate(-1);  // only the page change
        return run;
    }

    // Looked up by object name; null when the panel has no such child. Index 0 is the two-device
    // steps text and index 1 is the one-device text.
    QTextEdit* Greeting(int index) const
    {
        return panel.findChild<QTextEdit*>(QStringLiteral("WZ_rtbGreeting_%1").arg(index));
    }

    // Gives one string per text block (paragraph). An empty paragraph gives "" and trailing spaces
    // are kept, which lets the test below compare lines exactly.
    static QStringList Lines(const QTextEdit& box)
    {
        QStringList lines;
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
            lines << block.text();
        return lines;
    }

    // Uses isHidden rather than isVisible because the fixture's panel is never shown. isHidden
    // reflects only explicit hiding, so it still tells which frames the engine hid.
    std::vector<qint32> VisibleFrames() const
    {
        std::vector<qint32> frames;
        for (int frame = 0; frame < kWizardFrameCount; ++frame) {
            if (!panel.WZ_frmMain(frame)->isHidden())
                frames.push_back(frame);
        }
        return frames;
    }

    void ExpectButtons(bool back, bool next, bool cancel) const
    {
        EXPECT_EQ(panel.WZ_cmdBack->isEnabled(), back);
        EXPECT_EQ(panel.WZ_cmdNext->isEnabled(), next);
        EXPECT_EQ(panel.WZ_cmdCancel->isEnabled(), cancel);
    }

    // The panel is declared last, so boxes, saves and saveSucceeds already exist when the panel is
    // built with the host whose save hook uses them. The panel is also destroyed first.
    vl::test::ScriptedMsgBoxes boxes;
    std::vector<SeenAtSave> saves;
    bool saveSucceeds = true;
    WizardPanel panel;
};

// Both texts are read-only children of frame 19 and hold their lines verbatim, including the
// doubled space and the trailing spaces.
TEST_F(FinishPageTest, GreetingTextsHoldTheirLinesExactly)
{
    ASSERT_NE(Greeting(0), nullptr);
    ASSERT_NE(Greeting(1), nullptr);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(Greeting(k)->parentWidget(), panel.WZ_frmMain(kFinishingFrame));
        EXPECT_TRUE(Greeting(k)->isReadOnly());
    }
    EXPECT_EQ(Lines(*Greeting(0)), QStringList({
                                       "All  information has been gathered in order to configure your ",
                                       "Vexlos. Please follow the steps listed below :",
                                       "",
                                       "-   Press 'Finish' to configure the first Vexlo",
                                       "-   Once complete, select the partner Vexlo ",
                                       "    in the Select VL window",
                                       "-   The wizard will automatically program the next",
                                       "    Vexlo once it has been initialized",
                                   }));
    EXPECT_EQ(Lines(*Greeting(1)), QStringList({
                                       "All  information has been gathered in order to configure your ",
                                       "Vexlo. Please press 'Finish' to complete the process.",
                                   }));
}

TEST_F(FinishPageTest, ArrivalTitlesThePageCaptionsFinishAndShowsOneText)
{
    struct Case {
        const char* what;
        qint32 wizardType;
        qint32 networkType;
        qint32 devices;
        const char* caption;
        int visible;
    };
    // The text shown depends on the network type and the device count together. For example, an
    // access point (4) with 2 devices shows text 1, and a bridge (6) with 1 device shows text 0.
    // Peer (3) and serial (0) networks pick text 0 only for 2 devices.
    const std::vector<Case> cases = {
        {"universal, access point", 0, 4, 2, "Universal Configuration Wizard - Finishing ", 1},
        {"bridge", 2, 6, 1, "Wireless Bridge Configuration Wizard - Finishing ", 0},
        {"universal, peer group of one", 0, 3, 1, "Universal Configuration Wizard - Finishing ", 1},
        {"universal, peer pair", 0, 3, 2, "Universal Configuration Wizard - Finishing ", 0},
        {"serial-to-Ethernet", 1, 0, 1, "Serial Configuration Wizard - Finishing ", 1},
        {"serial-to-serial", 1, 0, 2, "Serial Configuration Wizard - Finishing ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case reuses the same panel, entering it afresh through ArriveAtFrame19.
        ArriveAtFrame19(c.wizardType, c.networkType, c.devices);
        EXPECT_EQ(VisibleFrames(), std::vector<qint32>{kFinishingFrame});
        EXPECT_EQ(panel.WZ_frmMain(kFinishingFrame)->title(), QLatin1String(c.caption));
        EXPECT_EQ(panel.WZ_cmdNext->text(), QStringLiteral("Finish"));
        EXPECT_FALSE(Greeting(c.visible)->isHidden());
        EXPECT_TRUE(Greeting(1 - c.visible)->isHidden());
    }
}

TEST_F(FinishPageTest, OneDeviceFinishEndsOnAFreshFrameZero)
{
    const auto run = ArriveAtFrame19(0, 4, 1);
    // Clicked through the button here, whereas most tests below call the click handler directly.
    panel.WZ_cmdNext->click();

    ASSERT_EQ(saves.size(), 1U);
    EXPECT_FALSE(saves[0].pending);
    // While the save runs, Back, Next and Cancel are all disabled.
    EXPECT_FALSE(saves[0].backEnabled || saves[0].nextEnabled || saves[0].cancelEnabled);
    // The save's re-entry kept the run it was writing.
    EXPECT_EQ(saves[0].run, run);
    // After a successful single-device save, the run is replaced and the panel stands idle on
    // frame 0 with every button enabled again.
    EXPECT_NE(panel.Engine().mobjWizard(), run);
    EXPECT_EQ(panel.Engine().mobjWizard()->lngCurrentFrame(), 0);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    ExpectButtons(true, true, true);
    EXPECT_FALSE(ProgramConnectionGlobals().gblnWizardSecondVLPending);
}

TEST_F(FinishPageTest, FailedSaveLeavesFrame19WithItsAnswers)
{
    // Every save in this test reports failure. With 1 device and then with 2, the run, its answers
    // and frame 19 must all survive.
    saveSucceeds = false;
    for (const qint32 devices : {1, 2}) {
        SCOPED_TRACE(devices);
        // The saves vector is cleared per round, so each round checks exactly its own single save.
        saves.clear();
        const auto run = ArriveAtFrame19(2, 6, devices);
        run->VL_1()->set_strVL_Name(QStringLiteral("Kept"));
        panel.WZ_cmdNext_Click();

        ASSERT_EQ(saves.size(), 1U);
        // The partner flag is up during the save only for two devices, and it is dropped again
        // after the failure (checked below).
        EXPECT_EQ(saves[0].pending, devices == 2);
        EXPECT_EQ(panel.Engine().mobjWizard(), run);
        EXPECT_EQ(run->VL_1()->strVL_Name(), QStringLiteral("Kept"));
        EXPECT_EQ(VisibleFrames(), std::vector<qint32>{kFinishingFrame});
        EXPECT_EQ(panel.WZ_cmdNext->text(), QStringLiteral("Finish"));
        ExpectButtons(true, true, true);
        // No partner is waited for after a first device that was not written.
        EXPECT_FALSE(ProgramConnectionGlobals().gblnWizardSecondVLPending);
    }
}

TEST_F(FinishPageTest, TwoDeviceFinishWaitsForThePartner)
{
    const auto run = ArriveAtFrame19(0, 3, 2);
    panel.WZ_cmdNext_Click();

    ASSERT_EQ(saves.size(), 1U);
    EXPECT_TRUE(saves[0].pending);
    EXPECT_EQ(panel.Engine().mobjWizard(), run);
    EXPECT_TRUE(ProgramConnectionGlobals().gblnWizardSecondVLPending);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{kFinishingFrame});
    // While the partner is awaited, all three buttons stay disabled and the run stays on frame 19.
    ExpectButtons(false, false, false);

    // Entering the panel meanwhile keeps the waiting run.
    panel.WZ_EnterPanel();
    EXPECT_EQ(panel.Engine().mobjWizard(), run);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{kFinishingFrame});
}

TEST_F(FinishPageTest, SerialPartnerIsSavedAfterThePendingFlagIsCleared)
{
    const auto run = ArriveAtFrame19(1, 0, 2);
    panel.WZ_cmdNext_Click();
    ASSERT_TRUE(ProgramConnectionGlobals().gblnWizardSecondVLPending);

    // Plays the partner's save. saves[1] records the flag already cleared, so that save's re-entry
    // renews the run.
    panel.WZ_ConfigureSecondVL();

    ASSERT_EQ(saves.size(), 2U);
    EXPECT_FALSE(saves[1].pending);
    // With the flag clear, the save's re-entry started a fresh run on frame 0.
    EXPECT_NE(saves[1].run, run);
    EXPECT_EQ(panel.Engine().mobjWizard()->lngCurrentFrame(), 0);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_FALSE(ProgramConnectionGlobals().gblnWizardSecondVLPending);
}

// Ending a run that cannot go on (for another panel's sake) renews a run in progress on frame 0,
// whose arrival frees the views; an idle wizard on frame 0 is left as it is.
TEST_F(FinishPageTest, EndingARunRenewsOnlyARunInProgress)
{
    struct Case {
        const char* what;
        qint32 frame;  // where the run stands; -1: on frame 19 waiting for the partner
        bool ended;
    };
    const std::vector<Case> cases = {
        {"idle on frame 0", 0, false},
        {"walking, frame 7", 7, true},
        {"waiting for the partner", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<clsWizard> run;
        // The waiting case uses a universal peer pair (network 3, 2 devices), which leaves the
        // partner flag raised after Finish.
        if (c.frame < 0) {
            run = ArriveAtFrame19(0, 3, 2);
            panel.WZ_cmdNext_Click();
            ASSERT_TRUE(ProgramConnectionGlobals().gblnWizardSecondVLPending);
        } else {
            panel.WZ_EnterPanel();
            WizardEngine& engine = panel.Engine();
            run = engine.mobjWizard();
            // Moves the fresh run onto the case's frame the same way ArriveAtFrame19 does, but
            // with no answers set.
            engine.SetFrameVisible(run->lngCurrentFrame(), false);
            run->set_lngCurrentFrame(c.frame);
            engine.WZ_Navigate(-1);
        }

        panel.EndRun();

        EXPECT_FALSE(ProgramConnectionGlobals().gblnWizardSecondVLPending);
        // The run is replaced only where it was in progress. The idle run on frame 0 stays the
        // same object.
        EXPECT_EQ(panel.Engine().mobjWizard() != run, c.ended);
        EXPECT_EQ(panel.Engine().mobjWizard()->lngCurrentFrame(), 0);
        EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    }
}

// Frame 19 in the main window's panel frame, at the panel font: every line of each text whole,
// without scrolling. With VL_WIZARD_FINISH_PNG set to a folder, pictures of both texts go there.
TEST_F(FinishPageTest, BothTextsFitThePanelFrame)
{
    // A visible frame at the panel's size and font stands in for the main window's panel frame, so
    // the text layout is real.
    QFrame frame;
    QFont font = frame.font();
    font.setPointSize(8);
    frame.setFont(font);
    frame.resize(468, 376);  // the main window's panel frame
    auto* layout = new QVBoxLayout(&frame);
    // A 1-pixel margin on every side, so the wizard panel gets 466 by 374 of the frame.
    layout->setContentsMargins(1, 1, 1, 1);
    // A second panel, separate from the fixture's panel, parented into the frame and given the
    // same host hooks.
    WizardPanel shown(MakeHost(), &frame);
    test::FillMissingPages(shown.Engine());
    layout->addWidget(&shown);
    frame.show();
    const QString folder = qEnvironmentVariable("VL_WIZARD_FINISH_PNG");
    // Two devices first and then one. With the peer network set below, the table above picks text
    // 0 for 2 devices and text 1 for 1, which is the box looked up.
    for (const qint32 devices : {2, 1}) {
        shown.WZ_EnterPanel();
        WizardEngine& engine = shown.Engine();
        const auto run = engine.mobjWizard();
        run->set_lngNumberOfVLsToConfigure(devices);
        run->Wireless_Profile()->set_lngNetwork_Type(3);
        engine.SetRunningButtons();
        // Entering leaves the run on frame 0, which is hidden before the jump to frame 19.
        engine.SetFrameVisible(0, false);
        run->set_lngCurrentFrame(kFinishingFrame);
        engine.WZ_Navigate(-1);
        // Lets the layout settle before the measurements, so the viewport sizes and scroll bar
        // states are final.
        QApplication::processEvents();
        auto* box = shown.findChild<QTextEdit*>(QStringLiteral("WZ_rtbGreeting_%1").arg(devices == 2 ? 0 : 1));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        EXPECT_FALSE(box->horizontalScrollBar()->isVisible()) << devices;
        EXPECT_FALSE(box->verticalScrollBar()->isVisible()) << devices;
        // Beyond the hidden scroll bars, the laid-out text must fit the viewport in both width and
        // height.
        EXPECT_LE(box->document()->idealWidth(), box->viewport()->width()) << devices;
        EXPECT_LE(box->document()->size().height(), box->viewport()->height()) << devices;
        // Pictures are taken only when the variable names a folder. Each one grabs the whole
        // frame, one file per device count.
        if (!folder.isEmpty()) {
            const QString file = QDir(folder).filePath(QStringLiteral("wizard-frame19-%1-devices.png").arg(devices));
            EXPECT_TRUE(frame.grab().save(file));
        }
        // Cancel ends this round's run before the next round enters the panel.
        shown.WZ_cmdCancel_Click();
    }
}

}  // namespace
}  // namespace vl::app
