/*
 * Presents a QTableWidget as a grid with one fixed header row: grid row 0 is the horizontal header
 * and grid row r is table row r - 1. Each public method converts at its boundary: selection
 * queries add one, TextMatrix and set_TextMatrix subtract one, and click signals shift cell rows
 * and report header clicks as row 0. The constructor captures the palette that set_HighLight
 * restores, so it does so only after all other setup. Selection mode and the from-header flag are
 * kept together by set_WholeColumnSelection and the header signal handlers.
 */
#include "widgets/DeviceListGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <climits>
#include <vector>

namespace vl::app {

DeviceListGrid::DeviceListGrid(int columns, QWidget* parent)
    : QTableWidget(0, columns, parent)
{
    // Gives every column a header item, so that TextMatrix and set_TextMatrix on row 0 have an
    // item to read and write; without it a header write would be ignored.
    for (int col = 0; col < columns; ++col)
        setHorizontalHeaderItem(col, new QTableWidgetItem());
    verticalHeader()->hide();
    // Row heights follow the font; for a font 13 px high the minimum is 17 px and the default 19
    // px.
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Starts in whole-row, single selection, with the from-header flag cleared.
    set_WholeColumnSelection(false);
    // Captured after the setup above; these are the selection colours set_HighLight brings back.
    m_shownPalette = palette();

    // Table row 0 is grid row 1, so a click on the first data row reports row 1.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int col) { emit GridClicked(row + 1, col); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) { emit GridClicked(0, col); });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int, int) { emit GridDoubleClicked(); });

    // The table view selects the columns in its own handlers of these header signals, connected
    // before these: the flag is set after the selection change that clears it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { m_selectionFromHeader = false; });
    // In whole-row mode a header press leaves the flag false; only block selection records a
    // header selection.
    const auto markHeaderSelection = [this](int) { m_selectionFromHeader = m_blockSelection; };
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this, markHeaderSelection);
    connect(horizontalHeader(), &QHeaderView::sectionEntered, this, markHeaderSelection);
}

// INT_MAX stands for no selection and becomes -1, so Row() returns 0. For ranges over rows 3 to 5
// and 1 to 2, top is 1 and Row() is 2.
int DeviceListGrid::SelectedTop() const
{
    int top = INT_MAX;
    for (const QTableWidgetSelectionRange& range : selectedRanges())
        top = std::min(top, range.topRow());
    return top == INT_MAX ? -1 : top;
}

int DeviceListGrid::SelectedBottom() const
{
    // Starting at -1 makes an empty selection give -1, so RowSel() returns 0.
    int bottom = -1;
    for (const QTableWidgetSelectionRange& range : selectedRanges())
        bottom = std::max(bottom, range.bottomRow());
    return bottom;
}

int DeviceListGrid::Row() const
{
    return SelectedTop() + 1;
}

int DeviceListGrid::RowSel() const
{
    return SelectedBottom() + 1;
}

void DeviceListGrid::SelectRow(int row)
{
    // The old selection goes first, so only the new row ends up selected; a row outside 1 to
    // rowCount() leaves nothing selected and clears the current index.
    clearSelection();
    const bool inRange = row >= 1 && row <= rowCount();
    // A new current index scrolls to itself while auto-scroll is on (as Qt's own focus handling
    // does, it is switched off around the change).
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    // NoUpdate moves the current index without touching the selection; setRangeSelected below does
    // the selecting.
    selectionModel()->setCurrentIndex(inRange ? model()->index(row - 1, 0) : QModelIndex(),
                                      QItemSelectionModel::NoUpdate);
    setAutoScroll(autoScrolls);
    if (inRange)
        setRangeSelected(QTableWidgetSelectionRange(row - 1, 0, row - 1, columnCount() - 1), true);
}

void DeviceListGrid::SelectAndShowRow(int row)
{
    SelectRow(row);
    // The same range test as SelectRow: for row 0 or a row past the end nothing scrolls.
    if (row >= 1 && row <= rowCount())
        scrollTo(model()->index(row - 1, 0));
}

QString DeviceListGrid::TextMatrix(int row, int col) const
{
    // A missing item, such as a column or row out of range, reads as an empty string.
    const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    return cell ? cell->text() : QString();
}

void DeviceListGrid::set_TextMatrix(int row, int col, const QString& text)
{
    // A write to a missing cell is dropped; no item is created for it.
    QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
    if (cell)
        cell->setText(text);
}

void DeviceListGrid::ClearRows()
{
    // The selection is cleared before the rows go, so no stale ranges remain.
    clearSelection();
    setRowCount(0);
}

void DeviceListGrid::AddRow(const QStringList& texts, const std::function<Qt::Alignment(int col)>& alignment,
                            const QColor& foreground)
{
    // Appended at the bottom. Missing texts give empty cells through value(); texts beyond the
    // column count are ignored. The alignment callback is called once per column.
    const int row = rowCount();
    setRowCount(row + 1);
    for (int col = 0; col < columnCount(); ++col) {
        auto* cell = new QTableWidgetItem(texts.value(col));
        cell->setTextAlignment(alignment(col));
        cell->setForeground(foreground);
        setItem(row, col, cell);
    }
}

void DeviceListGrid::set_HighLight(bool on)
{
    m_highLight = on;
    // Off: Highlight takes the Base colour and HighlightedText the Text colour, so selected cells
    // look unselected. On: both come back from m_shownPalette. The Disabled group is left
    // unchanged.
    QPalette colours = palette();
    const QPalette& standard = m_shownPalette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight,
                         on ? standard.color(group, QPalette::Highlight) : colours.color(group, QPalette::Base));
        colours.setColor(group, QPalette::HighlightedText,
                         on ? standard.color(group, QPalette::HighlightedText) : colours.color(group, QPalette::Text));
    }
    setPalette(colours);
}

void DeviceListGrid::set_WholeColumnSelection(bool on)
{
    m_blockSelection = on;
    m_selectionFromHeader = false;
    // A mode change resets the from-header flag, since the selection kind it described no longer
    // applies.
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setSelectionMode(on ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
}

void DeviceListGrid::SortRows(const std::function<bool(const QStringList& a, const QStringList& b)>& less)
{
    // The row's texts, the sort key, travel with the items taken out of it.
    struct Line {
        QStringList texts;
        QList<QTableWidgetItem*> cells;
    };
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(rowCount()));
    for (int row = 0; row < rowCount(); ++row) {
        Line line;
        // RowTexts takes a grid row, hence the +1.
        line.texts = RowTexts(row + 1);
        for (int col = 0; col < columnCount(); ++col)
            line.cells << takeItem(row, col);
        lines.push_back(std::move(line));
    }
    // stable_sort keeps rows that compare equal in their previous order.
    std::stable_sort(lines.begin(), lines.end(),
                     [&less](const Line& a, const Line& b) { return less(a.texts, b.texts); });
    for (int row = 0; row < rowCount(); ++row) {
        for (int col = 0; col < columnCount(); ++col)
            setItem(row, col, lines[static_cast<std::size_t>(row)].cells.value(col));
    }
}

QStringList DeviceListGrid::RowTexts(int row) const
{
    QStringList texts;
    for (int col = 0; col < columnCount(); ++col)
        texts << TextMatrix(row, col);
    return texts;
}

void DeviceListGrid::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter both report 13 and are accepted, so the table's own handling of them does
    // not run; every other key goes to QTableWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit GridKeyPress(13);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

}  // namespace vl::app
