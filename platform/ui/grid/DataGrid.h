#pragma once

#include "platform/ui/grid/DataGridColumn.h"
#include "platform/ui/grid/DataGridFeatures.h"
#include "platform/ui/grid/DataGridView.h"
#include "platform/ui/grid/DataSetModel.h"

#include <QFont>
#include <QHash>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

class QTableView;

namespace ravel {

class CellTyping;
class DataGridFooter;
class DataGridFrozenView;
class DataGridHeader;
class DataGridFilterCell;

/// The data grid over a ClientDataSet: multi-level titles with sort markers, a title-filter row, footer
/// rows, a key field that keeps the current record through sorting and filtering, multi-select, per-row
/// styles, a read-only mode, a rectangle of cells dragged with the mouse, frozen leading columns and a
/// column layout that the caller persists.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSet(ClientDataSet* ds);
    ClientDataSet* dataSet() const { return m_model->dataSet(); }

    // --- columns ----------------------------------------------------------------------------------------
    void setColumns(const QVector<DataGridColumn>& columns);
    /// A column for every visible field of the dataset. A grid given a dataset without columns does this
    /// itself and repeats it whenever the dataset reopens with other fields.
    void setFieldColumns();
    int addColumn(const DataGridColumn& column);
    int columnCount() const { return static_cast<int>(m_model->columns().size()); }
    const DataGridColumn& column(int i) const { return m_model->column(i); }
    /// Replaces a column's definition; width and visibility are applied too.
    void setColumn(int i, const DataGridColumn& column);
    /// Only whether a column's cells may be edited: nothing shown changes, nothing is redrawn or summed.
    void setColumnReadOnly(int i, bool on);
    /// Only the colour of a column's title; invalid: the header's.
    void setColumnTitleColor(int i, const QColor& color);
    int columnOfField(const QString& fieldName) const { return m_model->columnOfField(fieldName); }
    Field* columnField(int i) const { return m_model->field(i); }
    QString columnTitle(int i) const { return m_model->title(i); }
    void setColumnVisible(int i, bool visible);
    bool isColumnVisible(int i) const;
    /// A width set here or by the user stays, as does the definition's width of a flag column (upright
    /// title, check box); any other column starts at its definition's width and is fitted to its title,
    /// the texts of its rows on screen and its footers (never beyond MaxFittedWidth), and widens when rows
    /// with longer texts come or footers are shown.
    void setColumnWidth(int i, int width);
    /// A width read back from a stored layout: the column gets it and, unless its width is fixed, still
    /// widens to longer texts (a stored width does not tell the user's choice from a fit to the texts of
    /// its day, and a column fitted to empty cells then would cut every figure after).
    void restoreColumnWidth(int i, int width);
    int columnWidth(int i) const;
    /// Widens the fitted columns to the texts they show now: for an owner that changes how the fields
    /// show (their display formats) after the rows came.
    void refitColumns();
    static constexpr int MaxFittedWidth = 320;
    /// Display position of a column, from 0.
    int columnPosition(int i) const;
    /// Moves a column to a display position.
    void moveColumn(int i, int position);
    /// Visible columns in display order.
    QVector<int> visibleColumns() const;
    /// Caption levels of the deepest title.
    int titleLevelCount() const;
    /// The first n columns in display order (hidden ones counting) stay at the left while the others
    /// scroll; n <= 0 freezes none. The layout JSON leaves the count to the caller.
    void setFrozenColumns(int n);
    int frozenColumns() const { return m_frozenCount; }
    /// The view showing the frozen columns over the left edge; nullptr while none are frozen.
    QTableView* frozenView() const;

    // --- current row, selection -------------------------------------------------------------------------
    int currentRow() const;
    void setCurrentRow(int visibleRow);
    int currentColumn() const;
    void setCurrentColumn(int column);
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    /// Selected visible rows, ascending; none while a rectangle of cells is selected.
    QVector<int> selectedRows() const;
    /// The rectangle of cells dragged with the mouse: x are display positions (hidden columns counting),
    /// y visible rows; invalid when there is none. A click, a keyboard move, a new row selection or a
    /// reset of the rows drops it.
    QRect selectionRect() const { return m_rect; }
    /// Key field values of the selected rows; empty without a key field.
    QVector<Value> selectedKeys() const;
    void selectRows(const QVector<int>& visibleRows);
    void selectAllRows();
    void clearSelection();

