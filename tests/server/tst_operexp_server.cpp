/*
 * Tests drive a running server through its remote calls and then check the results in the server's
 * database file over separate connections. Each test and each data row gets a newly started server
 * whose trade catalog has been copied into the production business, so both businesses hold the
 * same names under different ids. The import tests start from one valid positional argument list
 * and change single places in it, so that a failure points to one cause. The archiving tests seed
 * forty operations, archive them in two runs and compare counts, numbers and figures before and
 * after.
 */
#include "common/Funcs.h"
#include "platform/data/Error.h"
#include "tests/server/OpSaveFixture.h"
#include "tests/support/ExchangeSeed.h"

#include <QtTest>

using namespace ravel;
using namespace ravel::test;

// Operations created from export files by names ("DCh_Oper", "DCh_OperWare", "OP_OperExtDataEdit_v2") and
// archiving runs ("Arc_OperAdd", "Arc_OperClear", "Arc_OldOperCount", "dsArc_OPList", "dsOldOperList") over
// the demo trade business, its catalog copied under the same names into the production business.
namespace {

// Places are positional: the last one, 27, carries the sender's key, and those a test does not set
// stay empty Values.
constexpr int OperArgs = 28;

// Table and column names cannot be bound in SQL, so they are pasted into the text and must be
// literals from this code; only the id is bound. Reading the name back keeps the tests right if
// the seed's wording changes.
QString nameOf(OpSaveFixture& f, const char* table, const char* key, qint64 id) {
    return f.server
        ->scalar(
            QStringLiteral("SELECT Name FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)),
            {id})
        .toString();
}

} // namespace

// QtTest runs the private slots as tests, with init() and cleanup() around each one and around
// each data row, so no test sees operations another one left.
class tst_OperExpServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importResolvesNamesInTheChosenBusiness();
    void secondImportOfAKeyIsAnswered();
    void refusedImportWritesNothing_data();
    void refusedImportWritesNothing();
    void linesAndExtraValuesByName();
    void archivingKeepsFiguresAndClearDeletesOneRun();
    void archivingNeedsItsRight();

private:
    /// A payment of 250 roubles from the bank account to the supplier, by names, keyed by key.
    QVector<Value> paymentArgs(qint64 business, qint64 key, const Value& replicator = Value());
    qint64 count(const QString& sql, std::initializer_list<Value> args = {}) { return m_f.count(sql, args); }
    // Opens its own connection to the server's file for each call, so it shows what was stored and
    // not what the server answered.
    QVector<Row> rows(const QString& sql, std::initializer_list<Value> args = {}) {
        server::Database db;
        db.open(m_f.server->dbPath());
        return db.query(sql, args);
    }

    OpSaveFixture m_f;
    // Declared after the fixture, so it is also destroyed before it, in the order cleanup() keeps.
    std::unique_ptr<SocketConnection> m_admin;
};

// The server starts first, since the database path comes from it, and the catalog is copied before
// anybody logs in. If the login fails here, QtTest does not run the test itself.
void tst_OperExpServer::init() {
    m_f.start();
    server::Database db;
    db.open(m_f.server->dbPath());
    ExchangeSeed::cloneCatalog(db, ExchangeSeed::Trade, ExchangeSeed::Production);
    m_admin = m_f.admin();
    QVERIFY(m_admin);
}

// The connection goes before the server it talks to.
void tst_OperExpServer::cleanup() {
    m_admin.reset();
    m_f.server.reset();
}

// The names are read by the trade business's ids, whatever business is passed: only the server can
// turn them into the target's own objects.
QVector<Value> tst_OperExpServer::paymentArgs(qint64 business, qint64 key, const Value& replicator) {
    QVector<Value> a(OperArgs);
    a[0] = business;
    a[1] = 2;
    // The creator must be the caller; 1 is the admin's id. A test that logs in as somebody else
    // has to replace it.
    a[2] = Value(1);
    a[3] = Value(DateTime::fromDate(2024, 5, 1)); // a visa date the file must not decide
    a[4] = false;
    a[5] = false;
    a[6] = nameOf(m_f, "Crn_Currency", "Id_Currency", ExchangeSeed::Rub);
    a[7] = 250.0;
    // Two leading spaces and upper case: the account must be found despite both.
    a[10] = QString(QStringLiteral("  ") + nameOf(m_f, "Acc_Acc", "id_Acc", ExchangeSeed::Bank).toUpper());
    a[16] = nameOf(m_f, "CA_Repr", "id_Repr", ExchangeSeed::Supplier);
    a[18] = 0;
    a[23] = QStringLiteral("Импорт");
    a[26] = replicator;
    a[27] = key;
    return a;
}

