#pragma once

#include "platform/ui/grid/StringGridModel.h"

#include <QHash>
#include <QMarginsF>
#include <QPageLayout>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <functional>

class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QTableView;

namespace ravel {

/// How StringGrid lays its cells out on paper.
struct StringGridPrintSettings {
    QString title;      // printed above the table on the first page
    QString pageHeader; // every page, top left
    QString pageFooter; // every page, bottom left; "%p" is the page number, "%n" the page count
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};
    bool fitToPageWidth = true;  // shrink wide tables to the paper width
    bool repeatFixedRows = true; // fixed rows head every page
    bool gridLines = true;
};

/// The cells of a StringGrid as a spreadsheet export needs them.
struct StringGridTable {
    int colCount = 0;
    int rowCount = 0;
    int fixedCols = 0;
    int fixedRows = 0;
    QVector<QStringList> cells; // cells[row][col]
    QVector<QRect> merges;      // x = column, y = row, width x height cells; only blocks larger than one cell
    QVector<int> colWidths;
    QVector<int> rowHeights;
    int defaultRowHeight = 0;
};

/// A grid of text cells with its own cell store: fixed leading rows and columns, per-cell objects, merged
/// cells, per-cell colours and alignment, sorting by a column, printing and export.
/// Cells are addressed (column, row) with the fixed rows and columns counted in.
class StringGrid : public QWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);
    ~StringGrid() override;

    int colCount() const;
    int rowCount() const;
    void setColCount(int n);
    void setRowCount(int n);
    int fixedCols() const;
    int fixedRows() const;
    void setFixedCols(int n);
    void setFixedRows(int n);
    void setEditable(bool on);

    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    QVariant object(int col, int row) const;
    void setObject(int col, int row, const QVariant& object);
    /// Empties every cell, the fixed ones too when keepFixed is false; merges and sizes stay.
    void clearCells(bool keepFixed = false);
    void insertRows(int row, int count = 1);
    void removeRows(int row, int count = 1);
    /// Index of the first row at or after `from` whose cell in `col` equals text, -1 when none.
    int findRow(int col, const QString& text, int from = 0) const;

    /// Joins the block into one cell shown by its top-left (base) cell; an overlapping older block is split.
    void mergeCells(int col, int row, int width, int height);
    void splitCells(int col, int row);
    void clearMerges();
    /// The block the cell belongs to, or the cell alone.
    QRect cellBlock(int col, int row) const;
    bool isBaseCell(int col, int row) const;
    const QVector<QRect>& merges() const { return m_merges; }

    /// Makes rows headRow .. headRow + span - 1 one group headed by headRow; a collapsed group shows its
    /// head only. A click on column 0 of the head toggles it. Groups move with inserted and removed rows
    /// and are dropped by a sort. An older group that overlaps the new one is dropped.
    void addRowGroup(int headRow, int span);
    void clearRowGroups();
    void setGroupExpanded(int headRow, bool expanded);
    void setAllGroupsExpanded(bool expanded);
    bool isGroupExpanded(int headRow) const;
    /// The head row of the group the row belongs to, -1 when it is in none.
    int groupHeadOf(int row) const;
    int rowGroupCount() const { return static_cast<int>(m_groups.size()); }
    bool isRowShown(int row) const;

    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    int defaultRowHeight() const;
    void setDefaultRowHeight(int height);
    void setColHidden(int col, bool hidden);
    bool isColHidden(int col) const;
    /// Fits every column to its widest text (merged blocks aside) among the fixed rows and, when maxRows is
    /// not negative, the first maxRows rows below them.
    void autoSizeColumns(int minWidth = 20, int maxWidth = 600, int maxRows = -1);
    /// Widens the column to its widest text among all rows (bold cells measured bold, merged blocks aside),
    /// never beyond maxWidth; a column already wider keeps its width.
    void widenColumnToTexts(int col, int maxWidth = 600);

    void setColAlignment(int col, Qt::Alignment a);
    Qt::Alignment colAlignment(int col) const;
    void setCellAlignment(int col, int row, Qt::Alignment a);
    void setCellColor(int col, int row, const QColor& background);
    void setCellFontColor(int col, int row, const QColor& color);
    void setCellBold(int col, int row, bool bold);
    void setFixedColor(const QColor& color);

    /// A picture of a cell, drawn in its middle over its text; a null pixmap for none.
    using CellPicture = std::function<QPixmap(int col, int row)>;
    /// The column's cells show the pictures the function gives, on the screen and on paper alike (the
    /// kind of an operation row); an empty function takes them away.
    void setColumnPictures(int col, CellPicture picture);

    /// Sorts the rows below the fixed ones by the column: numbers by value, dates "dd.MM.yyyy" by date,
    /// other texts in the locale's order; equal keys keep their order. Merges move with nothing.
    void sortByColumn(int col, Qt::SortOrder order = Qt::AscendingOrder);
    int sortColumn() const { return m_sortCol; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    /// Title clicks (a click on a fixed row's cell) sort by that column, toggling the direction.
    void setSortOnTitleClick(bool on) { m_sortOnClick = on; }

    int currentCol() const;
    int currentRow() const;
    void setCurrentCell(int col, int row);
    /// Selected cells as (column, row) points, in row order.
    QVector<QPoint> selectedCells() const;
    /// Selects the block; with add the block joins what is selected, as a ctrl-drag does.
    void selectRect(const QRect& cells, bool add = false);

    StringGridPrintSettings& printSettings() { return m_print; }
    const StringGridPrintSettings& printSettings() const { return m_print; }
    void setPrintSettings(const StringGridPrintSettings& s) { m_print = s; }
    /// Prints every row and the visible columns with the print settings; answers the page count.
    int print(QPrinter* printer) const;
    /// A preview dialog bound to this grid; the caller runs it (modally) and owns it.
    QPrintPreviewDialog* createPrintPreview(QWidget* parent = nullptr);

    StringGridTable exportTable() const;

    QTableView* view() const { return m_view; }
    StringGridModel* model() const { return m_model; }

Q_SIGNALS:
    void cellClicked(int col, int row);
    void cellDoubleClicked(int col, int row);
    void currentCellChanged(int col, int row);
    void cellEdited(int col, int row);
    void groupToggled(int headRow, bool expanded);

private:
    struct RowGroup {
        int head = 0;
        int span = 1;
        bool expanded = true;
    };
    void applySpans();
    template <class Pred> void splitMergesWhere(Pred pred);
    void recountMergesEnd();
    void applyGroups();
    void recountGroupsEnd();
    RowGroup* groupAt(int headRow);
    int renderPages(QPainter* painter, QPrinter* printer) const;
    QPixmap pictureAt(int col, int row) const;
    // The widest text of the column's first rows plus its margin, at least minWidth; measured texts are
    // kept by weight (plain, bold) in measured.
    int textsWidth(int col, int rows, int minWidth, QHash<QString, int> (&measured)[2]) const;

    StringGridModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QVector<QRect> m_merges;
    int m_mergesEnd = 0; // the row after the lowest block
    // m_merges' indexes by top row, made when a cell's block is first asked for after a change.
    mutable QVector<int> m_mergeOrder;
    mutable int m_mergeMaxHeight = 0;
    mutable bool m_mergeOrderStale = false;
    QVector<RowGroup> m_groups;
    int m_groupsEnd = 0; // the row after the lowest group: a group from there on overlaps none
    StringGridPrintSettings m_print;
    QHash<int, CellPicture> m_pictures; // by column
    int m_sortCol = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sortOnClick = false;
};

} // namespace ravel
