/*
 * Runs a TEhGridFilter over a small in-memory dataset shown in a DataGrid, and compares both the
 * filter text it produces and the rows that remain. For each test init() builds a new host,
 * dataset, grid and strip. A test then usually picks a column with choose(), works the editor the
 * strip offers, and reads the result from the dataset's filter and from shownIds(). The strip
 * reacts to the editors at once, so no test has to wait or confirm the input. The conditions test
 * is the exception: it calls the functions that build the filter text directly, without touching
 * the widgets.
 */
#include "core/grid/TCDSDatasetFeaturesEh.h"
#include "core/grid/TEhGridFilter.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetError.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

namespace tst_gridfilterstrip {

using namespace ravel;
using ravel::test::child;

// The filter strip over a grid: the column menu it offers, the condition each editor writes into the
// dataset's filter with the window's base filter, the titles and caption it marks, the row it keeps,
// and how it stands beside the grid's own title row.

struct StripRow {
    // One source record, from which init() fills more fields than there are members: summ gives
    // Summ and half of it PriceOper, when gives both DateOper and TimeOper, and id also makes the
    // Doc text.
    int id;
    const char* name;
    double summ;
    DateTime when;
    bool visa;
};

// Five operations around 5 March 2024: midnight, the day's last minute, the next midnight.
const StripRow Rows[] = {
    {11, "Alpha", 10.0, DateTime::fromDate(2024, 3, 4, 18, 0), true},
    {12, "beta", 10.004, DateTime::fromDate(2024, 3, 5), false},
    {13, "d'Artagnan", 9.99, DateTime::fromDate(2024, 3, 5, 23, 59), true},
    {14, "ALPHABET", 3.0, DateTime::fromDate(2024, 3, 6), false},
    {17, "gamma", 25.5, DateTime::fromDate(2024, 3, 6, 10, 30), true},
};

// The keys of the rows shown, in key order (a value list's index may have sorted the rows).
QList<int> shownIds(ClientDataSet& ds) {
    // Reads by visible row number instead of stepping through the records. currentRowKept depends
    // on this, as it checks the current record right after calling it.
    QList<int> ids;
    const int f = ds.fieldIndex(QStringLiteral("id_Oper"));
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        ids << static_cast<int>(ds.valueAt(r, f).toInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The menu's items as a user reads them, a submenu's items after its caption and ">".
QStringList itemsOf(const QMenu* menu, const QString& prefix = {}) {
    // Only the end items are returned, in menu order: a submenu adds its caption to the prefix and
    // gives no entry of its own.
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->menu())
            out << itemsOf(a->menu(), prefix + a->text() + QStringLiteral(">"));
        else
            out << prefix + a->text();
    }
    return out;
}

// Finds a menu item by its captions joined with "|", the sign that also separates the levels of a
// column title. "Сумма|Цена" finds "Сумма", goes into its submenu and returns "Цена". The result
// is null when a level is missing or when the path goes on below an item without a submenu.
QAction* itemAt(const QMenu* menu, const QString& path) {
    const QStringList levels = path.split(QLatin1Char('|'));
    const QMenu* at = menu;
    for (int l = 0; l < levels.size(); ++l) {
        QAction* found = nullptr;
        for (QAction* a : at->actions())
            if (a->text() == levels[l])
                found = a;
        if (!found)
            return nullptr;
        if (l + 1 == levels.size())
            return found;
        at = found->menu();
        if (!at)
            return nullptr;
    }
    return nullptr;
}

class tst_GridFilterStrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void conditions_data();
    void conditions();
    void menuOffersTheColumns();
    void windowsKeepColumnsOut();
    void editorsNarrowTheRows_data();
    void editorsNarrowTheRows();
    void baseFilter();
    void titlesAndCaption();
    void currentRowKept();
    void titleRowAndStripTogether();
    void rebinding();
    void setFieldChoosesTheColumn();
    void refusedBaseFilterLeavesTheRows();

private:
    void choose(const QString& path);
    // Looked up by field at each use, because rebinding() changes the order of the columns and an
    // index kept from before would point to another one.
    int columnOf(const char* field) const { return m_grid->columnOfField(QString::fromLatin1(field)); }

