/*
 * Tests NavigationStrip's group tabs, tool buttons and panel labels against a NavigationHost made
 * of lambdas. The lambdas read the fixture's flags at call time and append what was asked for to
 * an action log, while a beep recorder captures refusals. SetUp and TearDown reset the global
 * ProgramState and connection globals, so the scan handler's changes do not leak between tests,
 * and ScriptedMsgBoxes fails on any message box. Tests either send real QTest mouse events or call
 * handlers such as MouseMove and SmallLabel_Click directly. They then compare picture indices,
 * cursor shapes, the joined action log and the recorded beeps.
 */
#include "shell/NavigationStrip.h"

#include "program/AppState.h"
#include "program/ConnectionFlow.h"
#include "shell/NavigationImages.h"

#include "platform/Tone.h"
#include "tests/support/ScriptedMsgBoxes.h"

#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace vl::test {
namespace {

using namespace vl::app;

// The (hz, ms) pair that every refused press is expected to beep with.
const std::pair<int, int> kRefusal{880, 250};

// The strip over a main window of fakes that record what the handlers asked for.
class NavigationStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sends beeps to the list instead of sounding them; the previous recorder is kept so that
        // TearDown can restore it.
        previousRecorder = SetBeepRecorder([this](int hz, int ms) { beeps.emplace_back(hz, ms); });
        ProgramState() = {};
        ProgramConnectionGlobals() = {};

        // Every callback reads the fixture's fields when it is called, so a test changes the
        // strip's view by setting those fields after SetUp.
        NavigationHost host;
        host.connected = [this] { return connected; };
        host.mblnConnecting = [this] { return connecting; };
        host.mblnSavingSettings = [this] { return saving; };
        host.mlngCurrentPanel = [this] { return current; };
        // at() throws for an index outside 0 to 7 rather than reading past the array.
        host.mablnViewLocked = [this](int index) { return locks.at(static_cast<std::size_t>(index)); };
        // Always reports success, and appends " skip" when the caller asked to skip the check.
        host.ShowPanel = [this](qint32 panel, bool skipCheck) {
            actions << QStringLiteral("ShowPanel %1%2").arg(panel).arg(skipCheck ? " skip" : "");
            return true;
        };
        host.RefreshSettings = [this] { actions << QStringLiteral("RefreshSettings"); };
        host.SaveSettings = [this] { actions << QStringLiteral("SaveSettings"); };
        host.AskToSaveChanges = [this] {
            actions << QStringLiteral("AskToSaveChanges");
            return goOn;
        };
        // Logs the globals as they stand at the call, so the tests can see whether the strip
        // cleared them before asking for the rescan.
        host.DisconnectAndRescan = [this] {
            actions << QStringLiteral("DisconnectAndRescan ip '%1' sip %2")
                           .arg(ProgramConnectionGlobals().gudtSelectedVL.IP)
                           .arg(ProgramState().switches.gblnUseSpecifiedIP);
        };
        // Busy-cursor changes are logged as words, so a save shows up as a bracketed sequence.
        host.setBusyCursor = [this](bool busy) { actions << (busy ? "hourglass" : "default pointer"); };

        window = std::make_unique<QWidget>();
        window->resize(538, 450);
        // The window owns the strip as its child, so resetting the window also deletes the strip.
        strip = new NavigationStrip(host, window.get());
        window->show();
    }

    void TearDown() override
    {
        // The window and strip are destroyed first, while the beep recorder and globals they might
        // use are still in place.
        window.reset();
        SetBeepRecorder(previousRecorder);
        ProgramState() = {};
        ProgramConnectionGlobals() = {};
    }

    // Locks every slot, including 7, except the given panel.
    void LockAllBut(int panel)
    {
        locks.fill(true);
        locks[static_cast<std::size_t>(panel)] = false;
    }

    // A left press and a release with `button` at `at` (relative to the image), through the window.
    static void PressAndRelease(NavImage* image, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // The press always lands at (2,2), inside every image; only the release point varies,
        // which decides whether the handler acts.
        QTest::mousePress(image, button, {}, QPoint(2, 2));
        QTest::mouseRelease(image, button, {}, at);
    }

    // A point that lies inside every image under test.
    static QPoint Inside() { return {3, 3}; }

    QString Actions() const { return actions.join(QStringLiteral(", ")); }

    BeepRecorder previousRecorder;
    std::vector<std::pair<int, int>> beeps;
    ScriptedMsgBoxes boxes;  // any box fails the test
    bool connected = false;
    bool connecting = false;
    bool saving = false;
    bool goOn = true;
    qint32 current = 0;
    // Slots 0 to 6 follow the panels; the tests use slot 7 as the lock for the tool buttons.
    std::array<bool, 8> locks{};
    QStringList actions;
    std::unique_ptr<QWidget> window;
    NavigationStrip* strip = nullptr;
};

