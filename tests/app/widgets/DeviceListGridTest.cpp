/*
 * Drives a shown DeviceListGrid with real mouse and key events and checks its row-and-column
 * interface, where row 0 is the header and data rows start at 1. The fixture fills a header and
 * five rows, one drawn in red. Each test then clicks, drags, sorts or toggles options and reads
 * back the current row, the selection span, whether the selection came from the header, the
 * palette and the emitted signals. Cell positions come from the view's own rects, so events land
 * where the grid drew its cells.
 */
#include "widgets/DeviceListGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vl::test {
namespace {

using vl::app::DeviceListGrid;

// Alignment callback for AddRow: it ignores the column and left-aligns every cell.
Qt::Alignment Left(int)
{
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A shown grid of three columns with the header "A", "B", "C" and `rows` data rows "r<n>c<m>".
class DeviceListGridTest : public ::testing::Test {
protected:
    // The grid must be sized and shown before cell rectangles are computed or mouse events are
    // sent to its viewport.
    void SetUp() override
    {
        grid.resize(400, 300);
        for (int col = 0; col < 3; ++col)
            grid.set_TextMatrix(0, col, QString(QChar('A' + col)));
        for (int row = 1; row <= 5; ++row)
            grid.AddRow({QStringLiteral("r%1c0").arg(row), QStringLiteral("r%1c1").arg(row), QStringLiteral("r%1c2").arg(row)},
                        Left, row == 2 ? QColor(255, 0, 0) : QColor(0, 0, 0));
        grid.show();
    }

    QPoint CellCentre(int row, int col) const
    {
        // Grid rows count the header as row 0 while the model holds data rows only, hence row - 1:
        // grid row 4 is model row 3.
        return grid.visualRect(grid.model()->index(row - 1, col)).center();
    }

    DeviceListGrid grid{3};
};

TEST_F(DeviceListGridTest, RowZeroIsTheHeaderAndDataRowsFollow)
{
    // Rows counts the header, so five data rows give 6.
    EXPECT_EQ(grid.Rows(), 6);
    EXPECT_EQ(grid.TextMatrix(0, 1), "B");
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "B");
    EXPECT_EQ(grid.TextMatrix(1, 0), "r1c0");
    EXPECT_EQ(grid.TextMatrix(5, 2), "r5c2");
    grid.set_TextMatrix(3, 1, "changed");
    // item() uses model numbering, so grid row 3 is item row 2.
    EXPECT_EQ(grid.item(2, 1)->text(), "changed");
    EXPECT_EQ(grid.TextMatrix(6, 0), "");  // past the last row reads nothing

    EXPECT_EQ(grid.Row(), 0);
    grid.SelectRow(3);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_EQ(grid.selectedItems().size(), 3);  // across every column
    // Selecting row 0, the header, clears the selection and leaves Row at 0.
    grid.SelectRow(0);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_TRUE(grid.selectedItems().isEmpty());

    // ClearRows removes only the data rows; the header text stays.
    grid.ClearRows();
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.TextMatrix(0, 2), "C");
}

TEST_F(DeviceListGridTest, RowModeClickSelectsTheRowAndHeaderClickSelectsNothing)
{
    QSignalSpy clicks(&grid, &DeviceListGrid::GridClicked);
    // A click in row mode selects the whole row and reports the grid row and column, here 4 and 2.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(4, 2));
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(grid.selectedItems().size(), 3);
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 4);
    EXPECT_EQ(clicks[0][1].toInt(), 2);

    const QHeaderView* header = grid.horizontalHeader();
    // Centre of section B inside the header's viewport.
    const QPoint onB(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onB);
    ASSERT_EQ(clicks.size(), 2);
    // A header click is reported as row 0 with its column, but it leaves the row selection and the
    // header flag unchanged.
    EXPECT_EQ(clicks[1][0].toInt(), 0);
    EXPECT_EQ(clicks[1][1].toInt(), 1);
    EXPECT_EQ(grid.Row(), 4);  // the selection stays
    EXPECT_EQ(grid.RowSel(), 4);
    EXPECT_FALSE(grid.SelectionFromHeader());
}