    // Parent of the dataset, the grid and the strip, and so their owner. The raw pointers below
    // are valid only from init() to cleanup().
    std::unique_ptr<QWidget> m_host;
    ClientDataSet* m_ds = nullptr;
    DataGrid* m_grid = nullptr;
    TEhGridFilter* m_strip = nullptr;
};

void tst_GridFilterStrip::initTestCase() {
    // Runs once, before the first init(), so the registration is in place whenever a grid is bound
    // to a dataset.
    TCDSDatasetFeaturesEh::Register();
}

void tst_GridFilterStrip::init() {
    m_host = std::make_unique<QWidget>();
    m_ds = new ClientDataSet(m_host.get());
    m_ds->addField(QStringLiteral("id_Oper"), FieldType::Integer);
    m_ds->addField(QStringLiteral("Name"), FieldType::String, 40);
    m_ds->addField(QStringLiteral("Summ"), FieldType::Float);
    m_ds->addField(QStringLiteral("PriceOper"), FieldType::Float);
    m_ds->addField(QStringLiteral("DateOper"), FieldType::DateTime);
    // TimeOper has the same field type as DateOper and differs in this display format. The tests
    // expect a time editor for it and a date editor for DateOper.
    m_ds->addField(QStringLiteral("TimeOper"), FieldType::DateTime)
        ->setDisplayFormat(QStringLiteral("hh:nn"));
    m_ds->addField(QStringLiteral("Visa"), FieldType::Boolean);
    m_ds->addField(QStringLiteral("Doc"), FieldType::String, 20);
    m_ds->createDataSet();
    for (const StripRow& r : Rows) {
        m_ds->append();
        m_ds->fieldByName(QStringLiteral("id_Oper"))->setValue(r.id);
        m_ds->fieldByName(QStringLiteral("Name"))->setValue(QString::fromUtf8(r.name));
        m_ds->fieldByName(QStringLiteral("Summ"))->setValue(r.summ);
        // The halves are 5, 5.002, 4.995, 1.5 and 12.75, so a filter from 5 up must leave out row
        // 13 by a small margin.
        m_ds->fieldByName(QStringLiteral("PriceOper"))->setValue(r.summ / 2);
        m_ds->fieldByName(QStringLiteral("DateOper"))->setValue(r.when);
        m_ds->fieldByName(QStringLiteral("TimeOper"))->setValue(r.when);
        m_ds->fieldByName(QStringLiteral("Visa"))->setValue(r.visa);
        m_ds->fieldByName(QStringLiteral("Doc"))
            ->setValue(QString(QStringLiteral("D") + QString::number(r.id)));
        m_ds->post();
    }
    // Makes the appended rows plain loaded data, with no pending inserts left in the change log.
    m_ds->mergeChangeLog();
    m_ds->first();

    m_grid = new DataGrid(m_host.get());
    m_grid->setDataSet(m_ds);
    auto column = [](const char* field, const char* title, bool visible = true) {
        DataGridColumn c;
        c.fieldName = QString::fromLatin1(field);
        c.title = QString::fromUtf8(title);
        c.visible = visible;
        return c;
    };
    // The order matters: id_Oper stands before Doc, which has the same title, so the single menu
    // item "№№" means id_Oper.
    m_grid->setColumns({column("id_Oper", "№№"), column("", "Без поля"), column("Name", " Контрагент "),
                        column("PriceOper", "Сумма|Цена"), column("Summ", "сумма|Сумма"),
                        column("DateOper", "Дата"), column("TimeOper", "Время"), column("Visa", "Виза"),
                        column("Doc", "№№"), column("Doc", "Скрытый", false)});
    m_strip = new TEhGridFilter(m_host.get());
    // The strip is bound last, when the grid already has its dataset and its columns.
    m_strip->SetDBGrid(m_grid);
}

void tst_GridFilterStrip::cleanup() {
    // Deletes the dataset, the grid and the strip as children of the host.
    m_host.reset();
}

void tst_GridFilterStrip::choose(const QString& path) {
    // A failed check here leaves only this helper: the failure is recorded with the path, but the
    // calling test runs on. trigger() calls the connected slots directly, so the new column is in
    // effect on return.
    QAction* item = itemAt(child<QMenu>(m_strip, "pmColumns"), path);
    QVERIFY2(item, qPrintable(path));
    item->trigger();
}

