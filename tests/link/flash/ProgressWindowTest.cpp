/*
 * Checks the progress window frmProgress. The window is a four-column task table (marker, task,
 * status and expected time), with a progress bar below it and a line shown when the unit does not
 * answer. AddNewRow adds a task with its expected time in milliseconds. UpdateRow sets a row's
 * status text and marker, and it starts or stops the timer that advances the bar. Layout is
 * checked both in twips and in pixels; Px converts twips to pixels at the window's layout scale,
 * with 15 twips to a pixel at scale 1, rounded up.
 */
#include "FlashTestHelpers.h"

#include "controller/frmProgress.h"

#include "platform/VBTimer.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vl::link::frmProgress;
using vl::test::WaitUntil;

QString Cell(const frmProgress& w, int row, int column)
{
    // A cell without an item reads as empty text, so a status never set compares equal to "".
    const QTableWidgetItem* item = w.flxVL()->item(row, column);
    return item ? item->text() : QString();
}

// For example, 1530 twips at scale 1.5 give ceil(153.0) = 153 pixels.
int Px(const frmProgress& w, int twips) { return static_cast<int>(std::ceil(twips * w.LayoutScale() / 15.0)); }

class EventCounter : public QObject {
public:
    EventCounter(QEvent::Type type, int& count) : m_type(type), m_count(count) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++m_count;
        // Returning false lets the window still handle each event it counts.
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

void AddSettingsWriteRows(frmProgress& w)
{
    w.AddNewRow("Checking for connection", 1000);
    w.AddNewRow("Erasing parameter blocks", 11000);
    w.AddNewRow("Programing parameters", 4500);
    w.AddNewRow("Requesting reboot", 2000);
}

// The settings write's rows, its first two tasks done and the third active.
void ProgramParameters(frmProgress& w)
{
    AddSettingsWriteRows(w);
    w.UpdateRow(0, frmProgress::Row_Complete);
    w.UpdateRow(1, frmProgress::Row_Complete);
    w.UpdateRow(2, frmProgress::Row_Active);
}

TEST(ProgressWindowTest, LoadsEmptyAndTopmostAndGrowsByOneRowHeightPerTask)
{
    frmProgress w;
    EXPECT_EQ(w.windowTitle(), "Progress...");
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.RowCount(), 0);
    EXPECT_EQ(w.flxVL()->rowCount(), 0);
    // With no rows, the window is 1080 twips high and the grid is 360. The bar sits 90 twips below
    // the grid, at 450.
    EXPECT_EQ(w.WindowHeightTwips(), 1080);
    EXPECT_EQ(w.GridHeightTwips(), 360);
    EXPECT_EQ(w.ProgressTopTwips(), 450);
    const QStringList headers{"", "Task", "Status", "Time"};
    const int widths[] = {300, 2400, 810, 800};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(w.flxVL()->horizontalHeaderItem(c)->text(), headers[c]);
        EXPECT_EQ(w.flxVL()->horizontalHeaderItem(c)->textAlignment(), Qt::AlignCenter);
        EXPECT_EQ(w.flxVL()->columnWidth(c), Px(w, widths[c]));
    }
    EXPECT_EQ(w.prbFlash()->minimum(), 0);
    EXPECT_EQ(w.prbFlash()->maximum(), 100);

    AddSettingsWriteRows(w);
    EXPECT_EQ(w.RowCount(), 4);
    // Each row adds 270 twips: four rows give a grid of 360 + 4 × 270 = 1440 and a window of 1080
    // + 1080 = 2160, and they put the bar at 1440 + 90 = 1530.
    EXPECT_EQ(w.WindowHeightTwips(), 2160);
    EXPECT_EQ(w.GridHeightTwips(), 1440);
    EXPECT_EQ(w.ProgressTopTwips(), 1530);
    EXPECT_EQ(w.prbFlash()->y(), Px(w, 1530));
    EXPECT_GE(w.prbFlash()->y(), w.flxVL()->geometry().bottom());
    EXPECT_GE(w.height(), w.prbFlash()->geometry().bottom());
    EXPECT_EQ(Cell(w, 1, 1), "Erasing parameter blocks");
    EXPECT_EQ(Cell(w, 1, 2), "");
    // The time column shows the expected milliseconds as plain digits.
    EXPECT_EQ(Cell(w, 1, 3), "11000");
    EXPECT_EQ(w.RowMarker(1), 0);
}

