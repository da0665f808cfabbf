// The peer list over scripted peer lists: the rows a run of refreshes leaves (merging by name,
// counting misses, "Offline" at the fourth), the ways to pick or not pick a peer, Clear List, the
// refresh rhythm, and a close that waits for a running refresh.

#include "utilities/frmSelectPeerNetwork.h"

#include "program/ConnectionFlow.h"
#include "program/WindowEnabled.h"
#include "widgets/DeviceListGrid.h"

#include "common/Delay.h"
#include "platform/Twips.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vl::test {
namespace {

using vl::app::DeviceListGrid;
using vl::app::frmSelectPeerNetwork;
using vl::app::ListRefreshTimings;

// Vendor is set to 1 here so that, against before's Vendor of 7, a window that copied Vendor from
// a row into the chosen peer would show up in Pick.
Peer_Network Peer(const char* name, qint32 signal, qint32 noise, const char* mac)
{
    Peer_Network p;
    p.Peer_Name = QString::fromLatin1(name);
    p.Peer_Signal = signal;
    p.Peer_Noise = noise;
    p.Peer_MAC_Address = QString::fromLatin1(mac);
    p.Vendor = 1;
    return p;
}

// Stands in for the device: each request answers with the next scripted list (nothing once they
// are used up) after an optional wait.
struct FakePeerScan {
    // Each request pops the front list; once the queue is empty a request returns an empty list,
    // which the window takes as a refresh that heard nobody, so every row counts a miss.
    std::deque<QVector<Peer_Network>> lists;
    int waitMs = 0;
    int calls = 0;
    int running = 0;
    // running goes up on entry and down on return, and mostAtOnce keeps its peak, so a value above
    // 1 means a second request began before the first had returned.
    int mostAtOnce = 0;
    bool replied = false;  // the latest request has returned
    // Runs inside a request before its wait, so a test can act, for example close the window,
    // while that refresh is still outstanding.
    std::function<void()> duringScan;
    int skips = 0;  // refreshes left that skip their turn (another request on the wire)

