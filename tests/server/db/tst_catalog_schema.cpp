/*
 * Checks the catalog part of the database schema together with its demo data. Every test, and
 * every data row of one, starts from a new in-memory database that has been migrated and then
 * seeded, so the tests may insert and update freely without cleaning up. They cover the presence
 * of tables, ids that must stay fixed while new rows get higher ones, seeding that does nothing
 * the second time, constraints that reject badly owned rows, and the view that resolves a user's
 * permits into objects.
 */
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/MigrationRunner.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_catalog_schema {

using namespace ravel;
using namespace ravel::server;

class tst_CatalogSchema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void everyCatalogTableExists();
    void fixedIdsAndSequencesAboveThem_data();
    void fixedIdsAndSequencesAboveThem();
    void seedRunsOnce();
    void ownerChecksRefuseBadRows_data();
    void ownerChecksRefuseBadRows();
    void permitsNameObjectsDirectlyAndThroughGroups();

private:
    Database m_db;
};

// The steps depend on each other: the migrations create the tables that the two seeds fill.
// Closing first discards the previous test's data, since a SQLite :memory: database lives only as
// long as its connection. If a seed reports false here, Qt Test records the failure and skips the
// test function.
void tst_CatalogSchema::init() {
    m_db.close();
    m_db.open(":memory:");
    MigrationRunner(m_db).run();
    QVERIFY(DemoSeed::seed(m_db, 1));
    QVERIFY(DemoSeed::seedCatalogs(m_db));
}

void tst_CatalogSchema::everyCatalogTableExists() {
    const QStringList tables{"Rpl_Replicator", "Rpl_ReplBusiness",     "Obj_Group",     "Acc_Acc",
                             "WH_WareHouse",   "MN_Manufact",          "PL_ctg_Goods",  "PL_Goods",
                             "PL_Measure",     "PL_MeasureBsn",        "CA_ContrAgent", "CA_Repr",
                             "CA_Comment",     "CA_Contact",           "Usr_Permit",    "OP_FormalDistrib",
                             "OP_FuncDistrib", "OP_Oper_ExtDataNames", "MSG_State",     "MSG_Msg"};
    // SQLite compares the name case-sensitively here, so the list must spell each table exactly as
    // it was created. The name is passed as the failure message, because the count alone would not
    // tell which table is absent.
    for (const QString& t : tables)
        QVERIFY2(m_db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {t})
                         .toInt() == 1,
                 qPrintable(t));
    QCOMPARE(
        m_db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view' AND name = 'v_UserObj'").toInt(),
        qint64(1));
    // This table must hold rows after init(), while those in the list above are only required to
    // exist.
    QVERIFY(m_db.scalar("SELECT COUNT(*) FROM MSG_State").toInt() > 0);
}

void tst_CatalogSchema::fixedIdsAndSequencesAboveThem_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("id");
    // Zero is a marker, not a business: it makes the test check the row's name instead of its
    // id_business.
    QTest::addColumn<qint64>("business");
    QTest::addColumn<QString>("insert");
    // The insert statements name no key column, so the database picks the id, and that choice is
    // what the test examines.
    QTest::newRow("measure шт") << "PL_Measure"
                                << "id_Measure" << qint64(99) << qint64(0)
                                << "INSERT INTO PL_Measure (Name) VALUES ('м')";
    QTest::newRow("category 1437") << "PL_ctg_Goods"
                                   << "id_Ctg_Goods" << qint64(1437) << qint64(24)
                                   << "INSERT INTO PL_ctg_Goods (id_business, Name) VALUES (1, 'н')";
    QTest::newRow("category 3756") << "PL_ctg_Goods"
                                   << "id_Ctg_Goods" << qint64(3756) << qint64(1)
                                   << "INSERT INTO PL_ctg_Goods (id_business, Name) VALUES (1, 'н')";
    QTest::newRow("warehouse 151") << "WH_WareHouse"
                                   << "id_Warehouse" << qint64(151) << qint64(1)
                                   << "INSERT INTO WH_WareHouse (id_business, Name) VALUES (1, 'н')";
    // This row shares its table with warehouse 151, so a new id has to clear 151 and not merely
    // 33.
    QTest::newRow("price kind 33") << "WH_WareHouse"
                                   << "id_Warehouse" << qint64(33) << qint64(24)
                                   << "INSERT INTO WH_WareHouse (id_business, Name) VALUES (1, 'н')";
}