TEST_F(NavigationStripTest, StartsWithTheGeneralInformationGroupAndTheHandOnEveryImage)
{
    // At start only the General Information tab shows as selected.
    EXPECT_EQ(strip->picGeneralInformation()->PictureIndex(), kTabSelected);
    EXPECT_EQ(strip->picConfiguration()->PictureIndex(), kTabUnselected);
    EXPECT_EQ(strip->picUtilities()->PictureIndex(), kTabUnselected);
    for (NavImage* button : {strip->picScan(), strip->picSaveSettings(), strip->picGetSettings()})
        EXPECT_EQ(button->PictureIndex(), kButtonNormal) << button->objectName().toStdString();
    QStringList shown;
    const auto images = window->findChildren<NavImage*>();
    EXPECT_EQ(images.size(), 20);
    for (NavImage* image : images) {
        EXPECT_FALSE(image->Picture().isNull()) << image->objectName().toStdString();
        // BitmapCursor is the custom hand pointer.
        EXPECT_EQ(image->cursor().shape(), Qt::BitmapCursor) << image->objectName().toStdString();
        // Only names starting with "img" are labels; at start just three of them are visible.
        if (image->objectName().startsWith(QStringLiteral("img")) && image->isVisible())
            shown << image->objectName();
    }
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("imgGeneralInformationLarge"), QStringLiteral("imgGeneralInformationSmall"),
                                  QStringLiteral("imgWizardsSmall")}));

    // The first activation puts back the starting pictures, whatever the images showed.
    strip->SetGroupTabPicture(PanelGroup::GeneralInformation, kTabPressed);
    // Disturbs the pictures, including a pressed save button made by calling its MouseDown handler
    // directly, so that the reset has something to undo.
    strip->SetGroupTabPicture(PanelGroup::Utilities, kTabSelected);
    strip->picSaveSettings_MouseDown(vbLeftButton, 0, 1, 1);
    strip->SetStartingPictures();
    EXPECT_EQ(strip->picGeneralInformation()->PictureIndex(), kTabSelected);
    EXPECT_EQ(strip->picUtilities()->PictureIndex(), kTabUnselected);
    EXPECT_EQ(strip->picSaveSettings()->PictureIndex(), kButtonNormal);
}

