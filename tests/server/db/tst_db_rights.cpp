/*
 * Checks the rights rules on an in-memory database, then the data a new database starts with.
 * initTestCase migrates m_db and adds a small set of users, groups, businesses and grants; the
 * tests after it share that set, so changing one row can alter the expected values of several
 * tests. The function table comes from the migrations and is compared with func::All in both
 * directions. demoSeed works on a database of its own and checks login, rights and ids there.
 */
#include "common/Funcs.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/MigrationRunner.h"
#include "server/db/PasswordHash.h"
#include "server/main/service/access/RightsCheck.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_db_rights {

using namespace ravel;
using namespace ravel::server;

// Users of the rights fixture.
enum : qint64 {
    UAdm = 1,          // id_UADM, in no group
    GroupAdmin = 2,    // in an isAdmin group
    Clerk = 3,         // group "Кассиры": function 1 in business 1, function 13 without business
    DisabledAdmin = 4, // id_UADM but Disabled
    // The only group of this user is flagged isAdmin but Disabled, so neither the admin flag nor
    // the group's grants may count.
    InDisabledGroup = 5,
    DeletedClerk = 6,
    TwoGroups = 7, // "Кассиры" and "Склад" (function 2 in business 2)
    // Has no row in Usr_User; stands for an id that doesn't exist.
    Nobody = 99,
};

class TestDbRights : public QObject {
    Q_OBJECT

private:
    // Opened and filled once in initTestCase, which QtTest calls before the first test.
    Database m_db;

private Q_SLOTS:
    void initTestCase();
    void holds_data();
    void holds();
    void isAdmin_data();
    void isAdmin();
    void visibleBusinesses();
    void funcName();
    void funcTableMatchesTheSeed_data();
    void funcTableMatchesTheSeed();
    void seedHoldsNoUnnamedFunction();
    void demoSeed();
};

void TestDbRights::initTestCase() {
    m_db.open(":memory:");
    MigrationRunner(m_db).run();
    // Needs the tables, so the migrations run first. User ids must match the enum above. A grant
    // reads group, business, function: (2, 1, 1) gives group 2 function 1 in business 1, and (2,
    // -1, 13) gives it function 13 without a business.
    m_db.exec(R"(
        INSERT INTO Bsn_Business (id_business, Name) VALUES (1, 'Первый'), (2, 'Второй'), (3, 'Третий');
        INSERT INTO Bsn_Business (id_business, Name, Disabled) VALUES (4, 'Скрытый', 1);
        INSERT INTO Usr_User (id_User, Login, LoginKey, id_UADM, Disabled, Deleted) VALUES
            (1, 'uadm', 'UADM', 1, 0, 0), (2, 'gadm', 'GADM', 0, 0, 0), (3, 'clerk', 'CLERK', 0, 0, 0),
            (4, 'dadm', 'DADM', 1, 1, 0), (5, 'dgrp', 'DGRP', 0, 0, 0), (6, 'del', 'DEL', 0, 1, 1),
            (7, 'two', 'TWO', 0, 0, 0);
        INSERT INTO Usr_Group (id_Group, Name, isAdmin, Disabled) VALUES
            (1, 'Админы', 1, 0), (2, 'Кассиры', 0, 0), (3, 'Закрытая', 1, 1), (4, 'Склад', 0, 0);
        INSERT INTO Usr_UserGroup VALUES (2, 1), (3, 2), (4, 2), (5, 3), (6, 2), (7, 2), (7, 4);
        INSERT INTO Usr_GroupRight VALUES (2, 1, 1), (2, -1, 13), (3, 1, 1), (3, 4, 1), (4, 2, 2), (2, 4, 7);
    )");
}

