/*
 * Proves that the stored tables op_ArcLine and op_OperExtRow, and the view v_ArcRow, give the same
 * rows as views that compute them from the operations. Before a test a server starts, and a second
 * connection, m_db, opens its database file and gets the older archive row view as v_ArcRowOrig. A
 * test then writes, through a logged-in client or by plain SQL on m_db, reads a scalar that shows
 * the write happened, and calls differences(), which returns empty text when both sides agree. The
 * migration test instead builds an in-memory database up to the older schema, keeps its rows and
 * compares them after the upgrade.
 */
#include "tests/support/OpSaveFixture.h"

#include "server/db/MigrationRunner.h"
#include "server/main/operations/ArcRowShape.h"
#include "tests/support/TestMain.h"

namespace tst_arcrowtable {

using namespace ravel;
using namespace ravel::server;
using Fx = ravel::test::OpSaveFixture;

// The archive row read from its kept rows: after every kind of write the kept rows hold what the operation
// views compute, and the row is what the archive row view of the operations migration gives for the same
// operations, value for value and type for type.
class tst_ArcRowTable : public QObject {
    Q_OBJECT

public:
    // Names the branch of the switch in keptRowsFollowEveryWriter that a data row runs. A new
    // value needs both a branch there and a row in the _data method, since a value with no branch
    // would write nothing and be caught only by its check.
    enum class Writer {
        AddWithExtraValues,
        EditExtraValues,
        EditIntoTransfer,
        LinePacket,
        LinePriceEdit,
        Visa,
        Unvisa,
        Delete,
        Mark,
        Move,
        RevisionAccepted,
        RevisionRejected,
        ChildAddedAndDeleted,
        ClosedDay,
        PlainSql,
    };
    Q_ENUM(Writer)

private Q_SLOTS:
    void init();
    void cleanup();
    void keptRowsFollowEveryWriter_data();
    void keptRowsFollowEveryWriter();
    void keptRowsFollowLineWrites_data();
    void keptRowsFollowLineWrites();
    void failedWritesLeaveKeptRowsAsBefore();
    void archivedOperationsLeaveTheLiveLists();
    void migrationFillsKeptRowsOfAnExistingDatabase();

private:
    // Reads on m_db, a connection separate from the client's, so it sees what the server has
    // committed and not what a held transaction still keeps open.
    qint64 num(const QString& sql, std::initializer_list<Value> args = {}) {
        return m_db.scalar(sql, args).toInt();
    }
    qint64 addRevision(qint64 oper);
    QString differences();

    // The fixture owns the server and m_db is opened on that server's database file, so init
    // starts the server first and cleanup closes m_db first.
    Fx fx;
    Database m_db;
};

// The archive row view as the operations migration defined it: per-value extra-data lookups over the
// operation views, children and closed days counted per row.
QString originalArcRowView() {
    // Cuts the view's statement out of the text of migration 3, from its CREATE up to the first
    // semicolon that ends a line, so the view body must not hold such a semicolon earlier.
    // Renaming lets it stand beside the current v_ArcRow, and TEMP keeps it on the connection that
    // creates it, out of the schema the server uses. The result has no closing semicolon and is
    // empty when no migration has version 3.
    for (const Migration& m : MigrationRunner::embedded()) {
        if (m.version != 3)
            continue;
        const qsizetype from = m.sql.indexOf(QStringLiteral("CREATE VIEW v_ArcRow AS"));
        const qsizetype to = m.sql.indexOf(QStringLiteral(";\n"), from);
        return m.sql.mid(from, to - from)
            .replace(QStringLiteral("CREATE VIEW v_ArcRow"), QStringLiteral("CREATE TEMP VIEW v_ArcRowOrig"));
    }
    return {};
}

// Puts the kind in front of the text, because two values can print alike and still differ in type:
// an integer 5 and a text 5 get different numbers before the colon.
QString rowText(const Row& r) {
    QStringList cells;
    for (const Value& v : r)
        cells << QStringLiteral("%1:%2").arg(int(v.kind())).arg(v.toString());
    return cells.join(QLatin1Char('|'));
}

// The first row where two relations differ (same order), or nothing.
QString firstDifference(Database& db, const QString& what, const QString& left, const QString& right) {
    // Runs to the length of the longer result. QVector::value gives an empty Row past the end, so
    // a row that only one side has is reported as a difference instead of being read out of
    // bounds. The index in the message counts from 0.
    const QVector<Row> a = db.query(left);
    const QVector<Row> b = db.query(right);
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const Row ra = a.value(i);
        const Row rb = b.value(i);
        if (ra != rb)
            return QStringLiteral("%1, row %2:\n  kept %3\n  view %4").arg(what).arg(i).arg(rowText(ra),
                                                                                          rowText(rb));
    }
    return {};
}

