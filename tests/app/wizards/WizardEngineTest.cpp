/*
 * Tests WizardEngine's page walk. Each test calls WZ_Navigate with Next, Back, Cancel or another
 * action code, using pages that record what the engine asks of them. It then reads the current
 * frame, the shown and visited frames, the captions and the button states. Every fixture fills its
 * frames with test::FillMissingPages, and tests swap chosen frames for their own pages through
 * SetPage. Pages hold the engine by reference and reach the run only through mobjWizard(), so a
 * Next step sets lngCurrentFrame on whichever run is current at that moment. Navigation changes
 * nothing until a run exists, so Start comes first.
 */
#include "wizards/WizardEngine.h"
#include "wizards/clsWizard.h"
#include "tests/support/PassThroughPages.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vl::app {
namespace {

// A page whose Next step goes where the test says and which counts what the engine asks of it.
class FakePage : public WizardPage {
public:
    // frame is the page's own frame, used for its title; next is where its Next step sends the
    // run.
    FakePage(WizardEngine& engine, qint32 frame, qint32 next) : m_engine(engine), m_frame(frame), m_next(next) {}

    void ArrivalSetUp() override
    {
        ++arrivals;
        // For the three known wizard types the engine resets the caption to the wizard title
        // before each setup, so a repeat arrival does not append this title twice.
        m_engine.AppendPageTitle(m_frame);
    }
    void NextStep() override
    {
        ++nextSteps;
        // The engine reads the run's current frame after NextStep, so this value is where Next
        // lands: Fake(1, 4) takes the run from 1 to 4, and frames 2 and 3 are never visited.
        m_engine.mobjWizard()->set_lngCurrentFrame(m_next);
    }
    // The page only counts Back; the engine picks the target frame itself from the visited flags.
    void BackStep() override { ++backSteps; }

    // Public counters let tests check how often the engine called each hook, for example two
    // arrivals after going forward and then back.
    int arrivals = 0;
    int nextSteps = 0;
    int backSteps = 0;

private:
    WizardEngine& m_engine;
    qint32 m_frame;
    qint32 m_next;
};

// A name page: arrival shows the stored name, Next refuses an empty typed name and stores any other.
class NamePage : public WizardPage {
public:
    NamePage(WizardEngine& engine, qint32 frame, qint32 next) : m_engine(engine), m_frame(frame), m_next(next) {}

    void ArrivalSetUp() override
    {
        m_engine.AppendPageTitle(m_frame);
        // Arrival loads the stored name into the box, so when a refused Next sets the page up
        // again, the stored value replaces what was typed.
        shown = m_engine.mobjWizard()->VL_1()->strVL_Name();
    }
    void NextStep() override
    {
        const std::shared_ptr<clsWizard> run = m_engine.mobjWizard();
        // Naming its own frame as the next one refuses the step: the engine stays on this frame
        // and runs ArrivalSetUp again.
        if (shown.isEmpty()) {
            run->set_lngCurrentFrame(m_frame);
            return;
        }
        // The name is stored only after the check passes, so a refused step leaves the run's
        // record untouched.
        run->VL_1()->set_strVL_Name(shown);
        run->set_lngCurrentFrame(m_next);
    }

    QString shown;  // the page's box

private:
    WizardEngine& m_engine;
    qint32 m_frame;
    qint32 m_next;
};

class WizardEngineTest : public ::testing::Test {
protected:
    // The pass-through pages let each Next move one frame on, so Next(18) from frame 0 reaches
    // frame 18; tests then replace only the frames they care about.
    WizardEngineTest() { test::FillMissingPages(engine); }

    // A run at frame 0, as the panel entry starts one.
    void Start()
    {
        // StartNewRun alone is not enough: the Cancel that follows swaps in a fresh run at frame
        // 0, marks frame 0 visited and shows it.
        engine.StartNewRun();
        engine.WZ_Navigate(WizardCancel);
    }

    FakePage& Fake(qint32 frame, qint32 next)
    {
        auto page = std::make_unique<FakePage>(engine, frame, next);
        // The reference is taken before the move, so the test can still read the counters once the
        // engine holds the page.
        FakePage& ref = *page;
        engine.SetPage(frame, std::move(page));
        return ref;
    }

    // Dereferences the run without a check, so call it only after Start; before that mobjWizard()
    // is null.
    qint32 Current() const { return engine.mobjWizard()->lngCurrentFrame(); }