void tst_GridFilterStrip::conditions_data() {
    QTest::addColumn<int>("editor");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    // The editor kinds travel as plain int, so the enum needs no registration with Qt's meta-type
    // system; conditions() turns them back.
    const int text = int(GridFilterEditor::Text), number = int(GridFilterEditor::Number),
              date = int(GridFilterEditor::Date), time = int(GridFilterEditor::Time),
              choice = int(GridFilterEditor::Choice);
    QTest::newRow("a text, upper-cased")
        << text << false << "=" << QVariant("ab")
        << "F LIKE '%AB%' OR F='AB' OR UPPER(F) LIKE '%AB%' OR UPPER(F)='AB'";
    // The quote is doubled inside the literal, otherwise it would end the literal early and break
    // the filter.
    QTest::newRow("a typed quote stays a character")
        << text << false << "=" << QVariant("d'A")
        << "F LIKE '%D''A%' OR F='D''A' OR UPPER(F) LIKE '%D''A%' OR UPPER(F)='D''A'";
    // A value of blanks counts as no value. An empty condition means the column does not filter.
    QTest::newRow("blanks only") << text << false << "=" << QVariant("   ") << "";
    QTest::newRow("an amount, equal within half a kopeck")
        << number << false << "=" << QVariant(10.0) << "F>=9.995 AND F<=10.005";
    // The half-kopeck margin belongs to "=" alone: the other operators compare with the number as
    // typed.
    QTest::newRow("an amount from") << number << false << ">=" << QVariant(10.0) << "F>=10";
    QTest::newRow("an amount with a fraction") << number << false << "<>" << QVariant(2.5) << "F<>2.5";
    QTest::newRow("an integer not equal") << number << true << "<>" << QVariant(3.0) << "F<>3";
    // A whole-number field is compared exactly, without the margin used for amounts.
    QTest::newRow("an integer equal") << number << true << "=" << QVariant(3.0) << "F=3";
    QTest::newRow("no number") << number << false << "=" << QVariant() << "";
    // A day runs from its midnight up to, but not including, the next one, so times within the day
    // match and no last second has to be named.
    QTest::newRow("a day") << date << false << "=" << QVariant(QDate(2024, 3, 5))
                           << "F>='05.03.2024' AND F<'06.03.2024'";
    QTest::newRow("up to a day: the whole day, no more")
        << date << false << "<=" << QVariant(QDate(2024, 3, 5)) << "F<'06.03.2024'";
    QTest::newRow("from a day") << date << false << ">=" << QVariant(QDate(2024, 3, 5)) << "F>='05.03.2024'";
    // The brackets keep the OR together when the condition is joined to others with "and".
    QTest::newRow("all but a day: the whole day left out")
        << date << false << "<>" << QVariant(QDate(2024, 3, 5)) << "(F<'05.03.2024' OR F>='06.03.2024')";
    QTest::newRow("no day") << date << false << "=" << QVariant(QDate()) << "";
    // Times are compared in seconds since midnight: 10:30 is 10 * 3600 + 30 * 60 = 37800, and the
    // minute ends before 37860.
    QTest::newRow("a time of day, by the minute")
        << time << false << "=" << QVariant(QTime(10, 30)) << "TIMEOFDAY(F)>=37800 AND TIMEOFDAY(F)<37860";
    QTest::newRow("up to a time") << time << false << "<=" << QVariant(QTime(10, 30)) << "TIMEOFDAY(F)<37860";
    // The number is the position in the choice list: 0 sets no condition, 1 asks for false and 2
    // for true. editorsNarrowTheRows uses the same positions in cbChoice.
    QTest::newRow("all") << choice << false << "=" << QVariant(0) << "";
    QTest::newRow("unticked") << choice << false << "=" << QVariant(1) << "F=0";
    QTest::newRow("ticked") << choice << false << "=" << QVariant(2) << "F<>0";
}