    // A skipped turn returns nullopt and leaves calls, running and replied untouched, so calls
    // counts only the requests the window actually made.
    std::optional<QVector<Peer_Network>> operator()()
    {
        if (skips > 0) {
            --skips;
            return std::nullopt;
        }
        ++calls;
        mostAtOnce = std::max(mostAtOnce, ++running);
        // Cleared before the wait and set after it, so a test polling replied can tell a finished
        // request from one that is still waiting.
        replied = false;
        if (duringScan)
            duringScan();
        Delay(waitMs);
        QVector<Peer_Network> list;
        if (!lists.empty()) {
            list = lists.front();
            lists.pop_front();
        }
        --running;
        replied = true;
        return list;
    }
};

// Timings under which the refresh timer never ticks by itself: the tests tick it.
ListRefreshTimings ManualTicks()
{
    // 600000 ms is ten minutes, longer than any test runs, so the timer fires only when a test
    // calls trmSendUDP_Timer; exitRetry stays short so a delayed close is retried quickly.
    ListRefreshTimings t;
    t.firstRefresh = 600000;
    t.refreshPeriod = 600000;
    t.exitRetry = 20;
    return t;
}

// The fields the window writes, and Vendor, which it must not.
std::string Pick(const Peer_Network& p)
{
    // All five fields go into one string so a failed EXPECT_EQ prints every field at once; Vendor
    // is included to catch a window that overwrites it.
    return QStringLiteral("%1 | signal %2 | noise %3 | %4 | vendor %5")
        .arg(p.Peer_Name)
        .arg(p.Peer_Signal)
        .arg(p.Peer_Noise)
        .arg(p.Peer_MAC_Address)
        .arg(p.Vendor)
        .toStdString();
}

Peer_Network& Selected() { return vl::app::ProgramConnectionGlobals().gudtSelectedPeer; }

class PeerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Resetting the globals here and in TearDown keeps a chosen peer from one test from
        // leaking into the next.
        vl::app::ProgramConnectionGlobals() = {};
        QPixmap icon(16, 16);
        // The owner gets a visible icon so CaptionsHeadersAndColumnsAreWhole can check that the
        // window shows its owner's icon.
        icon.fill(Qt::darkMagenta);
        owner.setWindowIcon(QIcon(icon));
        owner.show();
        // before is a peer no refresh ever lists, so any field of the chosen peer that changes
        // shows what the window wrote.
        Selected() = before;
    }

    void TearDown() override
    {
        window.reset();
        vl::app::ProgramConnectionGlobals() = {};
    }

    frmSelectPeerNetwork& Open(ListRefreshTimings timings = ManualTicks())
    {
        // The lambda captures this, not scan, so fields changed after Open (lists, waitMs, skips,
        // or the whole scan reassigned) take effect at the next request.
        window = std::make_unique<frmSelectPeerNetwork>([this] { return scan(); }, &owner, timings);
        window->show();
        return *window;
    }

    // One refresh that finds `peers`.
    void Refresh(QVector<Peer_Network> peers)
    {
        scan.lists.push_back(std::move(peers));
        // One hand-fired tick runs one refresh; with waitMs at 0 it has returned by the time the
        // caller reads Rows().
        window->trmSendUDP_Timer();
    }

    DeviceListGrid& Grid() const { return *window->flxVL; }

    // Each data row's cells joined with "|".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int row = 1; row < Grid().Rows(); ++row)
            rows.push_back(Grid().RowTexts(row).join(QLatin1Char('|')).toStdString());
        return rows;
    }

    // Rows count from the header as row 0, while the item model holds only data rows, so grid row
    // 2 is item row 1.
    QPoint CellCentre(int row, int col) const { return Grid().visualItemRect(Grid().item(row - 1, col)).center(); }
    void ClickRow(int row) { QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(row, 1)); }
    QPoint OnHeader(int col) const
    {
        const QHeaderView* header = Grid().horizontalHeader();
        // The x is the middle of the column's section as placed in the header's viewport, so the
        // click lands on that column's header whatever the scroll position.
        return {header->sectionViewportPosition(col) + header->sectionSize(col) / 2, header->height() / 2};
    }
    void ClickHeader(int col) { QTest::mouseClick(Grid().horizontalHeader()->viewport(), Qt::LeftButton, {}, OnHeader(col)); }

    // Mast-North's SNR is |-48 - -95| = 47 and Mast-South's is |40 - 12| = 28, the figures the
    // Clear List test expects.
    void HearTwo() { Refresh({Peer("Mast-North", -48, -95, "02:00:00:00:00:01"), Peer("Mast-South", 40, 12, "02:00:00:00:00:02")}); }

    QWidget owner;
    FakePeerScan scan;
    std::unique_ptr<frmSelectPeerNetwork> window;
    // Vendor 7 differs from the 1 that Peer sets, so a Vendor copied from a row would show.
    const Peer_Network before = [] {
        Peer_Network p = Peer("Earlier", -60, -92, "02:00:00:00:00:99");
        p.Vendor = 7;
        return p;
    }();
};

