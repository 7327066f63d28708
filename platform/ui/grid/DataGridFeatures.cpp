/*
 * Applies a grid's sort keys and filter text to its ClientDataSet and gathers the values offered
 * for a filter cell. Sorting and filtering share one path: settle on a key field, remember the
 * current key, change the dataset, then go back to that key. Listing values borrows the dataset's
 * filter for a moment and puts it back. A single shared object serves as the default until
 * setDefaultFeatures replaces it.
 */
#include "platform/ui/grid/DataGridFeatures.h"

#include "platform/ui/grid/DataGrid.h"

#include <QSet>
#include <algorithm>

namespace ravel {

namespace {

// applySort compares the dataset's index name with this one to tell its own ordering from an
// ordering set elsewhere.
const QString kSortIndex = QStringLiteral("SortIndexEh");

// The static inside the function is built on first use, so it does not depend on the order in
// which source files initialise their globals.
std::shared_ptr<DataGridFeatures>& defaultSlot() {
    static std::shared_ptr<DataGridFeatures> features = std::make_shared<DataGridFeatures>();
    return features;
}

// A grid without a key field keeps its record by the first integer "id_" field.
void chooseKeyField(DataGrid& grid, const ClientDataSet& ds) {
    if (!grid.keyField().isEmpty())
        return;
    for (int f = 0; f < ds.fieldCount(); ++f) {
        const Field* field = ds.field(f);
        // The prefix test is case-sensitive: "id_item" qualifies, "ID_ITEM" does not.
        if (field->dataType() == FieldType::Integer && field->fieldName().startsWith(QLatin1String("id_"))) {
            grid.setKeyField(field->fieldName());
            return;
        }
    }
}

// Back to the record that was current: the row the dataset kept when it still holds the key (an operation
// of several rows stays on the row the user was on), else the first row with it.
void returnToKey(DataGrid& grid, const Value& key) {
    // With a null key there is nothing to look for, and the position the dataset chose stands.
    if (!key.isNull() && !Value::sameValue(grid.currentKey(), key))
        grid.locateKey(key);
}

} // namespace

DataGridFeatures::~DataGridFeatures() = default;

std::shared_ptr<DataGridFeatures> DataGridFeatures::defaultFeatures() {
    return defaultSlot();
}

void DataGridFeatures::setDefaultFeatures(std::shared_ptr<DataGridFeatures> features) {
    // A null argument installs a fresh default object, so defaultFeatures() never hands out a null
    // pointer.
    defaultSlot() = features ? std::move(features) : std::make_shared<DataGridFeatures>();
}

void DataGridFeatures::applySort(DataGrid& grid) {
    ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->active())
        return;
    ControlsDisabler disabled(*ds);
    chooseKeyField(grid, *ds);
    // Read before the index changes, because reordering may make another row current; the key
    // field has to be chosen first for the same reason.
    const Value key = grid.currentKey();
    // Keys on A ascending and B descending give the fields "A;B" and the descending list "B".
    QStringList fields;
    QStringList desc;
    for (const DataGridSortKey& k : grid.sortKeys()) {
        const Field* f = grid.columnField(k.column);
        if (!f)
            continue;
        fields.append(f->fieldName());
        if (k.descending)
            desc.append(f->fieldName());
    }
    if (fields.isEmpty()) {
        if (ds->findIndex(kSortIndex)) {
            // The index is deselected before it is deleted, so the dataset does not go on naming
            // an index that is gone.
            if (ds->indexName() == kSortIndex)
                ds->setIndexName(QString());
            ds->deleteIndex(kSortIndex);
        }
        // An ordering that did not come from this index is dropped too, whether it was set by
        // index name or by field names.
        if (!ds->indexName().isEmpty() || !ds->indexFieldNames().isEmpty())
            ds->setIndexName(QString());
    } else {
        // The grid's index is redefined in place: the rows are ordered once, not unsorted first.
        const bool current = ds->indexName() == kSortIndex;
        ds->addIndex(kSortIndex, fields.join(QLatin1Char(';')), desc.join(QLatin1Char(';')));
        if (!current)
            ds->setIndexName(kSortIndex);
    }
    returnToKey(grid, key);
}

void DataGridFeatures::applyFilter(DataGrid& grid) {
    ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->active())
        return;
    ControlsDisabler disabled(*ds);
    chooseKeyField(grid, *ds);
    const Value key = grid.currentKey();
    const QString text = grid.datasetFilterText();
    ds->setFilter(text.isEmpty() ? QStringLiteral("1=1") : text);
    ds->setFiltered(true);
    returnToKey(grid, key);
}

void DataGridFeatures::fillFilterValues(DataGrid& grid, int column, QStringList& items) {
    ClientDataSet* ds = grid.dataSet();
    const int fi = grid.model()->fieldIndex(column);
    if (!ds || !ds->active() || fi < 0)
        return;
    // The other columns' conditions limit the list; this column's own would reduce it to what is chosen.
    const QString oldFilter = ds->filter();
    const bool oldFiltered = ds->filtered();
    // -1 records that there was no current row, and the return to the bookmark is then skipped.
    const Bookmark mark = ds->currentRow() >= 0 ? ds->bookmark() : -1;
    QVector<Value> values;
    {
        ControlsDisabler disabled(*ds);
        const QString text = grid.datasetFilterText(column);
        ds->setFilter(text.isEmpty() ? QStringLiteral("1=1") : text);
        ds->setFiltered(true);
        const int rows = ds->visibleRowCount();
        values.reserve(rows);
        for (int r = 0; r < rows; ++r)
            values.append(ds->valueAt(r, fi));
        // The values are already copied out, so the borrowed filter can go; the bookmark comes
        // last because changing the filter may move the current row.
        ds->setFilter(oldFilter);
        ds->setFiltered(oldFiltered);
        if (mark >= 0 && ds->bookmarkValid(mark))
            ds->gotoBookmark(mark);
    }
    // Ordering goes by value, not by formatted text: the integers 9 and 10 stay in that order
    // although "10" sorts before "9" as text.
    std::stable_sort(values.begin(), values.end(),
                     [](const Value& a, const Value& b) { return Value::compare(a, b, true) < 0; });
    const bool splitList = grid.column(column).tag == DataGridColumn::ContainsTag;
    const Field* f = ds->field(fi);
    const QString fmt =
        grid.column(column).displayFormat.isEmpty() ? f->displayFormat() : grid.column(column).displayFormat;
    // Seeded with the entries already in the list, so a value equal to one of them is not added
    // again.
    QSet<QString> seen(items.cbegin(), items.cend());
    for (const Value& v : values) {
        if (v.isNull())
            continue;
        const QString text = f->formatText(v, fmt);
        const QStringList parts = splitList ? text.split(QLatin1Char(';')) : QStringList{text};
        for (QString part : parts) {
            part = part.trimmed();
            if (part.isEmpty() || seen.contains(part))
                continue;
            seen.insert(part);
            items.append(part);
        }
    }
}

// This class caches no lists, so there is nothing to discard.
void DataGridFeatures::datasetClosed(DataGrid&) {}

} // namespace ravel
