#include "filter/model/UFResultTree.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_ufresulttree {

using namespace ravel;

// The grouping search's result as a tree: nodes per level, totals over the rows behind each branch, the
// last node over everything, and the conditions a drill-down into a branch adds.

const DateTime Jan = DateTime::fromDate(2024, 1, 15);
const DateTime Feb = DateTime::fromDate(2024, 2, 3, 14, 30);
const DateTime Mar = DateTime::fromDate(2024, 3, 9);

// Counterparty, day; then a sum, a count, an average and the latest date.
DataPacket twoLevels() {
    DataPacket p;
    p.fields = {{"CA", FieldType::String},  {"Day", FieldType::DateTime}, {"F0", FieldType::Float},
                {"F1", FieldType::Integer}, {"F2", FieldType::Float},     {"F3", FieldType::DateTime}};
    p.rows.append({"Альфа", Value(Jan), 10.0, qint64(2), 5.0, Value(Jan)});
    p.rows.append({"Бета", Value(), 5.0, qint64(1), 1.0, Value(Mar)});
    p.rows.append({"Альфа", Value(Feb), 20.5, qint64(3), 8.0, Value(Feb)});
    return p;
}
const QVector<int> Codes{aggcode::Sum, aggcode::Count, aggcode::Average, aggcode::Maximum};

// "text: cell cell ..." per node, children indented under their parent.
QStringList shown(const UFResultTree& t) {
    QStringList out;
    std::function<void(int, int)> add = [&](int i, int depth) {
        const UFTreeNode& n = t.Nodes()[i];
        QStringList cells;
        for (const Value& v : n.cells)
            cells << (v.isNull() ? QStringLiteral("-") : UFResultTree::CellText(v));
        out << QString(depth * 2, u' ') + n.text + ": " + cells.join(u' ');
        for (int c : n.children)
            add(c, depth + 1);
    };
    for (int i : t.TopLevel())
        add(i, 0);
    return out;
}

class tst_UFResultTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void branchesRollUpOverTheRowsBehindThem();
    void withoutGroupingTheOneRowIsTheAnswer();
    void countOfABranchIsItsChildNodes();
    void datesAreNeverSummedOrAveraged();
    void cellText_data();
    void cellText();
    void drillDownComparesTheGroupsValue();
};

void tst_UFResultTree::branchesRollUpOverTheRowsBehindThem() {
    UFResultTree t;
    t.Build(twoLevels(), 2, Codes);
    // Two rows of one counterparty make one node; a branch's count is the number of its child nodes (not
    // the sum of their counts), an average is over the rows (not of the branches' averages), the latest
    // date is the latest of all.
    QCOMPARE(shown(t),
             (QStringList{"Альфа: 30,50 2 6,50 03.02.2024", "  15.01.2024: 10,00 2 5,00 15.01.2024",
                          "  03.02.2024: 20,50 3 8,00 03.02.2024", "Бета: 5,00 1 1,00 09.03.2024",
                          "  <пусто>: 5,00 1 1,00 09.03.2024", "Все операции: 35,50 2 4,67 09.03.2024"}));
    QCOMPARE(t.Nodes()[t.AllNode()].rows, qint64(3));
}

void tst_UFResultTree::withoutGroupingTheOneRowIsTheAnswer() {
    DataPacket p;
    p.fields = {{"F0", FieldType::Float}, {"F1", FieldType::Integer}};
    p.rows.append({12.345, qint64(7)});
    UFResultTree t;
    t.Build(p, 0, {aggcode::Sum, aggcode::Count});
    QCOMPARE(shown(t), QStringList{"Все операции: 12,35 7"});
}

// Three children of one node, counting 4, 1 and 7 operations: the node shows 3.
void tst_UFResultTree::countOfABranchIsItsChildNodes() {
    DataPacket p;
    p.fields = {{"CA", FieldType::String}, {"Day", FieldType::DateTime}, {"F0", FieldType::Integer}};
    p.rows.append({"Альфа", Value(Jan), qint64(4)});
    p.rows.append({"Альфа", Value(Feb), qint64(1)});
    p.rows.append({"Альфа", Value(Mar), qint64(7)});
    p.rows.append({"Бета", Value(Jan), qint64(9)});
    UFResultTree t;
    t.Build(p, 2, {aggcode::Count});
    QCOMPARE(shown(t), (QStringList{"Альфа: 3", "  15.01.2024: 4", "  03.02.2024: 1", "  09.03.2024: 7",
                                    "Бета: 1", "  15.01.2024: 9", "Все операции: 2"}));
}