TEST_F(PeerListTest, RowsFollowTheRefreshesByPeerName)
{
    const Peer_Network a = Peer("A", -40, -90, "MAC-A");
    const Peer_Network b = Peer("B", 55, 10, "MAC-B");
    struct Step {
        const char* what;
        QVector<Peer_Network> heard;
        int times;
        std::vector<std::string> rows;
    };
    // SNR is |signal - noise|, e.g. A's -40 and -90 give 50, and B's 55 and 10 give 45; Missed is
    // blank for a new row, 0 when the peer is listed, and counts each refresh the peer is left
    // out.
    const std::vector<Step> steps{
        {"new peers are added Online with an empty Missed cell; SNR is the absolute difference", {a, b}, 1,
         {"Online|A|50|-40|-90|MAC-A|", "Online|B|45|55|10|MAC-B|"}},
        {"a listed peer reads 0 and new figures; one left out counts its first miss", {Peer("A", -41, -90, "MAC-X")}, 1,
         {"Online|A|49|-41|-90|MAC-A|0", "Online|B|45|55|10|MAC-B|1"}},
        {"a request that lists nobody is a miss for every row", {}, 1,
         {"Online|A|49|-41|-90|MAC-A|1", "Online|B|45|55|10|MAC-B|2"}},
        {"three misses are still Online", {a}, 1, {"Online|A|50|-40|-90|MAC-A|0", "Online|B|45|55|10|MAC-B|3"}},
        {"the fourth miss is Offline; the row keeps its figures", {a}, 1,
         {"Online|A|50|-40|-90|MAC-A|0", "Offline|B|45|55|10|MAC-B|4"}},
        {"further misses keep counting", {a}, 1, {"Online|A|50|-40|-90|MAC-A|0", "Offline|B|45|55|10|MAC-B|5"}},
        {"listed again: Online, 0 and the new figures in the same refresh; the MAC stays",
         {a, Peer("B", 60, 12, "MAC-B2")}, 1, {"Online|A|50|-40|-90|MAC-A|0", "Online|B|48|60|12|MAC-B|0"}},
        {"one name twice in a refresh: one row, the later figures, the first record's MAC",
         {a, b, Peer("C", 30, 10, "MAC-C1"), Peer("C", 35, 5, "MAC-C2")}, 1,
         {"Online|A|50|-40|-90|MAC-A|0", "Online|B|45|55|10|MAC-B|0", "Online|C|30|35|5|MAC-C1|"}},
        {"a renamed peer (names are compared with case) gets a new row; the old name counts misses",
         {Peer("a", -40, -90, "MAC-A"), b, Peer("C", 35, 5, "MAC-C2")}, 4,
         {"Offline|A|50|-40|-90|MAC-A|4", "Online|B|45|55|10|MAC-B|0", "Online|C|30|35|5|MAC-C1|0",
          "Online|a|50|-40|-90|MAC-A|0"}},
    };
    Open();
    EXPECT_EQ(Grid().Rows(), 1);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < step.times; ++i)
            Refresh(step.heard);
        EXPECT_EQ(Rows(), step.rows);
    }
    // Eight steps of one refresh each plus the last step's four make 12 requests.
    EXPECT_EQ(scan.calls, 12);
}

TEST_F(PeerListTest, SelectDoubleClickAndEnterCopyTheChosenRowButNotItsVendor)
{
    // Each way runs on a freshly opened window; Enter goes to the grid itself, since the buttons
    // are not autoDefault.
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Select", [this] { window->cmdSelect->click(); }},
        {"double-click", [this] { QTest::mouseDClick(Grid().viewport(), Qt::LeftButton, {}, CellCentre(2, 1)); }},
        {"Enter", [this] { QTest::keyClick(&Grid(), Qt::Key_Return); }},
    };
    for (const auto& [what, pick] : ways) {
        SCOPED_TRACE(what);
        // The previous pass chose Mast-South, so the chosen peer is put back before each way.
        Selected() = before;
        Open();
        HearTwo();
        ClickRow(2);
        EXPECT_TRUE(Grid().HighLight());
        EXPECT_EQ(Grid().selectedItems().size(), Grid().Cols()) << "the whole row is chosen";
        // A second refresh after the click checks that updating the rows keeps the highlighted row
        // chosen.
        HearTwo();
        EXPECT_EQ(Grid().RowSel(), 2) << "a refresh keeps the choice";
        pick();
        EXPECT_TRUE(window->Unloaded());
        EXPECT_FALSE(window->isVisible());
        Peer_Network expected = Peer("Mast-South", 40, 12, "02:00:00:00:00:02");
        // Name, signal, noise and MAC come from the Mast-South row, while Vendor keeps before's 7.
        expected.Vendor = before.Vendor;
        EXPECT_EQ(Pick(Selected()), Pick(expected));
        EXPECT_TRUE(window->PeerChosen());
    }
}

