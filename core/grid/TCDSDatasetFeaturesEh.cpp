/*
 * Supplies the value lists that a grid's title filter drops down, taken from the rows a client
 * dataset holds in memory. fillFilterValues answers from the cache while the dataset carries no
 * filter; otherwise buildList filters and sorts the dataset for its own use, walks the rows and
 * then puts filter, order and record back. The cache is shared by the grids this object serves and
 * loses a grid's lists in datasetClosed. The free functions at the end set display formats and
 * pass filter texts on to the platform.
 */
#include "core/grid/TCDSDatasetFeaturesEh.h"

#include "core/input/TPrgForm.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/grid/DataGrid.h"

using namespace ravel;

namespace {

// True for every row. The cache checks compare the dataset's filter with this exact text, so
// filterBy writes it in place of an empty filter.
const QString kNoFilter = QStringLiteral("1=1");
const QString kSeparator = QStringLiteral("-");
const QString kListNumberFormat = QStringLiteral("### ### ### ### ##0.00");
constexpr int kProgressAbove = 100;
// A list over 120 rows reports at rows 50 and 100; one over exactly 100 rows reports nothing.
constexpr int kProgressEvery = 50;

QString progressText(const QString& caption, int recNo, int count) {
    return QStringLiteral("Идет формирование списка значений для фильтра ") + caption + QLatin1Char(' ') +
           QString::number(recNo) + QStringLiteral(" из ") + QString::number(count);
}

void filterBy(ClientDataSet& ds, const QString& text) {
    ds.setFilter(text.isEmpty() ? kNoFilter : text);
    ds.setFiltered(true);
}

// Replaces the index definitions by one and makes it current.
void onlyIndex(ClientDataSet& ds, const IndexDef& def) {
    // The current index is let go before the definitions are cleared, and the new one is named
    // only once it exists.
    ds.setIndexName(QString());
    ds.clearIndexes();
    ds.addIndex(def.name, def.fields, def.descFields, def.caseInsFields, def.options);
    ds.setIndexName(def.name);
}

} // namespace

TCDSDatasetFeaturesEh::~TCDSDatasetFeaturesEh() {
    ClearValueListCache();
}

void TCDSDatasetFeaturesEh::Register() {
    // One instance serves many grids, which is why a cache entry names its grid as well as its
    // column.
    DataGridFeatures::setDefaultFeatures(std::make_shared<TCDSDatasetFeaturesEh>());
}

void TCDSDatasetFeaturesEh::ClearValueListCache() {
    m_cache.clear();
}

int TCDSDatasetFeaturesEh::cacheIndex(const DataGrid& grid, int column) const {
    for (int i = 0; i < m_cache.size(); ++i) {
        if (m_cache[i].grid == &grid && m_cache[i].column == column)
            return i;
    }
    return -1;
}

bool TCDSDatasetFeaturesEh::HasCachedList(const DataGrid& grid, int column) const {
    return cacheIndex(grid, column) >= 0;
}

void TCDSDatasetFeaturesEh::datasetClosed(DataGrid& grid) {
    // Lists of grids that are gone go too, so a new grid at the same address never inherits them.
    m_cache.removeIf([&grid](const CachedList& c) { return c.grid.isNull() || c.grid == &grid; });
}

void TCDSDatasetFeaturesEh::fillFilterValues(DataGrid& grid, int column, QStringList& items) {
    ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->active())
        return;
    const int cached = cacheIndex(grid, column);
    // A cached list was built over unfiltered rows, so it answers only while no filter is in
    // force.
    if (ds->filter() == kNoFilter && cached >= 0) {
        items = m_cache[cached].items;
        return;
    }
    buildList(grid, column, items);
}