// Operation, side and line together tell the rows apart: a transfer has the same line on two
// sides, told by is_Mirr, and an operation without lines has a null id_OperWare. Both relations
// must be sorted by it, as rows are compared by position.
const QString LineOrder = QStringLiteral(" ORDER BY id_Oper, is_Mirr, id_OperWare");

// QtTest runs this before each data row, so a row starts from a newly started server and the first
// operation it adds gets id 10. The temporary view belongs to the connection and has to be created
// again after each open.
void tst_ArcRowTable::init() {
    fx.start();
    m_db.open(fx.server->dbPath());
    m_db.exec(originalArcRowView());
}

// The connection goes before the server whose database file it has open.
void tst_ArcRowTable::cleanup() {
    m_db.close();
    fx.server.reset();
}

// Compares in three steps and stops at the first that differs. The two stored tables come before
// v_ArcRow, so a stale stored row is reported under its own table's name and not as a wrong
// archive row. SELECT * on both sides also makes the column count and order of table and view part
// of the comparison.
QString tst_ArcRowTable::differences() {
    QString d = firstDifference(m_db, QStringLiteral("op_ArcLine"),
                                QStringLiteral("SELECT * FROM op_ArcLine") + LineOrder,
                                QStringLiteral("SELECT * FROM v_ArcLine") + LineOrder);
    if (d.isEmpty())
        d = firstDifference(m_db, QStringLiteral("op_OperExtRow"),
                            QStringLiteral("SELECT * FROM op_OperExtRow ORDER BY id_Oper"),
                            QStringLiteral("SELECT * FROM v_OperExt ORDER BY id_Oper"));
    // Here the columns are named through ArcRowShape with the same alias on both sides, so the two
    // views are compared column by column in one order, whatever order each of them declares.
    if (d.isEmpty())
        d = firstDifference(
            m_db, QStringLiteral("v_ArcRow"),
            QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
                QStringLiteral(" FROM v_ArcRow a ORDER BY a.id_Oper, a.is_Mirr, a.id_OperWare"),
            QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
                QStringLiteral(" FROM v_ArcRowOrig a ORDER BY a.id_Oper, a.is_Mirr, a.id_OperWare"));
    return d;
}

// Stores a pending revision of an operation the way a branch's edit would look: a hidden copy of
// the header that points back through id_OperEdit, with another price and comment. The price has
// four implied decimals, so 45000000 is 4500. Lines are not copied, which suits operation 4, a
// payment.
qint64 tst_ArcRowTable::addRevision(qint64 oper) {
    m_db.execute("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, id_UserCreator, "
                 "Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Acc, id_Repr, id_ContrAgent, Koeff, "
                 "OpComment, HidedOper, id_OperEdit) "
                 "SELECT id_business, OperVid, OperTypeIn, DateCreate, DateLocal, id_UserCreator, "
                 "Id_CurrencyOper, 45000000, RateOper, RateMain, id_Acc, id_Repr, id_ContrAgent, Koeff, "
                 "'Исправлено в филиале', 1, id_Oper FROM op_Oper2 WHERE id_Oper = ?",
                 {oper});
    // The header just inserted has the highest id, as nothing else writes between the two
    // statements.
    const qint64 rev = num("SELECT MAX(id_Oper) FROM op_Oper2");
    // Type tells which value column is used, 2 for a text and 3 for a date, and NumPrm is the
    // slot, so the first row is the Str1 that the accepted revision must show on operation 4.
    m_db.execute("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, StrVal, DateVal) VALUES (?, 2, 1, 'ф', NULL), "
                 "(?, 3, 2, NULL, 1710000000000)",
                 {rev, rev});
    return rev;
}

