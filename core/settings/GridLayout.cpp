/*
 * Saves the column widths, order, visibility and sort of grids as named values under one key, and
 * puts them back. Savers let store errors out; loaders give up quietly, so a failure halfway keeps
 * what was already applied. The two data grid layouts name their values differently, by field or
 * by caption, but share the index routines. The Eh routines find their key through
 * EhGridLayoutKey, so the designated host must be set before the first of them runs.
 */
#include "core/settings/GridLayout.h"

#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/StringGrid.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableView>
#include <map>

using namespace ravel;

namespace {

const QString kColumn = QStringLiteral("Column_");
const QString kVisibleColumn = QStringLiteral("VisibleColumn_");
const QString kIndexColumn = QStringLiteral("IndexColumn_");
const QString kIndexFields = QStringLiteral("IndexDefs_Fields");
const QString kIndexDescending = QStringLiteral("IndexDefs_Descending");

// A stored width outside these is a collapsed or garbled column, not a choice: the column keeps the width
// it has (fitted to its texts unless the window set one).
constexpr qint64 MinStoredWidth = 16;
constexpr qint64 MaxStoredWidth = 4000;

// Both limits count as usable: 16 and 4000 pass, 15 and 4001 do not. The test runs on the 64-bit
// value, so callers narrow to int only after it and a huge number cannot wrap into the range.
bool usableWidth(qint64 width) {
    return width >= MinStoredWidth && width <= MaxStoredWidth;
}

// Handed out by reference, so SetEhGridLayoutHost assigns straight into the one string that
// EhGridLayoutKey reads. It is made on first use, whatever the order of static initialisation.
QString& designatedHost() {
    static QString host;
    return host;
}

// Columns by display position.
QVector<int> displayOrder(const DataGrid& grid) {
    // Slot = display position, content = column index. Columns 0, 1, 2 shown at positions 2, 0, 1
    // give {1, 2, 0}. A column whose position lies outside the range is left out.
    QVector<int> order(grid.columnCount(), -1);
    for (int c = 0; c < grid.columnCount(); ++c) {
        const int pos = grid.columnPosition(c);
        if (pos >= 0 && pos < order.size())
            order[pos] = c;
    }
    // Slots no column claimed are dropped, so callers can use each entry as a column index without
    // a test.
    order.removeAll(-1);
    return order;
}

void saveIndexDefs(RegistryKey& key, const ClientDataSet* ds) {
    if (!ds)
        return;
    const QVector<IndexDef>& defs = ds->indexDefs();
    // The numbers run from 0 without a gap, because restoreIndexDefs stops at the first one
    // missing.
    for (int n = 0; n < defs.size(); ++n) {
        key.writeString(kIndexFields + QString::number(n), defs[n].fields);
        // The grid sorts a column downwards through the index's descending fields, not its options.
        const bool descending = (defs[n].options & IndexDef::Descending) != 0 ||
                                (!defs[n].descFields.isEmpty() &&
                                 defs[n].descFields.compare(defs[n].fields, Qt::CaseInsensitive) == 0);
        // Without the Descending option, fields "Price" with descending fields "PRICE" are still
        // stored as descending, while "A;B" with only "B" descending is stored as ascending.
        key.writeBool(kIndexDescending + QString::number(n), descending);
    }
}

// Each saved index that names a stored field of the dataset replaces the definitions in turn, so the last
// usable one ends up current; a renamed or calculated field leaves the index as it was.
void restoreIndexDefs(const RegistryKey& key, ClientDataSet* ds) {
    if (!ds)
        return;
    for (int n = 0;; ++n) {
        const QString fieldsName = kIndexFields + QString::number(n);
        if (!key.valueExists(fieldsName))
            break;
        const QString fields = key.readString(fieldsName);
        const QString descName = kIndexDescending + QString::number(n);
        // Case is ignored whatever the saved index did, as only the direction is stored. A missing
        // direction means ascending.
        quint32 options = IndexDef::CaseInsensitive;
        if (key.valueExists(descName) && key.readBool(descName))
            options |= IndexDef::Descending;
        const Field* f = ds->findField(fields);
        // The exact comparison also passes over a multi-field entry such as "A;B", unless one
        // field bears that very name.
        if (!f || f->fieldName() != fields || f->isCalculated())
            continue;
        // The current index is let go first, so the dataset does not go on naming a definition
        // that clearIndexes removes.
        ds->setIndexName(QString());
        ds->clearIndexes();
        const QString name = QStringLiteral("ix") + fields;
        ds->addIndex(name, fields, QString(), fields, options);
        ds->setIndexName(name);
    }
}

} // namespace

