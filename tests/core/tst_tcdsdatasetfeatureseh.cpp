/*
 * Tests how title filters, sort markers and filter value lists of a DataGrid act on the
 * ClientDataSet behind it. A test fills a dataset, joins it to a grid that usually shares the
 * fixture's TCDSDatasetFeaturesEh, then changes filters or sort keys and reads the results back
 * from the dataset. Filters become a text the dataset evaluates, and sort keys become the index
 * SortIndexEh. Building a value list borrows the dataset's order for a while, so several tests
 * check that index, filter, current record and controls come back afterwards, also when the build
 * throws.
 */
#include "core/grid/TCDSDatasetFeaturesEh.h"
#include "core/input/TPrgForm.h"
#include "platform/data/DataSetError.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/core/GridFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace tst_tcdsdatasetfeatureseh {

using namespace ravel;
using test::gridColumn;

// Builds a column filter in one expression for the data rows. The defaults leave the second half
// unset, so one operator and one operand make a complete single condition; a relation needs the
// second operator and operand as well.
DataGridFilter filterOf(FilterOperator op, QVector<Value> operand, FilterRelation rel = FilterRelation::None,
                        FilterOperator op2 = FilterOperator::None, QVector<Value> operand2 = {}) {
    DataGridFilter f;
    f.op1 = op;
    f.operand1 = std::move(operand);
    f.relation = rel;
    f.op2 = op2;
    f.operand2 = std::move(operand2);
    return f;
}

// Amounts around 1.5 and texts with the characters a filter text must not carry.
void fillAmounts(ClientDataSet& ds) {
    // Closing and clearing first lets the same dataset be filled again with a fresh set of fields.
    ds.close();
    ds.clearFields();
    ds.addField("id_Oper", FieldType::Integer);
    ds.addField("Summ", FieldType::Float);
    ds.addField("Name", FieldType::String, 30);
    ds.addField("Tags", FieldType::String, 30);
    ds.createDataSet();
    const struct {
        int id;
        double summ;
        const char* name;
        const char* tags;
    } rows[] = {{1, 1.494, "Альфа", "a;b"},
                {2, 1.495, "бета", "b;c"},
                {3, 1.5, "o'k 50%", ""},
                {4, 1.505, "Бета-2", "c"},
                {5, 1.506, "гамма", "d; a"}};
    for (const auto& r : rows) {
        ds.append();
        ds.fieldByName("id_Oper")->setValue(r.id);
        ds.fieldByName("Summ")->setValue(r.summ);
        ds.fieldByName("Name")->setValue(r.name);
        ds.fieldByName("Tags")->setValue(r.tags);
        ds.post();
    }
    // The rows become the base data instead of pending inserts, so tests start from a dataset
    // without changes of its own.
    ds.mergeChangeLog();
    ds.first();
}

// Reads the ids in the order the dataset shows them, so one comparison covers both the filter and
// the sort. It goes through valueAt and does not move the current record, which callers check
// afterwards.
QVector<qint64> visibleIds(ClientDataSet& ds) {
    QVector<qint64> ids;
    const int fi = ds.fieldIndex("id_Oper");
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        ids << ds.valueAt(r, fi).toInt();
    return ids;
}

class tst_TCDSDatasetFeaturesEh : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void filterText_data();
    void filterText();
    void valueAndContainmentTexts();

    void sortWithoutKeyFieldKeepsTheRowByItsIdField();
    void removingTheLastMarkerLeavesNoIndex();
    void filteringByTitlesKeepsTheCurrentRecord();

    void valueListOfAListColumnSplitsItsTexts();
    void valueListIsCachedOnlyWithoutOtherFilters();
    void valueListRestoresIndexFilterAndRecord();
    void failedValueListRestoresIndexFilterAndRecord();
    void closingTheDataSetForgetsTheLists();
    void longListsShowTheirProgress();
    void setupGivesTheStandardLook();

private:
    // Shared with the grids through setFeatures. It holds the cached value lists, so init replaces
    // it before each test function and data row; otherwise a list from one test could answer in
    // the next.
    std::shared_ptr<TCDSDatasetFeaturesEh> m_features;
};

void tst_TCDSDatasetFeaturesEh::init() {
    m_features = std::make_shared<TCDSDatasetFeaturesEh>();
}