void tst_GridFilterStrip::conditions() {
    QFETCH(int, editor);
    QFETCH(bool, integer);
    QFETCH(QString, op);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    GridFilterValue v;
    v.editor = GridFilterEditor(editor);
    v.integer = integer;
    v.op = op;
    switch (v.editor) {
    case GridFilterEditor::Text:
        v.text = value.toString();
        break;
    case GridFilterEditor::Number:
        // An invalid variant leaves the number unset, which is not the same as zero: the expected
        // condition is then empty.
        if (value.isValid())
            v.number = value.toDouble();
        break;
    case GridFilterEditor::Date:
        v.date = value.toDate();
        break;
    case GridFilterEditor::Time:
        v.time = value.toTime();
        break;
    default:
        v.choice = value.toInt();
        break;
    }
    QCOMPARE(GridFilterCondition(QStringLiteral("F"), v), expected);
    // These two checks do not depend on the data row. "1=1" is always true, so further parts can
    // simply follow it with "and"; the column's condition comes first, then the window's filter,
    // trimmed.
    QCOMPARE(GridFilterText(QString(), QString()), QStringLiteral("1=1"));
    QCOMPARE(GridFilterText(QStringLiteral("C"), QStringLiteral("  X=1  ")),
             QStringLiteral("1=1 and (C) and (X=1)"));
}

void tst_GridFilterStrip::menuOffersTheColumns() {
    QCOMPARE(child<QToolButton>(m_strip, "btnFilter")->text(), QStringLiteral("Фильтр"));
    // A column without a field is not offered; titles are trimmed; levels of a title are submenus, met
    // without regard to case; two columns of one title are one item; a hidden column is not offered.
    QCOMPARE(itemsOf(child<QMenu>(m_strip, "pmColumns")),
             (QStringList{"Показывать все", "№№", "Контрагент", "Сумма>Цена", "Сумма>Сумма", "Дата", "Время",
                          "Виза"}));
    // The one "№№" item filters the first column of that title.
    choose(QStringLiteral("№№"));
    QCOMPARE(m_strip->chosenColumn(), columnOf("id_Oper"));
    QCOMPARE(m_strip->currentEditor(), GridFilterEditor::Number);
    m_strip->SetCaption(QStringLiteral("Отбор"));
    QCOMPARE(child<QToolButton>(m_strip, "btnFilter")->text(), QStringLiteral("Отбор"));
}

void tst_GridFilterStrip::windowsKeepColumnsOut() {
    // With numbers and booleans kept out, id_Oper no longer claims "№№". The item now stands for
    // the text column Doc and so moves to the end, where Doc is.
    m_strip->SetDisableFieldType(dsbNumeric | dsbBoolean);
    QCOMPARE(itemsOf(child<QMenu>(m_strip, "pmColumns")),
             (QStringList{"Показывать все", "Контрагент", "Дата", "Время", "№№"}));
    // Lifts the ban on types first, so that below only the event decides.
    m_strip->SetDisableFieldType({});
    QList<int> asked;
    m_strip->AddFieldEvent = [&](TBaseGridFilter* sender, int column, bool& allow) {
        QCOMPARE(sender, m_strip);
        asked << column;
        allow = column != columnOf("Name");
    };
    // The event is a plain assigned member, so the menu is rebuilt explicitly here.
    // SetDisableFieldType above needed no such call.
    m_strip->BuildColumnMenu();
    QVERIFY(!itemsOf(child<QMenu>(m_strip, "pmColumns")).contains(QStringLiteral("Контрагент")));
    // Columns that stay in the menu must have been asked about as well, not just the refused one.
    QVERIFY(asked.contains(columnOf("Visa")));
}

