/*
 * Turns what is selected in a grid into a sum or into tab-separated text, and sorts a grid's
 * dataset by a column. GridSelectionOf takes a snapshot of the selection, which the sum and text
 * functions then walk; their overloads accept a selection built elsewhere. A sort goes from
 * SortGridByColumn through SortCdsByField to SortByField, which replaces the dataset's index, and
 * FieldSortState reads the direction back from that index. Rectangles hold display positions of
 * columns, while the grid's column calls take logical indexes, so columnAt has to stand between
 * them.
 */
#include "core/grid/GridServices.h"

#include "core/grid/TValListDistinct.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/StringGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

using namespace ravel;

namespace {

const QString kTab = QStringLiteral("\t");
const QString kLineBreak = QStringLiteral("\r\n");

// The logical column at a display position; -1 outside the grid.
int columnAt(const DataGrid& grid, int position) {
    if (position < 0 || position >= grid.columnCount())
        return -1;
    // The two numberings part once a header section is moved: with logical column 3 dragged to the
    // front, position 0 gives 3.
    return grid.view()->horizontalHeader()->logicalIndex(position);
}

QString cellText(const DataGrid& grid, int row, int column) {
    return grid.model()->cellText(row, column);
}

} // namespace

// A valid rectangle takes precedence over selected rows. The kinds Columns and All are not
// produced here; they reach GridToText only in a selection the caller passes.
GridSelection GridSelectionOf(const DataGrid* grid) {
    GridSelection s;
    if (grid && grid->selectionRect().isValid()) {
        const QRect r = grid->selectionRect();
        s.kind = GridSelection::Kind::Rect;
        s.top = r.top();
        s.bottom = r.bottom();
        s.left = r.left();
        s.right = r.right();
        return s;
    }
    // A click selects the row it lands on; only a choice of several rows is a selection of records.
    if (grid && grid->multiSelect()) {
        s.rows = grid->selectedRows();
        if (s.rows.size() > 1)
            s.kind = GridSelection::Kind::Records;
        else
            s.rows.clear();
    }
    return s;
}

void EhGridColumnSum(DataGrid* grid, bool allowNonNumeric, Value& result) {
    EhGridColumnSum(grid, GridSelectionOf(grid), allowNonNumeric, result);
}

// The result is Null unless something numeric was found. Without a selection it is the current
// cell's value alone; with a rectangle it is the sum of its visible numeric cells. For a row
// holding 10, a name and 5, the result is 15 with allowNonNumeric and Null without it.
void EhGridColumnSum(DataGrid* grid, const GridSelection& selection, bool allowNonNumeric, Value& result) {
    result = Value();
    ClientDataSet* ds = grid ? grid->dataSet() : nullptr;
    if (!ds || !ds->active())
        return;
    try {
        if (selection.kind == GridSelection::Kind::None) {
            const int c = grid->currentColumn();
            const Field* f = grid->columnField(c);
            if (c >= 0 && grid->isColumnVisible(c) && f && f->isNumeric() && ds->currentRow() >= 0)
                result = ds->valueAt(ds->currentRow(), f->index()).toDouble();
            return;
        }
        // The other kinds select whole records or columns and give no sum, so the result stays
        // Null.
        if (selection.kind != GridSelection::Kind::Rect)
            return;
        double sum = 0;
        bool any = false;
        // The dataset may show fewer rows than the rectangle spans: with 10 visible rows, a bottom
        // of 12 stops after row 9.
        for (int row = selection.top; row <= selection.bottom && row < ds->visibleRowCount(); ++row) {
            for (int pos = selection.left; pos <= selection.right; ++pos) {
                const int c = columnAt(*grid, pos);
                if (c < 0)
                    return;
                if (!grid->isColumnVisible(c))
                    continue;
                const Field* f = grid->columnField(c);
                if (!f || !f->isNumeric()) {
                    if (allowNonNumeric)
                        continue;
                    result = Value();
                    return;
                }
                any = true;
                sum += ds->valueAt(row, f->index()).toDouble();
                result = sum;
            }
        }
        if (any)
            result = sum;
    } catch (const std::exception&) {
    }
}