// Catches objects taken from the sending business (ids) instead of the target's (names), a creator or
// visa taken from the file, and the sender's key not stored.
void tst_OperExpServer::importResolvesNamesInTheChosenBusiness() {
    QVector<Value> a = paymentArgs(ExchangeSeed::Production, 4);
    const qint64 id = m_admin->call("DCh_Oper", a).toInt();
    QVERIFY(id > 0);
    // Names alone could not tell the businesses apart, as both hold the same ones, so the query
    // reads id_business of the account and of the representative.
    const QVector<Row> row =
        rows("SELECT o.id_business, a.id_business, a.Name, r.id_business, o.id_UserCreator, o.CheckDate, "
             "o.id_UserChecker, o.id_LC_Oper, o.PriceOper_m4, o.OpComment, o.id_ContrAgent IS NOT NULL "
             "FROM op_Oper2 o JOIN Acc_Acc a ON a.id_Acc = o.id_Acc JOIN CA_Repr r ON r.id_Repr = o.id_Repr "
             "WHERE o.id_Oper = ?",
             {id});
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0][0].toInt(), ExchangeSeed::Production);
    QCOMPARE(row[0][1].toInt(), ExchangeSeed::Production);
    QCOMPARE(row[0][2].toString(), nameOf(m_f, "Acc_Acc", "id_Acc", ExchangeSeed::Bank));
    QCOMPARE(row[0][3].toInt(), ExchangeSeed::Production);
    QCOMPARE(row[0][4].toInt(), 1);
    // The list did carry a visa date in place 3, yet neither a date nor a checker may be stored.
    QVERIFY(row[0][5].isNull());
    QVERIFY(row[0][6].isNull());
    QCOMPARE(row[0][7].toInt(), 4);
    // Money is stored in ten-thousandths: 250.0 * 10000 = 2500000.
    QCOMPARE(row[0][8].toInt(), 2500000);
    QCOMPARE(row[0][9].toString(), QStringLiteral("Импорт"));
    // The arguments name only the representative, so the server has to fill in the counterparty
    // itself.
    QCOMPARE(row[0][10].toInt(), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ? AND Action = 'add'", {id}), 1);
}

// Catches a file imported twice: without a replicator the sender's number counts per business, with one
// per replicator.
void tst_OperExpServer::secondImportOfAKeyIsAnswered() {
    QVector<Value> a = paymentArgs(ExchangeSeed::Production, 4);
    QVERIFY(m_admin->call("DCh_Oper", a).toInt() > 0);
    a = paymentArgs(ExchangeSeed::Production, 4);
    // A repeated key is answered with 0, not with an error; the same number 4 in the other
    // business is a new operation.
    QCOMPARE(m_admin->call("DCh_Oper", a).toInt(), 0);
    a = paymentArgs(ExchangeSeed::Trade, 4);
    QVERIFY(m_admin->call("DCh_Oper", a).toInt() > 0);

    m_f.server->execute(
        "INSERT INTO Rpl_Replicator (id_Replicator, Name, ShortName) VALUES (5, 'Филиал', 'Ф')");
    a = paymentArgs(ExchangeSeed::Production, 77, Value(5));
    QVERIFY(m_admin->call("DCh_Oper", a).toInt() > 0);
    // With replicator 5 the business no longer matters: 77 was taken in production, so it is a
    // repeat in trade too.
    a = paymentArgs(ExchangeSeed::Trade, 77, Value(5));
    QCOMPARE(m_admin->call("DCh_Oper", a).toInt(), 0);
    // Number 4 once in each business and 77 once make three; the two repeats added nothing.
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_LC_Oper IN (4, 77)"), 3);
}

// Each row replaces one place of a valid payment. An empty message means that only the refusal is
// checked, not its text.
void tst_OperExpServer::refusedImportWritesNothing_data() {
    QTest::addColumn<int>("arg");
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("answer"); // 0: a server error naming the fault
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown account") << 10 << Value(QStringLiteral("Нет такого счета")) << "admin" << 0
                                     << "Счет «Нет такого счета» не найден(а) в бизнесе";
    QTest::newRow("unknown currency")
        << 6 << Value(QStringLiteral("XXX")) << "admin" << 0 << "Валюта «XXX» не найдена";
    QTest::newRow("text as the nature")
        << 18 << Value(QStringLiteral("1")) << "admin" << 0 << "Неверное значение поля Koeff";
    QTest::newRow("another user as creator") << 2 << Value(2) << "admin" << 0 << "";
    QTest::newRow("no sender's number")
        << 27 << Value() << "admin" << 0 << "Не указан номер операции отправителя";
    // A missing right is answered with -1 instead of an error, unlike the rows above.
    QTest::newRow("no finance right there") << 0 << Value(ExchangeSeed::Trade) << "warer" << -1 << "";
}