    // The frames for which `flag` holds, in order.
    std::vector<qint32> FramesWhere(bool (WizardEngine::*flag)(qint32) const) const
    {
        std::vector<qint32> frames;
        for (qint32 frame = 0; frame < kWizardFrameCount; ++frame) {
            if ((engine.*flag)(frame))
                frames.push_back(frame);
        }
        return frames;
    }
    std::vector<qint32> VisibleFrames() const { return FramesWhere(&WizardEngine::FrameVisible); }
    std::vector<qint32> VisitedFrames() const { return FramesWhere(&WizardEngine::ablnFrameVisited); }

    void Next(int times = 1)
    {
        for (int k = 0; k < times; ++k)
            engine.WZ_Navigate(WizardNext);
    }

    // These are the button states on frame 0 of a run: Back and Cancel are off, and Next is
    // captioned "Start >".
    void ExpectFirstPageButtons() const
    {
        EXPECT_FALSE(engine.ButtonEnabled(WizardButton::Back));
        EXPECT_TRUE(engine.ButtonEnabled(WizardButton::Next));
        EXPECT_EQ(engine.NextCaption(), QStringLiteral("Start >"));
        EXPECT_FALSE(engine.ButtonEnabled(WizardButton::Cancel));
    }

    WizardEngine engine;
};

// A Next step that waits in a box, inside which the run is ended (its connection lost), and then
// names its next frame on whatever run is current.
class RunEndedInsideTheStepPage : public WizardPage {
public:
    explicit RunEndedInsideTheStepPage(WizardEngine& engine) : m_engine(engine) {}

    void ArrivalSetUp() override {}
    void NextStep() override
    {
        // Cancel replaces the run from inside the step, so the next line sets frame 5 on the fresh
        // run; the engine must still leave that run on frame 0.
        m_engine.WZ_Navigate(WizardCancel);
        m_engine.mobjWizard()->set_lngCurrentFrame(5);
    }

private:
    WizardEngine& m_engine;
};

TEST_F(WizardEngineTest, AtLoadFrameZeroAloneShowsAndNoRunMeansNoAction)
{
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(engine.FrameCaption(0), QStringLiteral("Please choose a Wizard "));
    for (qint32 frame = 1; frame < kWizardFrameCount; ++frame)
        EXPECT_TRUE(engine.FrameCaption(frame).isEmpty()) << frame;

    // With no run, every action is ignored: no run is created and no flag is set.
    for (const qint32 action : {WizardNext, WizardBack, WizardCancel})
        engine.WZ_Navigate(action);
    EXPECT_EQ(engine.mobjWizard(), nullptr);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_TRUE(VisitedFrames().empty());
}

TEST_F(WizardEngineTest, StartShowsFrameZeroReadyToStart)
{
    Start();
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(VisitedFrames(), std::vector<qint32>{0});
    EXPECT_EQ(engine.FrameCaption(0), QStringLiteral("Please choose a Wizard "));
    ExpectFirstPageButtons();
    ASSERT_NE(engine.mobjSerialSettings(), nullptr);
}

TEST_F(WizardEngineTest, NextGoesWhereThePageSaysAndMarksThePath)
{
    FakePage& one = Fake(1, 4);
    Start();
    Next();
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(one.arrivals, 1);
    EXPECT_TRUE(engine.ButtonEnabled(WizardButton::Back));
    EXPECT_TRUE(engine.ButtonEnabled(WizardButton::Cancel));
    EXPECT_EQ(engine.NextCaption(), QStringLiteral("Next >"));

    Next();
    EXPECT_EQ(one.nextSteps, 1);
    EXPECT_EQ(Current(), 4);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{4});
    EXPECT_EQ(VisitedFrames(), (std::vector<qint32>{0, 1, 4}));
}

// Back goes to the highest visited frame below the current one: from 4 it skips 3 and 2 and lands
// on 1. It also clears 4's visited flag, then sets 1 up again.
TEST_F(WizardEngineTest, BackReturnsToTheLastVisitedPageSkippingThoseNotWalked)
{
    FakePage& one = Fake(1, 4);
    FakePage& four = Fake(4, 5);
    Start();
    Next(2);
    ASSERT_EQ(Current(), 4);

    engine.WZ_Navigate(WizardBack);
    EXPECT_EQ(four.backSteps, 1);
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{1});
    EXPECT_EQ(VisitedFrames(), (std::vector<qint32>{0, 1}));
    EXPECT_EQ(one.arrivals, 2);
    // Back checks nothing and stores nothing.
    EXPECT_EQ(four.nextSteps, 0);

    engine.WZ_Navigate(WizardBack);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(VisitedFrames(), std::vector<qint32>{0});
    EXPECT_EQ(engine.FrameCaption(0), QStringLiteral("Please choose a Wizard "));
    ExpectFirstPageButtons();
}