void TestDbRights::holds_data() {
    QTest::addColumn<qint64>("user");
    QTest::addColumn<int>("func");
    QTest::addColumn<Value>("business");
    QTest::addColumn<bool>("expected");

    // No grant names function 5000 or business 3, so the answer can come only from the user's own
    // flag.
    QTest::newRow("id_UADM holds anything anywhere") << qint64(UAdm) << 5000 << Value(3) << true;
    QTest::newRow("id_UADM holds -13") << qint64(UAdm) << -13 << Value(-1) << true;
    QTest::newRow("admin group holds anything") << qint64(GroupAdmin) << 1 << Value(2) << true;
    QTest::newRow("right in its business") << qint64(Clerk) << 1 << Value(1) << true;
    QTest::newRow("not in another business") << qint64(Clerk) << 1 << Value(2) << false;
    QTest::newRow("Null business: any row") << qint64(Clerk) << 1 << Value() << true;
    // The clerk's grant of function 1 is for business 1. Null would accept that row, but -1 is
    // matched as a value of its own and finds none.
    QTest::newRow("-1 asks for rows of -1 only") << qint64(Clerk) << 1 << Value(-1) << false;
    QTest::newRow("grant of -1") << qint64(Clerk) << 13 << Value(-1) << true;
    QTest::newRow("grant of -1 is no business right") << qint64(Clerk) << 13 << Value(1) << false;
    QTest::newRow("grant of -1 counts for Null") << qint64(Clerk) << 13 << Value() << true;
    QTest::newRow("other function") << qint64(Clerk) << 2 << Value() << false;
    QTest::newRow("no -13 without admin") << qint64(Clerk) << -13 << Value() << false;
    // Text that holds a number must match the integer id in the grant.
    QTest::newRow("business as text") << qint64(Clerk) << 1 << Value("1") << true;
    QTest::newRow("unassigned business as Null") << qint64(Clerk) << 1 << Value::unassigned() << true;
    QTest::newRow("disabled id_UADM") << qint64(DisabledAdmin) << 1 << Value(1) << false;
    // User 4 is also in group 2, which grants function 1 in business 1; only the Disabled flag
    // turns this into false.
    QTest::newRow("disabled user keeps no group right") << qint64(DisabledAdmin) << 1 << Value() << false;
    QTest::newRow("disabled admin group") << qint64(InDisabledGroup) << 1 << Value(1) << false;
    QTest::newRow("deleted user") << qint64(DeletedClerk) << 1 << Value(1) << false;
    QTest::newRow("second group adds") << qint64(TwoGroups) << 2 << Value(2) << true;
    // Function and business must come from the same grant: group 2 brings business 1 with function
    // 1, group 4 brings function 2 with business 2, and the two don't add up to function 2 in
    // business 1.
    QTest::newRow("groups do not mix") << qint64(TwoGroups) << 2 << Value(1) << false;
    QTest::newRow("unknown user") << qint64(Nobody) << 1 << Value() << false;
}

void TestDbRights::holds() {
    QFETCH(qint64, user);
    QFETCH(int, func);
    QFETCH(Value, business);
    QFETCH(bool, expected);
    QCOMPARE(RightsCheck::holds(m_db, user, func, business), expected);
}

void TestDbRights::isAdmin_data() {
    QTest::addColumn<qint64>("user");
    QTest::addColumn<bool>("expected");
    QTest::newRow("id_UADM") << qint64(UAdm) << true;
    QTest::newRow("admin group") << qint64(GroupAdmin) << true;
    QTest::newRow("clerk") << qint64(Clerk) << false;
    QTest::newRow("disabled") << qint64(DisabledAdmin) << false;
    QTest::newRow("disabled group") << qint64(InDisabledGroup) << false;
}

void TestDbRights::isAdmin() {
    QFETCH(qint64, user);
    QFETCH(bool, expected);
    QCOMPARE(RightsCheck::isAdmin(m_db, user), expected);
}

void TestDbRights::visibleBusinesses() {
    using Ids = QVector<qint64>;
    // The vectors are compared element by element, so the order of the ids is checked as well.
    // Business 4 is Disabled and is left out unless the third argument is true.
    QCOMPARE(RightsCheck::visibleBusinesses(m_db, UAdm), Ids({1, 2, 3}));
    QCOMPARE(RightsCheck::visibleBusinesses(m_db, UAdm, true), Ids({1, 2, 3, 4}));
    // A grant without a business (-1) shows no business.
    QCOMPARE(RightsCheck::visibleBusinesses(m_db, Clerk), Ids({1}));
    // Business 4 comes from the grant of function 7: a grant of any function makes its business
    // visible.
    QCOMPARE(RightsCheck::visibleBusinesses(m_db, Clerk, true), Ids({1, 4}));
    QCOMPARE(RightsCheck::visibleBusinesses(m_db, TwoGroups), Ids({1, 2}));
    // Group 3 has grants in businesses 1 and 4, but they are void while the group is disabled.
    QCOMPARE(RightsCheck::visibleBusinesses(m_db, InDisabledGroup), Ids());
    QCOMPARE(RightsCheck::visibleBusinesses(m_db, DeletedClerk), Ids());
}

void TestDbRights::funcName() {
    QCOMPARE(RightsCheck::funcName(m_db, -13), QString("Администрирование"));
    QCOMPARE(RightsCheck::funcName(m_db, 9), QString("Валюты и курсы"));
    // An unknown id gives an empty name, not an error.
    QCOMPARE(RightsCheck::funcName(m_db, 424242), QString());
}