void tst_GridFilterStrip::editorsNarrowTheRows_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("ids");
    // arg() replaces each %1 and leaves the other percent signs alone: with ALPHA, '%%1%' becomes
    // '%ALPHA%'.
    const QString like =
        QStringLiteral("Name LIKE '%%1%' OR Name='%1' OR UPPER(Name) LIKE '%%1%' OR UPPER(Name)='%1'");
    // An empty operator means the test leaves the operator box alone. The lower-case input finds
    // both "Alpha" and "ALPHABET".
    QTest::newRow("a name in any case")
        << "Контрагент"
        << "" << QVariant("alpha") << "1=1 and (" + like.arg("ALPHA") + ")" << QList<int>{11, 14};
    QTest::newRow("a quote typed") << "Контрагент"
                                   << "" << QVariant("d'art") << "1=1 and (" + like.arg("D''ART") + ")"
                                   << QList<int>{13};
    // 10.004 lies within the margin of half a kopeck and matches, 9.99 lies outside it and does
    // not.
    QTest::newRow("an amount, equal")
        << "Сумма|Сумма"
        << "=" << QVariant("10") << "1=1 and (Summ>=9.995 AND Summ<=10.005)" << QList<int>{11, 12};
    // The editor takes the comma as the decimal sign, while the filter text is written without it.
    QTest::newRow("an amount typed with a comma")
        << "Сумма|Цена"
        << ">=" << QVariant("5,0") << "1=1 and (PriceOper>=5)" << QList<int>{11, 12, 17};
    QTest::newRow("a key not equal") << "№№"
                                     << "<>" << QVariant("13") << "1=1 and (id_Oper<>13)"
                                     << QList<int>{11, 12, 14, 17};
    // Row 12 is at the day's first moment and row 13 at 23:59, so both match. Row 14, at the next
    // midnight, does not.
    QTest::newRow("a day") << "Дата"
                           << "=" << QVariant(QDate(2024, 3, 5))
                           << "1=1 and (DateOper>='05.03.2024' AND DateOper<'06.03.2024')"
                           << QList<int>{12, 13};
    QTest::newRow("up to a day takes its last minute, not the next midnight")
        << "Дата"
        << "<=" << QVariant(QDate(2024, 3, 5)) << "1=1 and (DateOper<'06.03.2024')" << QList<int>{11, 12, 13};
    QTest::newRow("all but a day leaves out the whole day")
        << "Дата"
        << "<>" << QVariant(QDate(2024, 3, 5))
        << "1=1 and ((DateOper<'05.03.2024' OR DateOper>='06.03.2024'))" << QList<int>{11, 14, 17};
    // 18:00, 23:59 and 10:30 pass on three different days; the two midnights do not, although one
    // of them has the latest date but one.
    QTest::newRow("a time of day, whatever the day")
        << "Время"
        << ">=" << QVariant(QTime(10, 30)) << "1=1 and (TIMEOFDAY(TimeOper)>=37800)"
        << QList<int>{11, 13, 17};
    QTest::newRow("ticked") << "Виза"
                            << "" << QVariant(2) << "1=1 and (Visa<>0)" << QList<int>{11, 13, 17};
    QTest::newRow("unticked") << "Виза"
                              << "" << QVariant(1) << "1=1 and (Visa=0)" << QList<int>{12, 14};
    QTest::newRow("blanks only: no condition")
        << "Контрагент"
        << "" << QVariant("   ") << "1=1" << QList<int>{11, 12, 13, 14, 17};
}

void tst_GridFilterStrip::editorsNarrowTheRows() {
    QFETCH(QString, item);
    QFETCH(QString, op);
    QFETCH(QVariant, value);
    QFETCH(QString, filter);
    QFETCH(QList<int>, ids);
    // The column comes first, since it decides which editor is shown and whether there is an
    // operator to choose.
    choose(item);
    if (!op.isEmpty()) {
        auto* ops = child<QComboBox>(m_strip, "cbOperator");
        QVERIFY(!ops->isHidden());
        ops->setCurrentIndex(ops->findText(op));
    }
    // The strip itself tells which editor it opened. A wrong kind shows up as a missing editor or
    // as a different filter text below.
    switch (m_strip->currentEditor()) {
    case GridFilterEditor::Text:
        // A text column has no choice of operator: the box may be absent or just hidden.
        QVERIFY(m_strip->findChild<QComboBox*>(QStringLiteral("cbOperator")) == nullptr ||
                m_strip->findChild<QComboBox*>(QStringLiteral("cbOperator"))->isHidden());
        // The keys arrive one by one and the filter follows each of them, so after the last one it
        // is final without pressing Enter.
        QTest::keyClicks(child<QLineEdit>(m_strip, "edText"), value.toString());
        break;
    case GridFilterEditor::Number:
        QTest::keyClicks(child<QLineEdit>(m_strip, "edNumber"), value.toString());
        break;
    case GridFilterEditor::Date:
        child<OptionalDateEdit>(m_strip, "edDate")->setOptionalDate(value.toDate());
        break;
    case GridFilterEditor::Time:
        child<QTimeEdit>(m_strip, "edTime")->setTime(value.toTime());
        break;
    case GridFilterEditor::Choice:
        child<QComboBox>(m_strip, "cbChoice")->setCurrentIndex(value.toInt());
        break;
    case GridFilterEditor::None:
        QFAIL("no editor for the column");
    }
    QCOMPARE(m_ds->filter(), filter);
    QCOMPARE(shownIds(*m_ds), ids);
    // The column's title is red whether or not its value narrows anything.
    QCOMPARE(m_grid->column(m_strip->chosenColumn()).titleColor, QColor(Qt::red));
    // "1=1" alone means that the strip adds no condition, as when only blanks were typed.
    QCOMPARE(m_strip->hasCondition(), filter != QLatin1String("1=1"));
}

