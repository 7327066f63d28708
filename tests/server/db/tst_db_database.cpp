#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Transaction.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>
#include <limits>
#include <sqlite3.h>

namespace tst_db_database {

using namespace ravel;
using namespace ravel::server;

class TestDbDatabase : public QObject {
    Q_OBJECT

private:
    static int count(Database& db) { return static_cast<int>(db.scalar("SELECT COUNT(*) FROM t").toInt()); }
    static void openWithTable(Database& db) {
        db.open(":memory:");
        db.exec("CREATE TABLE t (x INTEGER)");
    }

private Q_SLOTS:
    void bindAndRead_data();
    void bindAndRead();
    void namedParameters();
    void unknownParameterThrows();
    void sqlErrorsAreDatabaseErrors();
    void fold_data();
    void fold();
    void brokenConstraintsAreInWords_data();
    void brokenConstraintsAreInWords();
    void dayOf_data();
    void dayOf();
    void openSetsPragmas();
    void allAndScalar();
    void registeredFunction();
    void guardRollsBackUnlessCommitted();
    void nestedGuardsAreSavepoints();
    void sessionTransactionsNest();
    void sessionRollbackWithoutTransactionThrows();
    void busyWriterFailsAfterTimeout();
    void keptStatementsStartClean();
    void keptStatementsAreOnePerText();
    void schemaTextsFollowTheSchema();
    void tempTableComesBackAfterRollback();
    void tempTableRolledBackToASavepointComesBack_data();
    void tempTableRolledBackToASavepointComesBack();
    void savepointLevelsEndInnermostFirst();
    void schemaPinReadsTheVersionOnce();
};

void TestDbDatabase::bindAndRead_data() {
    QTest::addColumn<Value>("bound");
    QTest::addColumn<Value>("read");
    QTest::addColumn<QString>("storage");

    QTest::newRow("null") << Value() << Value() << "null";
    QTest::newRow("unassigned") << Value::unassigned() << Value() << "null";
    QTest::newRow("true") << Value(true) << Value(qint64(1)) << "integer";
    QTest::newRow("false") << Value(false) << Value(qint64(0)) << "integer";
    QTest::newRow("int64 max") << Value(std::numeric_limits<qint64>::max())
                               << Value(std::numeric_limits<qint64>::max()) << "integer";
    QTest::newRow("negative") << Value(qint64(-13)) << Value(qint64(-13)) << "integer";
    QTest::newRow("float") << Value(0.1) << Value(0.1) << "real";
    QTest::newRow("currency units") << Value(Currency{-1234567}) << Value(qint64(-1234567)) << "integer";
    const DateTime dt = DateTime::fromDate(2024, 2, 29, 23, 59, 59, 999);
    QTest::newRow("datetime ms") << Value(dt) << Value(dt.ms) << "integer";
    QTest::newRow("cyrillic") << Value("Ёжик в тумане — «ё»") << Value("Ёжик в тумане — «ё»") << "text";
    QTest::newRow("empty text") << Value(QString("")) << Value(QString("")) << "text";
    QTest::newRow("text with nul") << Value(QString::fromUtf8("a\0b", 3))
                                   << Value(QString::fromUtf8("a\0b", 3)) << "text";
    QTest::newRow("bytes") << Value(QByteArray("\x00\xff\x10", 3)) << Value(QByteArray("\x00\xff\x10", 3))
                           << "blob";
    // A zero-length blob must not turn into NULL (password salts, "LastUpdated").
    QTest::newRow("empty bytes") << Value(QByteArray("")) << Value(QByteArray("")) << "blob";
}

void TestDbDatabase::bindAndRead() {
    QFETCH(Value, bound);
    QFETCH(Value, read);
    QFETCH(QString, storage);
    Database db;
    db.open(":memory:");
    db.exec("CREATE TABLE t (v)");
    Statement ins = db.prepare("INSERT INTO t (v) VALUES (?)");
    ins.bind(1, bound);
    QCOMPARE(ins.exec(), 1);
    Statement sel = db.prepare("SELECT v, typeof(v) FROM t");
    QVERIFY(sel.step());
    QVERIFY2(sel.column(0) == read, qPrintable(sel.column(0).debugText()));
    QCOMPARE(sel.columnText(1), storage);
    QVERIFY(!sel.step());
}

void TestDbDatabase::namedParameters() {
    Database db;
    db.open(":memory:");
    Statement st = db.prepare("SELECT :a || '-' || :b, @c, :a");
    QCOMPARE(st.parameterCount(), 3);
    st.bind("a", "Щ");
    st.bind(":b", 2);
    st.bind("@c", 3.5);
    QVERIFY(st.step());
    QCOMPARE(st.columnText(0), QString("Щ-2"));
    QCOMPARE(st.column(1), Value(3.5));
    QCOMPARE(st.column(2), Value("Щ")); // one name, one binding
    QCOMPARE(st.columnName(0), QString(":a || '-' || :b"));
}

void TestDbDatabase::unknownParameterThrows() {
    Database db;
    db.open(":memory:");
    Statement st = db.prepare("SELECT :a");
    QVERIFY_THROWS_EXCEPTION(DbError, st.bind("missing", 1));
}

void TestDbDatabase::sqlErrorsAreDatabaseErrors() {
    Database db;
    db.open(":memory:");
    db.exec("CREATE TABLE t (x INTEGER NOT NULL UNIQUE)");
    db.execute("INSERT INTO t VALUES (?)", {1});
    try {
        db.execute("INSERT INTO t VALUES (?)", {1});
        QFAIL("no error on a duplicate");
    } catch (const Error& e) {
        QCOMPARE(e.className(), QString("EDatabaseError"));
        QCOMPARE(e.message(), QString("Запись с такими значениями уже есть («x»)"));
        QCOMPARE(dynamic_cast<const DbError&>(e).code(), SQLITE_CONSTRAINT);
    }
    QVERIFY_THROWS_EXCEPTION(DbError, db.prepare("SELEC 1"));
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec("SELECT * FROM nowhere"));
    Database closed;
    QVERIFY_THROWS_EXCEPTION(DbError, closed.prepare("SELECT 1"));
}