void SaveGridLayout(DataGrid* grid, const QString& keyPath) {
    RegistryKey key(keyPath, true);
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QString field = grid->column(c).fieldName;
        // Columns without a field would all share the bare name "Column_".
        if (!field.isEmpty())
            key.writeInteger(kColumn + field, grid->columnWidth(c));
    }
    saveIndexDefs(key, grid->dataSet());
    key.closeKey();
}

void LoadGridLayout(DataGrid* grid, const QString& keyPath) {
    try {
        RegistryKey key;
        // A key that cannot be opened, as before the first save, leaves the grid as the window set
        // it up.
        if (!key.openKey(keyPath, false))
            return;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString name = kColumn + grid->column(c).fieldName;
            if (!grid->column(c).fieldName.isEmpty() && key.valueExists(name) &&
                usableWidth(key.readInteger(name)))
                grid->restoreColumnWidth(c, static_cast<int>(key.readInteger(name)));
        }
        // Inside the same try as the widths: an exception while reading those skips the sort too.
        restoreIndexDefs(key, grid->dataSet());
    } catch (const std::exception&) {
    }
}

void SetEhGridLayoutHost(const QString& host) {
    designatedHost() = host;
}

// The host is appended without a separator, which makes a sibling key, not a subkey: "A\Grid" with
// host "srv1" becomes "A\GridSRV1". Without a data module the path stays plain.
QString EhGridLayoutKey(const QString& keyPath) {
    const QString host = designatedHost().toUpper();
    if (host.isEmpty() || !DM || DM->settings.HostName.toUpper() != host)
        return keyPath;
    return keyPath + host;
}

void SaveEhGridLayout(DataGrid* grid, const QString& keyPath) {
    RegistryKey key(EhGridLayoutKey(keyPath), true);
    const QVector<int> order = displayOrder(*grid);
    for (int pos = 0; pos < order.size(); ++pos) {
        const int c = order[pos];
        const QString title = grid->columnTitle(c);
        key.writeInteger(kColumn + title, grid->columnWidth(c));
        key.writeBool(kVisibleColumn + title, grid->isColumnVisible(c));
        // The position written is the one in the gapless order, so a full set of columns always
        // gets 0 to count - 1.
        key.writeInteger(kIndexColumn + title, pos);
    }
    saveIndexDefs(key, grid->dataSet());
    key.closeKey();
}

namespace {

// Columns move freely only while none are frozen; the count comes back however the load ends.
class FrozenColumnsReleased {
public:
    // The count is taken in the initialiser list, before the body sets the grid's own to 0.
    explicit FrozenColumnsReleased(DataGrid* grid) : m_grid(grid), m_count(grid->frozenColumns()) {
        grid->setFrozenColumns(0);
    }
    ~FrozenColumnsReleased() { m_grid->setFrozenColumns(m_count); }
    FrozenColumnsReleased(const FrozenColumnsReleased&) = delete;
    FrozenColumnsReleased& operator=(const FrozenColumnsReleased&) = delete;

private:
    DataGrid* m_grid;
    int m_count;
};

// The stored sort onto the grid's dataset, with the grid's marker on its column; nothing without a dataset.
void restoreEhGridSort(const RegistryKey& key, DataGrid* grid) {
    ClientDataSet* ds = grid->dataSet();
    restoreIndexDefs(key, ds);
    // A single definition is what restoreIndexDefs leaves after a usable entry. When it changed
    // nothing, a sole index the dataset already had gets the marker instead.
    if (!ds || ds->indexDefs().size() != 1)
        return;
    const QString fields = ds->indexDefs().first().fields;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->column(c).fieldName != fields)
            continue;
        // 0 means no marker; 1 is passed on as true, other values as false.
        const int marker = FieldSortMarker(grid->columnField(c));
        if (marker != 0)
            grid->setSortKeys({DataGridSortKey{c, marker == 1}}, false);
        break;
    }
}

} // namespace