// Catches a refusal that still leaves an operation behind, and names resolved loosely.
void tst_OperExpServer::refusedImportWritesNothing() {
    QFETCH(int, arg);
    QFETCH(Value, value);
    QFETCH(QString, login);
    QFETCH(int, answer);
    QFETCH(QString, message);
    m_f.addUser("warer", {func::WareOps});
    auto c = login == u"admin" ? m_f.admin() : m_f.login(login, login);
    QVERIFY(c);
    QVector<Value> a = paymentArgs(ExchangeSeed::Production, 9);
    a[arg] = value;
    // Without their own id as creator, the user would be refused for that, and the row would not
    // reach the check of the finance right.
    if (login != u"admin")
        a[2] = c->call("id_User");
    const qint64 before = count("SELECT COUNT(*) FROM op_Oper2");
    if (answer == 0) {
        try {
            c->call("DCh_Oper", a);
            QFAIL("the import was not refused");
        } catch (const Error& e) {
            if (!message.isEmpty())
                QCOMPARE(e.message(), message);
        }
    } else {
        QCOMPARE(c->call("DCh_Oper", a).toInt(), answer);
    }
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2"), before);
}

// Catches a line taking the sending business's ware, a measure not of the ware, a base amount without the
// measure's factor, and an extra value of the wrong kind stored.
void tst_OperExpServer::linesAndExtraValuesByName() {
    // Turns the payment into an incoming goods operation: the sum and the account are emptied and
    // a warehouse is named instead.
    QVector<Value> a = paymentArgs(ExchangeSeed::Production, 11);
    a[1] = 1;
    a[5] = true;
    a[7] = Value();
    a[10] = Value();
    a[12] = nameOf(m_f, "WH_WareHouse", "id_Warehouse", ExchangeSeed::Warehouse);
    const qint64 id = m_admin->call("DCh_Oper", a).toInt();
    QVERIFY(id > 0);
    const QString sugar = nameOf(m_f, "PL_Goods", "id_Goods", ExchangeSeed::Sugar);
    QVector<Value> line = {id,  Value(), sugar,  nameOf(m_f, "PL_Measure", "id_Measure", 1),
                           4.0, 50.0,    Value()};
    QVERIFY(m_admin->call("DCh_OperWare", line).toInt() > 0);
    const QVector<Row> stored =
        rows("SELECT g.id_business, w.AmountOperBaseMS, w.PriceOper_m4, w.PriceInv_m4 FROM op_OperWare w "
             "JOIN PL_Goods g ON g.id_Goods = w.id_Goods WHERE w.id_Oper = ?",
             {id});
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toInt(), ExchangeSeed::Production);
    QCOMPARE(stored[0][1].toDouble(), 4.0);
    // The price 50.0 in ten-thousandths.
    QCOMPARE(stored[0][2].toInt(), 500000);
    QCOMPARE(stored[0][3].toInt(), 500000); // an incoming line's cost is its price
    line[2] = QStringLiteral("Нет такого товара");
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("DCh_OperWare", line));
    // The good ware name goes back first, so that the measure is the only fault left.
    line[2] = sugar;
    line[3] = QStringLiteral("Нет такой единицы");
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("DCh_OperWare", line));

    // After the operation come the type, the parameter number, a place for a number and a place
    // for a string: type 1 is stored from the first of these, type 2 from the second.
    QVector<Value> ext = {id, 2, 4, Value(), QStringLiteral("Проект А"), Value()};
    QCOMPARE(m_admin->call("OP_OperExtDataEdit_v2", ext).toInt(), 1);
    ext = {id, 1, 2, 12.5, Value(), Value()};
    QCOMPARE(m_admin->call("OP_OperExtDataEdit_v2", ext).toInt(), 1);
    ext = {id, 1, 3, QStringLiteral("двенадцать"), Value(), Value()};
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("OP_OperExtDataEdit_v2", ext));
    ext = {id, 2, 16, Value(), QStringLiteral("x"), Value()};
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("OP_OperExtDataEdit_v2", ext));
    // Exactly the two accepted values remain, so neither refused call left a row. Type 1 comes
    // first by the sort, though it was saved second.
    QCOMPARE(rows("SELECT Type, NumPrm, DigVal, StrVal FROM op_OperExtData WHERE id_Oper = ? "
                  "ORDER BY Type",
                  {id}),
             (QVector<Row>{{1, 2, 12.5, Value()}, {2, 4, Value(), QStringLiteral("Проект А")}}));
}