void tst_UFResultTree::datesAreNeverSummedOrAveraged() {
    QVERIFY(!AggregateCodesFor(fieldtype::Date).contains(aggcode::Sum));
    QVERIFY(!AggregateCodesFor(fieldtype::Date).contains(aggcode::Average));
    QVERIFY(AggregateCodesFor(fieldtype::Date).contains(aggcode::Maximum));
    QCOMPARE(AggregateCodesFor(fieldtype::Real).size(), 5);
    // A filter saved with a sum of dates still builds: its branches stay empty instead of failing.
    DataPacket p = twoLevels();
    UFResultTree t;
    t.Build(p, 2, {aggcode::Sum, aggcode::Count, aggcode::Average, aggcode::Average});
    QCOMPARE(shown(t).first(), QStringLiteral("Альфа: 30,50 2 6,50 -"));
    QCOMPARE(shown(t).last(), QStringLiteral("Все операции: 35,50 2 4,67 -"));
}

void tst_UFResultTree::cellText_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half a cent rounds up") << Value(2.005) << "2,01";
    QTest::newRow("negative") << Value(-3.5) << "-3,50";
    QTest::newRow("thousands grouped") << Value(1234567.891) << QStringLiteral("1\u00A0234\u00A0567,89");
    QTest::newRow("whole") << Value(qint64(42)) << "42";
    QTest::newRow("date") << Value(Feb) << "03.02.2024";
    QTest::newRow("text is not shown") << Value("abc") << "";
    QTest::newRow("null") << Value() << "";
}

void tst_UFResultTree::cellText() {
    QFETCH(Value, value);
    QFETCH(QString, text);
    QCOMPARE(UFResultTree::CellText(value), text);
}

void tst_UFResultTree::drillDownComparesTheGroupsValue() {
    UniverseFilterUnit2::TFltField byName;
    byName.Alias = 5;
    byName.TableName = "fv_CA";
    byName.NameField = Value("Name");
    byName.id_Prop = Value();
    UniverseFilterUnit2::TFltField byDay;
    byDay.Alias = 1;
    byDay.TableName = "fv_Oper";
    byDay.FieldName = "OperDate";
    byDay.id_Prop = Value(qint64(1));
    UFResultTree t;
    t.Build(twoLevels(), 2, Codes);
    const QVector<UniverseFilterUnit2::TFltField> groups{byName, byDay};

    QVERIFY(DrillDownRecords(t, t.AllNode(), groups).isEmpty());
    QVERIFY(DrillDownRecords(t, -1, groups).isEmpty());

    // Альфа / 03.02.2024 14:30: the day compares with the group's moment, not with its shown "03.02.2024".
    const int alpha = t.TopLevel().first();
    const int feb = t.Nodes()[alpha].children.at(1);
    const QVector<UniverseFilterUnit2::TFltField> r = DrillDownRecords(t, feb, groups);
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[0].FieldName, QStringLiteral("OperDate"));
    QCOMPARE(r[0].TypeCode, fieldtype::Date);
    QCOMPARE(r[0].CondCode.toInt(), qint64(condcode::Equal));
    QCOMPARE(SqlConditionText(fieldtype::Date, condcode::Equal, r[0].Par1, QString()),
             QStringLiteral("='2024.02.03 14:30:00'"));
    // The object's level compares its name column.
    QCOMPARE(r[1].FieldName, QStringLiteral("Name"));
    QCOMPARE(r[1].id_Prop.toInt(), qint64(-1));
    QCOMPARE(r[1].TypeCode, fieldtype::String);
    QCOMPARE(r[1].Par1, QStringLiteral("Альфа"));

    // A Null group asks for an empty column.
    const int beta = t.TopLevel().at(1);
    const QVector<UniverseFilterUnit2::TFltField> e =
        DrillDownRecords(t, t.Nodes()[beta].children.first(), groups);
    QCOMPARE(e[0].CondCode.toInt(), qint64(condcode::Empty));
    QCOMPARE(e[1].Par1, QStringLiteral("Бета"));

    // A number group compares its value, however the tree shows it.
    DataPacket p;
    p.fields = {{"Summ", FieldType::Float}, {"F0", FieldType::Integer}};
    p.rows.append({2.005, qint64(1)});
    p.rows.append({1234567.25, qint64(1)});
    UFResultTree n;
    n.Build(p, 1, {aggcode::Count});
    UniverseFilterUnit2::TFltField bySum = byDay;
    bySum.FieldName = "Summ";
    // Shown as people write it, compared as the query reads it.
    QCOMPARE(n.Nodes()[n.TopLevel().at(0)].text, QStringLiteral("2,005"));
    QCOMPARE(DrillDownRecords(n, n.TopLevel().at(0), {bySum}).first().Par1, QStringLiteral("2.005"));
    const UniverseFilterUnit2::TFltField big = DrillDownRecords(n, n.TopLevel().at(1), {bySum}).first();
    QCOMPARE(big.TypeCode, fieldtype::Real);
    QCOMPARE(SqlConditionText(big.TypeCode, condcode::Equal, big.Par1, QString()),
             QStringLiteral("=1234567.25"));
}

RAVEL_TEST_GUILESS_MAIN(tst_UFResultTree)

} // namespace tst_ufresulttree

#include "tst_ufresulttree.moc"