TEST_F(WizardEngineTest, BackWithNoPageVisitedGoesToFrameZero)
{
    Start();
    engine.WZ_Navigate(WizardBack);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(VisitedFrames(), std::vector<qint32>{0});
}

// Only frame 19 is captioned "Finish". Back from 19 restores "Next >", while Back from any other
// frame leaves whatever caption was set.
TEST_F(WizardEngineTest, FinishCaptionOnlyOnTheLastPageAndBackRestoresNext)
{
    Start();
    Next(18);
    ASSERT_EQ(Current(), 18);
    EXPECT_EQ(engine.NextCaption(), QStringLiteral("Next >"));
    Next();
    ASSERT_EQ(Current(), 19);
    EXPECT_EQ(engine.NextCaption(), QStringLiteral("Finish"));

    engine.WZ_Navigate(WizardBack);
    EXPECT_EQ(Current(), 18);
    EXPECT_EQ(engine.NextCaption(), QStringLiteral("Next >"));

    // Back from another page leaves a caption alone.
    engine.SetNextCaption(QStringLiteral("Onwards"));
    engine.WZ_Navigate(WizardBack);
    EXPECT_EQ(Current(), 17);
    EXPECT_EQ(engine.NextCaption(), QStringLiteral("Onwards"));
}

// On the last page Next calls the finisher and keeps FinishInProgress true only for the length of
// that call. The frame, the shown page and the visited flags stay as they were.
TEST_F(WizardEngineTest, NextOnTheLastPageRunsTheFinisherWithoutAPageChange)
{
    int finishes = 0;
    bool inProgressDuringFinish = false;
    engine.SetFinisher([&] {
        ++finishes;
        inProgressDuringFinish = engine.FinishInProgress();
    });
    Start();
    Next(19);
    ASSERT_EQ(Current(), 19);
    const std::vector<qint32> visited = VisitedFrames();
    EXPECT_EQ(finishes, 0);

    Next();
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(inProgressDuringFinish);
    EXPECT_FALSE(engine.FinishInProgress());
    EXPECT_EQ(Current(), 19);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{19});
    EXPECT_EQ(VisitedFrames(), visited);
    EXPECT_EQ(engine.NextCaption(), QStringLiteral("Finish"));
}

// Cancel resets the old run's frame to 0, so anyone still holding it sees frame 0. The serial
// settings and the accepted subnet warning carry over to the new run.
TEST_F(WizardEngineTest, CancelGivesANewRunAtFrameZeroAndClearsTheVisitedFlags)
{
    Start();
    engine.set_blnSubnetWarningAccepted(true);
    Next(5);
    const std::shared_ptr<clsWizard> oldRun = engine.mobjWizard();
    oldRun->set_WizardType(2);
    oldRun->set_lngNumberOfVLsToConfigure(2);
    const std::shared_ptr<clsSerialSettings> serial = engine.mobjSerialSettings();

    engine.WZ_Navigate(WizardCancel);

    EXPECT_NE(engine.mobjWizard(), oldRun);
    EXPECT_EQ(oldRun->lngCurrentFrame(), 0);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(engine.mobjWizard()->WizardType(), 0);
    EXPECT_EQ(engine.mobjWizard()->lngNumberOfVLsToConfigure(), 0);
    EXPECT_EQ(engine.mobjSerialSettings(), serial);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(VisitedFrames(), std::vector<qint32>{0});
    ExpectFirstPageButtons();
    EXPECT_TRUE(engine.blnSubnetWarningAccepted());
}

// The walk passes frames 1 to 6 to reach frame 7, and the stored name is shown on arrival.
TEST_F(WizardEngineTest, RefusedNextShowsThePageAgainWithTheStoredValues)
{
    auto page = std::make_unique<NamePage>(engine, 7, 9);
    NamePage& names = *page;
    engine.SetPage(7, std::move(page));
    Start();
    engine.mobjWizard()->VL_1()->set_strVL_Name(QStringLiteral("Stored"));
    Next(7);
    ASSERT_EQ(Current(), 7);
    EXPECT_EQ(names.shown, QStringLiteral("Stored"));

    names.shown.clear();
    Next();
    EXPECT_EQ(Current(), 7);
    EXPECT_EQ(names.shown, QStringLiteral("Stored"));
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{7});
    EXPECT_TRUE(engine.ablnFrameVisited(7));
    // Set up again from the wizard title: the page title is not appended twice.
    EXPECT_EQ(engine.FrameCaption(7), QStringLiteral("Universal Configuration Wizard - Ethernet Configuration "));

    // Frame 6 was walked through, so Back lands on 6; the Next that follows sets frame 7 up again
    // before the name is typed.
    engine.WZ_Navigate(WizardBack);
    EXPECT_EQ(Current(), 6);

    Next();
    names.shown = QStringLiteral("Typed");
    Next();
    EXPECT_EQ(Current(), 9);
    EXPECT_EQ(engine.mobjWizard()->VL_1()->strVL_Name(), QStringLiteral("Typed"));
}