// Every row pairs a write with a check, because a write that was refused or touched nothing would
// leave table and view in agreement and pass unnoticed.
void tst_ArcRowTable::keptRowsFollowEveryWriter_data() {
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("check"); // a scalar over the rows that shows the write took place
    QTest::addColumn<Value>("expected");

    QTest::newRow("add with a number, a text and a date")
        << Writer::AddWithExtraValues << "SELECT Dig1 || '/' || Str2 FROM v_ArcRow WHERE id_Oper = 10"
        << Value("12.5/договор 7");
    // The cleared Dig1 is null in the row, and COALESCE turns it into 0, since joining a null with
    // text in SQL would make the whole scalar null.
    QTest::newRow("edit clears one value, sets another, keeps the third")
        << Writer::EditExtraValues << "SELECT COALESCE(Dig1, 0) || '/' || Str15 FROM v_ArcRow WHERE id_Oper = 10"
        << Value("0/счет 3");
    // A transfer is seen from both accounts, so one operation without lines gives two archive
    // rows.
    QTest::newRow("edit into a transfer between own accounts")
        << Writer::EditIntoTransfer << "SELECT COUNT(*) FROM v_ArcRow WHERE id_Oper = 10" << Value(2);
    // Operation 3 starts with one line: 1 + 2 - 1 = 2.
    QTest::newRow("line packet adds two lines and deletes one")
        << Writer::LinePacket << "SELECT COUNT(*) FROM v_ArcRow WHERE id_Oper = 3" << Value(2);
    // The inner query sorts by line before the prices are joined, so the changed last line comes
    // second and the untouched 60.0 first.
    QTest::newRow("line packet changes one price")
        << Writer::LinePriceEdit << "SELECT group_concat(PriceOper, '/') FROM "
                                    "(SELECT PriceOper FROM v_ArcRow WHERE id_Oper = 2 ORDER BY id_OperWare)"
        << Value("60.0/1234.5");
    QTest::newRow("visa") << Writer::Visa << "SELECT HasViza FROM v_ArcRow WHERE id_Oper = 6" << Value(1);
    // Operation 5 has two lines and therefore two rows with the same visa flag; LIMIT 1 takes one
    // of them.
    QTest::newRow("unvisa") << Writer::Unvisa << "SELECT HasViza FROM v_ArcRow WHERE id_Oper = 5 LIMIT 1"
                            << Value(0);
    QTest::newRow("delete") << Writer::Delete << "SELECT Deleted FROM v_ArcRow WHERE id_Oper = 7" << Value(1);
    QTest::newRow("mark") << Writer::Mark << "SELECT OperState FROM v_ArcRow WHERE id_Oper = 7" << Value(-1);
    // 86400000 is the number of milliseconds in a day, so the integer division drops the time and
    // leaves the day number that day_of gives.
    QTest::newRow("move to another day")
        << Writer::Move << "SELECT day_of(DateCreate) FROM v_ArcRow WHERE id_Oper = 7"
        << Value(DateTime::fromDate(2024, 2, 20).ms / 86400000);
    QTest::newRow("revision accepted")
        << Writer::RevisionAccepted << "SELECT OpComment || '/' || Str1 FROM v_ArcRow WHERE id_Oper = 4"
        << Value("Исправлено в филиале/ф");
    QTest::newRow("revision rejected")
        << Writer::RevisionRejected << "SELECT COUNT(*) FROM op_Oper2 WHERE HidedOper = 1" << Value(0);
    // HasChild is a count, not a flag: two children make it 2, and deleting one brings it to 1.
    QTest::newRow("child added, then deleted")
        << Writer::ChildAddedAndDeleted << "SELECT HasChild FROM v_ArcRow WHERE id_Oper = 4" << Value(1);
    QTest::newRow("closed day") << Writer::ClosedDay << "SELECT Blocked FROM v_ArcRow WHERE id_Oper = 4"
                                << Value(1);
    QTest::newRow("plain SQL on lines, headers and extra values")
        << Writer::PlainSql << "SELECT COUNT(*) FROM v_ArcRow WHERE id_Oper = 5" << Value(1);
}