void TCDSDatasetFeaturesEh::buildList(DataGrid& grid, int column, QStringList& items) {
    ClientDataSet* ds = grid.dataSet();
    Field* field = grid.columnField(column);
    if (!field || ds->recordCount() == 0)
        return;
    // A bookmark, not the record number: the rows come back in another order.
    const Bookmark mark = ds->currentRow() >= 0 ? ds->bookmark() : -1;
    // onlyIndex wipes the definitions, so they are copied first. The order may come from a named
    // index or from a field list; restore puts back whichever was set, the name first.
    const QVector<IndexDef> previousDefs = ds->indexDefs();
    const QString previousIndex = ds->indexName();
    const QString previousFields = ds->indexFieldNames();
    // However the list ends, the grid shows its rows as before: filter, order and record. The list's own
    // index goes again: left behind, it sorted the rows unasked and was kept as the user's sort.
    const auto restore = [&] {
        ClosePrgForm();
        // This is the grid's whole filter, including this column's own condition, which the list
        // left out.
        filterBy(*ds, grid.datasetFilterText());
        ds->setIndexName(QString());
        ds->clearIndexes();
        for (const IndexDef& d : previousDefs)
            ds->addIndex(d.name, d.fields, d.descFields, d.caseInsFields, d.options);
        if (!previousIndex.isEmpty())
            ds->setIndexName(previousIndex);
        else if (!previousFields.isEmpty())
            ds->setIndexFieldNames(previousFields);
        if (mark >= 0 && ds->bookmarkValid(mark))
            ds->gotoBookmark(mark);
        ds->enableControls();
    };
    ds->disableControls();
    try {
        // The column's own condition is left out, so the list also offers values other than the
        // one now chosen.
        filterBy(*ds, grid.datasetFilterText(column));
        const QString name = field->fieldName();
        // Sorting brings equal values together, so comparing each text with the previous one is
        // enough to drop repeats.
        onlyIndex(*ds,
                  IndexDef{QStringLiteral("ix") + name, name, QString(), name, IndexDef::CaseInsensitive});
        items.append(kSeparator);

        const bool splitList = grid.column(column).tag == DataGridColumn::ContainsTag;
        const bool plainNumber = field->isNumeric() && field->displayFormat().isEmpty();
        const int count = ds->recordCount();
        const int fi = field->index();
        const QString caption = grid.columnTitle(column);
        QString previousText;
        for (int row = 0; row < count; ++row) {
            const int no = row + 1;
            if (count > kProgressAbove && no % kProgressEvery == 0)
                ShowPrgForm(nullptr, -1, 0, progressText(caption, no, count));
            const Value v = ds->valueAt(row, fi);
            // Values that read alike at two decimals, such as 1.001 and 1.002, give one item.
            const QString text = plainNumber && !v.isNull()
                                     ? DisplayFormat::formatFloat(v.toDouble(), kListNumberFormat).trimmed()
                                     : field->formatText(v, field->displayFormat());
            if (splitList) {
                // Parts of a cell are not sorted, so each is checked against the whole list: "a;
                // b" followed by "b;c" gives a, b, c.
                for (const QString& part : text.split(QLatin1Char(';'))) {
                    const QString p = part.trimmed();
                    if (!p.isEmpty() && !items.contains(p))
                        items.append(p);
                }
            } else if (row == 0 || text != previousText) {
                // An empty cell is no value to choose; IS NULL is typed.
                if (!text.isEmpty())
                    items.append(text);
            }
            previousText = text;
        }
        // A list narrowed by other columns would be wrong once they change, so it is not kept. An
        // entry may already exist here: when only this column is filtered, fillFilterValues passes
        // the cache by, yet the list is built over all rows.
        if (ds->filter() == kNoFilter) {
            const int at = cacheIndex(grid, column);
            if (at >= 0)
                m_cache[at].items = items;
            else
                m_cache.append(CachedList{&grid, column, items});
        }
    } catch (...) {
        // The first error is the one the user reads; a second one while restoring must not replace it.
        try {
            restore();
        } catch (...) {
            // restore enables the controls as its last step, so a failure before that would leave
            // them disabled.
            ds->enableControls();
        }
        throw;
    }
    // Outside the try block, so a failure here does not start a second restore.
    restore();
}

// The grid must not be null. Formats are set on the fields, not on the columns, so buildList then
// uses a numeric field's own format instead of its default one.
void SetupDBGridEh(DataGrid* grid, bool /*endEllipsis*/, bool titleButtons, bool showFilter,
                   const QString& numberFormat, const QString& dateFormat) {
    for (int c = 0; c < grid->columnCount(); ++c) {
        Field* f = grid->columnField(c);
        if (!f)
            continue;
        if (f->isNumeric()) {
            f->setDisplayFormat(numberFormat);
            f->setEditFormat(QStringLiteral("0"));
        } else if (f->dataType() == FieldType::DateTime) {
            f->setDisplayFormat(dateFormat);
        }
    }
    grid->setFilterRowVisible(showFilter);
    grid->setAutoSort(titleButtons);
}

QString BuildGridFilterText(const DataGrid* grid, int excludeColumn) {
    return grid ? grid->buildFilterText(excludeColumn) : QString();
}

QString FilterValueText(const Value& value) {
    return filterValueText(value);
}

QString LikeExpression(const QString& fieldName, const QString& value) {
    return likeExpression(fieldName, value);
}
