/*
 * Checks the window that lists the distinct values of one dataset column: which lines it holds,
 * their order and field type, and that the source dataset keeps its current record. A test fills a
 * dataset through fillColumn, opens the window with ShowValListDistinct and reads the shown texts
 * back with listed. The windows are top-level widgets that no test deletes itself, so cleanup
 * sweeps up those still open after each test.
 */
#include "core/grid/GridServices.h"
#include "core/grid/TEhGridFilter.h"
#include "core/grid/TValListDistinct.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace tst_tvallistdistinct {

using namespace ravel;

// Rebuilds the dataset from nothing, so one dataset can be refilled with another type. Rows get
// ids 1, 2, 3 in the order given, and the first row is current at the end; an empty list leaves an
// open dataset without rows.
void fillColumn(ClientDataSet& ds, FieldType type, const QVector<Value>& values, const QString& format = {}) {
    ds.close();
    ds.clearFields();
    ds.addField("id", FieldType::Integer);
    ds.addField("V", type, type == FieldType::String ? 40 : 0)->setDisplayFormat(format);
    ds.createDataSet();
    int id = 0;
    for (const Value& v : values) {
        ds.append();
        ds.fieldByName("id")->setValue(++id);
        ds.fieldByName("V")->setValue(v);
        ds.post();
    }
    ds.first();
}

// Goes by the visible rows and their display text, so the result reflects the sort, the filter and
// the number format as the user sees them.
QStringList listed(TValListDistinct* form) {
    QStringList out;
    ClientDataSet& ds = form->values();
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        out << ds.displayTextAt(r, 0);
    return out;
}

class tst_TValListDistinct : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void distinctValues_data();
    void distinctValues();
    void numbersKeepTheirType();
    void emptyDataSetOpensAnEmptyList();
    void filterStripNarrowsTheList();
    void nothingWithoutAField();
};

void tst_TValListDistinct::cleanup() {
    // The windows are gathered before the first is deleted, since deleting changes the list of
    // top-level widgets. A QPointer turns null if its window went with another one, and deleting
    // null does nothing.
    QList<QPointer<TValListDistinct>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TValListDistinct*>(w))
            forms.append(f);
    for (const QPointer<TValListDistinct>& f : forms)
        delete f.data();
}

void tst_TValListDistinct::distinctValues_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<Value>>("values");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("list");
    const int text = int(FieldType::String);
    const int number = int(FieldType::Float);
    QTest::newRow("letter case ignored, sorted")
        << text << QVector<Value>{"b", "a", "b", "A"} << QString() << QStringList{"a", "b"};
    // Would catch a shorter text being taken for a longer one it begins.
    QTest::newRow("a text another begins with stays")
        << text << QVector<Value>{"abc", "ab", "a", "ab"} << QString() << QStringList{"a", "ab", "abc"};
    // Two Null texts make one line, shown as a word and placed after "x"; a Null number, further
    // down, is a blank line placed first.
    QTest::newRow("empty text") << text << QVector<Value>{Value(), "x", Value()} << QString()
                                << QStringList{"x", "пусто"};
    // Under "0.00" both 1.004 and 1.001 read 1.00 and share a line, so three rows give two lines.
    // The next row drops the format and the two stay apart.
    QTest::newRow("amounts rounded to the format") << number << QVector<Value>{1.004, 1.001, 2.5} << "0.00"
                                                   << QStringList{test::shown("1.00"), test::shown("2.50")};
    QTest::newRow("no format: exact amounts") << number << QVector<Value>{1.004, 1.001} << QString()
                                              << QStringList{test::shown("1.001"), test::shown("1.004")};
    // Would catch a Null number ending the window silently.
    QTest::newRow("null number listed") << number << QVector<Value>{3.0, Value(), 1.0} << "0.00"
                                        << QStringList{"", test::shown("1.00"), test::shown("3.00")};
}