// Client and server ask for rights by the names of common/Funcs.h; a number or name that drifted from the
// seeded table would grant or show the wrong function.
void TestDbRights::funcTableMatchesTheSeed_data() {
    // Rows are built from func::All, so a new entry there is tested without a change here.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    for (const func::FuncInfo& f : func::All)
        QTest::newRow(QByteArray::number(f.id).constData()) << f.id << QString::fromUtf8(f.name);
}

void TestDbRights::funcTableMatchesTheSeed() {
    QFETCH(int, id);
    QFETCH(QString, name);
    QCOMPARE(m_db.scalar("SELECT FuncName FROM Usr_Func WHERE id_Func = ?", {id}), Value(name));
}

// The reverse of the test above: finds rows of Usr_Func that have no entry in func::All.
void TestDbRights::seedHoldsNoUnnamedFunction() {
    QSet<qint64> named;
    for (const func::FuncInfo& f : func::All)
        named.insert(f.id);
    // Collected first and checked once, so a failure lists all the missing entries together.
    QStringList unnamed;
    for (const Row& r : m_db.query("SELECT id_Func, FuncName FROM Usr_Func ORDER BY id_Func"))
        if (!named.contains(r[0].toInt()))
            unnamed << r[0].toString() + " " + r[1].toString();
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    // A set keeps equal ids once, so the sizes differ if two entries of func::All share an id.
    QCOMPARE(qsizetype(named.size()), qsizetype(std::size(func::All)));
}

void TestDbRights::demoSeed() {
    // Separate from m_db, whose fixture rows already take up user and business ids.
    Database db;
    db.open(":memory:");
    MigrationRunner(db).run();
    QVERIFY(DemoSeed::seed(db, 10));
    QVERIFY(!DemoSeed::seed(db, 10)); // a second start keeps the data

    // The leading space and the capital letter check that fold() brings a typed login to the form
    // kept in LoginKey.
    const QVector<Row> admin =
        db.query("SELECT u.id_User, u.PwdHash, u.PwdSalt, u.PwdIter, n.FIO FROM Usr_User u "
                 "JOIN v_UserName n ON n.id_User = u.id_User WHERE u.LoginKey = fold(?)",
                 {" Admin"});
    // QCOMPARE leaves the test on a mismatch, so admin[0] is read only when there is exactly one
    // row.
    QCOMPARE(admin.size(), 1);
    QCOMPARE(admin[0][0].toInt(), DemoSeed::AdminUserId);
    // The iteration count is read from the row, since the hash can be repeated only with the count
    // it was made with.
    QVERIFY(PasswordHash::verify("admin", admin[0][1].toBytes(), admin[0][2].toBytes(),
                                 int(admin[0][3].toInt())));
    QVERIFY(!PasswordHash::verify("user", admin[0][1].toBytes(), admin[0][2].toBytes(),
                                  int(admin[0][3].toInt())));
    QCOMPARE(admin[0][4], Value("Иванов Иван Иванович"));

    QVERIFY(RightsCheck::holds(db, DemoSeed::AdminUserId, -13, -1));
    QVERIFY(RightsCheck::holds(db, DemoSeed::PlainUserId, 1, DemoSeed::TradeBusinessId));
    QVERIFY(!RightsCheck::holds(db, DemoSeed::PlainUserId, 1, DemoSeed::ProductionBusinessId));
    QVERIFY(!RightsCheck::holds(db, DemoSeed::PlainUserId, -13, Value()));
    QCOMPARE(RightsCheck::visibleBusinesses(db, DemoSeed::PlainUserId),
             QVector<qint64>{DemoSeed::TradeBusinessId});
    QCOMPARE(RightsCheck::visibleBusinesses(db, DemoSeed::AdminUserId),
             (QVector<qint64>{DemoSeed::TradeBusinessId, DemoSeed::ProductionBusinessId,
                              DemoSeed::CostingBusinessId}));

    QCOMPARE(db.scalar("SELECT Name FROM Bsn_Business WHERE id_business = 24"), Value("Калькуляция"));
    // Comparing the whole result also proves that there is just one base currency, and that its
    // Rate is Null.
    QCOMPARE(db.query("SELECT Name, ISOCode, Base, Rate FROM Crn_Currency WHERE Base = 1"),
             QVector<Row>({{"Российский рубль", "RUB", qint64(1), Value()}}));
    // New businesses continue above the fixed id.
    db.execute("INSERT INTO Bsn_Business (Name) VALUES ('Новый')");
    // The highest id so far is 24, so the next one is 25. The id must be read right after the
    // insert, on the same database.
    QCOMPARE(db.lastInsertId(), qint64(25));
}

RAVEL_TEST_GUILESS_MAIN(TestDbRights)

} // namespace tst_db_rights

#include "tst_db_rights.moc"