void tst_TCDSDatasetFeaturesEh::filterText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("tag");
    QTest::addColumn<DataGridFilter>("filter");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVector<qint64>>("ids");
    // The bounds are inclusive: 1.5 - 0.005 = 1.495 and 1.5 + 0.005 = 1.505, so ids 2, 3 and 4
    // match while 1.494 and 1.506 stay out.
    QTest::newRow("numeric equality within half a kopeck")
        << "Summ" << 0 << filterOf(FilterOperator::Equal, {1.5}) << "(Summ>=1.495 AND Summ<=1.505)"
        << QVector<qint64>{2, 3, 4};
    // Only equality gets the tolerance. Here 1.5 itself is excluded and 1.505 passes.
    QTest::newRow("greater") << "Summ" << 0 << filterOf(FilterOperator::Greater, {1.5}) << " [Summ] > 1.5"
                             << QVector<qint64>{4, 5};
    QTest::newRow("integer equality is exact")
        << "id_Oper" << 0 << filterOf(FilterOperator::Equal, {Value(2)}) << " [id_Oper] = 2"
        << QVector<qint64>{2};
    // The brackets keep the OR together once another condition is joined to it with AND; the AND
    // row below needs none.
    QTest::newRow("or is bracketed") << "id_Oper" << 0
                                     << filterOf(FilterOperator::Less, {Value(2)}, FilterRelation::Or,
                                                 FilterOperator::Greater, {Value(4)})
                                     << "( [id_Oper] < 2 OR  [id_Oper] > 4)" << QVector<qint64>{1, 5};
    QTest::newRow("and is not") << "id_Oper" << 0
                                << filterOf(FilterOperator::Greater, {Value(1)}, FilterRelation::And,
                                            FilterOperator::Less, {Value(4)})
                                << " [id_Oper] > 1 AND  [id_Oper] < 4" << QVector<qint64>{2, 3};
    // The operand is put in upper case and compared with UPPER(Name) too, so "бет" finds both
    // "бета" and "Бета-2".
    QTest::newRow("like ignores case")
        << "Name" << 0 << filterOf(FilterOperator::Like, {Value("бет")})
        << "Name LIKE '%БЕТ%' OR Name='БЕТ' OR UPPER(Name) LIKE '%БЕТ%' OR UPPER(Name)='БЕТ'"
        << QVector<qint64>{2, 4};
    // The text loses the quote and the percent sign but the stored name keeps them, so 'ok 50'
    // does not equal "o'k 50%" and no row is selected.
    QTest::newRow("quote and percent dropped")
        << "Name" << 0 << filterOf(FilterOperator::Equal, {Value("o'k 50%")}) << " [Name] = 'ok 50'"
        << QVector<qint64>{};
    // Each listed float gets its own range. 1.494 covers 1.489 to 1.499 and takes ids 1 and 2;
    // 1.506 covers 1.501 to 1.511 and takes ids 4 and 5. The 1.5 of id 3 lies between them.
    QTest::newRow("in list of floats")
        << "Summ" << 0 << filterOf(FilterOperator::In, {1.494, 1.506})
        << " ((Summ>=1.489 AND Summ<=1.499) OR (Summ>=1.501 AND Summ<=1.511))" << QVector<qint64>{1, 2, 4, 5};
    // Negation wraps the whole IN text, so the rows left are those that equal none of the listed
    // values.
    QTest::newRow("not in") << "id_Oper" << 0 << filterOf(FilterOperator::NotIn, {Value(1), Value(2)})
                            << " NOT ( ([id_Oper] = 1 OR [id_Oper] = 2)) " << QVector<qint64>{3, 4, 5};
    // ContainsTag marks a column whose text holds several items. Equal then uses the containment
    // expression, so "a" finds both "a;b" and "d; a".
    QTest::newRow("list column equality is containment")
        << "Tags" << int(DataGridColumn::ContainsTag) << filterOf(FilterOperator::Equal, {Value("a")})
        << "Tags LIKE '%A%' OR Tags='A' OR UPPER(Tags) LIKE '%A%' OR UPPER(Tags)='A'"
        << QVector<qint64>{1, 5};
    QTest::newRow("null test") << "Tags" << 0 << filterOf(FilterOperator::IsNull, {}) << " [Tags] IS NULL"
                               << QVector<qint64>{};
}