void tst_TValListDistinct::distinctValues() {
    QFETCH(int, type);
    QFETCH(QVector<Value>, values);
    QFETCH(QString, format);
    QFETCH(QStringList, list);
    ClientDataSet ds;
    fillColumn(ds, FieldType(type), values, format);
    // Each data row has at least two values, so record 2 exists. Starting away from the first
    // record lets the later recNo check notice a cursor that was moved and not put back.
    ds.setRecNo(2);
    TValListDistinct* form = ShowValListDistinct(ds.fieldByName("V"), "Значения \"V\"");
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Значения \"V\""));
    QCOMPARE(listed(form), list);
    QCOMPARE(ds.recNo(), 2);
    QVERIFY(!ds.controlsDisabled());
}

void tst_TValListDistinct::numbersKeepTheirType() {
    ClientDataSet ds;
    // As text these would sort 10.00, 100.00, 9.00; only a comparison by value puts 9.00 first.
    fillColumn(ds, FieldType::Float, {10.0, 9.0, 100.0}, "0.00");
    // The label must not reach the list: its column is titled "Значение" whatever the source field
    // is called.
    ds.fieldByName("V")->setDisplayLabel("Сумма");
    TValListDistinct* form = ShowValListDistinct(ds.fieldByName("V"), "x");
    QVERIFY(form);
    Field* f = form->values().fieldByName("V");
    QCOMPARE(f->dataType(), FieldType::Float);
    QCOMPARE(f->displayFormat(), QStringLiteral("0.00"));
    // by value, not by text
    QCOMPARE(listed(form), (QStringList{test::shown("9.00"), test::shown("10.00"), test::shown("100.00")}));
    DataGrid* grid = test::child<DataGrid>(form, "grid");
    QCOMPARE(grid->columnTitle(0), QStringLiteral("Значение"));
    QVERIFY(grid->filterRowVisible());
    // The list is in ascending order already, so the first title click turns it around.
    SortGridByColumn(grid, 0, QString());
    QCOMPARE(listed(form).first(), test::shown("100.00"));
    QCOMPARE(grid->sortKeys(), (QVector<DataGridSortKey>{{0, true}}));

    // The pointer turns null once the window is destroyed, not merely hidden. The check waits with
    // the event loop running because the deletion may come after the click returns.
    QPointer<TValListDistinct> guard(form);
    test::child<QPushButton>(form, "btnClose")->click();
    QTRY_VERIFY(guard.isNull());
}

void tst_TValListDistinct::emptyDataSetOpensAnEmptyList() {
    ClientDataSet ds;
    fillColumn(ds, FieldType::DateTime, {});
    TValListDistinct* form = ShowValListDistinct(ds.fieldByName("V"), "x");
    QVERIFY(form);
    QVERIFY(form->values().active());
    QVERIFY(form->values().isEmpty());
}

void tst_TValListDistinct::filterStripNarrowsTheList() {
    ClientDataSet ds;
    fillColumn(ds, FieldType::String, {"Tver", "Moscow", "Tula", "Omsk"});
    TValListDistinct* form = ShowValListDistinct(ds.fieldByName("V"), "x");
    QVERIFY(form);
    auto* strip = test::child<TEhGridFilter>(form, "EhGridFilter1");
    // The strip filters by the column picked in its menu, so the action is found by its text and
    // triggered before anything is typed.
    QAction* value = nullptr;
    for (QAction* a : test::child<QMenu>(strip, "pmColumns")->actions())
        if (a->text() == QStringLiteral("Значение"))
            value = a;
    QVERIFY(value);
    value->trigger();
    // A small "t" finds "Tula" and "Tver", so letter case is ignored.
    QTest::keyClicks(test::child<QLineEdit>(strip, "edText"), "t");
    QCOMPARE(listed(form), (QStringList{"Tula", "Tver"}));
    // The keys add to what is already there: the filter is now "tve", which "Tula" no longer
    // meets.
    QTest::keyClicks(test::child<QLineEdit>(strip, "edText"), "ve");
    QCOMPARE(listed(form), (QStringList{"Tver"}));
}

void tst_TValListDistinct::nothingWithoutAField() {
    QVERIFY(!ShowValListDistinct(nullptr, "x"));
}

RAVEL_TEST_MAIN(tst_TValListDistinct)

} // namespace tst_tvallistdistinct

#include "tst_tvallistdistinct.moc"