void TestDbDatabase::fold_data() {
    QTest::addColumn<Value>("in");
    QTest::addColumn<Value>("out");
    QTest::newRow("cyrillic") << Value("  ооо «Ромашка» ёлка ") << Value("ООО «РОМАШКА» ЁЛКА");
    QTest::newRow("latin and digits") << Value("abc 12") << Value("ABC 12");
    QTest::newRow("mixed case equal") << Value("ПеТрОв") << Value("ПЕТРОВ");
    QTest::newRow("only blanks") << Value("   ") << Value(QString(""));
    QTest::newRow("null") << Value() << Value();
}

void TestDbDatabase::fold() {
    QFETCH(Value, in);
    QFETCH(Value, out);
    Database db;
    db.open(":memory:");
    QCOMPARE(db.scalar("SELECT fold(?)", {in}), out);
}

void TestDbDatabase::brokenConstraintsAreInWords_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("words");
    QTest::newRow("missing business") << "INSERT INTO Item (id_business, Name) VALUES (7, 'a')"
                                      << "Бизнес с кодом 7 не существует";
    QTest::newRow("missing business by update") << "UPDATE Item SET id_business = 8 WHERE id = 1"
                                                << "Бизнес с кодом 8 не существует";
    QTest::newRow("missing measure of an unlisted table") << "INSERT INTO Item (id_business, Name, id_Unit) "
                                                             "VALUES (1, 'a', 5)"
                                                          << "Запись таблицы «Unit» с кодом 5 не существует";
    QTest::newRow("required value") << "INSERT INTO Item (id_business) VALUES (1)"
                                    << "Не указано обязательное значение «Name»";
    QTest::newRow("parent still used")
        << "DELETE FROM Bsn_Business WHERE id_business = 1"
        << "Запись ссылается на несуществующий объект или используется другими "
           "записями";
}