// Every text of the window fits its cell at the font in use, whatever the layout scale.
TEST(ProgressWindowTest, NoTextIsClipped)
{
    frmProgress w;
    AddSettingsWriteRows(w);
    w.AddNewRow("A task text longer than any the component adds", 18000);
    w.UpdateRow(1, frmProgress::Row_Complete);
    QTableWidget* grid = w.flxVL();
    const QFontMetrics cell(grid->font());
    const QFontMetrics header(grid->horizontalHeader()->font());
    for (int c = 0; c < 4; ++c) {
        // The 8-pixel allowance leaves room for the cell's padding around each text.
        EXPECT_LE(header.horizontalAdvance(grid->horizontalHeaderItem(c)->text()) + 8, grid->columnWidth(c)) << c;
        for (int r = 0; r < grid->rowCount(); ++r)
            EXPECT_LE(cell.horizontalAdvance(Cell(w, r, c)) + 8, grid->columnWidth(c)) << r << "," << c;
    }
    // All three status texts are measured, including those that no row shows at this point.
    for (const char* status : {"Active", "Complete", "Failure"})
        EXPECT_LE(cell.horizontalAdvance(status) + 8, grid->columnWidth(2)) << status;
    EXPECT_GE(grid->rowHeight(0), cell.height() + 2);
    EXPECT_GE(grid->horizontalHeader()->height(), header.height() + 2);
    EXPECT_LE(grid->geometry().right(), w.width());
    EXPECT_GE(grid->height(), grid->horizontalHeader()->height() + grid->rowCount() * grid->rowHeight(0));
}

// The line saying that the unit does not answer comes below the bar, whole at the font in use,
// with the window a line higher and as wide as before, and goes again. With VL_SCREENSHOT_DIR set
// the window with the line is saved there as a picture (run under Xvfb to see a user's fonts).
TEST(ProgressWindowTest, TheNoAnswerLineComesBelowTheBarWholeAndGoesAgain)
{
    frmProgress w;
    ProgramParameters(w);
    w.show();
    const QSize without = w.size();
    const QLabel* line = w.lblNoAnswer();
    EXPECT_FALSE(w.NoAnswerShown());
    EXPECT_FALSE(line->isVisible());

    w.ShowNoAnswer(true);
    EXPECT_TRUE(w.NoAnswerShown());
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "The VL does not answer. Please check its cable.");
    // The line adds 360 twips to the window's twips height.
    EXPECT_EQ(w.WindowHeightTwips(), 2160 + 360);
    EXPECT_EQ(w.width(), without.width());
    // The pixel height is taken from 2250 twips, which is 270 below the window's twips height.
    EXPECT_EQ(w.height(), Px(w, 2160 + 360 - 270));
    EXPECT_GT(line->y(), w.prbFlash()->geometry().bottom());
    EXPECT_GE(w.height(), line->geometry().bottom());
    EXPECT_LE(line->geometry().right(), w.width());
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
    EXPECT_GE(line->contentsRect().height(), line->fontMetrics().height());
    // The picture is saved only when the variable names a folder; otherwise this step is skipped.
    if (const QString folder = qEnvironmentVariable("VL_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(folder).filePath(QStringLiteral("progress-no-answer.png"))));
    }

    w.ShowNoAnswer(false);
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(w.WindowHeightTwips(), 2160);
    // Hiding the line restores the exact size the window had before it was shown.
    EXPECT_EQ(w.size(), without);
}

struct IntervalCase {
    qint32 expectedMs;
    int interval;
};

TEST(ProgressWindowTest, ActiveRunsTheBarAtATenthOfTheExpectedTimeRoundedHalfToEven)
{
    // Interval = expected ms / 10, rounded half to even: 1005 gives 100.5, which rounds to 100;
    // 1015 gives 101.5, which rounds to 102; 25 gives 2.5, which rounds to 2; 5 gives 0.5, which
    // rounds to 0.
    const IntervalCase cases[] = {{11000, 1100}, {1005, 100}, {1015, 102}, {1016, 102}, {15, 2}, {25, 2},
                                  {5, 0},        {4, 0},      {0, 0}};
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.expectedMs);
        frmProgress w;
        w.AddNewRow("Erasing Flash", c.expectedMs);
        EXPECT_TRUE(w.UpdateRow(0, frmProgress::Row_Active));
        EXPECT_EQ(Cell(w, 0, 2), "Active");
        EXPECT_EQ(w.RowMarker(0), 1);
        EXPECT_EQ(w.tmrFlash()->Interval(), c.interval);
        // The timer is enabled even when its interval is 0.
        EXPECT_TRUE(w.tmrFlash()->Enabled());
        EXPECT_EQ(w.prbFlash()->value(), 0);
    }
}

TEST(ProgressWindowTest, TheBarAdvancesByTenAndStartsAgainAfterFullUntilComplete)
{
    frmProgress w;
    w.AddNewRow("Programming Flash", 100);  // a tick every 10 ms
    QList<int> values;
    QObject::connect(w.prbFlash(), &QProgressBar::valueChanged, [&](int v) { values << v; });
    w.UpdateRow(0, frmProgress::Row_Active);
    // With 100 ms expected, the timer ticks every 10 ms; each tick adds 10, and after 100 the bar
    // goes back to 0.
    ASSERT_TRUE(WaitUntil([&] { return values.size() >= 13; }));
    // Starting from 0: ten steps to full, then 0 and on from 10.
    EXPECT_EQ(values.mid(0, 13), (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0, 10, 20}));

    w.UpdateRow(0, frmProgress::Row_Complete);
    EXPECT_EQ(Cell(w, 0, 2), "Complete");
    EXPECT_EQ(w.RowMarker(0), 2);
    EXPECT_FALSE(w.tmrFlash()->Enabled());
    // Completing a row stops the timer and sets its interval to 0, and the bar keeps the value it
    // had.
    EXPECT_EQ(w.tmrFlash()->Interval(), 0);
    const int kept = w.prbFlash()->value();
    vl::Delay(50);
    EXPECT_EQ(w.prbFlash()->value(), kept);
}

