/*
 * Tests PanelSwitcher through PanelFixture. Table rows switch between panels and check the logged
 * apply, leave and enter order, the navigation strip, the shown frame, the checked View item and
 * the status title. Further tests pin down when these steps run relative to the current number
 * changing, and what a failed validation leaves in place, with panel 2 as the one that shows a
 * message box. They also cover that skipCheck skips validation, how a view lock confines switching
 * to one panel and disables the top menus, and when ReloadCurrentPanel re-enters a panel or waits.
 */
#include "tests/app/shell/panels/PanelFixture.h"

#include "tests/support/ScriptedMsgBoxes.h"

#include "platform/Tone.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vl::test {
namespace {

using namespace vl::app;

class PanelSwitcherTest : public PanelFixture {};

// One switch: the panel GoTo starts on, the target, whether the check is skipped, and the expected
// call log and NavigationState string.
struct SwitchRow {
    const char* name;
    qint32 from;
    qint32 to;
    bool skipCheck;
    const char* calls;
    const char* navigation;
};

TEST_F(PanelSwitcherTest, SwitchRunsValidateLeaveAndEnterAndMovesFramesChecksTitleAndPictures)
{
    // Rows show the rules. Leaving panels 1 to 3 without skipCheck runs their apply first, even
    // when the target is the same panel, which is still left and entered again. The tab pictures
    // and small labels follow the target's group (1 to 3, 4 and 5, or 0 and 6), while the large
    // label is the target alone.
    const SwitchRow rows[] = {
        {"general information to ethernet", 0, 1, false, "leave0 enter1", "tabs 3/1/3 small 1,2,3 large 1"},
        {"ethernet to serial: same group", 1, 2, false, "apply1 leave1 enter2", "tabs 3/1/3 small 1,2,3 large 2"},
        {"ethernet to diagnostics", 1, 4, false, "apply1 leave1 enter4", "tabs 3/3/1 small 4,5 large 4"},
        {"wizard to general information", 6, 0, false, "leave6 enter0", "tabs 1/3/3 small 0,6 large 0"},
        {"wireless to firmware, skipping the check", 3, 5, true, "leave3 enter5", "tabs 3/3/1 small 4,5 large 5"},
        {"serial again: validate and reload", 2, 2, false, "apply2 leave2 enter2", "tabs 3/1/3 small 1,2,3 large 2"},
        {"serial again without the check", 2, 2, true, "leave2 enter2", "tabs 3/1/3 small 1,2,3 large 2"},
        {"general information again", 0, 0, false, "leave0 enter0", "tabs 1/3/3 small 0,6 large 0"},
        {"firmware to wizard", 5, 6, false, "leave5 enter6", "tabs 1/3/3 small 0,6 large 6"},
    };
    for (const SwitchRow& row : rows) {
        SCOPED_TRACE(row.name);
        // GoTo uses skipCheck and clears the log, so the starting switch adds nothing to
        // row.calls.
        GoTo(row.from);
        ASSERT_TRUE(switcher->ShowPanel(row.to, row.skipCheck));
        EXPECT_EQ(Calls(), row.calls);
        EXPECT_EQ(switcher->mlngCurrentPanel(), row.to);
        EXPECT_EQ(NavigationState(), QString::fromLatin1(row.navigation));
        // Exactly one frame, the target's, is shown and enabled, and exactly its View item is
        // checked.
        EXPECT_EQ(ShownFrames(), QString::number(row.to));
        EXPECT_EQ(CheckedItems(), QString::number(row.to));
        EXPECT_EQ(title, PanelTitle(row.to));
    }
}

TEST_F(PanelSwitcherTest, OldPanelIsLeftBeforeTheNumberChangesAndTheNewOneEnteredAfter)
{
    GoTo(1);
    observe = true;
    // The apply and leave of panel 1 run while panel 1 is still current, and panel 4's enter runs
    // once the number and its frame and View item have changed.
    ASSERT_TRUE(switcher->ShowPanel(4, false));
    // Each call: what it saw of the current number, its own frame and its View item.
    EXPECT_EQ(observations, (QStringList{QStringLiteral("apply1 current 1 frame shown checked"),
                                         QStringLiteral("leave1 current 1 frame shown checked"),
                                         QStringLiteral("enter4 current 4 frame shown checked")}));
    // The old frame is disabled as well as hidden; a hidden but enabled frame would show up as
    // half-shown in ShownFrames.
    EXPECT_TRUE(body->frmConfigure(4)->isEnabled());
    EXPECT_FALSE(body->frmConfigure(1)->isEnabled());
}

TEST_F(PanelSwitcherTest, WirelessPanelPutsItsNavigationAwayBeforeItsLeaveProcedure)
{
    GoTo(3);
    navigationAtLeave = true;
    ASSERT_TRUE(switcher->ShowPanel(0, false));
    // At its leave, panel 3's navigation is already put away: every tab shows the same picture and
    // no label is visible. Its apply is not in observations because only leave takes a snapshot.
    EXPECT_EQ(observations, QStringList{QStringLiteral("leave3 sees tabs 3/3/3 small - large -")});

    GoTo(1);
    navigationAtLeave = true;
    ASSERT_TRUE(switcher->ShowPanel(0, false));
    // Panel 1 still sees its own group's navigation at its leave, so the clearing applies to panel
    // 3 only.
    EXPECT_EQ(observations, QStringList{QStringLiteral("leave1 sees tabs 3/1/3 small 1,2,3 large 1")});
}

TEST_F(PanelSwitcherTest, PanelThatDoesNotValidateStaysWithItsCheckAndOnlySerialShowsTheBox)
{
    for (qint32 panel : {1, 2, 3}) {
        SCOPED_TRACE(panel);
        GoTo(panel);
        // Only this panel's apply reports failure.
        valid[static_cast<std::size_t>(panel)] = false;
        const QString navigation = NavigationState();
        ScriptedMsgBoxes boxes;
        // A box is scripted only for panel 2, and only panel 2's shown boxes are checked below.
        if (panel == 2)
            boxes.expect(QStringLiteral("Fields in red were set to inproper settings"));

        // Choosing another View item checks it by itself before the switch is asked for.
        viewItems[4]->trigger();
        ASSERT_TRUE(viewItems[4]->isChecked());
        // The refused switch must put the check back on the current panel.
        EXPECT_FALSE(switcher->ShowPanel(4, false));

        // Only the apply ran: there is no leave or enter, and the number, frame, navigation and
        // title are all as before.
        EXPECT_EQ(Calls(), QStringLiteral("apply%1").arg(panel));
        EXPECT_EQ(CheckedItems(), QString::number(panel));
        EXPECT_EQ(switcher->mlngCurrentPanel(), panel);
        EXPECT_EQ(ShownFrames(), QString::number(panel));
        EXPECT_EQ(NavigationState(), navigation);
        EXPECT_EQ(title, PanelTitle(panel));
        if (panel == 2) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].prompt, "Fields in red were set to inproper settings");
            EXPECT_EQ(boxes.shown()[0].title, "Data Entry Error");
            EXPECT_EQ(boxes.shown()[0].style, vbCritical | vbOKOnly);
        }
        // Back to all valid before the next panel's turn.
        valid[static_cast<std::size_t>(panel)] = true;
    }
}