// Only this window writes the cells; a figure that is not a whole number leaves its field alone.
TEST_F(PeerListTest, AFigureThatIsNoNumberLeavesItsFieldAsItWas)
{
    Open();
    HearTwo();
    ClickRow(1);
    // Signal (column 3) gets a non-number and Noise (column 4) an empty text, so neither parses
    // and the chosen peer keeps before's -60 and -92 while name and MAC come from the row.
    Grid().set_TextMatrix(1, 3, QStringLiteral("n/a"));
    Grid().set_TextMatrix(1, 4, QString());
    window->cmdSelect->click();
    Peer_Network expected = before;
    expected.Peer_Name = QStringLiteral("Mast-North");
    expected.Peer_MAC_Address = QStringLiteral("02:00:00:00:00:01");
    EXPECT_EQ(Pick(Selected()), Pick(expected));
}

TEST_F(PeerListTest, WithoutAChoiceTheChosenPeerStaysAsItWas)
{
    struct Way {
        const char* what;
        bool hearPeers;
        std::function<void()> act;
        bool closes;
    };
    // closes tells whether the window should be hidden afterwards; Escape and a double-click on
    // the header leave it open. In every way the chosen peer stays as before and PeerChosen is
    // false.
    const std::vector<Way> ways{
        {"Select while the device hears no peers", false, [this] { window->cmdSelect->click(); }, true},
        {"Select before any row is clicked", true, [this] { window->cmdSelect->click(); }, true},
        {"Enter after a header click", true, [this] {
             ClickRow(2);
             ClickHeader(1);
             EXPECT_FALSE(Grid().HighLight()) << "the header click removes the highlight";
             QTest::keyClick(&Grid(), Qt::Key_Enter);
         }, true},
        {"double-click on the header", true, [this] {
             // The first click of a double-click on the header, then the double-click the grid reports.
             ClickRow(2);
             ClickHeader(2);
             // After the header click no row is highlighted, so this double-click has no row to
             // pick and the window stays open.
             window->flxVL_DblClick();
         }, false},
        {"Cancel after a click", true, [this] {
             ClickRow(1);
             window->cmdCancel->click();
         }, true},
        {"the close box after a click", true, [this] {
             ClickRow(1);
             window->close();
         }, true},
        {"Escape after a click", true, [this] {
             ClickRow(1);
             QTest::keyClick(&Grid(), Qt::Key_Escape);
         }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Open();
        if (way.hearPeers)
            HearTwo();
        else
            Refresh({});
        way.act();
        EXPECT_EQ(window->isVisible(), !way.closes);
        EXPECT_EQ(Pick(Selected()), Pick(before));
        EXPECT_FALSE(window->PeerChosen());
    }
}

TEST_F(PeerListTest, ClearListEmptiesTheGridAndTheNextRefreshFillsItAfresh)
{
    Open();
    HearTwo();
    Refresh({Peer("Mast-North", -50, -95, "02:00:00:00:00:01")});
    ClickRow(1);
    // The count before Clear List lets the test show that clearing makes no request of the device.
    const int calls = scan.calls;

    // Clear List empties the data rows and the selection but asks the device nothing.
    window->cmdRescan->click();
    EXPECT_EQ(Grid().Rows(), 1);
    EXPECT_EQ(Grid().RowTexts(0), QStringList({"Status", "Peer Name", "SNR", "Signal", "Noise", "MAC Address", "Missed"}));
    EXPECT_EQ(Grid().RowSel(), 0);
    EXPECT_FALSE(Grid().HighLight());
    EXPECT_EQ(scan.calls, calls) << "nothing is asked of the device";

    // After clearing, Mast-North comes back as a new row: blank Missed and this refresh's -48,
    // leaving SNR 47 rather than the 45 from before the clear.
    HearTwo();
    EXPECT_EQ(Rows(), std::vector<std::string>({"Online|Mast-North|47|-48|-95|02:00:00:00:00:01|",
                                            "Online|Mast-South|28|40|12|02:00:00:00:00:02|"}));
}

TEST_F(PeerListTest, RefreshesComeFirstSoonThenAPeriodApartAndNeverOverlap)
{
    // As the program opens it: first after 100 ms, then 2000 ms after each start.
    Open(ListRefreshTimings{});
    // Default timings, as the program opens the window.
    EXPECT_TRUE(window->trmSendUDP().Enabled());
    EXPECT_EQ(window->trmSendUDP().Interval(), 100);
    EXPECT_EQ(window->trmExiting().Interval(), 100);
    EXPECT_FALSE(window->trmExiting().Enabled());
    ASSERT_TRUE(WaitUntil([this] { return scan.calls == 1 && scan.replied; }, 3000));
    EXPECT_TRUE(window->trmSendUDP().Enabled());
    // The period counts from each refresh's start, so the time the request took comes off the 2000
    // ms; the test allows up to 1000 ms of it.
    EXPECT_LE(window->trmSendUDP().Interval(), 2000);
    EXPECT_GE(window->trmSendUDP().Interval(), 1000);
    window.reset();

    // Requests slower than the period: the next starts only when the previous has returned.
    ListRefreshTimings fast;
    fast.firstRefresh = 5;
    fast.refreshPeriod = 10;
    fast.exitRetry = 10;
    // The first part already made a call, so the count starts again.
    scan.calls = 0;
    scan.waitMs = 60;
    Open(fast);
    ASSERT_TRUE(WaitUntil([this] { return scan.calls >= 4; }, 5000));
    // Each request waits 60 ms against a 10 ms period, so ticks fall during a request; a peak of 1
    // over at least four calls shows none of them started a second one.
    EXPECT_EQ(scan.mostAtOnce, 1);
}

// A refresh that skips its turn (another request is on the wire) asked the unit nothing: no row
// counts a miss for it, and the next refresh comes soon, not a period later.
TEST_F(PeerListTest, ASkippedRefreshCountsNoMissAndIsTriedAgainSoon)
{
    const Peer_Network a = Peer("A", -40, -90, "MAC-A");
    ListRefreshTimings timings = ManualTicks();
    // Half the period makes the short retry interval distinguishable from the period.
    timings.firstRefresh = timings.refreshPeriod / 2;
    Open(timings);
    Refresh({a});
    const std::vector<std::string> heard{"Online|A|50|-40|-90|MAC-A|"};
    ASSERT_EQ(Rows(), heard);
    // Five turns return nullopt: calls does not move and the Missed cell stays blank.
    scan.skips = 5;
    for (int i = 0; i < 5; ++i)
        window->trmSendUDP_Timer();
    EXPECT_EQ(Rows(), heard) << "a skipped refresh was counted as a miss";
    // After a skipped turn the timer is set to firstRefresh, not refreshPeriod.
    EXPECT_EQ(window->trmSendUDP().Interval(), timings.firstRefresh);
    EXPECT_TRUE(window->trmSendUDP().Enabled());
    Refresh({});
    EXPECT_EQ(Rows(), std::vector<std::string>{"Online|A|50|-40|-90|MAC-A|1"}) << "a refresh made counts its miss";
}

TEST_F(PeerListTest, ACloseWhileARefreshWaitsHappensAtTheFirstExitTickAfterTheReply)
{
    // Each of these closes is tried while a refresh is still waiting for its reply.
    const std::vector<std::pair<const char*, std::function<void()>>> closes{
        {"the close box", [this] { window->close(); }},
        {"Cancel", [this] { window->cmdCancel->click(); }},
        {"Select", [this] { window->cmdSelect->click(); }},
        {"Enter", [this] { QTest::keyClick(&Grid(), Qt::Key_Return); }},
    };
    for (const auto& entry : closes) {
        const char* const what = entry.first;
        const std::function<void()>& close = entry.second;  // a plain name: the lambdas below capture it
        SCOPED_TRACE(what);
        // scan is reset so calls, replied and mostAtOnce start fresh; the Open below replaces the
        // window from the previous pass.
        scan = {};
        scan.waitMs = 200;
        scan.lists = {{Peer("Mast-North", -48, -95, "02:00:00:00:00:01")}};
        bool putOff = false;
        bool ownerBlocked = false;
        scan.duringScan = [&] {
            // The close comes 20 ms into the 200 ms wait; putOff records that it was deferred:
            // still shown, not unloaded, exiting flag set, refresh timer stopped, exit timer
            // running.
            QTimer::singleShot(20, window.get(), [&] {
                close();
                putOff = window->isVisible() && !window->Unloaded() && window->mblnExiting &&
                         !window->trmSendUDP().Enabled() && window->trmExiting().Enabled();
                // WindowEnabled(owner) false here shows the list blocks its owner while open.
                ownerBlocked = !vl::app::WindowEnabled(owner);
            });
        };
        ListRefreshTimings timings = ManualTicks();
        timings.firstRefresh = 10;
        Open(timings);
        int exitTicksBeforeReply = 0;
        int exitTicksAfterReply = 0;
        bool closedAtFirstTickAfterReply = false;
        // Counting exit-timer ticks either side of the reply: exactly one after the reply, with
        // the window already unloaded at it, means the close completed at the first retry once the
        // refresh returned.
        QObject::connect(&window->trmExiting(), &VBTimer::Timer, window.get(), [&] {
            if (!scan.replied) {
                ++exitTicksBeforeReply;
                return;
            }
            if (++exitTicksAfterReply == 1)
                closedAtFirstTickAfterReply = window->Unloaded();
        });

        ASSERT_TRUE(WaitUntil([this] { return window->Unloaded(); }, 3000));
        scan.duringScan = nullptr;
        EXPECT_TRUE(putOff);
        EXPECT_TRUE(ownerBlocked) << "the main window is blocked while the list is open";
        EXPECT_GE(exitTicksBeforeReply, 1) << "the close was retried while the refresh waited";
        EXPECT_EQ(exitTicksAfterReply, 1);
        EXPECT_TRUE(closedAtFirstTickAfterReply);
        // Header plus Mast-North: the waiting refresh finished filling the grid before the window
        // closed.
        EXPECT_EQ(Grid().Rows(), 2) << "the refresh finished with the grid";
        EXPECT_EQ(scan.calls, 1) << "no refresh starts once a close has begun";
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->mblnExiting);
        EXPECT_FALSE(window->trmSendUDP().Enabled());
        EXPECT_FALSE(window->trmExiting().Enabled());
        EXPECT_TRUE(vl::app::WindowEnabled(owner));
        EXPECT_EQ(Pick(Selected()), Pick(before)) << "no row was chosen";

        // Opened again, the window starts empty and refreshes again.
        scan.waitMs = 0;
        // The same window object is shown again; its grid is back to the header, and firstRefresh
        // of 10 ms brings the second request.
        window->show();
        EXPECT_EQ(Grid().Rows(), 1);
        ASSERT_TRUE(WaitUntil([this] { return scan.calls == 2 && scan.replied; }, 3000));
        window->cmdCancel->click();
        EXPECT_TRUE(window->Unloaded());
    }
}

