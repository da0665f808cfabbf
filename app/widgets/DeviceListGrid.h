#pragma once

#include <QStringList>
#include <QTableWidget>

#include <functional>

namespace vl::app {

// The device list's grid, addressed as a grid with one fixed header row: row 0 is the header,
// data rows are 1 to Rows() - 1 (table row r - 1). The selected rows run from Row() down to
// RowSel(), whichever way the operator dragged; Row() is 0 while no data row is selected.
//
// Two selection kinds: one whole row at a time (a click selects the row under it, a header click
// selects nothing), or a free block of cells in which a header click selects the whole column.
// The highlight can be switched off: the selection then stays but is not shown.
class DeviceListGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit DeviceListGrid(int columns, QWidget* parent = nullptr);

    int Rows() const { return rowCount() + 1; }
    int Cols() const { return columnCount(); }

    // The top and the bottom selected row; 0 when no data row is selected.
    int Row() const;
    int RowSel() const;

    // Selects `row` across all columns and makes it the current row; row 0 selects nothing. The
    // view does not move: a scan that re-selects the operator's device after a sort leaves the
    // list where the operator scrolled it.
    void SelectRow(int row);
    // SelectRow, then scrolls the row into view: for a selection the operator asked for.
    void SelectAndShowRow(int row);

    // Row 0 reads and writes the header.
    QString TextMatrix(int row, int col) const;
    void set_TextMatrix(int row, int col, const QString& text);

    // Removes every data row.
    void ClearRows();
    // Appends a data row with `texts`, each cell aligned and coloured as given.
    void AddRow(const QStringList& texts, const std::function<Qt::Alignment(int col)>& alignment,
                const QColor& foreground);

    bool HighLight() const { return m_highLight; }
    void set_HighLight(bool on);

    bool WholeColumnSelection() const { return m_blockSelection; }
    void set_WholeColumnSelection(bool on);

    // The current selection is whole columns a header click made, not rows the operator chose:
    // set by a header press or a drag across the header, cleared by any other selection change.
    bool SelectionFromHeader() const { return m_selectionFromHeader; }

    // Reorders the data rows (cells keep their alignment and colour); stable.
    void SortRows(const std::function<bool(const QStringList& a, const QStringList& b)>& less);

    // The cell texts of data row `row`.
    QStringList RowTexts(int row) const;

signals:
    // A click on a cell (row >= 1) or on the header (row 0).
    void GridClicked(int mouseRow, int mouseCol);
    void GridDoubleClicked();
    void GridKeyPress(int keyAscii);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int SelectedTop() const;
    int SelectedBottom() const;

    QPalette m_shownPalette;  // the selection colours while the highlight is on
    bool m_highLight = true;
    bool m_blockSelection = false;
    bool m_selectionFromHeader = false;
};

}  // namespace vl::app