void tst_GridFilterStrip::baseFilter() {
    m_strip->SetDefFilter(QStringLiteral("Visa=1"));
    // Without a chosen column the base filter simply follows "AND", with no brackets. Once a
    // column is chosen, as below, it is trimmed and put in brackets after the column's condition.
    QCOMPARE(m_ds->filter(), QStringLiteral("1=1 AND Visa=1"));
    QCOMPARE(shownIds(*m_ds), (QList<int>{11, 13, 17}));
    choose(QStringLiteral("Контрагент"));
    m_strip->SetDefFilter(QStringLiteral("  Visa=1  "));
    QTest::keyClicks(child<QLineEdit>(m_strip, "edText"), QStringLiteral("ALPHA"));
    QCOMPARE(m_ds->filter(),
             QStringLiteral("1=1 and (Name LIKE '%ALPHA%' OR Name='ALPHA' OR UPPER(Name) LIKE "
                            "'%ALPHA%' OR UPPER(Name)='ALPHA') and (Visa=1)"));
    // Row 14 has a matching name too, but its Visa is false, so the base filter drops it.
    QCOMPARE(shownIds(*m_ds), (QList<int>{11}));
    // "Показывать все": the base filter alone, the editor gone and emptied.
    choose(QStringLiteral("Показывать все"));
    // The two blanks set before the base filter are still there after "AND": in this form it is
    // not trimmed at the front.
    QCOMPARE(m_ds->filter(), QStringLiteral("1=1 AND   Visa=1"));
    QCOMPARE(m_strip->currentEditor(), GridFilterEditor::None);
    QVERIFY(child<QLineEdit>(m_strip, "edText")->isHidden());
    QCOMPARE(child<QLineEdit>(m_strip, "edText")->text(), QString());
}

void tst_GridFilterStrip::titlesAndCaption() {
    auto* button = child<QToolButton>(m_strip, "btnFilter");
    // Taken before anything is chosen, so the later comparisons hold for whatever colours the
    // style uses.
    const QColor plain = button->palette().color(QPalette::ButtonText);
    choose(QStringLiteral("Контрагент"));
    QCOMPARE(m_grid->column(columnOf("Name")).titleColor, QColor(Qt::red));
    QCOMPARE(button->palette().color(QPalette::ButtonText), plain);
    // Choosing a column colours its title, but the button turns red only once there is a value
    // that makes a condition.
    QTest::keyClicks(child<QLineEdit>(m_strip, "edText"), QStringLiteral("b"));
    QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::red));
    // Another column: the first title gets its colour back, the value is gone.
    choose(QStringLiteral("Сумма|Сумма"));
    // An invalid colour means that the column has none of its own and the title is drawn as usual.
    QVERIFY(!m_grid->column(columnOf("Name")).titleColor.isValid());
    QCOMPARE(m_grid->column(columnOf("Summ")).titleColor, QColor(Qt::red));
    QCOMPARE(button->palette().color(QPalette::ButtonText), plain);
    QCOMPARE(m_ds->filter(), QStringLiteral("1=1"));
    choose(QStringLiteral("Показывать все"));
    QVERIFY(!m_grid->column(columnOf("Summ")).titleColor.isValid());
    // Going back to all rows also resets the operator, so the next column does not start with an
    // old one.
    QVERIFY(child<QComboBox>(m_strip, "cbOperator")->isHidden());
    QCOMPARE(child<QComboBox>(m_strip, "cbOperator")->currentText(), QStringLiteral("="));
}