// The grid must not be null, unlike in the dataset-based sum above. With nothing numeric selected
// the sum is 0.
double AdvGridColumnSum(const StringGrid* grid) {
    // The cells hold texts as shown or as typed; those that are no number count for nothing.
    const NumberParser numbers;
    double sum = 0;
    for (const QPoint& p : grid->selectedCells()) {
        double v = 0;
        if (numbers.readDouble(grid->cell(p.x(), p.y()), &v) == NumberParser::Status::Number)
            sum += v;
    }
    return sum;
}

QString GridToText(DataGrid* grid) {
    return GridToText(grid, GridSelectionOf(grid));
}

// The kind decides the line ends. A single cell has none, and a rectangle has them only between
// its lines, so pasting adds no blank row; records, titles, data rows and footers each end with
// one. Titles and footers are written only for Columns and All. Without an active dataset the text
// is empty.
QString GridToText(DataGrid* grid, const GridSelection& selection) {
    ClientDataSet* ds = grid ? grid->dataSet() : nullptr;
    if (!ds || !ds->active())
        return QString();
    const QVector<int> visible = grid->visibleColumns();
    auto recordLine = [&](int row, const QVector<int>& columns) {
        QStringList cells;
        for (int c : columns)
            cells.append(cellText(*grid, row, c));
        return cells.join(kTab);
    };
    QString out;
    switch (selection.kind) {
    case GridSelection::Kind::None: {
        const int c = grid->currentColumn();
        if (c >= 0 && grid->columnField(c) && ds->currentRow() >= 0)
            out = cellText(*grid, ds->currentRow(), c);
        break;
    }
    case GridSelection::Kind::Records:
        for (int row : selection.rows) {
            // Row numbers outside the rows now shown are skipped, not reported.
            if (row >= 0 && row < ds->visibleRowCount())
                out += recordLine(row, visible) + kLineBreak;
        }
        break;
    case GridSelection::Kind::Rect: {
        QStringList lines;
        for (int row = selection.top; row <= selection.bottom && row < ds->visibleRowCount(); ++row) {
            QString line;
            for (int pos = selection.left; pos <= selection.right; ++pos) {
                const int c = columnAt(*grid, pos);
                if (c < 0 || !grid->isColumnVisible(c))
                    continue;
                line += cellText(*grid, row, c);
                if (pos != selection.right)
                    line += kTab;
            }
            lines.append(line);
        }
        out = lines.join(kLineBreak);
        break;
    }
    case GridSelection::Kind::Columns:
    case GridSelection::Kind::All: {
        QVector<int> columns;
        // Walking the visible columns keeps their order whatever the order of the choice, and
        // drops chosen columns that are hidden.
        for (int c : visible) {
            if (selection.kind == GridSelection::Kind::All || selection.columns.contains(c))
                columns.append(c);
        }
        QStringList titles;
        for (int c : columns)
            titles.append(grid->columnTitle(c));
        out = titles.join(kTab) + kLineBreak;
        for (int row = 0; row < ds->visibleRowCount(); ++row)
            out += recordLine(row, columns) + kLineBreak;
        for (int f = 0; f < grid->footerRowCount(); ++f) {
            QStringList cells;
            for (int c : columns)
                cells.append(grid->footerText(c, f));
            out += cells.join(kTab) + kLineBreak;
        }
        break;
    }
    }
    return out;
}

QString GridToWideText(DataGrid* grid) {
    return GridToText(grid);
}

void ShowColumnValues(Field* field, const QString& caption) {
    ShowValListDistinct(field, caption);
}

// Returns 0 when the field is not the sort, 1 for descending and 2 for ascending. The index's
// whole field list is compared with the name, so an index over several fields gives 0 for each of
// them.
int FieldSortState(const Field* field) {
    const ClientDataSet* ds = field ? field->dataSet() : nullptr;
    const IndexDef* idx = ds ? ds->currentIndex() : nullptr;
    if (!idx || idx->fields.compare(field->fieldName(), Qt::CaseInsensitive) != 0)
        return 0;
    const bool desc = (idx->options & IndexDef::Descending) != 0 ||
                      idx->descFields.compare(field->fieldName(), Qt::CaseInsensitive) == 0;
    return desc ? 1 : 2;
}

int FieldSortMarker(const Field* field) {
    return FieldSortState(field);
}