TEST(ProgressWindowTest, AnExpectedTimeOfZeroLeavesTheBarStill)
{
    frmProgress w;
    w.AddNewRow("Checking for connection", 0);
    QList<int> values;
    QObject::connect(w.prbFlash(), &QProgressBar::valueChanged, [&](int v) { values << v; });
    w.UpdateRow(0, frmProgress::Row_Active);
    // Although an interval of 0 still enables the timer, the bar sees no change within 50 ms.
    vl::Delay(50);
    EXPECT_EQ(Cell(w, 0, 2), "Active");
    EXPECT_TRUE(values.isEmpty());
    EXPECT_EQ(w.prbFlash()->value(), 0);
}

TEST(ProgressWindowTest, FailureClearsTheOtherRowsAndActiveAgainRestartsFromZero)
{
    frmProgress w;
    ProgramParameters(w);
    ASSERT_TRUE(w.tmrFlash()->Enabled());
    // A failure clears the marker and the status of every other row, and it stops the timer.
    w.UpdateRow(2, frmProgress::Row_Failure);
    for (int r : {0, 1, 3}) {
        EXPECT_EQ(w.RowMarker(r), 0) << r;
        EXPECT_EQ(Cell(w, r, 2), "") << r;
        EXPECT_EQ(Cell(w, r, 1).isEmpty(), false) << r;  // the task and time stay
    }
    EXPECT_EQ(w.RowMarker(2), 3);
    EXPECT_EQ(Cell(w, 2, 2), "Failure");
    EXPECT_FALSE(w.tmrFlash()->Enabled());

    w.prbFlash()->setValue(70);
    // Making the row active again sets the bar from 70 back to 0, and restarts the timer at 4500 /
    // 10 = 450 ms.
    w.UpdateRow(2, frmProgress::Row_Active);
    EXPECT_EQ(Cell(w, 2, 2), "Active");
    EXPECT_EQ(w.RowMarker(2), 1);
    EXPECT_EQ(w.prbFlash()->value(), 0);
    EXPECT_TRUE(w.tmrFlash()->Enabled());
    EXPECT_EQ(w.tmrFlash()->Interval(), 450);
}

TEST(ProgressWindowTest, RowsThatWereNotAddedAndUnknownStatusesChangeNothing)
{
    frmProgress w;
    w.AddNewRow("Requesting reboot", 2000);
    w.UpdateRow(0, frmProgress::Row_Complete);
    // UpdateRow returns false for rows that were never added, and true for a known row even when
    // the status is unknown (7 or 0), which leaves that row unchanged.
    EXPECT_FALSE(w.UpdateRow(1, frmProgress::Row_Failure));
    EXPECT_FALSE(w.UpdateRow(-1, frmProgress::Row_Active));
    EXPECT_TRUE(w.UpdateRow(0, 7));
    EXPECT_TRUE(w.UpdateRow(0, 0));
    EXPECT_EQ(Cell(w, 0, 2), "Complete");
    EXPECT_EQ(w.RowMarker(0), 2);
    EXPECT_FALSE(w.tmrFlash()->Enabled());
}

TEST(ProgressWindowTest, MarkerPicturesDifferAndAreDrawn)
{
    // Marker pictures 1, 2 and 3 belong to Active, Complete and Failure, and are drawn here at 14
    // pixels.
    const QImage active = frmProgress::MarkerPicture(1, 14).toImage();
    const QImage complete = frmProgress::MarkerPicture(2, 14).toImage();
    const QImage failure = frmProgress::MarkerPicture(3, 14).toImage();
    EXPECT_NE(active, complete);
    EXPECT_NE(complete, failure);
    EXPECT_NE(active, failure);
    EXPECT_GT(qAlpha(active.pixel(7, 7)), 0);
    EXPECT_EQ(qAlpha(active.pixel(0, 0)), 0);  // a disc, transparent in the corners
}

TEST(ProgressWindowTest, TakesTheFocusBackWhenItLosesIt)
{
    frmProgress w;
    w.AddNewRow("Erasing Flash", 7000);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return w.isActiveWindow(); }));
    int losses = 0;
    EventCounter counter(QEvent::WindowDeactivate, losses);
    w.installEventFilter(&counter);
    QWidget other;
    other.show();
    other.activateWindow();
    // The window must first be seen losing the focus, so that the last check is not met by a
    // window that never lost it.
    ASSERT_TRUE(WaitUntil([&] { return losses > 0; }));
    EXPECT_TRUE(WaitUntil([&] { return w.isActiveWindow() && !other.isActiveWindow(); }));
}

}  // namespace