TEST_F(PanelSwitcherTest, SkipCheckNeverValidatesEvenWhenTheFieldsAreInvalid)
{
    // With every apply failing, any validation would refuse the switch. So success to panel 0, to
    // the same panel and to panel 5 shows that no apply ran.
    valid.fill(false);
    for (qint32 panel : {1, 2, 3}) {
        for (qint32 to : {0, panel, 5}) {
            GoTo(panel);
            ASSERT_TRUE(switcher->ShowPanel(to, true)) << panel << " to " << to;
            EXPECT_EQ(Calls(), QStringLiteral("leave%1 enter%2").arg(panel).arg(to));
        }
    }
}

TEST_F(PanelSwitcherTest, ViewLockKeepsOnePanelReachableAndDisablesTheMenusUntilUnlocked)
{
    std::vector<std::pair<int, int>> beeps;
    // Beeps are captured to show that the switcher itself does not beep; the previous recorder is
    // put back at the end.
    const BeepRecorder previous = SetBeepRecorder([&](int hz, int ms) { beeps.emplace_back(hz, ms); });
    GoTo(3);
    // Locks every view index but 3, as the loop below checks, and disables every top-level menu
    // action.
    switcher->LockAllViews(3);
    for (int index = 0; index < kViewLockCount; ++index)
        EXPECT_EQ(switcher->mablnViewLocked(index), index != 3) << index;
    for (QAction* menu : topMenus)
        EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();
    // A disabled menu's items do not answer their shortcut keys either.
    int saves = 0;
    QAction* save = topMenus[3]->menu()->addAction(QStringLiteral("Save"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(save, &QAction::triggered, [&saves] { ++saves; });
    // The window must be shown and active for QTest's key click to reach the shortcut.
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 0);

    // Every other panel is refused without a single procedure running, not even the apply of the
    // current panel.
    for (qint32 panel : {0, 1, 2, 4, 5, 6})
        EXPECT_FALSE(switcher->ShowPanel(panel, false)) << panel;
    EXPECT_EQ(Calls(), QString());
    EXPECT_EQ(switcher->mlngCurrentPanel(), 3);
    // The locked panel itself can still be shown, and it runs a full apply, leave and enter.
    EXPECT_TRUE(switcher->ShowPanel(3, false));
    EXPECT_EQ(Calls(), QStringLiteral("apply3 leave3 enter3"));

    switcher->UnlockAllViews();
    for (int index = 0; index < kViewLockCount; ++index)
        EXPECT_FALSE(switcher->mablnViewLocked(index)) << index;
    for (QAction* menu : topMenus)
        EXPECT_TRUE(menu->isEnabled()) << menu->text().toStdString();
    // The same Ctrl+S now reaches Save once, since its menu is enabled again.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    // Every panel is reachable again; ending on 3 leaves the switcher where the lock left it.
    for (qint32 panel : {0, 1, 2, 4, 5, 6, 3})
        EXPECT_TRUE(switcher->ShowPanel(panel, false)) << panel;
    EXPECT_TRUE(beeps.empty());  // a refused switch is silent; its callers beep
    SetBeepRecorder(previous);
}

// A completed connection enters the configuration or diagnostic panel on show again, without the
// apply (the fields would be invalid here): what it holds belongs to no connection of now.
TEST_F(PanelSwitcherTest, ACompletedConnectionEntersTheConfigurationOrDiagnosticPanelOnShowAgain)
{
    valid.fill(false);
    for (qint32 panel = 0; panel < kPanelCount; ++panel) {
        SCOPED_TRACE(panel);
        GoTo(panel);
        // A new serial is what marks a completed connection for ReloadCurrentPanel.
        ++connection;
        switcher->ReloadCurrentPanel();
        // Panels 1 to 4 are entered again through leave and enter alone; with every valid entry
        // false, an apply would show in the log. The other panels log nothing.
        const bool reloaded = panel >= 1 && panel <= 4;
        EXPECT_EQ(Calls(), reloaded ? QStringLiteral("leave%1 enter%1").arg(panel) : QString());
        EXPECT_EQ(switcher->mlngCurrentPanel(), panel);
        EXPECT_EQ(CheckedItems(), QString::number(panel));
    }
}

struct WaitingReloadRow {
    const char* name;
    qint32 panel;
    // Runs after GoTo on the row's panel and before the log is compared.
    std::function<void()> act;  // the connection completes somewhere in it
    const char* calls;
};

// The reload never runs inside a switch or under a view lock, where it would drop what is being
// done; it comes once that is over, if its connection is still the current one.
TEST_F(PanelSwitcherTest, AReloadWaitsForARunningSwitchAndForTheViewsToBeUnlocked)
{
    // Stands for a finished connection: a new serial, then the reload request.
    const auto completes = [this] {
        ++connection;
        switcher->ReloadCurrentPanel();
    };
    const WaitingReloadRow rows[] = {
        {"inside the apply of a switch the connection change stops", 2,
         [&] {
             // The reload asked for inside panel 2's apply stops the switch to 0. After the switch
             // returns, the reload re-enters panel 2, which gives "apply2 leave2 enter2".
             duringApply = completes;
             EXPECT_FALSE(switcher->ShowPanel(0, false));
         },
         "apply2 leave2 enter2"},
        {"while a wireless profile is edited (views locked)", 3,
         [&] {
             switcher->LockAllViews(3);
             completes();
             // Under the lock nothing runs; UnlockAllViews then lets the waiting reload re-enter
             // panel 3.
             EXPECT_EQ(Calls(), QString());
             switcher->UnlockAllViews();
         },
         "leave3 enter3"},
        {"its connection ended before the views were unlocked", 3,
         [&] {
             switcher->LockAllViews(3);
             completes();
             // The serial no longer matches the one the reload was asked with, so the unlock runs
             // nothing.
             connection = 0;
             switcher->UnlockAllViews();
         },
         ""},
    };
    for (const WaitingReloadRow& row : rows) {
        SCOPED_TRACE(row.name);
        GoTo(row.panel);
        row.act();
        EXPECT_EQ(Calls(), QString::fromLatin1(row.calls));
        EXPECT_EQ(switcher->mlngCurrentPanel(), row.panel);
    }
}

TEST_F(PanelSwitcherTest, NumberThatIsNoPanelIsRefusedWithoutValidating)
{
    GoTo(2);
    // -1 and the numbers from 7 up are not panels. mablnViewLocked is also asked about an index
    // far out of range, and it answers false.
    for (qint32 panel : {-1, 7, 8}) {
        EXPECT_FALSE(switcher->ShowPanel(panel, false)) << panel;
        EXPECT_FALSE(switcher->mablnViewLocked(panel + 100));
    }
    // Nothing is logged: a refused number does not even run the current panel's apply.
    EXPECT_EQ(Calls(), QString());
    EXPECT_EQ(switcher->mlngCurrentPanel(), 2);
}

}  // namespace
}  // namespace vl::test