void tst_TCDSDatasetFeaturesEh::filterText() {
    QFETCH(QString, field);
    QFETCH(int, tag);
    QFETCH(DataGridFilter, filter);
    QFETCH(QString, text);
    QFETCH(QVector<qint64>, ids);
    ClientDataSet ds;
    fillAmounts(ds);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setDataSet(&ds);
    // The tag has to be on the column before the filter text is built, because it decides whether
    // Equal compares or looks for containment.
    DataGridColumn c = gridColumn(field);
    c.tag = tag;
    grid.setColumns({gridColumn("id_Oper"), c});
    grid.setColumnFilter(1, filter, false);
    // Each condition is followed by " AND " and the last four characters are cut: one blank stays.
    QCOMPARE(BuildGridFilterText(&grid), text + " ");
    // Naming the filtered column as the second argument leaves its own condition out. No other
    // column has one, so the text is empty.
    QCOMPARE(BuildGridFilterText(&grid, 1), QString());
    // The text is one the engine reads, and it selects what the user meant.
    m_features->ApplyGridFilter(grid);
    QCOMPARE(ds.filter(), text + " ");
    QCOMPARE(visibleIds(ds), ids);
}

void tst_TCDSDatasetFeaturesEh::valueAndContainmentTexts() {
    QCOMPARE(FilterValueText(Value(2.5)), QStringLiteral("2.5"));
    QCOMPARE(FilterValueText(Value("50% o'k")), QStringLiteral("'50 ok'"));
    // A date is quoted as day, month, year, whereas the number above stays unquoted with a decimal
    // point.
    QCOMPARE(FilterValueText(Value(DateTime::fromDate(2024, 3, 5))), QStringLiteral("'05.03.2024'"));
    QCOMPARE(LikeExpression("F", "O'K"),
             QStringLiteral("F LIKE '%OK%' OR F='OK' OR UPPER(F) LIKE '%OK%' OR UPPER(F)='OK'"));
}

void tst_TCDSDatasetFeaturesEh::sortWithoutKeyFieldKeepsTheRowByItsIdField() {
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Name"), gridColumn("Summ"), gridColumn("id_Oper")});
    ds.setRecNo(2);
    // No key field is set by hand; the sort below must pick id_Oper itself to find the current row
    // again.
    QVERIFY(grid.keyField().isEmpty());
    grid.setSortKeys({{0, false}});
    QCOMPARE(grid.keyField(), QStringLiteral("id_Oper"));
    QCOMPARE(ds.indexName(), QStringLiteral("SortIndexEh"));
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 2);
    // The current record is still id 2 but stands fourth in name order, so it was found by its id
    // and not by its position.
    QCOMPARE(ds.recNo(), 4);
    // A sort key is a column index and a descending flag. Column 1 comes first and is descending,
    // so Summ leads the index fields and is the only name in descFields.
    grid.setSortKeys({{1, true}, {0, false}});
    QCOMPARE(ds.findIndex("SortIndexEh")->fields, QStringLiteral("Summ;Name"));
    QCOMPARE(ds.findIndex("SortIndexEh")->descFields, QStringLiteral("Summ"));
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 2);
}

void tst_TCDSDatasetFeaturesEh::removingTheLastMarkerLeavesNoIndex() {
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Name"), gridColumn("id_Oper")});
    grid.setSortKeys({{0, false}});
    // An empty key list must drop the index definition as well as deselect it; a definition left
    // behind would still be found by name.
    grid.setSortKeys({});
    QVERIFY(ds.indexName().isEmpty());
    QVERIFY(!ds.findIndex("SortIndexEh"));
    ds.first();
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 1); // the order the rows arrived in
}

void tst_TCDSDatasetFeaturesEh::filteringByTitlesKeepsTheCurrentRecord() {
    ClientDataSet ds;
    fillAmounts(ds);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setKeyField("id_Oper");
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("id_Oper"), gridColumn("Summ"), gridColumn("Name")});
    grid.setSortKeys({{2, true}});
    ds.locate("id_Oper", Value(4));
    // All five amounts exceed 1.4, so this step changes the filter text without removing a row,
    // and the record must stay on id 4.
    grid.setColumnFilter(1, filterOf(FilterOperator::Greater, {1.4}));
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 4);
    grid.setColumnFilter(2, filterOf(FilterOperator::Like, {Value("бета")}));
    // Lower-case "бета" has a higher character code than "Бета-2", so descending order gives 2, 4.
    // An order that ignored case would put the longer name first and give 4, 2.
    QCOMPARE(visibleIds(ds), (QVector<qint64>{2, 4})); // still sorted descending by name, case counting
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 4);
    grid.clearFilters();
    // Clearing leaves a condition that is true for every row, not an empty filter text.
    QCOMPARE(ds.filter(), QStringLiteral("1=1"));
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 4);
}