void tst_GridFilterStrip::currentRowKept() {
    // Names the key field by which the strip finds the current row again after it has changed the
    // filter.
    m_strip->LocateField = QStringLiteral("id_Oper");
    // 17 is the last row: if the cursor were just put back to the first record, the check below
    // would notice.
    QVERIFY(m_ds->locate(QStringLiteral("id_Oper"), Value(17)));
    choose(QStringLiteral("Сумма|Сумма"));
    auto* ops = child<QComboBox>(m_strip, "cbOperator");
    ops->setCurrentIndex(ops->findText(QStringLiteral(">=")));
    // The letter is refused and the 5 stays, so the filter is Summ>=5, which drops only row 14
    // with its 3.0.
    QTest::keyClicks(child<QLineEdit>(m_strip, "edNumber"), QStringLiteral("x5"));
    // The letter refused, naming the column the strip filters by its own line.
    QCOMPARE(NumberField::note(child<QLineEdit>(m_strip, "edNumber"))->text(),
             QStringLiteral("В поле «Сумма» допускается только число"));
    QCOMPARE(shownIds(*m_ds), (QList<int>{11, 12, 13, 17}));
    QCOMPARE(m_ds->fieldByName(QStringLiteral("id_Oper"))->value().toInt(), 17);
    // A filter that drops the row leaves the cursor where the dataset puts it; the row comes back with
    // the filter that lets it through again.
    QTest::keyClicks(child<QLineEdit>(m_strip, "edNumber"), QStringLiteral("0"));
    QCOMPARE(shownIds(*m_ds), (QList<int>{}));
    // setText() replaces "50" in one step. Key 17 must have been remembered while no row was
    // shown, or the cursor could not return to it.
    child<QLineEdit>(m_strip, "edNumber")->setText(QStringLiteral("5"));
    QCOMPARE(m_ds->fieldByName(QStringLiteral("id_Oper"))->value().toInt(), 17);
}

// The strip's condition and the grid's title row narrow together; neither wipes the other, and the title
// row's value lists hold only the rows the strip lets through.
void tst_GridFilterStrip::titleRowAndStripTogether() {
    choose(QStringLiteral("Контрагент"));
    QTest::keyClicks(child<QLineEdit>(m_strip, "edText"), QStringLiteral("a"));
    // Each of the five names contains an "a" in some case, so this condition is set but drops
    // nothing.
    QCOMPARE(shownIds(*m_ds), (QList<int>{11, 12, 13, 14, 17}));
    QTest::keyClicks(child<QLineEdit>(m_strip, "edText"), QStringLiteral("l"));
    QCOMPARE(shownIds(*m_ds), (QList<int>{11, 14}));
    QStringList sums = m_grid->filterValues(columnOf("Summ"));
    // The list also holds "-", which is not a sum. What remains are the sums of rows 11 and 14.
    sums.removeAll(QStringLiteral("-"));
    QCOMPARE(sums.size(), 2);
    m_grid->setFilterText(columnOf("Summ"), QStringLiteral(">5"));
    // Of the two rows the strip lets through, only row 11 with 10.0 is above 5.
    QCOMPARE(shownIds(*m_ds), (QList<int>{11}));
    // The strip's whole filter stands in brackets at the front when the title row adds its own
    // condition.
    QVERIFY(m_ds->filter().startsWith(QStringLiteral("(1=1 and (Name LIKE '%AL%'")));
    QTest::keyClicks(child<QLineEdit>(m_strip, "edText"), QStringLiteral("p"));
    QCOMPARE(shownIds(*m_ds), (QList<int>{11}));
    child<QLineEdit>(m_strip, "edText")->clear();
    // Emptying the strip must leave the title row's condition in force: only row 14 with its 3.0
    // stays out.
    QCOMPARE(shownIds(*m_ds), (QList<int>{11, 12, 13, 17}));
    m_grid->clearFilters();
    QCOMPARE(m_ds->filter(), QStringLiteral("1=1"));
}