// Catches the storage's own text ("FOREIGN KEY constraint failed") reaching the user, and a probe for the
// broken reference that leaves its trial write behind.
void TestDbDatabase::brokenConstraintsAreInWords() {
    QFETCH(QString, sql);
    QFETCH(QString, words);
    Database db;
    db.open(":memory:");
    db.exec(
        "CREATE TABLE Bsn_Business (id_business INTEGER PRIMARY KEY);"
        "CREATE TABLE Unit (id INTEGER PRIMARY KEY);"
        "CREATE TABLE Item (id INTEGER PRIMARY KEY, id_business INTEGER NOT NULL REFERENCES Bsn_Business, "
        "Name TEXT NOT NULL, id_Unit INTEGER REFERENCES Unit);"
        "INSERT INTO Bsn_Business VALUES (1); INSERT INTO Item VALUES (1, 1, 'first', NULL);");
    Transaction t(db);
    try {
        db.execute(sql);
        QFAIL("the constraint held nothing back");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), words);
        QCOMPARE(e.code(), SQLITE_CONSTRAINT);
    }
    t.commit();
    QCOMPARE(db.scalar("SELECT group_concat(id || ':' || id_business || ':' || Name) FROM Item").toString(),
             QString("1:1:first"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Bsn_Business").toInt(), 1);
}

void TestDbDatabase::dayOf_data() {
    QTest::addColumn<Value>("ms");
    QTest::addColumn<Value>("day");
    const DateTime d = DateTime::fromDate(2024, 3, 1);
    QTest::newRow("midnight") << Value(d.ms) << Value(d.day());
    QTest::newRow("last ms of the day") << Value(d.dayEnd().ms) << Value(d.day());
    QTest::newRow("epoch") << Value(qint64(0)) << Value(qint64(0));
    // Floor, not truncation toward zero.
    QTest::newRow("before epoch") << Value(qint64(-1)) << Value(qint64(-1));
    QTest::newRow("one day before epoch") << Value(qint64(-86400000)) << Value(qint64(-1));
    QTest::newRow("real") << Value(86400000.5) << Value(qint64(1));
    QTest::newRow("null") << Value() << Value();
    QTest::newRow("lowest 64-bit") << Value(std::numeric_limits<qint64>::min())
                                   << Value(DateTime{std::numeric_limits<qint64>::min()}.day());
    QTest::newRow("highest 64-bit") << Value(std::numeric_limits<qint64>::max())
                                    << Value(DateTime{std::numeric_limits<qint64>::max()}.day());
    QTest::newRow("huge real") << Value(1e300) << Value(qint64(100000000000000000));
}

void TestDbDatabase::dayOf() {
    QFETCH(Value, ms);
    QFETCH(Value, day);
    Database db;
    db.open(":memory:");
    QCOMPARE(db.scalar("SELECT day_of(?)", {ms}), day);
}

void TestDbDatabase::openSetsPragmas() {
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath("ravel.db"));
    QCOMPARE(db.scalar("PRAGMA journal_mode").toString(), QString("wal"));
    QCOMPARE(db.scalar("PRAGMA foreign_keys"), Value(qint64(1)));
    QCOMPARE(db.scalar("PRAGMA busy_timeout"), Value(qint64(Database::DefaultBusyTimeoutMs)));
    db.exec("CREATE TABLE p (id INTEGER PRIMARY KEY); CREATE TABLE c (p INTEGER REFERENCES p)");
    QVERIFY_THROWS_EXCEPTION(DbError, db.execute("INSERT INTO c VALUES (42)"));
}

void TestDbDatabase::allAndScalar() {
    Database db;
    openWithTable(db);
    Statement ins = db.prepare("INSERT INTO t VALUES (?)");
    for (int i = 1; i <= 3; ++i) {
        ins.bindAll({i});
        ins.exec();
    }
    QCOMPARE(db.lastInsertId(), qint64(3));
    QCOMPARE(db.execute("UPDATE t SET x = x * 10 WHERE x > ?", {1}), 2);
    QCOMPARE(db.changes(), 2);

    Statement sel = db.prepare("SELECT x, x * 2 FROM t WHERE x >= ? ORDER BY x");
    sel.bindAll({10});
    const QVector<Row> rows = sel.all();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], Row({qint64(20), qint64(40)}));
    QCOMPARE(rows[1], Row({qint64(30), qint64(60)}));
    QCOMPARE(sel.all().size(), 2);                               // all() rewinds itself
    QCOMPARE(db.scalar("SELECT x FROM t WHERE x < 0"), Value()); // no row: Null
}

void TestDbDatabase::registeredFunction() {
    Database db;
    db.open(":memory:");
    db.registerFunction("twice", 1, [](const QVector<Value>& a) { return Value(a[0].toInt() * 2); });
    db.registerFunction("boom", 0, [](const QVector<Value>&) -> Value { throw Error("нет курса"); });
    QCOMPARE(db.scalar("SELECT twice(21)"), Value(qint64(42)));
    try {
        db.scalar("SELECT boom()");
        QFAIL("no error");
    } catch (const DbError& e) {
        QCOMPARE(e.message(), QString("нет курса"));
    }
}