TEST_F(WizardEngineTest, CaptionsByWizardAndPageGroup)
{
    struct Group {
        qint32 first;
        qint32 last;
        const char* pageTitle;
    };
    const std::vector<Group> groups = {
        {1, 3, "Network Configuration "},   {4, 6, "Wireless Configuration "}, {7, 10, "Ethernet Configuration "},
        {11, 18, "Serial Configuration "}, {19, 19, "Finishing "},
    };
    const std::vector<QString> wizards = {QStringLiteral("Universal Configuration Wizard - "),
                                          QStringLiteral("Serial Configuration Wizard - "),
                                          QStringLiteral("Wireless Bridge Configuration Wizard - ")};
    // The type is set after Start but before walking, and Cancel then puts frame 0's caption back,
    // so each type starts clean.
    for (qint32 type = 0; type < static_cast<qint32>(wizards.size()); ++type) {
        Start();
        engine.mobjWizard()->set_WizardType(type);
        Next(19);
        for (const Group& group : groups) {
            for (qint32 frame = group.first; frame <= group.last; ++frame)
                EXPECT_EQ(engine.FrameCaption(frame), wizards[type] + QString::fromLatin1(group.pageTitle))
                    << "type " << type << " frame " << frame;
        }
        engine.WZ_Navigate(WizardCancel);
        EXPECT_EQ(engine.FrameCaption(0), QStringLiteral("Please choose a Wizard "));
    }
}

// Frame 1 kept its caption from type 0. Type 7 is unknown, so the engine leaves that caption alone
// and the page appends its title a second time.
TEST_F(WizardEngineTest, UnknownWizardTypeLeavesTheCaptionForThePageToExtend)
{
    Start();
    Next();
    engine.mobjWizard()->set_WizardType(7);
    engine.WZ_Navigate(WizardBack);
    Next();
    EXPECT_EQ(engine.FrameCaption(1), QStringLiteral("Universal Configuration Wizard - Network Configuration "
                                                     "Network Configuration "));
}

// Code 7 is neither Next, Back nor Cancel, so the page is only set up again: arrivals go from 1 to
// 2, and no step runs.
TEST_F(WizardEngineTest, OtherActionCodesOnlySetThePageUpAgain)
{
    FakePage& three = Fake(3, 4);
    Start();
    Next(3);
    ASSERT_EQ(three.arrivals, 1);
    engine.WZ_Navigate(7);
    EXPECT_EQ(three.arrivals, 2);
    EXPECT_EQ(three.nextSteps, 0);
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{3});
}

// Frame 25 lies past the last frame, so Next has no page to run and frame 2 stays shown. Back then
// returns to 2, the last visited frame.
TEST_F(WizardEngineTest, PageOutsideTheFramesRunsNoStepAndShowsNothing)
{
    Start();
    Next(2);
    engine.mobjWizard()->set_lngCurrentFrame(25);
    engine.WZ_Navigate(WizardNext);
    EXPECT_EQ(Current(), 25);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{2});
    EXPECT_EQ(VisitedFrames(), (std::vector<qint32>{0, 1, 2}));

    engine.WZ_Navigate(WizardBack);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{2});
}

// Unlike Cancel, a new run also replaces the serial settings, and it hides frame 5, the page the
// previous run left showing.
TEST_F(WizardEngineTest, NewRunHidesThePageThePreviousRunShowed)
{
    Start();
    Next(5);
    const std::shared_ptr<clsSerialSettings> serial = engine.mobjSerialSettings();
    Start();
    EXPECT_NE(engine.mobjSerialSettings(), serial);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(VisitedFrames(), std::vector<qint32>{0});
}

TEST_F(WizardEngineTest, ARunEndedInsideANextStepLeavesTheFreshRunOnFrameZero)
{
    Start();
    engine.SetPage(3, std::make_unique<RunEndedInsideTheStepPage>(engine));
    Next(3);
    const std::shared_ptr<clsWizard> run = engine.mobjWizard();
    ASSERT_EQ(Current(), 3);

    Next();

    EXPECT_NE(engine.mobjWizard(), run);
    EXPECT_EQ(Current(), 0);
    EXPECT_EQ(VisibleFrames(), std::vector<qint32>{0});
    EXPECT_EQ(VisitedFrames(), std::vector<qint32>{0});
    ExpectFirstPageButtons();
}

}  // namespace
}  // namespace vl::app