// A new row must never take a fixed id the client hard-codes.
void tst_CatalogSchema::fixedIdsAndSequencesAboveThem() {
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(qint64, id);
    QFETCH(qint64, business);
    QFETCH(QString, insert);
    // Table and column names are put into the text because SQL cannot bind identifiers; the id
    // itself is bound.
    if (business != 0)
        QCOMPARE(
            m_db.scalar(QString("SELECT id_business FROM %1 WHERE %2 = ?").arg(table, key), {id}).toInt(),
            business);
    else
        QCOMPARE(m_db.scalar(QString("SELECT Name FROM %1 WHERE %2 = ?").arg(table, key), {id}).toString(),
                 QStringLiteral("шт"));
    m_db.execute(insert);
    // The new row is left out of the maximum, as it would otherwise be compared with itself and
    // the strict comparison would fail. For the price kind 33 row, a new id of 34 would exceed the
    // fixed id yet fail here, since warehouse 151 is in the same table.
    QVERIFY(m_db.lastInsertId() > m_db.scalar(QString("SELECT MAX(%1) FROM %2 WHERE %1 <> ?").arg(key, table),
                                              {m_db.lastInsertId()})
                                      .toInt());
    QVERIFY(m_db.lastInsertId() > id);
}

void tst_CatalogSchema::seedRunsOnce() {
    const qint64 before = m_db.scalar("SELECT COUNT(*) FROM PL_Goods").toInt();
    // init() has already seeded the catalogs, so this is the second call: it must return false and
    // leave the number of wares as it was.
    QVERIFY(!DemoSeed::seedCatalogs(m_db));
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM PL_Goods").toInt(), before);
    // Every seeded ware sits in a category of its own business that holds no child categories.
    QCOMPARE(
        m_db.scalar("SELECT COUNT(*) FROM PL_Goods g JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
                    "WHERE c.id_business <> g.id_business OR EXISTS (SELECT 1 FROM PL_ctg_Goods k "
                    "WHERE k.id_BaseCtg_Goods = c.id_Ctg_Goods)")
            .toInt(),
        qint64(0));
}

void tst_CatalogSchema::ownerChecksRefuseBadRows_data() {
    QTest::addColumn<QString>("sql");
    // A comment belongs to either a counterparty or a representative, so naming both is refused
    // just as naming neither is.
    QTest::newRow("comment of both")
        << "INSERT INTO CA_Comment (id_ContrAgent, id_Repr, Comment) VALUES (1, 1, 'x')";
    QTest::newRow("comment of none") << "INSERT INTO CA_Comment (Comment) VALUES ('x')";
    QTest::newRow("contact of both") << "INSERT INTO CA_Contact (id_ContrAgent, id_Repr) VALUES (1, 1)";
    // A permit names exactly one kind of object. The inserts in
    // permitsNameObjectsDirectlyAndThroughGroups, with one target each, are the accepted form.
    QTest::newRow("permit of two") << "INSERT INTO Usr_Permit (id_Group, id_business, id_Acc, id_ContrAgent) "
                                      "VALUES (2, 1, 1, 1)";
    QTest::newRow("permit of none") << "INSERT INTO Usr_Permit (id_Group, id_business) VALUES (2, 1)";
    // This one rests on foreign keys, which SQLite enforces only when the connection has switched
    // them on.
    QTest::newRow("unknown business") << "INSERT INTO Acc_Acc (id_business, Name) VALUES (777, 'x')";
    // Both tuples are in one statement, so they clash with each other and need no earlier row.
    QTest::newRow("extra-data slot twice") << "INSERT INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm) "
                                              "VALUES (1, 1, 1), (1, 1, 1)";
}

void tst_CatalogSchema::ownerChecksRefuseBadRows() {
    QFETCH(QString, sql);
    // The SQL goes straight to the database, so the refusal has to come from the schema's own
    // constraints.
    QVERIFY_THROWS_EXCEPTION(DbError, m_db.execute(sql));
}

void tst_CatalogSchema::permitsNameObjectsDirectlyAndThroughGroups() {
    // Group 2 may use account 1 and the counterparties of group "Покупатели" (4).
    m_db.execute("INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (2, 1, 1)");
    m_db.execute("INSERT INTO Usr_Permit (id_Group, id_business, id_CAGroup) VALUES (2, 1, 4)");
    // The permits are given to group 2, yet the view is asked by user, so it has to follow the
    // user's membership in that group.
    const QVector<Row> rows = m_db.query(
        "SELECT ObjKind, ID FROM v_UserObj WHERE id_User = ? ORDER BY ObjKind, ID", {DemoSeed::PlainUserId});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], (Row{2, 1}));
    // The second permit names group 4, but neither row has the ID 4: the view lists the group's
    // member, not the group.
    QCOMPARE(rows[1], (Row{5, 1}));
    m_db.execute("UPDATE Usr_Group SET Disabled = 1 WHERE id_Group = 2");
    // The count is not limited to one user, so it also relies on the seed giving nobody objects
    // through another enabled group.
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM v_UserObj").toInt(), qint64(0));
}

RAVEL_TEST_MAIN(tst_CatalogSchema)

} // namespace tst_catalog_schema

#include "tst_catalog_schema.moc"