// Catches a writer that changes an operation, its lines or extra values without its kept rows following
// (stale names, sums, sides, children or extra values in every archive list), and a kept row that differs
// from the original view in a value or its type.
void tst_ArcRowTable::keptRowsFollowEveryWriter() {
    QFETCH(Writer, writer);
    QFETCH(QString, check);
    QFETCH(Value, expected);
    auto c = fx.admin();
    QVERIFY(c);
    // Agreement is checked before the write too, so that a difference found afterwards can only
    // come from the writer under test.
    QVERIFY2(differences().isEmpty(), qPrintable(differences()));

    // Extra values lie in three blocks of 15 arguments: numbers from 29, texts from 44, dates from
    // 59. Slot n of a block is at its start plus n - 1, so Str15 is 44 + 14 = 58, right before the
    // first date.
    QVector<Value> args = Fx::addArgs();
    args[29] = 12.5;                                          // Dig1
    args[44 + 1] = QStringLiteral("договор 7");               // Str2
    args[59 + 2] = DateTime::fromDate(2024, 3, 1, 12);        // Date3
    switch (writer) {
    case Writer::AddWithExtraValues:
        QCOMPARE(fx.add(*c, args), 10ll);
        break;
    case Writer::EditExtraValues: {
        QCOMPARE(fx.add(*c, args), 10ll);
        // An unassigned argument leaves the stored value as it is, while a null Value clears it.
        // The packet therefore starts all unassigned, takes over the 29 ordinary arguments and the
        // two after the extra blocks, and then touches Dig1 and Str15 alone.
        QVector<Value> edit(Fx::AddArgs, Value::unassigned());
        for (int i = 0; i < 29; ++i)
            edit[i] = args[i];
        edit[74] = args[74];
        edit[75] = args[75];
        edit[29] = Value();                                   // Dig1 cleared
        edit[44 + 14] = QStringLiteral("счет 3");             // Str15 set; Str2 and Date3 kept
        QCOMPARE(fx.edit(*c, 10, edit), 1ll);
        // Str2, Date3 and the new Str15 remain; the cleared Dig1 must lose its stored row and not
        // stay behind as a null.
        QCOMPARE(num("SELECT COUNT(*) FROM op_OperExtData WHERE id_Oper = 10"), 3ll);
        break;
    }
    case Writer::EditIntoTransfer:
        QCOMPARE(fx.add(*c, args), 10ll);
        // Emptying argument 10 and naming the cash account in argument 12 makes the stored payment
        // a transfer, so its one archive row has to become two.
        args[10] = Value();
        args[12] = Fx::Cash;
        QCOMPARE(fx.edit(*c, 10, args), 1ll);
        break;
    case Writer::LinePacket: {
        ClientDataSet lines;
        Fx::openLines(lines, *c, 3);
        Fx::appendLine(lines, 3, 1, 2, 10);
        // 20 of the 50 pieces of juice received were sold since: a new juice line covers them when the
        // received line goes (the stock rule refuses the packet otherwise).
        Fx::appendLine(lines, 3, 3, 20, 20);
        // Two lines now carry ware 3, the received one loaded by openLines and the one just
        // appended. The delete is for the received one.
        QVERIFY(lines.locate("id_Goods", Value(3)));
        lines.deleteRecord();
        QCOMPARE(lines.applyUpdates(0), 0);
        break;
    }
    case Writer::LinePriceEdit: {
        ClientDataSet lines;
        Fx::openLines(lines, *c, 2);
        // The price changes on the last line, the one the check expects in second place.
        lines.last();
        lines.edit();
        lines.fieldByName("PriceOper")->setValue(Value(1234.5));
        lines.post();
        QCOMPARE(lines.applyUpdates(0), 0);
        break;
    }
    case Writer::Visa:
        QCOMPARE(c->call("OP_OperSetCheckDate_v2", {6, Value()}).toInt(), 1ll);
        break;
    case Writer::Unvisa:
        QCOMPARE(c->call("OP_OperDelCheckDate_v2", {5}).toInt(), 1ll);
        break;
    case Writer::Delete:
        QCOMPARE(c->call("OP_OperDel", {7}).toInt(), 1ll);
        break;
    case Writer::Mark:
        QCOMPARE(c->call("OP_OperSetOperState_v2", {7, -1}).toInt(), 1ll);
        break;
    case Writer::Move:
        QCOMPARE(c->call("OP_ReplaceDate_CH", {7, DateTime::fromDate(2024, 2, 20)}).toInt(), 1ll);
        break;
    case Writer::RevisionAccepted:
        // OP_DoOk takes the id of the revision, not of operation 4, yet the check reads operation
        // 4: accepting must carry header and extra values over to it.
        QCOMPARE(c->call("OP_DoOk", {addRevision(4)}).toInt(), 1ll);
        break;
    case Writer::RevisionRejected: {
        const qint64 rev = addRevision(4);
        // Compared once more while the revision is still waiting, because a hidden operation must
        // not leave stored rows that the views do not give.
        QVERIFY2(differences().isEmpty(), qPrintable(differences()));
        QCOMPARE(c->call("OP_DoCancel", {rev}).toInt(), 1ll);
        break;
    }
    case Writer::ChildAddedAndDeleted: {
        // Argument 21 is the parent operation, so both added operations become children of
        // operation 4.
        args[21] = 4;
        QCOMPARE(fx.add(*c, args), 10ll);
        QCOMPARE(fx.add(*c, args), 11ll);
        QCOMPARE(num("SELECT HasChild FROM op_ArcLine WHERE id_Oper = 4"), 2ll);
        QCOMPARE(c->call("OP_OperDel", {11}).toInt(), 1ll);
        break;
    }
    case Writer::ClosedDay:
        // No operation is written here, only days are closed, and still Blocked must show in the
        // rows of operations on those days.
        m_db.execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 2), (1, ?, 2)",
                     {DateTime::fromDate(2024, 2, 1).ms, DateTime::fromDate(2024, 2, 6).ms});
        break;
    case Writer::PlainSql:
        // What importers and restores may do: lines, headers and extra values written straight.
        m_db.exec("UPDATE op_OperWare SET AmountOper = 7, id_Oper = 3 WHERE id_Oper = 5 AND id_Goods = 1;"
                  "UPDATE op_Oper2 SET id_Acc_Ext = 1, Koeff = 1 WHERE id_Oper = 4;"
                  "INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal) VALUES (5, 1, 15, 3), "
                  "(5, 1, 14, 2);"
                  "UPDATE op_OperExtData SET id_Oper = 6 WHERE id_Oper = 5 AND NumPrm = 14;"
                  "DELETE FROM op_OperExtData WHERE id_Oper = 5;"
                  "DELETE FROM op_OperWare WHERE id_Oper = 3 AND AmountOper = 7;");
        break;
    }
    // The check comes first: if the write did not happen, that is reported instead of a comparison
    // that means nothing.
    QCOMPARE(m_db.scalar(check), expected);
    QVERIFY2(differences().isEmpty(), qPrintable(differences()));
}