void tst_GridFilterStrip::rebinding() {
    choose(QStringLiteral("Контрагент"));
    QTest::keyClicks(child<QLineEdit>(m_strip, "edText"), QStringLiteral("gam"));
    QCOMPARE(shownIds(*m_ds), (QList<int>{17}));
    // The grid's layout changes (another business, the settings): the strip keeps its column by field.
    QVector<DataGridColumn> columns;
    // Reversing the columns gives Name another index, so a strip that remembered the position
    // would end up on a different column.
    for (int c = m_grid->columnCount() - 1; c >= 0; --c)
        columns << m_grid->column(c);
    // The copied columns carry the red title with them. It is cleared so that the red checked
    // below must have been set again by SetDBGrid().
    for (DataGridColumn& c : columns)
        c.titleColor = QColor();
    m_grid->setColumns(columns);
    m_strip->SetDBGrid(m_grid);
    QCOMPARE(m_strip->chosenColumn(), columnOf("Name"));
    QCOMPARE(child<QLineEdit>(m_strip, "edText")->text(), QStringLiteral("gam"));
    QCOMPARE(shownIds(*m_ds), (QList<int>{17}));
    QCOMPARE(m_grid->column(columnOf("Name")).titleColor, QColor(Qt::red));
    // A grid that no longer shows the field: the strip starts over, and so do the rows.
    columns.removeIf([](const DataGridColumn& c) { return c.fieldName == QLatin1String("Name"); });
    m_grid->setColumns(columns);
    m_strip->SetDBGrid(m_grid);
    QCOMPARE(m_strip->currentEditor(), GridFilterEditor::None);
    QCOMPARE(m_ds->filter(), QStringLiteral("1=1"));
    QCOMPARE(shownIds(*m_ds).size(), 5);
    // The menu follows the reset as well: its tick is back on the item that shows all rows.
    QVERIFY(itemAt(child<QMenu>(m_strip, "pmColumns"), QStringLiteral("Показывать все"))->isChecked());
    // A grid that goes away is forgotten.
    delete m_grid;
    // A deleted child removes itself from its parent, so cleanup() does not delete the grid a
    // second time.
    QCOMPARE(m_strip->DBGrid(), nullptr);
    // Without a grid there is nothing to filter; the call only has to return without using the
    // deleted one.
    m_strip->ApplyFilter();
}

void tst_GridFilterStrip::setFieldChoosesTheColumn() {
    // Doc shares the title "№№" with id_Oper and the menu item leads to id_Oper, so here the
    // column is chosen through its field.
    m_strip->SetField(m_ds->fieldByName(QStringLiteral("Doc")));
    QCOMPARE(m_strip->chosenColumn(), columnOf("Doc"));
    QCOMPARE(m_strip->currentEditor(), GridFilterEditor::Text);
    QTest::keyClicks(child<QLineEdit>(m_strip, "edText"), QStringLiteral("d17"));
    QCOMPARE(shownIds(*m_ds), (QList<int>{17}));
    // Moving to another field drops the text typed for Doc, hence the filter "1=1" below. The
    // menu's tick moves along, just as after a choice from the menu.
    m_strip->SetField(m_ds->fieldByName(QStringLiteral("Summ")));
    QCOMPARE(m_strip->currentEditor(), GridFilterEditor::Number);
    QCOMPARE(m_ds->filter(), QStringLiteral("1=1"));
    QVERIFY(itemAt(child<QMenu>(m_strip, "pmColumns"), QStringLiteral("Сумма|Сумма"))->isChecked());
}

// A base filter the dataset cannot read reaches the window's handling; the rows stay as they were.
void tst_GridFilterStrip::refusedBaseFilterLeavesTheRows() {
    // A working condition is set first, so that there is a narrowed state which the refused filter
    // could damage.
    choose(QStringLiteral("Контрагент"));
    QTest::keyClicks(child<QLineEdit>(m_strip, "edText"), QStringLiteral("beta"));
    QCOMPARE(shownIds(*m_ds), (QList<int>{12}));
    // The dataset's error has to pass out of SetDefFilter() to the caller. After it the old
    // condition still holds, and the column stays chosen with its title red.
    QVERIFY_THROWS_EXCEPTION(DataSetError, m_strip->SetDefFilter(QStringLiteral("NoSuchField=1")));
    QCOMPARE(shownIds(*m_ds), (QList<int>{12}));
    QCOMPARE(m_grid->column(columnOf("Name")).titleColor, QColor(Qt::red));
}

RAVEL_TEST_MAIN(tst_GridFilterStrip)

} // namespace tst_gridfilterstrip

#include "tst_gridfilterstrip.moc"