TEST_F(DeviceListGridTest, BlockModeGivesTheSameRowsWhicheverWayTheOperatorDrags)
{
    // Block mode: a drag down from row 3 to 5 and one up from 5 to 3 must both give Row 3 and
    // RowSel 5.
    grid.set_WholeColumnSelection(true);
    for (const bool upwards : {false, true}) {
        SCOPED_TRACE(upwards ? "upwards" : "downwards");
        grid.clearSelection();
        const QPoint from = CellCentre(upwards ? 5 : 3, 1);
        const QPoint to = CellCentre(upwards ? 3 : 5, 1);
        QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, from);
        // The move is built by hand so that it carries the held left button, which drag selection
        // reads.
        QMouseEvent move(QEvent::MouseMove, to, grid.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid.viewport(), &move);
        QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, to);
        EXPECT_EQ(grid.Row(), 3);
        EXPECT_EQ(grid.RowSel(), 5);
        EXPECT_FALSE(grid.SelectionFromHeader());
    }

    // A header click selects the whole column: every data row, marked as the header's.
    const QHeaderView* header = grid.horizontalHeader();
    // Five pixels into a section lands inside it whatever the section's width.
    const auto onHeader = [header](int col) {
        return QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2);
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onHeader(0));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.RowSel(), 5);
    EXPECT_TRUE(grid.SelectionFromHeader());
    // Sorts descending by column 0; the header flag must survive the reorder.
    grid.SortRows([](const QStringList& a, const QStringList& b) { return a[0] > b[0]; });
    EXPECT_TRUE(grid.SelectionFromHeader());  // reordering the rows keeps the selection as it was made

    // Rows chosen afterwards are the operator's again.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 1));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_FALSE(grid.SelectionFromHeader());

    // A drag across the header selects the columns it passes.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, onHeader(0));
    // Dragging from A to C across the header selects every data row again, still flagged as from
    // the header.
    QMouseEvent move(QEvent::MouseMove, onHeader(2), header->viewport()->mapToGlobal(onHeader(2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, onHeader(2));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.RowSel(), 5);
    EXPECT_TRUE(grid.SelectionFromHeader());

    // Leaving block mode restores single selection and drops the header flag.
    grid.set_WholeColumnSelection(false);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(grid.SelectionFromHeader());
}

TEST_F(DeviceListGridTest, SortingMovesWholeRowsWithTheirColours)
{
    // Sorted descending on column 0, "r5c0" comes first, and the red row r2 lands at grid row 4,
    // which is item row 3, with all three cells still red.
    grid.SortRows([](const QStringList& a, const QStringList& b) { return a[0] > b[0]; });
    EXPECT_EQ(grid.TextMatrix(1, 0), "r5c0");
    EXPECT_EQ(grid.TextMatrix(4, 2), "r2c2");
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(grid.item(3, col)->foreground().color(), QColor(255, 0, 0));  // row "r2" is now row 4
    EXPECT_EQ(grid.item(0, 0)->foreground().color(), QColor(0, 0, 0));

    // Equal keys keep their order.
    grid.SortRows([](const QStringList&, const QStringList&) { return false; });
    EXPECT_EQ(grid.TextMatrix(1, 0), "r5c0");
}

TEST_F(DeviceListGridTest, HighlightOffHidesTheSelectionWithoutDroppingIt)
{
    grid.SelectRow(2);
    const QColor shown = grid.palette().color(QPalette::Active, QPalette::Highlight);
    // Turning highlight off paints it in the base colour while keeping the selected row; turning
    // it on restores the colour saved before.
    grid.set_HighLight(false);
    EXPECT_EQ(grid.palette().color(QPalette::Active, QPalette::Highlight),
              grid.palette().color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(grid.Row(), 2);
    grid.set_HighLight(true);
    EXPECT_EQ(grid.palette().color(QPalette::Active, QPalette::Highlight), shown);
}

TEST_F(DeviceListGridTest, EnterIsReportedAsKeyThirteen)
{
    QSignalSpy keys(&grid, &DeviceListGrid::GridKeyPress);
    QSignalSpy doubles(&grid, &DeviceListGrid::GridDoubleClicked);
    // Return and Enter both reach GridKeyPress, and the first carries code 13.
    QTest::keyClick(&grid, Qt::Key_Return);
    QTest::keyClick(&grid, Qt::Key_Enter);
    ASSERT_EQ(keys.size(), 2);
    EXPECT_EQ(keys[0][0].toInt(), 13);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    // The single click before the double click gives the press sequence a real double click has;
    // only one double-click signal may result.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    EXPECT_EQ(doubles.size(), 1);
}

}  // namespace
}  // namespace vl::test