// Repeated calls toggle the direction: an unsorted field becomes ascending (state 2), the next
// call makes it descending (1), and the one after ascending again. Exceptions end the sort
// quietly.
void SortByField(ClientDataSet* ds, const QString& fieldName) {
    const Field* f = ds ? ds->findField(fieldName) : nullptr;
    if (!f)
        return;
    try {
        ControlsDisabler quiet(*ds);
        // The state has to be read before the index is dropped below; afterwards it would be 0 and
        // the sort could never turn descending.
        const bool descending = FieldSortState(f) == 2;
        if (!ds->indexName().isEmpty()) {
            const QString current = ds->indexName();
            // The index is deselected first, so that the one deleted is no longer in use.
            ds->setIndexName(QString());
            ds->deleteIndex(current);
        }
        // A calculated field gets no index, but the earlier sort is already gone by now, so the
        // dataset is left without one.
        if (f->isCalculated())
            return;
        const QString name = f->fieldName();
        ds->clearIndexes();
        ds->addIndex(QStringLiteral("ix") + name, name, QString(), name,
                     IndexDef::CaseInsensitive | (descending ? IndexDef::Descending : 0u));
        ds->setIndexName(QStringLiteral("ix") + name);
    } catch (const std::exception&) {
    }
}

void SortByFieldClick(Field* field) {
    if (field && field->dataSet())
        SortByField(field->dataSet(), field->fieldName());
}

// Sorts and then brings the cursor back to the same record, found by its keyField value. The
// dataset and the grid must not be null. If keyField does not exist, the cursor is not relocated.
void SortCdsByField(ClientDataSet* ds, const QString& fieldName, DataGrid* grid, const QString& keyField) {
    const Field* key = ds->findField(keyField);
    const Value keyValue = key && ds->currentRow() >= 0 ? key->value() : Value();
    QTableView* view = grid->view();
    const int topRow = view->rowAt(0);
    // The record's distance from the top visible row, taken before sorting moves either: row 25
    // under top row 20 gives 5. An empty view has no top row and gives 0.
    const int line = topRow >= 0 && ds->currentRow() >= 0 ? ds->currentRow() - topRow : 0;
    BeginGridLayout(grid);
    ds->disableControls();
    try {
        SortByField(ds, fieldName);
    } catch (const std::exception&) {
    }
    // The selection is kept by position, and after the sort those positions belong to other
    // records.
    grid->clearSelection();
    if (key)
        ds->locate(key->fieldName(), keyValue, LocateOptions{true, false});
    EndGridLayout(grid);
    ds->enableControls();
    // The record stays on the line of the grid it was on.
    if (ds->currentRow() >= 0)
        view->verticalScrollBar()->setValue(qMax(0, ds->currentRow() - line));
}

void SortGridByColumn(DataGrid* grid, int column, const QString& keyField) {
    Field* f = grid ? grid->columnField(column) : nullptr;
    ClientDataSet* ds = grid ? grid->dataSet() : nullptr;
    // A column may show a field of another dataset, and sorting this grid's own dataset by that
    // name would be wrong.
    if (!f || !ds || f->dataSet() != ds)
        return;
    SortCdsByField(ds, f->fieldName(), grid, keyField);
    // The marker is read after the sort, so it shows the direction really in force. After a
    // calculated field it is 0, and the empty key list clears the header's mark.
    const int marker = FieldSortMarker(f);
    QVector<DataGridSortKey> keys;
    if (marker != 0)
        keys.append(DataGridSortKey{column, marker == 1});
    grid->setSortKeys(keys, false);
}

// Qt's flag does not count calls: in nested pairs the inner EndGridLayout already turns painting
// back on.
void BeginGridLayout(DataGrid* grid) {
    grid->setUpdatesEnabled(false);
}

void EndGridLayout(DataGrid* grid) {
    grid->setUpdatesEnabled(true);
    grid->update();
}

// x and y are relative to the grid. Both results stay -1 when the point hits no cell, and column
// is the logical index, not the display position.
void GridMouseCell(DataGrid* grid, int x, int y, int& column, int& row) {
    column = -1;
    row = -1;
    QWidget* viewport = grid->view()->viewport();
    // indexAt expects viewport coordinates, which start below and beside the headers, so the point
    // is mapped first; without that the cell found would be off by the header's size.
    const QModelIndex idx = grid->view()->indexAt(viewport->mapFrom(grid, QPoint(x, y)));
    if (!idx.isValid())
        return;
    column = idx.column();
    row = idx.row();
}