void tst_TCDSDatasetFeaturesEh::valueListOfAListColumnSplitsItsTexts() {
    ClientDataSet ds;
    fillAmounts(ds);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setDataSet(&ds);
    DataGridColumn tags = gridColumn("Tags");
    tags.tag = DataGridColumn::ContainsTag;
    grid.setColumns({tags, gridColumn("Summ")});
    // The caller's entry must survive at the front: FillFilterValueList adds to the list it is
    // given.
    QStringList items{"(Все)"};
    m_features->FillFilterValueList(grid, 0, items);
    // The texts "a;b", "b;c", "c" and "d; a" are split at the semicolon, trimmed, sorted and freed
    // of duplicates, so a, b and c are listed once although each occurs twice.
    QCOMPARE(items, (QStringList{"(Все)", "-", "a", "b", "c", "d"}));
    // A number without a display format is listed with two decimals.
    QCOMPARE(grid.filterValues(1),
             (QStringList{"-", test::shown("1.49"), test::shown("1.50"), test::shown("1.51")}));
}

void tst_TCDSDatasetFeaturesEh::valueListIsCachedOnlyWithoutOtherFilters() {
    ClientDataSet ds;
    fillAmounts(ds);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Name"), gridColumn("id_Oper")});
    // A filter that lets every row through counts as no filter, so the list built next may be
    // cached.
    ds.setFilter("1=1");
    const QStringList first = grid.filterValues(0);
    // Unlike the sort index, the list ignores case: "бета" stands before "Бета-2".
    QCOMPARE(first, (QStringList{"-", "o'k 50%", "Альфа", "бета", "Бета-2", "гамма"}));
    QVERIFY(m_features->HasCachedList(grid, 0));
    // A row that appears meanwhile does not show: the list is the cached one.
    ds.append();
    ds.fieldByName("Name")->setValue("новая");
    ds.fieldByName("id_Oper")->setValue(9);
    ds.post();
    QCOMPARE(grid.filterValues(0), first);

    // With a condition on another column the cached list must be passed over: only ids 1 and 2
    // remain, which leaves their two names.
    grid.setColumnFilter(1, filterOf(FilterOperator::Less, {Value(3)}));
    QCOMPARE(grid.filterValues(0), (QStringList{"-", "Альфа", "бета"}));
    m_features->ClearValueListCache();
    QCOMPARE(grid.filterValues(0), (QStringList{"-", "Альфа", "бета"}));
    // The filtered list was built after the cache was emptied, and it must not be stored.
    // Otherwise it would still be offered once the filter is gone.
    QVERIFY(!m_features->HasCachedList(grid, 0));
}

void tst_TCDSDatasetFeaturesEh::valueListRestoresIndexFilterAndRecord() {
    ClientDataSet ds;
    fillAmounts(ds);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Name"), gridColumn("id_Oper"), gridColumn("Summ")});
    grid.setColumnFilter(1, filterOf(FilterOperator::Greater, {Value(1)}));
    ds.locate("id_Oper", Value(4));
    // The returned list is ignored; the call is made for what it does to the dataset while it
    // builds.
    grid.filterValues(0);
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 4);
    // The user's condition on the other column is back word for word, including the blank left at
    // each end.
    QCOMPARE(ds.filter(), QStringLiteral(" [id_Oper] > 1 "));
    QVERIFY(!ds.controlsDisabled());
    // Without an index before, the rows keep the order they came in: the list's index sorted them unasked,
    // and the archive then kept it as the user's sort, its marker on «Номер» after a restart.
    QVERIFY(ds.indexName().isEmpty());
    QVERIFY(ds.indexDefs().isEmpty());
    QCOMPARE(visibleIds(ds), (QVector<qint64>{2, 3, 4, 5}));

    // The second round starts from a user's sort, so that index has to be selected again after the
    // build, where before there was none.
    grid.setSortKeys({{2, true}});
    grid.filterValues(0);
    QCOMPARE(ds.indexName(), QStringLiteral("SortIndexEh"));
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 4);
    QVERIFY(!PrgForm());
}