TEST_F(PeerListTest, CaptionsHeadersAndColumnsAreWhole)
{
    frmSelectPeerNetwork& w = Open();
    // Bridge-Yard-East is heard once and then left out four times, so it ends as the Offline row
    // 2, giving the longest texts in Status, Peer Name and Missed for the width checks.
    Refresh({Peer("Mast-North", -48, -95, "02:56:58:00:01:01"), Peer("Bridge-Yard-East", 40, 12, "02:56:58:00:01:02"),
             Peer("Pump House 3", 35, 8, "02:56:58:00:01:03")});
    for (int i = 0; i < 4; ++i)
        Refresh({Peer("Mast-North", -48, -95, "02:56:58:00:01:01"), Peer("Pump House 3", 33, 9, "02:56:58:00:01:03")});
    ASSERT_EQ(Grid().TextMatrix(2, 0), "Offline");
    // Lets pending layout run before geometry is measured.
    QCoreApplication::processEvents();

    EXPECT_EQ(w.windowTitle(), "Select Peer Network");
    // Icons are compared by their 16-pixel images, since QIcon has no equality.
    EXPECT_EQ(w.windowIcon().pixmap(16).toImage(), owner.windowIcon().pixmap(16).toImage());
    struct Button {
        QPushButton* button;
        const char* name;
        const char* caption;
        const char* tip;
    };
    for (const Button& b : {Button{w.cmdRescan, "cmdRescan", "Clear List", "Clears the list of networks to choose from."},
                            Button{w.cmdSelect, "cmdSelect", "Select", "Selects the highlighted network."},
                            Button{w.cmdCancel, "cmdCancel", "Cancel", "Cancels the selection process."}}) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(b.button->objectName(), b.name);
        EXPECT_EQ(b.button->text(), b.caption);
        EXPECT_EQ(b.button->toolTip(), b.tip);
        // With autoDefault off, Enter reaches the grid rather than pressing a button.
        EXPECT_FALSE(b.button->autoDefault()) << "Enter belongs to the grid";
        EXPECT_GE(b.button->width(), b.button->sizeHint().width());
        EXPECT_TRUE(w.rect().contains(b.button->geometry()));
        EXPECT_GE(b.button->y(), Grid().geometry().bottom());
    }

    struct Column {
        const char* header;
        int widthTwips;
        Qt::Alignment cells;
    };
    const Qt::Alignment centre = Qt::AlignCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // Widths in twips are minimums, converted with TwipsToPixels; each column must also fit its
    // header and every cell.
    const std::vector<Column> columns{{"Status", 800, centre}, {"Peer Name", 2200, left}, {"SNR", 600, centre},
                                      {"Signal", 600, centre}, {"Noise", 600, centre}, {"MAC Address", 1475, centre},
                                      {"Missed", 950, left}};
    ASSERT_EQ(Grid().Cols(), static_cast<int>(columns.size()));
    const QFontMetrics cell(Grid().font());
    for (int col = 0; col < Grid().Cols(); ++col) {
        const Column& c = columns[static_cast<std::size_t>(col)];
        SCOPED_TRACE(c.header);
        EXPECT_EQ(Grid().TextMatrix(0, col), c.header);
        const QVariant own = Grid().model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole);
        // A section with no alignment of its own uses the header's default; either way it must
        // read centred.
        EXPECT_EQ(own.isValid() ? Qt::Alignment(own.toInt()) : Grid().horizontalHeader()->defaultAlignment(), centre);
        EXPECT_GE(Grid().columnWidth(col), TwipsToPixels(c.widthTwips));
        EXPECT_GE(Grid().columnWidth(col), Grid().horizontalHeader()->sectionSizeHint(col));
        for (int row = 1; row < Grid().Rows(); ++row) {
            EXPECT_EQ(Grid().item(row - 1, col)->textAlignment(), static_cast<int>(c.cells));
            // Every cell's text plus a 4-pixel margin must fit within its column.
            EXPECT_LE(cell.horizontalAdvance(Grid().TextMatrix(row, col)) + 4, Grid().columnWidth(col));
        }
    }
    EXPECT_EQ(Grid().horizontalScrollBar()->maximum(), 0) << "every column is in view";
    ClickRow(1);
    // A screenshot is saved only when VL_SCREENSHOT_DIR is set.
    const QString path = qEnvironmentVariable("VL_SCREENSHOT_DIR");
    if (!path.isEmpty())
        w.grab().save(path + QStringLiteral("/frmSelectPeerNetwork.png"));
}

}  // namespace
}  // namespace vl::test