// These writes go straight to the tables and aim at which rows a line change must rebuild: its own
// row, the row without lines that stands in for an operation with none, and both sides of a
// transfer.
void tst_ArcRowTable::keptRowsFollowLineWrites_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("check"); // a scalar over the rows that shows the write took place
    QTest::addColumn<Value>("expected");

    // Operation 3 is a purchase of one line, 5 a sale of two, 4 a payment (a kind without lines).
    const QString addJuice = QStringLiteral(
        "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
        "PriceOper_m4) SELECT %1, id_Goods, id_Measure, 1, 4, 4, 50000 FROM PL_Goods WHERE id_Goods = 3;");
    // A null id_OperWare marks the single row that an operation without lines shows in the
    // archive.
    const QString lineless =
        QStringLiteral("SELECT COUNT(*) FROM v_ArcRow WHERE id_Oper = %1 AND id_OperWare IS NULL");
    // The comparison gives 0 or 1 per row, so TOTAL counts the rows with the new price, as a real
    // number. 123456 with four implied decimals is 12.3456.
    QTest::newRow("one price of two lines")
        << "UPDATE op_OperWare SET PriceOper_m4 = 123456 WHERE id_Oper = 5 AND id_Goods = 1"
        << "SELECT TOTAL(PriceOper = 12.3456) FROM v_ArcRow WHERE id_Oper = 5" << Value(1.0);
    QTest::newRow("the last line gone brings the row without lines back")
        << "DELETE FROM op_OperWare WHERE id_Oper = 5" << lineless.arg(5) << Value(1);
    // The first count takes in every row, the second only rows with a line. Had the row without
    // lines stayed beside the two new ones, the answer would be 3/2.
    QTest::newRow("the first line takes the row without lines away")
        << "DELETE FROM op_OperWare WHERE id_Oper = 3;" + addJuice.arg(3) + addJuice.arg(3)
        << "SELECT COUNT(*) || '/' || COUNT(id_OperWare) FROM v_ArcRow WHERE id_Oper = 3" << Value("2/2");
    // Two lines of its own and the one moved in make three.
    QTest::newRow("a line moved to another ware operation")
        << "UPDATE op_OperWare SET id_Oper = 5 WHERE id_Oper = 3"
        << "SELECT COUNT(*) FROM v_ArcRow WHERE id_Oper = 5" << Value(3);
    QTest::newRow("the moved line's operation keeps a row without lines")
        << "UPDATE op_OperWare SET id_Oper = 5 WHERE id_Oper = 3" << lineless.arg(3) << Value(1);
    // Operations 3 and 4 show one row without lines each, and the line itself appears under
    // neither.
    QTest::newRow("a line moved into a kind without lines shows nowhere")
        << "UPDATE op_OperWare SET id_Oper = 4 WHERE id_Oper = 3"
        << "SELECT COUNT(*) FROM op_ArcLine WHERE id_Oper IN (3, 4)" << Value(2);
    // Operation 4 has no lines of its own, so the second update finds just the line moved there by
    // the first.
    QTest::newRow("and moved back")
        << "UPDATE op_OperWare SET id_Oper = 4 WHERE id_Oper = 3;"
           "UPDATE op_OperWare SET id_Oper = 3, AmountOper = 9 WHERE id_Oper = 4"
        << "SELECT AmountOper FROM v_ArcRow WHERE id_Oper = 3" << Value(9.0);
    // The second warehouse makes the purchase a transfer, and two lines seen from two sides are
    // four rows.
    QTest::newRow("a line of an operation seen from two sides")
        << "UPDATE op_Oper2 SET id_Warehouse_Ext = 152 WHERE id_Oper = 3;"
           "UPDATE op_OperWare SET AmountOper = 8 WHERE id_Oper = 3;" + addJuice.arg(3)
        << "SELECT COUNT(*) FROM v_ArcRow WHERE id_Oper = 3" << Value(4);
    // The lines stay in op_OperWare, but after the change of kind the operation shows a single row
    // without them, and later writes to those lines must not bring them back.
    QTest::newRow("lines of an operation whose kind lost its lines")
        << "UPDATE op_Oper2 SET OperVid = 2 WHERE id_Oper = 3;"
           "UPDATE op_OperWare SET AmountOper = 8 WHERE id_Oper = 3;" + addJuice.arg(3)
        << lineless.arg(3) << Value(1);
    // last_insert_rowid() names the header inserted by the statement before it. The hidden
    // operation has a line and still must have no stored rows at all.
    QTest::newRow("a pending revision's lines")
        << "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, RateOper, "
           "RateMain, id_Warehouse, HidedOper, id_OperEdit) "
           "VALUES (1, 1, 1, 1707000000000, 1, 1, 1, 151, 1, 3);"
           + addJuice.arg("last_insert_rowid()")
        << "SELECT COUNT(*) FROM op_ArcLine WHERE id_Oper = (SELECT MAX(id_Oper) FROM op_Oper2)" << Value(0);
    // Line i has amount i and price i, so the sum is 1 + 4 + 9 + ... + 1600 = 40 * 41 * 81 / 6 =
    // 22140.
    QTest::newRow("a new operation of many lines")
        << "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, RateOper, "
           "RateMain, id_Warehouse) VALUES (1, 1, 1, 1707000000000, 1, 1, 1, 151);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
           "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
           "PriceOper_m4) SELECT (SELECT MAX(id_Oper) FROM op_Oper2), 3, id_Measure, 1, i, i, i * 10000 "
           "FROM n, PL_Goods WHERE id_Goods = 3;"
        << "SELECT COUNT(id_OperWare) || '/' || TOTAL(SummOper) FROM v_ArcRow "
           "WHERE id_Oper = (SELECT MAX(id_Oper) FROM op_Oper2)"
        << Value("40/22140.0");
}