// Would catch a list that fails after taking the dataset's order keeping the rows sorted by the listed
// column, off their record, or with their controls off.
void tst_TCDSDatasetFeaturesEh::failedValueListRestoresIndexFilterAndRecord() {
    ClientDataSet ds;
    fillAmounts(ds);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Name"), gridColumn("id_Oper"), gridColumn("Summ")});
    grid.setColumnFilter(1, filterOf(FilterOperator::Greater, {Value(1)}));
    grid.setSortKeys({{2, true}});
    ds.locate("id_Oper", Value(4));
    // The rows fail once, while being ordered by the listed column.
    bool armed = true;
    ds.onFilterRecord = [&armed](ClientDataSet& d) {
        // "ixName" is the index selected while the list orders the rows by Name, so the error
        // comes only after SortIndexEh has been replaced.
        if (armed && d.indexName() == QLatin1String("ixName")) {
            // Disarmed before the throw, so that restoring the filter and the order can evaluate
            // the rows again without a second error.
            armed = false;
            throw DataSetError(QStringLiteral("отказ"));
        }
        return true;
    };
    QVERIFY_THROWS_EXCEPTION(DataSetError, grid.filterValues(0));
    // Proves that the exception came from this handler during the ordered pass and not from an
    // earlier step.
    QVERIFY(!armed);
    QCOMPARE(ds.indexName(), QStringLiteral("SortIndexEh"));
    // Id 1 is filtered out and the rest follow Summ downwards: 1.506, 1.505, 1.5, 1.495.
    QCOMPARE(visibleIds(ds), (QVector<qint64>{5, 4, 3, 2}));
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 4);
    QCOMPARE(ds.filter(), QStringLiteral(" [id_Oper] > 1 "));
    QVERIFY(!ds.controlsDisabled());
    QVERIFY(!PrgForm());
    // A list that failed halfway must not be kept, or later calls would return it as complete.
    QVERIFY(!m_features->HasCachedList(grid, 0));
}

void tst_TCDSDatasetFeaturesEh::closingTheDataSetForgetsTheLists() {
    ClientDataSet ds;
    fillAmounts(ds);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Name")});
    grid.filterValues(0);
    QVERIFY(m_features->HasCachedList(grid, 0));
    // The dataset is closed directly, without a call to the grid or the features object, yet the
    // cached list must go: the reopened dataset may hold other rows.
    ds.close();
    QVERIFY(!m_features->HasCachedList(grid, 0));
}

void tst_TCDSDatasetFeaturesEh::longListsShowTheirProgress() {
    ClientDataSet ds;
    test::fillOperations(ds, 120);
    DataGrid grid;
    grid.setFeatures(m_features);
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("id_Oper", "Код")});
    QString seen;
    // The progress window lets events through while the list is built; the first one reads its text.
    QTimer::singleShot(0, this, [&seen] {
        // The timer is queued before the build and fires when events are first let through. The
        // window exists only during the build, so its text has to be copied here.
        if (PrgForm())
            seen = ravel::test::child<QLabel>(PrgForm(), "Label1")->text();
    });
    const QStringList items = grid.filterValues(0);
    // The first refresh comes at row 50 of 120, and the text uses the column title "Код" instead
    // of the field name.
    QCOMPARE(seen, QStringLiteral("Идет формирование списка значений для фильтра Код 50 из 120"));
    QVERIFY(!PrgForm());
    // One entry for "-" and one for each of the 120 ids.
    QCOMPARE(items.size(), 121);
    QCOMPARE(items.at(1), test::shown("1.00"));
    // The values are ordered as numbers; sorted as text, "99.00" would come last instead of
    // "120.00".
    QCOMPARE(items.last(), test::shown("120.00"));
}

void tst_TCDSDatasetFeaturesEh::setupGivesTheStandardLook() {
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Summ"), gridColumn("DateOper"), gridColumn("Name")});
    // The formats go to the dataset's fields by type: the first to the number, the second to the
    // date, while the text field Name stays without one.
    SetupDBGridEh(&grid, true, true, true, "### ### ##0.00", "yyyy-mm-dd");
    QCOMPARE(ds.fieldByName("Summ")->displayFormat(), QStringLiteral("### ### ##0.00"));
    QCOMPARE(ds.fieldByName("Summ")->editFormat(), QStringLiteral("0"));
    QCOMPARE(ds.fieldByName("DateOper")->displayText(), QStringLiteral("2024-01-01"));
    QVERIFY(ds.fieldByName("Name")->displayFormat().isEmpty());
    QVERIFY(grid.filterRowVisible());
    QVERIFY(grid.autoSort());
    // The same grid is set up twice to show that the flags also switch the filter row and sorting
    // off again.
    SetupDBGridEh(&grid, false, false, false, "0", "dd.mm.yyyy");
    QVERIFY(!grid.filterRowVisible());
    QVERIFY(!grid.autoSort());
}

RAVEL_TEST_MAIN(tst_TCDSDatasetFeaturesEh)

} // namespace tst_tcdsdatasetfeatureseh

#include "tst_tcdsdatasetfeatureseh.moc"