// Catches archived operations still in the live lists, figures that move when operations are archived,
// numbering that restarts with each run, and a deletion that takes every run instead of the chosen one.
void tst_OperExpServer::archivingKeepsFiguresAndClearDeletesOneRun() {
    server::Database db;
    db.open(m_f.server->dbPath());
    ExchangeSeed::operations(db, 1000, 40);
    // Taken before the first run, to be compared once everything is archived.
    const QVector<Row> before = ExchangeSeed::figures(db, ExchangeSeed::Trade);
    QVector<Value> a = {ExchangeSeed::Trade, Value(DateTime::fromDate(2023, 1, 2)), Value(1)};
    const qint64 run1 = m_admin->call("Arc_OperAdd", a).toInt();
    QVERIFY(run1 > 0);
    a = {ExchangeSeed::Trade, Value(DateTime::fromDate(2023, 1, 3)), Value(1)};
    const qint64 run2 = m_admin->call("Arc_OperAdd", a).toInt();
    QVERIFY(run2 > run1);
    a = {ExchangeSeed::Trade, Value(DateTime::fromDate(2023, 1, 3)), Value(1)};
    QCOMPARE(m_admin->call("Arc_OperAdd", a).toInt(), 0); // nothing left before that day
    // The forty operations split at the day given: 24 fall before 2 January, and the other 16
    // before 3 January.
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc = ?", {run1}), 24);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc = ?", {run2}), 16);
    QCOMPARE(count("SELECT COUNT(*) FROM v_OpLive WHERE id_Oper >= 1000"), 0);
    // The first run used numbers 1 to 24, so the second goes on from 25.
    QCOMPARE(count("SELECT MIN(OrdNum) FROM op_Oper2 WHERE id_Arc = ?", {run2}), 25);
    QCOMPARE(ExchangeSeed::figures(db, ExchangeSeed::Trade), before);

    // The call writes its answers into the two empty places of this vector, so they are read from
    // there afterwards.
    QVector<Value> counted = {ExchangeSeed::Trade, Value(), Value()};
    QVERIFY(m_admin->call("Arc_OldOperCount", counted).toBool());
    QCOMPARE(counted[1].toInt(), 1);
    QCOMPARE(counted[2].toInt(), 40);

    ClientDataSet runs;
    runs.setProvider(m_admin.get(), "dsArc_OPList");
    runs.setParam("@id_business", ExchangeSeed::Trade);
    runs.open();
    // Two, not three: the call that found nothing to archive left no run behind.
    QCOMPARE(runs.recordCount(), 2);
    QVERIFY(!runs.fieldByName("FIO")->value().toString().isEmpty());

    ClientDataSet old;
    old.setProvider(m_admin.get(), "dsOldOperList");
    old.setParam("@id_business", ExchangeSeed::Trade);
    old.setParam("@id_OP_Arc1", 1);
    old.setParam("@id_OP_Arc2", 24);
    old.open();
    // An operation has a row for each of its wares, so ids are gathered in a set to count each
    // once; one without wares still comes, with an empty id_Goods.
    QSet<qint64> opers;
    int lines = 0;
    for (int r = 0; r < old.recordCount(); ++r) {
        opers.insert(old.valueAt(r, old.fieldIndex("id_Oper")).toInt());
        lines += old.valueAt(r, old.fieldIndex("id_Goods")).isNull() ? 0 : 1;
    }
    QCOMPARE(opers.size(), 24);
    // 12 + 6 = 18 lines from twelve operations; the other twelve of the 24 have no wares.
    QCOMPARE(lines, 6 * 2 + 6); // six purchases of two wares, six sales of one

    QVector<Value> clear = {ExchangeSeed::Trade, run1};
    m_admin->call("Arc_OperClear", clear);
    // Ids start at 1000, so the first run's 24 operations are 1000 to 1023.
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper BETWEEN 1000 AND 1023"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper BETWEEN 1000 AND 1023"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc = ?", {run2}), 16);
    QCOMPARE(count("SELECT COUNT(*) FROM Arc_Run"), 1);
    // The second run belongs to the trade business: naming it under another one must be refused
    // and delete nothing.
    clear = {ExchangeSeed::Production, run2};
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call("Arc_OperClear", clear));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc = ?", {run2}), 16);
}

// Catches a run or a deletion open to a user without the archiving right.
void tst_OperExpServer::archivingNeedsItsRight() {
    // The clerk may work with operations and even view the archive, which must not be enough to
    // archive or delete.
    m_f.addUser("clerk", {func::WareOps, func::FinanceOps, func::ArchiveView});
    auto c = m_f.login("clerk", "clerk");
    QVERIFY(c);
    // The clerk's own id is passed, so the refusal cannot come from posing as another user.
    QVector<Value> a = {ExchangeSeed::Trade, Value(DateTime::fromDate(2025, 1, 1)), c->call("id_User")};
    QVERIFY_THROWS_EXCEPTION(Error, c->call("Arc_OperAdd", a));
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Arc IS NOT NULL"), 0);
    QVector<Value> clear = {ExchangeSeed::Trade};
    QVERIFY_THROWS_EXCEPTION(Error, c->call("Arc_OperClear", clear));
}

QTEST_GUILESS_MAIN(tst_OperExpServer)
#include "tst_operexp_server.moc"