// Catches a line write that rebuilds the wrong rows: a stale price, a row left behind by a deleted or moved
// line, a row without lines kept beside lines or missing when the last line goes, a line shown for a kind
// without lines or a pending revision.
void tst_ArcRowTable::keptRowsFollowLineWrites() {
    QFETCH(QString, sql);
    QFETCH(QString, check);
    QFETCH(Value, expected);
    QVERIFY2(differences().isEmpty(), qPrintable(differences()));
    // The SQL runs on m_db without any server call, so the stored rows have to be brought up to
    // date by the database itself.
    m_db.exec(sql);
    QCOMPARE(m_db.scalar(check), expected);
    QVERIFY2(differences().isEmpty(), qPrintable(differences()));
}

// Catches kept rows that a write rolled back leaves changed: a line packet refused after its first row was
// written, and a held transaction rolled back after an edit.
void tst_ArcRowTable::failedWritesLeaveKeptRowsAsBefore() {
    auto c = fx.admin();
    QVERIFY(c);
    // The full rows are kept, not a count, so a changed value inside an unchanged number of rows
    // is noticed too.
    const QString kept = QStringLiteral("SELECT * FROM op_ArcLine") + LineOrder;
    const QVector<Row> before = m_db.query(kept);

    ClientDataSet lines;
    Fx::openLines(lines, *c, 3);
    Fx::appendLine(lines, 3, 1, 2, 10);
    Fx::appendLine(lines, 3, 999999, 1, 1); // no such ware: the packet fails after the first row
    QCOMPARE(lines.applyUpdates(0), 1);
    QCOMPARE(m_db.query(kept), before);

    // The added operation has an extra value, so op_OperExtRow gets a row inside the transaction
    // and its absence after the rollback means something.
    c->call("BeginTruns", {});
    QVector<Value> args = Fx::addArgs();
    args[29] = 1.0;
    QCOMPARE(fx.add(*c, args), 10ll);
    c->call("RollbackTrans", {});
    QCOMPARE(m_db.query(kept), before);
    QCOMPARE(num("SELECT COUNT(*) FROM op_OperExtRow WHERE id_Oper = 10"), 0ll);
    QVERIFY2(differences().isEmpty(), qPrintable(differences()));
}