void LoadEhGridLayout(DataGrid* grid, const QString& keyPath) {
    // Declared before the signal blocker and so destroyed after it: the frozen count is restored
    // when this function's blocking has ended.
    const FrozenColumnsReleased unfrozen(grid);
    // Moving and resizing columns here must not look like the user's doing to the grid's listeners.
    const QSignalBlocker quiet(grid);
    try {
        RegistryKey key;
        if (!key.openKey(EhGridLayoutKey(keyPath), false))
            return;
        // Taken before the first move. It holds column indexes, so it stays valid while positions
        // change.
        const QVector<int> order = displayOrder(*grid);
        std::map<int, int> positions; // position -> column; a later column takes a shared position
        for (int c : order) {
            const QString title = grid->columnTitle(c);
            if (key.valueExists(kColumn + title) && usableWidth(key.readInteger(kColumn + title)))
                grid->restoreColumnWidth(c, static_cast<int>(key.readInteger(kColumn + title)));
            if (key.valueExists(kIndexColumn + title)) {
                const qint64 pos = key.readInteger(kIndexColumn + title);
                // Checked in 64 bits before the cast; a position from a wider grid is ignored and
                // the column gets no move of its own.
                if (pos >= 0 && pos < grid->columnCount())
                    positions[static_cast<int>(pos)] = c;
            }
            if (key.valueExists(kVisibleColumn + title))
                grid->setColumnVisible(c, key.readBool(kVisibleColumn + title));
        }
        // The map yields positions in ascending order, so a column already placed is not pushed on
        // by a later move. For A, B, C saved as C, A, B, moving C to 0 already gives the saved
        // order.
        for (const auto& [pos, c] : positions)
            grid->moveColumn(c, pos);
        restoreEhGridSort(key, grid);
    } catch (const std::exception&) {
    }
}

// Nothing is moved here, so the frozen columns stay as they are.
void LoadEhGridSort(DataGrid* grid, const QString& keyPath) {
    try {
        RegistryKey key;
        if (key.openKey(EhGridLayoutKey(keyPath), false))
            restoreEhGridSort(key, grid);
    } catch (const std::exception&) {
    }
}

void SaveGridColWidths(QTableView* view, const QString& keyPath) {
    RegistryKey key(keyPath, true);
    // Both the name and the width go by logical index, so a header section the user dragged
    // elsewhere keeps its own value.
    for (int c = 0; c < view->horizontalHeader()->count(); ++c)
        key.writeInteger(kColumn + QString::number(c), view->columnWidth(c));
    key.closeKey();
}

void LoadGridColWidths(QTableView* view, const QString& keyPath) {
    try {
        RegistryKey key;
        if (!key.openKey(keyPath, false))
            return;
        for (int c = 0; c < view->horizontalHeader()->count(); ++c) {
            const QString name = kColumn + QString::number(c);
            // 0 is a string grid's hidden column and stays one.
            const qint64 width = key.valueExists(name) ? key.readInteger(name) : -1;
            // A column without a stored value arrives as -1, fails both tests and keeps its width.
            if (width == 0 || usableWidth(width))
                view->setColumnWidth(c, static_cast<int>(width));
        }
    } catch (const std::exception&) {
    }
}

void SaveGridColWidths(StringGrid* grid, const QString& keyPath) {
    SaveGridColWidths(grid->view(), keyPath);
}

void LoadGridColWidths(StringGrid* grid, const QString& keyPath) {
    LoadGridColWidths(grid->view(), keyPath);
}