void TestDbDatabase::guardRollsBackUnlessCommitted() {
    Database db;
    openWithTable(db);
    {
        Transaction tr(db);
        QVERIFY(!tr.isSavepoint());
        QVERIFY(db.inTransaction());
        db.execute("INSERT INTO t VALUES (1)");
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(db), 0);
    try {
        Transaction tr(db);
        db.execute("INSERT INTO t VALUES (1)");
        throw Error("refused");
    } catch (const Error&) {
    }
    QCOMPARE(count(db), 0);
    {
        Transaction tr(db);
        db.execute("INSERT INTO t VALUES (1)");
        tr.commit();
    }
    QCOMPARE(count(db), 1);
}

void TestDbDatabase::nestedGuardsAreSavepoints() {
    Database db;
    openWithTable(db);
    Transaction outer(db);
    db.execute("INSERT INTO t VALUES (1)");
    {
        Transaction inner(db);
        QVERIFY(inner.isSavepoint());
        db.execute("INSERT INTO t VALUES (2)");
    } // the inner part alone is undone
    QCOMPARE(count(db), 1);
    QVERIFY(db.inTransaction());
    {
        Transaction inner(db);
        db.execute("INSERT INTO t VALUES (3)");
        inner.commit();
    }
    QCOMPARE(count(db), 2);
    outer.rollback();
    QCOMPARE(count(db), 0); // a released savepoint still goes with its outer transaction
}

void TestDbDatabase::sessionTransactionsNest() {
    Database db;
    openWithTable(db);
    db.begin();
    db.execute("INSERT INTO t VALUES (1)");
    db.begin(); // nested BeginTruns
    QCOMPARE(db.sessionDepth(), 2);
    db.execute("INSERT INTO t VALUES (2)");
    {
        Transaction call(db); // one method call inside the session's transaction
        QVERIFY(call.isSavepoint());
        db.execute("INSERT INTO t VALUES (3)");
        call.commit();
    }
    db.rollback(); // inner level: 2 and 3 go
    QCOMPARE(count(db), 1);
    QVERIFY(db.inTransaction());
    db.commit();
    QCOMPARE(db.sessionDepth(), 0);
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(db), 1);

    db.begin();
    db.begin();
    db.execute("INSERT INTO t VALUES (4)");
    db.rollbackAll(); // a dropped connection
    QCOMPARE(db.sessionDepth(), 0);
    QCOMPARE(count(db), 1);
}

void TestDbDatabase::sessionRollbackWithoutTransactionThrows() {
    Database db;
    db.open(":memory:");
    QVERIFY_THROWS_EXCEPTION(DbError, db.commit());
    QVERIFY_THROWS_EXCEPTION(DbError, db.rollback());
}

void TestDbDatabase::busyWriterFailsAfterTimeout() {
    QTemporaryDir dir;
    const QString path = dir.filePath("busy.db");
    Database a;
    a.open(path);
    a.exec("CREATE TABLE t (x INTEGER)");
    Database b;
    b.open(path);
    b.setBusyTimeout(50);
    a.begin();
    a.execute("INSERT INTO t VALUES (1)");
    QCOMPARE(count(b), 0); // readers go on in WAL
    try {
        Transaction tr(b);
        QFAIL("a second writer got the lock");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), SQLITE_BUSY);
        QCOMPARE(e.className(), QString("EDatabaseError"));
    }
    a.commit();
    Transaction tr(b);
    b.execute("INSERT INTO t VALUES (2)");
    tr.commit();
    QCOMPARE(count(a), 2);
}