TEST_F(NavigationStripTest, ToolButtonShowsPressedPictureAndReleaseRestoresItWithoutActingWhileNotConnected)
{
    // With connected still false, press and release only flip the picture and never act or beep.
    for (NavImage* button : {strip->picSaveSettings(), strip->picGetSettings()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        QTest::mousePress(button, Qt::LeftButton, {}, Inside());
        EXPECT_EQ(button->PictureIndex(), kButtonPressed);
        QTest::mouseRelease(button, Qt::LeftButton, {}, Inside());
        EXPECT_EQ(button->PictureIndex(), kButtonNormal);
    }
    EXPECT_EQ(Actions(), QString());
    EXPECT_TRUE(beeps.empty());
}

TEST_F(NavigationStripTest, ReleaseActsOnlyInsideTheImageWithItsEdgesCounted)
{
    connected = true;
    struct Row {
        const char* name;
        NavImage* image;
        const char* action;
    };
    // The log each button must produce after an inside release. Save brackets SaveSettings in the
    // busy cursor, and scan's rescan sees an empty IP and a flag of 0 because SetUp cleared the
    // globals.
    const Row rows[] = {
        {"save", strip->picSaveSettings(), "hourglass, SaveSettings, default pointer"},
        {"reload", strip->picGetSettings(), "RefreshSettings"},
        {"scan", strip->picScan(), "AskToSaveChanges, DisconnectAndRescan ip '' sip 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QSize size = row.image->size();
        // One pixel past the right edge, one past the left edge, and one pixel below the bottom
        // edge.
        for (QPoint outside : {QPoint(size.width() + 1, 3), QPoint(-1, 3), QPoint(3, size.height() + 1)}) {
            actions.clear();
            PressAndRelease(row.image, outside);
            EXPECT_EQ(Actions(), QString()) << outside.x() << "," << outside.y();
            EXPECT_EQ(row.image->PictureIndex(), kButtonNormal);
        }
        // Both (0,0) and (width, height) count as inside, so the check includes a point one past
        // the last pixel.
        for (QPoint edge : {QPoint(0, 0), QPoint(size.width(), size.height())}) {
            actions.clear();
            PressAndRelease(row.image, edge);
            EXPECT_EQ(Actions(), QString::fromLatin1(row.action)) << edge.x() << "," << edge.y();
            EXPECT_EQ(row.image->PictureIndex(), kButtonNormal);
        }
    }
}

TEST_F(NavigationStripTest, OnlyTheLeftButtonPressesButAnyButtonReleaseActs)
{
    connected = true;
    // Locking slot 7 shows that a non-left press beeps nowhere, even on a locked button.
    locks[7] = true;
    QTest::mousePress(strip->picGetSettings(), Qt::RightButton, {}, Inside());
    EXPECT_EQ(strip->picGetSettings()->PictureIndex(), kButtonNormal);
    EXPECT_TRUE(beeps.empty());  // even locked, another button's press does nothing
    QTest::mouseRelease(strip->picGetSettings(), Qt::RightButton, {}, Inside());

    locks[7] = false;
    // A right-button release acts as long as the button is unlocked.
    PressAndRelease(strip->picGetSettings(), Inside(), Qt::RightButton);
    EXPECT_EQ(Actions(), QStringLiteral("RefreshSettings"));
}

TEST_F(NavigationStripTest, ScanAsksFirstAndForgetsTheDeviceOnlyWhenToldToGoOn)
{
    // Both globals are preset so the first case can show that a refusal leaves them untouched.
    ProgramConnectionGlobals().gudtSelectedVL.IP = QStringLiteral("10.77.0.11");
    ProgramState().switches.gblnUseSpecifiedIP = true;
    goOn = false;
    PressAndRelease(strip->picScan(), Inside());
    EXPECT_EQ(Actions(), QStringLiteral("AskToSaveChanges"));
    EXPECT_EQ(ProgramConnectionGlobals().gudtSelectedVL.IP, "10.77.0.11");
    EXPECT_TRUE(ProgramState().switches.gblnUseSpecifiedIP);

    // No connection needed.
    actions.clear();
    // After going on, the rescan logs an empty IP and a flag of 0, so the strip clears both before
    // calling DisconnectAndRescan.
    goOn = true;
    PressAndRelease(strip->picScan(), Inside());
    EXPECT_EQ(Actions(), QStringLiteral("AskToSaveChanges, DisconnectAndRescan ip '' sip 0"));
    EXPECT_FALSE(ProgramState().switches.gblnUseSpecifiedIP);
}

TEST_F(NavigationStripTest, ToolLockMakesEveryTabAndButtonBeepOnPressAndDoNothingOnRelease)
{
    connected = true;
    current = 6;
    // Leaves only the wizard panel unlocked; slot 7 is locked too.
    LockAllBut(6);
    const std::array<NavImage*, 6> images{strip->picGeneralInformation(), strip->picConfiguration(),
                                          strip->picUtilities(), strip->picScan(),
                                          strip->picSaveSettings(), strip->picGetSettings()};
    for (NavImage* image : images) {
        const int picture = image->PictureIndex();
        PressAndRelease(image, Inside());
        EXPECT_EQ(image->PictureIndex(), picture) << image->objectName().toStdString();
    }
    // One refusal beep per image, and each picture stays as it was before the press.
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>(images.size(), kRefusal)));
    EXPECT_EQ(Actions(), QString());

    // Labels: only the wizard's own is reachable; the others beep.
    beeps.clear();
    // Clicks the labels of panels 0 to 6: six beep and only panel 6 is shown.
    for (qint32 panel = 0; panel < 7; ++panel)
        strip->SmallLabel_Click(panel);
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>(6, kRefusal)));
    EXPECT_EQ(Actions(), QStringLiteral("ShowPanel 6"));
}