    void setKeyField(const QString& fieldName) { m_keyField = fieldName; }
    const QString& keyField() const { return m_keyField; }
    /// Positions the dataset on the row whose key field matches (case-insensitive, partial); false if none.
    bool locateKey(const Value& key);
    /// The key field's value in the current row, Null without one.
    Value currentKey() const;

    void setReadOnly(bool on);
    bool readOnly() const { return m_model->readOnly(); }
    void setRowStyleFunction(DataSetModel::RowStyleFn fn) { m_model->setRowStyleFunction(std::move(fn)); }
    void setCellAlignFunction(DataSetModel::CellAlignFn fn) { m_model->setCellAlignFunction(std::move(fn)); }

    // --- sorting ----------------------------------------------------------------------------------------
    /// With auto sort (default) a title click sorts: a click on the sort column toggles its direction, on
    /// another column sorts by it alone; Ctrl-click adds the column as a further level (a second Ctrl-click
    /// turns it descending, a third drops it). Without it a click only emits titleClicked.
    void setAutoSort(bool on) { m_autoSort = on; }
    bool autoSort() const { return m_autoSort; }
    const QVector<DataGridSortKey>& sortKeys() const { return m_model->sortKeys(); }
    /// Shows the markers and, when apply is true, sorts the dataset by them through the features.
    void setSortKeys(const QVector<DataGridSortKey>& keys, bool apply = true);
    /// Sets the markers from the dataset's current index (columns of its fields, in index order).
    void sortMarkersFromIndex();

    // --- title filter -------------------------------------------------------------------------------------
    void setFilterRowVisible(bool on);
    bool filterRowVisible() const { return m_filterRow; }
    const DataGridFilter& columnFilter(int i) const { return m_model->column(i).filter; }
    /// Sets a column's filter; apply = true filters the dataset at once.
    void setColumnFilter(int i, const DataGridFilter& filter, bool apply = true);
    /// As if the user typed text into the column's filter cell and pressed Enter.
    void setFilterText(int i, const QString& text, bool apply = true);
    QString filterText(int i) const { return columnFilter(i).toText(); }
    void clearFilters(bool apply = true);
    /// The dataset filter the title row stands for, leaving out one column (-1: none): each column's
    /// condition followed by " AND ", the last "AND " cut off; "" without conditions.
    QString buildFilterText(int excludeColumn = -1) const;
    /// A condition the grid's owner keeps over the title row (the filter strip's): the dataset's filter is
    /// it and the title row's conditions together. Empty or "1=1": none. Applied by applyFilter.
    void setOuterFilter(const QString& text) { m_outerFilter = text; }
    const QString& outerFilter() const { return m_outerFilter; }
    /// The dataset filter of the outer condition and the title row, leaving out one column's (-1: none);
    /// "" for none.
    QString datasetFilterText(int excludeColumn = -1) const;
    /// Applies the outer condition and the filter row to the dataset through the features.
    void applyFilter();
    /// The value list of a column's filter drop-down.
    QStringList filterValues(int column);
    /// Opens a column's filter drop-down.
    void showFilterDropDown(int column);

    // --- footers
    // --------------------------------------------------------------------------------------------
    void setFooterRowCount(int rows);
    int footerRowCount() const;
    /// The footer rows' background; invalid: the window's.
    void setFooterColor(const QColor& color);
    QColor footerColor() const;
    void setFooter(int column, int row, const DataGridFooterCell& footer);
    /// Sums and counts follow the visible rows (recomputed after changes, when asked for).
    Value footerValue(int column, int row) const;
    QString footerText(int column, int row) const;
    /// Why a footer cell is blank where it sums (rows unlike in its alikeField); empty otherwise.
    QString footerTip(int column, int row) const;

    /// The height the grid asks of its layout: its titles, this many rows and its footers; 0 (default)
    /// asks what a plain table view does.
    void setRowsHint(int rows);
    QSize sizeHint() const override;

    // --- layout
    // ---------------------------------------------------------------------------------------------
    /// Column order, widths, visibility and the sort keys, as JSON.
    QByteArray saveLayout() const;
    /// Applies what matches by field name (else title); a malformed text changes nothing and answers false.
    bool restoreLayout(const QByteArray& layout);

    void setFeatures(std::shared_ptr<DataGridFeatures> features) { m_features = std::move(features); }
    DataGridFeatures& features() const;