// A statement of a text run before comes back from the connection's cache: it must start as a fresh one
// would (no binding, no row, no lock left from its last use), nested uses of one text must not share it,
// it must follow a changed table, and one outliving the connection's close must be harmless.
void TestDbDatabase::keptStatementsStartClean() {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.db");
    Database db;
    db.open(path);
    db.exec("CREATE TABLE t (x INTEGER, y TEXT)");
    db.execute("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, NULL)");
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM t WHERE x >= ? OR y IS ?");
    {
        Statement st = db.prepare(sql);
        st.bindAll({Value(2), Value("a")});
        QCOMPARE(st.scalar(), Value(3));
    }
    {
        Statement st = db.prepare(sql);
        st.bind(1, Value(3));            // the second parameter unbound: NULL, not the last use's 'a'
        QCOMPARE(st.scalar(), Value(1)); // x = 3, whose y is NULL
    }
    {
        // Left in the middle of its rows: the next use starts from the first row, and no read is held.
        Statement st = db.prepare(QStringLiteral("SELECT x FROM t ORDER BY x"));
        QVERIFY(st.step());
    }
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
        QVERIFY(!sqlite3_stmt_busy(s));
    db.execute("INSERT INTO t VALUES (4, 'd')");
    {
        Statement outer = db.prepare(QStringLiteral("SELECT x FROM t ORDER BY x"));
        QVERIFY(outer.step());
        QCOMPARE(outer.column(0), Value(1));
        Statement inner = db.prepare(QStringLiteral("SELECT x FROM t ORDER BY x"));
        QCOMPARE(inner.all().size(), 4);
        QVERIFY(outer.step());
        QCOMPARE(outer.column(0), Value(2));
    }
    db.exec("ALTER TABLE t ADD COLUMN z INTEGER DEFAULT 7");
    Statement star = db.prepare(QStringLiteral("SELECT * FROM t ORDER BY x"));
    QVERIFY(star.step());
    QCOMPARE(star.columnCount(), 3);
    QCOMPARE(star.column(2), Value(7));
    db.close();
    star = Statement(); // given back after the close: finalized, nothing kept
    db.open(path);
    QCOMPARE(db.scalar(sql, {Value(0), Value()}), Value(4));
}

// A text asked for again right after its statement came back (a method run once per row) and texts asked
// in turns, nested, or as equal texts of other strings: each use gets a statement of its own text, never one
// in use, and the connection keeps at most one idle statement per text.
void TestDbDatabase::keptStatementsAreOnePerText() {
    Database db;
    openWithTable(db);
    const QString one = QStringLiteral("SELECT 1");
    const QString two = QStringLiteral("SELECT 2");
    const auto statements = [&db] {
        int n = 0;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s;
             s = sqlite3_next_stmt(db.handle(), s))
            ++n;
        return n;
    };
    const auto run = [&db](const QString& sql, int answer) {
        Statement st = db.prepare(sql);
        QCOMPARE(st.sql(), sql);
        QCOMPARE(st.scalar(), Value(answer));
    };
    const int before = statements();
    for (int round = 0; round < 3; ++round) {
        run(one, 1);
        run(one, 1);
        run(two, 2);
        run(one, 1);
        run(QString::fromUtf8("SELECT 1"), 1); // an equal text of another string
        {
            Statement outer = db.prepare(one);
            Statement inner = db.prepare(one);
            QVERIFY(outer.handle() != inner.handle());
            QCOMPARE(inner.scalar(), Value(1));
            QCOMPARE(outer.scalar(), Value(1));
        }
        {
            Statement outer = db.prepare(two);
            run(two, 2);
            QCOMPARE(outer.scalar(), Value(2));
        }
        QCOMPARE(statements(), before + 2);
    }
}

// Catches a text built from a table's columns kept past a change of the table, made on this connection or
// another, and one built again on every call while nothing changed.
void TestDbDatabase::schemaTextsFollowTheSchema() {
    QTemporaryDir dir;
    const QString path = dir.filePath("schema.db");
    Database db;
    db.open(path);
    db.exec("CREATE TABLE t (x INTEGER, y TEXT)");
    int builds = 0;
    auto text = [&] {
        return db.schemaText(QStringLiteral("t columns"), [&] {
            ++builds;
            return db.columnsOf(QStringLiteral("t")).join(QLatin1Char(','));
        });
    };
    QCOMPARE(text(), QString("x,y"));
    QCOMPARE(text(), QString("x,y"));
    QCOMPARE(builds, 1);
    Database other;
    other.open(path);
    other.exec("ALTER TABLE t ADD COLUMN z INTEGER");
    QCOMPARE(db.columnsOf(QStringLiteral("t")), QStringList({"x", "y", "z"}));
    QCOMPARE(text(), QString("x,y,z"));
    db.exec("ALTER TABLE t DROP COLUMN y");
    QCOMPARE(text(), QString("x,z"));
    QCOMPARE(builds, 3);
    // A TEMP table changes no version of the file's schema, and keeps nothing from being found.
    db.ensureTempTable(QStringLiteral("tmp_t"), QStringLiteral("a INTEGER"));
    QCOMPARE(text(), QString("x,z"));
    QCOMPARE(builds, 3);
}