// Catches an archived operation shown among the live ones, or one the archive rows lose.
void tst_ArcRowTable::archivedOperationsLeaveTheLiveLists() {
    // OrdNum takes the operation's id, so a later query can pick operation 2 among the archived
    // ones by its order number.
    m_db.exec("INSERT INTO Arc_Run (id_Arc, id_business, DateCreateArc, ArcDate, id_User) "
              "VALUES (1, 1, 1710000000000, 1707000000000, 1);"
              "UPDATE op_Oper2 SET id_Arc = 1, OrdNum = id_Oper WHERE id_Oper IN (1, 2, 3);");
    QCOMPARE(num("SELECT COUNT(*) FROM v_OpLive WHERE id_business = 1"), 6ll);
    QCOMPARE(num("SELECT COUNT(*) FROM v_OpLive WHERE id_Oper IN (1, 2, 3)"), 0ll);
    QCOMPARE(num("SELECT COUNT(*) FROM v_Op WHERE id_business = 1"), 9ll);
    // DISTINCT is needed because an operation has a row per line and side. Of the nine operations
    // three are archived, which leaves six.
    QCOMPARE(num("SELECT COUNT(DISTINCT id_Oper) FROM v_ArcRow WHERE id_Arc IS NULL"), 6ll);
    QCOMPARE(num("SELECT COUNT(*) FROM v_ArcRow WHERE id_Arc = 1 AND OrdNum = 2"), 2ll); // two lines
    QVERIFY2(differences().isEmpty(), qPrintable(differences()));
}