TEST_F(NavigationStripTest, GroupTabReleaseFollowsTheCurrentPanelAndTheGroupsLocks)
{
    struct Row {
        const char* name;
        qint32 current;
        int lock;  // -1: none
        PanelGroup tab;
        bool inside;
        const char* action;
        int picture;  // after the release
    };
    // An inside release leaves the tab pressed whether or not it switched, and an outside release
    // returns it to unselected. A tab does nothing when the current panel is already in its group
    // or when one of its group's panels is locked. A lock on a panel outside the group does not
    // block it.
    const Row rows[] = {
        {"configuration while serial is current", 2, -1, PanelGroup::Configuration, true, "", kTabPressed},
        {"configuration from general information", 0, -1, PanelGroup::Configuration, true, "ShowPanel 3", kTabPressed},
        {"configuration released outside", 0, -1, PanelGroup::Configuration, false, "", kTabUnselected},
        {"configuration with serial locked", 4, 2, PanelGroup::Configuration, true, "", kTabPressed},
        {"utilities from ethernet", 1, -1, PanelGroup::Utilities, true, "ShowPanel 4", kTabPressed},
        {"utilities while firmware is current", 5, -1, PanelGroup::Utilities, true, "", kTabPressed},
        {"utilities with firmware locked", 1, 5, PanelGroup::Utilities, true, "", kTabPressed},
        {"general information from the wizard", 6, -1, PanelGroup::GeneralInformation, true, "ShowPanel 0", kTabPressed},
        {"general information while current", 0, -1, PanelGroup::GeneralInformation, false, "", kTabPressed},
        {"general information locked", 4, 0, PanelGroup::GeneralInformation, true, "", kTabPressed},
        {"general information ignores the wizard's lock", 4, 6, PanelGroup::GeneralInformation, true, "ShowPanel 0",
         kTabPressed},
        {"general information released outside", 6, -1, PanelGroup::GeneralInformation, false, "", kTabUnselected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        current = row.current;
        locks.fill(false);
        if (row.lock >= 0)
            locks[static_cast<std::size_t>(row.lock)] = true;
        actions.clear();
        NavImage* tab = strip->GroupTab(row.tab);
        // Five pixels past the right edge, well outside the image.
        const QPoint at = row.inside ? Inside() : QPoint(tab->width() + 5, 3);
        PressAndRelease(tab, at);
        EXPECT_EQ(Actions(), QString::fromLatin1(row.action));
        EXPECT_EQ(tab->PictureIndex(), row.picture);
    }
    // Locked group tabs refuse silently on release; only the tool lock beeps.
    EXPECT_TRUE(beeps.empty());
}

TEST_F(NavigationStripTest, LabelClickShowsItsPanelAndTheLargeLabelOverItHasNoHandler)
{
    // The wizard's small label is visible from the start, so it can take a real click.
    ASSERT_TRUE(strip->SmallLabel(6)->isVisible());
    QTest::mouseClick(strip->SmallLabel(6), Qt::LeftButton, {}, Inside());
    EXPECT_EQ(Actions(), QStringLiteral("ShowPanel 6"));

    actions.clear();
    // Neither a click on a large label nor a right click on a small label reaches any handler.
    QTest::mouseClick(strip->LargeLabel(0), Qt::LeftButton, {}, Inside());
    QTest::mouseClick(strip->SmallLabel(6), Qt::RightButton, {}, Inside());
    EXPECT_EQ(Actions(), QString());
}

TEST_F(NavigationStripTest, PointerShowsHourglassHandOrArrowByLocksConnectingAndSaving)
{
    // Hand: the custom bitmap pointer.
    constexpr Qt::CursorShape hand = Qt::BitmapCursor;
    constexpr Qt::CursorShape hourglass = Qt::WaitCursor;
    constexpr Qt::CursorShape arrow = Qt::ArrowCursor;
    struct Row {
        const char* name;
        NavImage* image;
        std::vector<int> locked;
        bool connectingNow;
        bool savingNow;
        Qt::CursorShape shape;
    };
    // Connecting or saving gives the hourglass over any lock. A tab shows the arrow when any panel
    // in its group is locked, and locks on other panels leave the hand.
    const Row rows[] = {
        {"general information tab", strip->picGeneralInformation(), {6}, false, false, hand},
        {"general information tab locked", strip->picGeneralInformation(), {0}, false, false, arrow},
        {"connecting wins over the lock", strip->picGeneralInformation(), {0}, true, false, hourglass},
        {"configuration with one panel locked", strip->picConfiguration(), {2}, false, false, arrow},
        {"configuration free", strip->picConfiguration(), {0, 4, 5, 6, 7}, false, false, hand},
        {"utilities with firmware locked", strip->picUtilities(), {5}, false, false, arrow},
        {"scan under the tool lock", strip->picScan(), {7}, false, false, arrow},
        {"reload free", strip->picGetSettings(), {}, false, false, hand},
        {"reload connecting", strip->picGetSettings(), {}, true, false, hourglass},
        {"save free", strip->picSaveSettings(), {}, false, false, hand},
        {"save while saving", strip->picSaveSettings(), {}, false, true, hourglass},
        {"save while saving under the tool lock", strip->picSaveSettings(), {7}, false, true, hourglass},
        {"save under the tool lock", strip->picSaveSettings(), {7}, false, false, arrow},
        {"serial label free", strip->SmallLabel(2), {3}, false, false, hand},
        {"serial label locked", strip->SmallLabel(2), {2}, false, false, arrow},
        {"serial label connecting", strip->SmallLabel(2), {}, true, false, hourglass},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        locks.fill(false);
        for (int index : row.locked)
            locks[static_cast<std::size_t>(index)] = true;
        connecting = row.connectingNow;
        saving = row.savingNow;
        row.image->setCursor(Qt::CrossCursor);  // so that every row sees a change
        // Calls the move handler directly with no button and no shift, at (3,3).
        row.image->MouseMove(0, 0, 3, 3);
        EXPECT_EQ(row.image->cursor().shape(), row.shape);
    }

    // A move with no button pressed reaches the handler.
    locks.fill(true);
    connecting = saving = false;
    // A real move event with no button held must reach the same handler; with everything locked it
    // sets the arrow.
    QTest::mouseMove(strip->picScan(), Inside());
    EXPECT_EQ(strip->picScan()->cursor().shape(), arrow);
}

TEST(NavigationHitTest, EdgesCountAsInside)
{
    QWidget image;
    // With a 56x42 image, the rows test exact edges, the centre, and points just past each side.
    image.resize(56, 42);
    const struct {
        qreal x, y;
        bool inside;
    } rows[] = {{0, 0, true}, {56, 42, true}, {28, 21, true}, {56.5, 3, false}, {-0.5, 3, false}, {3, 43, false}};
    // Takes fractional coordinates, so 56 on the edge counts as inside while 56.5 is outside.
    for (const auto& row : rows)
        EXPECT_EQ(IsPointInImage(image, row.x, row.y), row.inside) << row.x << "," << row.y;
}

}  // namespace
}  // namespace vl::test