// Catches a connection that remembers having made a TEMP table whose creation a rollback took back.
void TestDbDatabase::tempTableComesBackAfterRollback() {
    Database db;
    db.open(":memory:");
    db.begin();
    db.ensureTempTable(QStringLiteral("tmp_t"), QStringLiteral("a INTEGER"));
    db.execute("INSERT INTO temp.tmp_t VALUES (1)");
    db.rollback();
    db.ensureTempTable(QStringLiteral("tmp_t"), QStringLiteral("a INTEGER"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM temp.tmp_t"), Value(0));
    db.execute("INSERT INTO temp.tmp_t VALUES (2)");
    db.ensureTempTable(QStringLiteral("tmp_t"), QStringLiteral("a INTEGER"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM temp.tmp_t"), Value(1)); // kept, not made anew
}

// Catches a connection that takes a TEMP table made inside a savepoint for kept once the outer transaction
// commits, although a rollback to the savepoint took its creation back.
void TestDbDatabase::tempTableRolledBackToASavepointComesBack_data() {
    QTest::addColumn<bool>("sessionLevel");
    QTest::newRow("method guard in a transaction") << false;
    QTest::newRow("nested session level") << true;
}

void TestDbDatabase::tempTableRolledBackToASavepointComesBack() {
    QFETCH(bool, sessionLevel);
    Database db;
    db.open(":memory:");
    db.begin();
    if (sessionLevel) {
        db.begin();
        db.ensureTempTable(QStringLiteral("tmp_t"), QStringLiteral("a INTEGER"));
        db.rollback();
    } else {
        Transaction call(db);
        db.ensureTempTable(QStringLiteral("tmp_t"), QStringLiteral("a INTEGER"));
    }
    db.commit();
    for (int round = 0; round < 2; ++round) {
        db.ensureTempTable(QStringLiteral("tmp_t"), QStringLiteral("a INTEGER"));
        db.execute("INSERT INTO temp.tmp_t VALUES (1)");
    }
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM temp.tmp_t"), Value(2));

    // Kept after a commit, and still there after a later transaction rolled back.
    db.begin();
    db.execute("INSERT INTO temp.tmp_t VALUES (3)");
    db.rollback();
    db.ensureTempTable(QStringLiteral("tmp_t"), QStringLiteral("a INTEGER"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM temp.tmp_t"), Value(2));
}

// Levels of session transactions and method guards interleaved, rolled back and opened again at the same
// depth: each ends its own level, never one outside it.
void TestDbDatabase::savepointLevelsEndInnermostFirst() {
    Database db;
    openWithTable(db);
    db.begin();
    db.execute("INSERT INTO t VALUES (1)");
    for (int round = 0; round < 3; ++round) {
        Transaction call(db);
        db.execute("INSERT INTO t VALUES (2)");
        db.begin();
        db.execute("INSERT INTO t VALUES (3)");
        {
            // Rolled back at its end: 4 goes.
            Transaction inner(db);
            db.execute("INSERT INTO t VALUES (4)");
        }
        db.commit(); // 3 stays with the guard's level
        if (round == 1)
            call.commit();
    }
    // Rounds 0 and 2 rolled back with their guard; round 1 kept 2 and 3.
    QCOMPARE(count(db), 3);
    QCOMPARE(db.sessionDepth(), 1);
    db.commit();
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(db), 3);
}

// A request pins the schema: the version is read at its first use inside the pin, so a change made before
// the pin is seen; one made on another connection after the pin ended is seen at the next use.
void TestDbDatabase::schemaPinReadsTheVersionOnce() {
    QTemporaryDir dir;
    const QString path = dir.filePath("pin.db");
    Database db;
    db.open(path);
    db.exec("CREATE TABLE t (x INTEGER)");
    QCOMPARE(db.columnsOf(QStringLiteral("t")), QStringList({"x"}));
    Database other;
    other.open(path);
    other.exec("ALTER TABLE t ADD COLUMN y INTEGER");
    {
        const Database::SchemaPin pin(db);
        QCOMPARE(db.columnsOf(QStringLiteral("t")), QStringList({"x", "y"}));
        {
            const Database::SchemaPin nested(db);
            QCOMPARE(db.columnsOf(QStringLiteral("t")), QStringList({"x", "y"}));
        }
        other.exec("ALTER TABLE t ADD COLUMN z INTEGER");
    }
    QCOMPARE(db.columnsOf(QStringLiteral("t")), QStringList({"x", "y", "z"}));
}

RAVEL_TEST_GUILESS_MAIN(TestDbDatabase)

} // namespace tst_db_database

#include "tst_db_database.moc"