// Catches a migration that leaves the kept rows of operations stored before it empty.
void tst_ArcRowTable::migrationFillsKeptRowsOfAnExistingDatabase() {
    m_db.close();
    // The started server's database is already fully migrated, so the upgrade is tried on an empty
    // in-memory one that is taken only up to migration 3.
    m_db.open(":memory:");
    QVector<Migration> before;
    for (const Migration& m : MigrationRunner::embedded())
        if (m.version <= 3)
            before.append(m);
    MigrationRunner runner(m_db);
    runner.run(before);
    QVERIFY(DemoSeed::seed(m_db, 1));
    QVERIFY(DemoSeed::seedCatalogs(m_db));
    DemoSeed::seedOperations(m_db);
    // Extra values go to two operations, 4 and 8, so the migration must make two rows in
    // op_OperExtRow; the parent link makes the child count of operation 3 part of the comparison.
    m_db.exec("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal, DateVal) VALUES "
              "(4, 1, 2, 5.5, NULL, NULL), (4, 2, 9, NULL, 'а', NULL), (8, 3, 15, NULL, NULL, 1700000000000);"
              "UPDATE op_Oper2 SET id_OperParent = 3 WHERE id_Oper = 4;");
    // It gets a name of its own because v_ArcRowOrig is created on this same connection after the
    // migration.
    m_db.exec(originalArcRowView().replace(QStringLiteral("TEMP VIEW v_ArcRowOrig"),
                                           QStringLiteral("TEMP VIEW v_ArcRowStored")));
    const QString shape = QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
                          QStringLiteral(" FROM %1 a ORDER BY a.id_Oper, a.is_Mirr, a.id_OperWare");
    // Read before the rest of the migrations run, so the expected rows come from the older schema
    // alone.
    const QVector<Row> stored = m_db.query(shape.arg(QStringLiteral("v_ArcRowStored")));
    // Without a list the runner applies the embedded migrations that are still to come; zero would
    // mean that the upgrade never took place.
    QVERIFY(runner.run() > 0);
    QCOMPARE(num("SELECT COUNT(*) FROM op_ArcLine"), 12ll);
    QCOMPARE(num("SELECT COUNT(*) FROM op_OperExtRow"), 2ll);
    QCOMPARE(m_db.query(shape.arg(QStringLiteral("v_ArcRow"))), stored);
    m_db.exec(originalArcRowView());
    QVERIFY2(differences().isEmpty(), qPrintable(differences()));
}

RAVEL_TEST_GUILESS_MAIN(tst_ArcRowTable)

} // namespace tst_arcrowtable

#include "tst_arcrowtable.moc"