    QTableView* view() const { return m_view; }
    DataGridHeader* header() const { return m_header; }
    DataSetModel* model() const { return m_model; }

Q_SIGNALS:
    /// Double click or Enter on a row.
    void rowActivated(int visibleRow);
    void currentRowChanged(int visibleRow);
    void titleClicked(int column, Qt::KeyboardModifiers modifiers);
    void sortChanged();
    /// The filter row changed; the text is buildFilterText().
    void titleFilterChanged(const QString& filterText);
    void selectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTitleClicked(int column, Qt::KeyboardModifiers mods);
    void followDataSetRow(int row);
    /// fit: the fitted columns widen to the rows on screen and the footers (rows that came anew).
    void applyColumnGeometry(bool fit = true);
    void columnsReplaced();
    void rebuildFilterCells();
    void enableFilterCells();
    void layoutFilterCells();
    void updateFooterOffset();
    /// The values of a summing footer's alikeField met over the rows when they differ; empty when alike.
    QStringList unlikeValues(const DataGridFooterCell& cell) const;
    int fittedWidth(int column) const;
    /// How many rows from the top one a fit measures: those the view shows.
    int fitRows() const;
    /// A text's width from its characters' advances (Latin, Cyrillic, figures), no shaping; others measured.
    int plainTextWidth(const QFontMetrics& fm, const QString& text) const;
    /// A title's or footer's width, measured once per text and font: every reset of the rows fits them.
    int shapedTextWidth(const QFontMetrics& fm, const QString& text) const;
    /// The measured widths kept are the view's font's: another font forgets them.
    void followViewFont() const;
    /// The width of a cell's text as the row shows it (in bold where the row style says so).
    int cellTextWidth(const QFontMetrics& fm, int row, int column) const;
    /// The width a column's footer texts need; 0 without footers.
    int footersWidth(int column) const;
    /// Widens the fitted columns (or the one given) to their footers' texts.
    void fitFooters(int only = -1);
    /// Widens the fitted columns to the texts of rows added or changed among those a user sees first.
    void widenToRows(int first, int last);
    void resizeSection(int column, int width);
    void relayoutColumns();
    bool isGridViewport(const QObject* o) const;
    /// The cell (display position, visible row) under a global point, from the frozen part or the main
    /// view; invalid outside the cells.
    QPoint cellAt(const QPoint& global) const;
    bool rectangleMouseEvent(QEvent* event);
    void selectRectangle(const QPoint& anchor, const QPoint& end);

    DataSetModel* m_model = nullptr;
    DataGridView* m_view = nullptr;
    CellTyping* m_typing = nullptr;
    DataGridFrozenView* m_frozen = nullptr;
    int m_frozenCount = 0;
    QRect m_rect;
    QPoint m_rectAnchor{-1, -1};
    QPoint m_rectEnd{-1, -1};
    bool m_selectingRect = false;
    DataGridHeader* m_header = nullptr;
    DataGridFooter* m_footer = nullptr;
    QVector<DataGridFilterCell*> m_filterCells;
    std::shared_ptr<DataGridFeatures> m_features;
    QString m_keyField;
    QString m_outerFilter;
    bool m_multiSelect = false;
    bool m_autoSort = true;
    bool m_filterRow = false;
    bool m_syncing = false;
    bool m_columnsReplaced = false;
    bool m_autoColumns = false; // columns made from the fields, not given by the owner
    QVector<bool> m_widthFixed; // by column: the width was given, restored or dragged, never fitted
    bool m_resizing = false;
    QVector<int> m_savedWidths;
    QVector<int> m_savedOrder; // logical index by visual position
    int m_columnBeforeReset = -1;
    int m_footerRows = 0;
    int m_rowsHint = 0;
    quint64 m_fittedRows = ~quint64(0); // the dataset's rows (rowsVersion) the columns were fitted to
    bool m_footersToFit = false;        // a fit of the columns to their footers is queued
    mutable bool m_footerDirty = true;
    // Character advances of the view's font, kept over every fit until the font changes.
    mutable QFont m_advanceFont;
    mutable std::vector<int> m_advances;
    mutable QHash<QString, int> m_shapedWidths;
    mutable QVector<QVector<Value>> m_footerCache;
    mutable quint64 m_footerVersion = 0; // the dataset's content the cache was worked out over
};

} // namespace ravel
