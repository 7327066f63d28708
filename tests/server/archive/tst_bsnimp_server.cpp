/*
 * Runs the catalog copy between two businesses against a test server and checks by SQL what
 * arrived in the target. Each test starts from a new server loaded with SourceCatalogs, logs in,
 * sends the call through copy(), step() or copyStepByStep(), then reads the tables through rows(),
 * targetObjects() or the server's scalar(). The call answers with the number of objects it
 * created, or -1 when it refuses, so both the number and the tables are compared. The expected
 * numbers follow from SourceCatalogs: a row added there changes the totals in several tests.
 */
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_bsnimp_server {

using namespace ravel;

// The SQL of SourceCatalogs and of the checks spells these ids out as 50 and 51, so changing a
// constant alone would make the call and the queries look at different businesses.
constexpr qint64 Source = 50;
constexpr qint64 Target = 51;
// Nine bits added up, 1 to 256. As the tests use them, 1 is accounts, 4 warehouses, 16
// counterparties with representatives, 64 workshops and 256 wares with their categories and
// measures; 2, 8, 32 and 128 ask for the groups of the first four.
constexpr int AllParts = 511;
// 341, the object bits without the group bits. Wares still bring their categories, which come with
// 256 and have no bit of their own.
constexpr int NoGroups = 1 | 4 | 16 | 64 | 256;

// A source business with a catalog of every kind: groups of every kind, objects in and outside groups,
// disabled objects, counterparties with representatives, a measure tree and a category tree three deep.
const char* const SourceCatalogs = R"SQL(
INSERT INTO Bsn_Business (id_business, Name, NameKey, Num, Disabled) VALUES
    (50, 'Источник', 'ИСТОЧНИК', 'И', 0), (51, 'Приемник', 'ПРИЕМНИК', 'П', 0);
INSERT INTO Obj_Group (id_Group, GrpKind, id_business, Name, NameKey, ShowInRoot) VALUES
    (900, 0, 50, 'Банки', 'БАНКИ', 1), (901, 3, 50, 'Оптовые', 'ОПТОВЫЕ', 0),
    (902, 2, 50, 'Цеха', 'ЦЕХА', 1), (903, 5, 50, 'Покупатели', 'ПОКУПАТЕЛИ', 0);
INSERT INTO Acc_Acc (id_business, Name, NameKey, Bank, INN, BIK, Disabled, ShowInRoot, id_Acc_Group) VALUES
    (50, 'Касса', 'КАССА', NULL, NULL, NULL, 0, 1, NULL),
    (50, 'Расчетный', 'РАСЧЕТНЫЙ', 'Банк', '7701', '044525', 0, 0, 900),
    (50, 'Закрытый', 'ЗАКРЫТЫЙ', NULL, NULL, NULL, 1, 0, 900);
INSERT INTO WH_WareHouse (id_business, Name, NameKey, Addr, Disabled, ShowInRoot, id_Warehouse_Group) VALUES
    (50, 'Склад 1', 'СКЛАД 1', 'Москва', 0, 0, 901), (50, 'Склад 2', 'СКЛАД 2', NULL, 0, 1, NULL),
    (50, 'Старый склад', 'СТАРЫЙ СКЛАД', NULL, 1, 0, NULL);
INSERT INTO MN_Manufact (id_business, Name, NameKey, Addr, Disabled, ShowInRoot, id_Manufact_Group) VALUES
    (50, 'Цех 1', 'ЦЕХ 1', 'Тула', 0, 0, 902);
INSERT INTO CA_ContrAgent (id_ContrAgent, id_business, Name, NameKey, id_CAGroup, isOwn, Disabled, ShowInRoot,
                           Addr) VALUES
    (900, 50, 'Ромашка', 'РОМАШКА', 903, 0, 0, 0, 'Орел'), (901, 50, 'Иванов', 'ИВАНОВ', NULL, 1, 0, 1, NULL),
    (902, 50, 'Закрыт', 'ЗАКРЫТ', NULL, 0, 1, 0, NULL);
INSERT INTO CA_Repr (id_ContrAgent, id_business, isJur, Name, NameKey, INN, Disabled) VALUES
    (900, 50, 1, 'Ромашка Юг', 'РОМАШКА ЮГ', '5001', 0),
    (900, 50, 1, 'Ромашка Север', 'РОМАШКА СЕВЕР', NULL, 1),
    (901, 50, 0, 'Иванов И.', 'ИВАНОВ И.', NULL, 0), (902, 50, 1, 'Закрыт Центр', 'ЗАКРЫТ ЦЕНТР', NULL, 0);
INSERT INTO PL_Measure (id_Measure, Name, NameKey, ShortName, id_BaseMeasure, Koef, Disabled) VALUES
    (900, 'килограмм', 'КИЛОГРАММ', 'кг', NULL, 1, 0), (901, 'грамм', 'ГРАММ', 'г', 900, 0.001, 0),
    (902, 'пуд', 'ПУД', 'пуд', NULL, 1, 1);
INSERT INTO PL_MeasureBsn (id_Measure, id_business) VALUES (900, 50), (901, 50), (902, 50);
INSERT INTO PL_ctg_Goods (id_Ctg_Goods, id_business, id_BaseCtg_Goods, Name, NameKey, Disabled) VALUES
    (900, 50, NULL, 'Продукты', 'ПРОДУКТЫ', 0), (901, 50, 900, 'Молочные', 'МОЛОЧНЫЕ', 0),
    (902, 50, 901, 'Сыры', 'СЫРЫ', 0), (903, 50, NULL, 'Архив', 'АРХИВ', 1);
INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, BarCode, id_Measure, Country, Disabled) VALUES
    (50, 902, 'Сыр', 'СЫР', '460001', 900, 'Россия', 0), (50, 901, 'Творог', 'ТВОРОГ', NULL, 901, NULL, 0),
    (50, 901, 'Без меры', 'БЕЗ МЕРЫ', NULL, NULL, NULL, 0), (50, 900, 'Снятый', 'СНЯТЫЙ', NULL, 900, NULL, 1),
    (50, 903, 'Старый', 'СТАРЫЙ', NULL, 900, NULL, 0);
)SQL";

// Copying the catalogs of one business into another over a real socket.
class tst_BsnImpServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_server.reset(); }
    void everyKindIsRebuiltInTheTarget_data();
    void everyKindIsRebuiltInTheTarget();
    void aStepOutsideItsCatalogIsRefused_data();
    void aStepOutsideItsCatalogIsRefused();
    void withoutGroupsEveryObjectLandsOutsideGroups();
    void copyingTwiceCreatesNothingTwice();
    void refusedWithoutTheRightInTheTarget_data();
    void refusedWithoutTheRightInTheTarget();
    void failureHalfWayLeavesTheTargetAsItWas();

private:
    std::unique_ptr<SocketConnection> login(const QString& user);
    // A user in a group of his own holding funcs in the source and targetFuncs in the target.
    void addUser(const QString& login, const QVector<int>& targetFuncs);
    // Sends no scope, so the call takes the whole of each part asked for. A refusal comes back as
    // -1, while a failure inside the server is thrown as an exception.
    qint64 copy(SocketConnection& c, int parts, qint64 target = Target) {
        return c.call(QString(names::method::Bsn_CopyCatalogs), {target, Source, parts}).toInt();
    }
    // The fourth argument narrows the call to one group or category of the source. Their ids come
    // from different tables: 900 is the group 'Банки' with parts 1 | 2 and the category 'Продукты'
    // with 256. The value -1 names none of them and is still accepted, unlike 0 and -2.
    qint64 step(SocketConnection& c, int parts, qint64 scope) {
        return c.call(QString(names::method::Bsn_CopyCatalogs), {Target, Source, parts, scope}).toInt();
    }
    // The whole copy as the window makes it: pass by pass, group by group, category by category, in one
    // held transaction.
    qint64 copyStepByStep(SocketConnection& c) {
        // Each pair is one catalog: its parts and the scopes to call it with. Categories run from
        // parent to child, and the disabled 903 is left out because the server refuses it as a
        // scope. That makes twelve calls, whose answers must add up to the 20 of one full copy.
        const std::pair<int, QVector<qint64>> steps[] = {{1 | 2, {-1, 900}},
                                                         {4 | 8, {-1, 901}},
                                                         {16 | 32, {-1, 903}},
                                                         {256, {-1, 900, 901, 902}},
                                                         {64 | 128, {-1, 902}}};
        c.call(QString(names::method::BeginTruns));
        // A refused step adds -1, so it shows as a total below the expected one.
        qint64 created = 0;
        for (const auto& [parts, scopes] : steps)
            for (qint64 scope : scopes)
                created += step(c, parts, scope);
        // The commit has to come before the checks: rows() reads through a connection of its own,
        // which does not see uncommitted writes.
        c.call(QString(names::method::CommitTrans));
        return created;
    }
    // Gives one string per row, cells joined by '|' and NULL shown as '-', so a whole table fits
    // one QCOMPARE: the first account comes out as "Касса|-|-|-|1|-|1". The list is compared in
    // order, so a query that can return several rows needs an ORDER BY.
    QStringList rows(const QString& sql) {
        server::Database db;
        db.open(m_server->dbPath());
        QStringList out;
        for (const Row& r : db.query(sql)) {
            QStringList cells;
            for (int i = 0; i < r.size(); ++i)
                cells << (r[i].isNull() ? QStringLiteral("-") : r[i].toString());
            out << cells.join('|');
        }
        return out;
    }
    // Adds up the rows of business 51 in nine tables. Measures are counted by their PL_MeasureBsn
    // links, because the business stands there and not in PL_Measure. After a copy into an empty
    // target the sum equals the number the call returned.
    qint64 targetObjects() {
        return m_server
            ->scalar(
                "SELECT (SELECT COUNT(*) FROM Acc_Acc WHERE id_business = 51) + (SELECT COUNT(*) FROM "
                "WH_WareHouse WHERE id_business = 51) + (SELECT COUNT(*) FROM MN_Manufact WHERE "
                "id_business = 51) + (SELECT COUNT(*) FROM CA_ContrAgent WHERE id_business = 51) + "
                "(SELECT COUNT(*) FROM CA_Repr WHERE id_business = 51) + (SELECT COUNT(*) FROM Obj_Group "
                "WHERE id_business = 51) + (SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_business = 51) + "
                "(SELECT COUNT(*) FROM PL_Goods WHERE id_business = 51) + (SELECT COUNT(*) FROM "
                "PL_MeasureBsn WHERE id_business = 51)")
            .toInt();
    }

    std::unique_ptr<test::TestServer> m_server;
};

// Qt Test calls init() and cleanup() around each data row too, so every row gets its own server
// and an empty target.
void tst_BsnImpServer::init() {
    m_server = std::make_unique<test::TestServer>();
    // The rows go in as plain SQL, past the server's methods, so SourceCatalogs has to supply each
    // NameKey itself, as the name in upper case.
    m_server->exec(QString::fromUtf8(SourceCatalogs));
}

std::unique_ptr<SocketConnection> tst_BsnImpServer::login(const QString& user) {
    return m_server->login(user);
}

// The user holds 1, 3 and 10 in the source whatever the test asks, so a refusal points to
// targetFuncs or to the arguments of the call. By the rows of
// refusedWithoutTheRightInTheTarget_data(), 3 opens the counterparties and 10 the other catalogs.
void tst_BsnImpServer::addUser(const QString& login, const QVector<int>& targetFuncs) {
    m_server->addUser(login, QStringLiteral("Копия"), QString(), {{50, {1, 3, 10}}, {51, targetFuncs}});
}

void tst_BsnImpServer::everyKindIsRebuiltInTheTarget_data() {
    QTest::addColumn<bool>("stepByStep");
    QTest::newRow("in one call") << false;
    QTest::newRow("step by step") << true;
}

// Catches a kind left out, a disabled object copied, a group link lost or pointing at the source, a tree
// flattened, a representative of a skipped counterparty copied and a ware without a measure copied; and
// steps that copy otherwise than the one call.
void tst_BsnImpServer::everyKindIsRebuiltInTheTarget() {
    QFETCH(bool, stepByStep);
    auto c = login("admin");
    // 20 is 4 groups, 2 accounts, 2 warehouses, 1 workshop, 2 counterparties, 2 representatives, 2
    // measures, 3 categories and 2 wares. Left behind are the disabled objects, the representative
    // of the disabled counterparty, the ware without a measure and the ware in the disabled
    // category.
    QCOMPARE(stepByStep ? copyStepByStep(*c) : copy(*c, AllParts), 20ll);
    QCOMPARE(rows("SELECT GrpKind, Name, ShowInRoot FROM Obj_Group WHERE id_business = 51 ORDER BY GrpKind"),
             QStringList({"0|Банки|1", "2|Цеха|1", "3|Оптовые|0", "5|Покупатели|0"}));
    // The join takes groups of business 51 only, so a link still pointing at a source group would
    // show as '-'. The last cell is 1 when ID_Main holds the account's own id; counterparties and
    // wares made without the approval right have NULL there.
    QCOMPARE(
        rows("SELECT a.Name, a.Bank, a.INN, a.BIK, a.ShowInRoot, g.Name, a.ID_Main = a.id_Acc FROM Acc_Acc a "
             "LEFT JOIN Obj_Group g ON g.id_Group = a.id_Acc_Group AND g.id_business = 51 "
             "WHERE a.id_business = 51 ORDER BY a.Name"),
        QStringList({"Касса|-|-|-|1|-|1", "Расчетный|Банк|7701|044525|0|Банки|1"}));
    QCOMPARE(rows("SELECT w.Name, w.Addr, g.Name FROM WH_WareHouse w LEFT JOIN Obj_Group g ON g.id_Group = "
                  "w.id_Warehouse_Group AND g.id_business = 51 WHERE w.id_business = 51 ORDER BY w.Name"),
             QStringList({"Склад 1|Москва|Оптовые", "Склад 2|-|-"}));
    QCOMPARE(rows("SELECT m.Name, m.Addr, g.Name FROM MN_Manufact m LEFT JOIN Obj_Group g ON g.id_Group = "
                  "m.id_Manufact_Group AND g.id_business = 51 WHERE m.id_business = 51"),
             QStringList({"Цех 1|Тула|Цеха"}));
    // 'Иванов' has isOwn = 1 in the source and must arrive with 0. Representatives are joined
    // without a filter on business, so that the last cell can show which business they were
    // written to.
    QCOMPARE(rows("SELECT a.Name, a.Addr, a.isOwn, g.Name, r.Name, r.INN, r.id_business FROM CA_ContrAgent a "
                  "LEFT JOIN Obj_Group g ON g.id_Group = a.id_CAGroup AND g.id_business = 51 "
                  "LEFT JOIN CA_Repr r ON r.id_ContrAgent = a.id_ContrAgent "
                  "WHERE a.id_business = 51 ORDER BY a.Name, r.Name"),
             QStringList({"Иванов|-|0|-|Иванов И.|-|51", "Ромашка|Орел|0|Покупатели|Ромашка Юг|5001|51"}));
    QCOMPARE(rows("SELECT m.Name, m.ShortName, b.Name, m.Koef FROM PL_Measure m "
                  "JOIN PL_MeasureBsn mb ON mb.id_Measure = m.id_Measure AND mb.id_business = 51 "
                  "LEFT JOIN PL_Measure b ON b.id_Measure = m.id_BaseMeasure ORDER BY m.Name"),
             QStringList({"грамм|г|килограмм|0.001", "килограмм|кг|-|1"}));
    // Two self-joins climb from a category to its grandparent. A tree copied flat would give
    // 'Сыры|-|-' instead of the three names.
    QCOMPARE(rows("SELECT c.Name, p.Name, pp.Name FROM PL_ctg_Goods c "
                  "LEFT JOIN PL_ctg_Goods p ON p.id_Ctg_Goods = c.id_BaseCtg_Goods AND p.id_business = 51 "
                  "LEFT JOIN PL_ctg_Goods pp ON pp.id_Ctg_Goods = p.id_BaseCtg_Goods AND pp.id_business = 51 "
                  "WHERE c.id_business = 51 ORDER BY c.Name"),
             QStringList({"Молочные|Продукты|-", "Продукты|-|-", "Сыры|Молочные|Продукты"}));
    // Each ware takes the target's measure, never the source's.
    QCOMPARE(
        rows("SELECT g.Name, c.Name, g.BarCode, g.Country, m.Name, "
             "EXISTS (SELECT 1 FROM PL_MeasureBsn mb WHERE mb.id_Measure = g.id_Measure AND "
             "mb.id_business = 51) FROM PL_Goods g JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
             "AND c.id_business = 51 JOIN PL_Measure m ON m.id_Measure = g.id_Measure "
             "WHERE g.id_business = 51 ORDER BY g.Name"),
        QStringList({"Сыр|Сыры|460001|Россия|килограмм|1", "Творог|Молочные|-|-|грамм|1"}));
    // The source is read, never written.
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Acc_Acc WHERE id_business = 50").toInt(), 3ll);
    // The disabled 'пуд' is counted too, so a link moved to the target instead of copied would
    // lower the 3.
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM PL_MeasureBsn WHERE id_business = 50").toInt(), 3ll);
}

// Each row breaks one rule: one catalog per call, a group id only together with that catalog's
// group bit, no 0 and nothing below -1, and a category that is enabled and belongs to the source.
// The first row has the valid scope -1, so the mixed parts alone explain its refusal.
void tst_BsnImpServer::aStepOutsideItsCatalogIsRefused_data() {
    QTest::addColumn<int>("parts");
    QTest::addColumn<qint64>("scope");
    QTest::newRow("two catalogs") << (1 | 2 | 4 | 8) << qint64(-1);
    QTest::newRow("a group without its groups") << 1 << qint64(900);
    QTest::newRow("no scope") << (1 | 2) << qint64(0);
    QTest::newRow("a scope below -1") << (1 | 2) << qint64(-2);
    QTest::newRow("a disabled category") << 256 << qint64(903);
    QTest::newRow("a category of another business") << 256 << qint64(1);
}

// Catches a step that copies something it was not narrowed to, or takes a category the source does not
// offer.
void tst_BsnImpServer::aStepOutsideItsCatalogIsRefused() {
    QFETCH(int, parts);
    QFETCH(qint64, scope);
    auto c = login("admin");
    QCOMPARE(step(*c, parts, scope), -1ll);
    QCOMPARE(targetObjects(), 0ll);
}

// Catches groups created, or objects left in them, when the groups were not asked for.
void tst_BsnImpServer::withoutGroupsEveryObjectLandsOutsideGroups() {
    auto c = login("admin");
    // The full 20 less the 4 groups. The number would not show a link left on a source group, so
    // the group columns are checked for NULL as well.
    QCOMPARE(copy(*c, NoGroups), 16ll);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Obj_Group WHERE id_business = 51").toInt(), 0ll);
    QCOMPARE(rows("SELECT Name FROM Acc_Acc WHERE id_business = 51 AND id_Acc_Group IS NULL ORDER BY Name"),
             QStringList({"Касса", "Расчетный"}));
    QCOMPARE(m_server
                 ->scalar("SELECT COUNT(*) FROM WH_WareHouse WHERE id_business = 51 AND "
                          "id_Warehouse_Group IS NULL")
                 .toInt(),
             2ll);
    QCOMPARE(
        m_server->scalar("SELECT COUNT(*) FROM CA_ContrAgent WHERE id_business = 51 AND id_CAGroup IS NULL")
            .toInt(),
        2ll);
    // Only the accounts: nothing else moves.
    m_server->execute("DELETE FROM Acc_Acc WHERE id_business = 51");
    QCOMPARE(copy(*c, 1), 2ll);
}

// Catches a second copy that doubles every object, or fails on the names the first one left.
void tst_BsnImpServer::copyingTwiceCreatesNothingTwice() {
    auto c = login("admin");
    QCOMPARE(copy(*c, AllParts), 20ll);
    const qint64 after = targetObjects();
    // Both checks are needed: the answer could be 0 while rows were added uncounted.
    QCOMPARE(copy(*c, AllParts), 0ll);
    QCOMPARE(targetObjects(), after);
    // A new source ware goes into the category copied before.
    m_server->execute("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, id_Measure, Disabled) "
                      "VALUES (50, 902, 'Брынза', 'БРЫНЗА', 900, 0)");
    // Part 256 covers categories and measures too, but those are already in the target, so only
    // the new ware counts.
    QCOMPARE(copy(*c, 256), 1ll);
    QCOMPARE(rows("SELECT c.Name FROM PL_Goods g JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
                  "WHERE g.id_business = 51 AND g.Name = 'Брынза'"),
             QStringList({"Сыры"}));
}

// 5 is one group, two counterparties and two representatives; 12 is two accounts, two warehouses,
// one workshop, two measures, three categories and two wares. Asking for more than the rights
// cover refuses the whole call instead of copying the allowed part. The copy of the source into
// itself is refused although the user holds 10 there.
void tst_BsnImpServer::refusedWithoutTheRightInTheTarget_data() {
    QTest::addColumn<QVector<int>>("targetFuncs");
    QTest::addColumn<int>("parts");
    QTest::addColumn<qint64>("target");
    QTest::addColumn<qint64>("answer");
    QTest::newRow("no right in the target") << QVector<int>{} << AllParts << Target << -1ll;
    QTest::newRow("counterparty rights only, catalogs asked")
        << QVector<int>{3} << AllParts << Target << -1ll;
    QTest::newRow("counterparty rights only, counterparties asked")
        << QVector<int>{3} << (16 | 32) << Target << 5ll;
    QTest::newRow("catalog right only, counterparties asked") << QVector<int>{10} << 16 << Target << -1ll;
    QTest::newRow("catalog right, catalogs asked")
        << QVector<int>{10} << (1 | 4 | 64 | 256) << Target << 12ll;
    QTest::newRow("source into itself") << QVector<int>{10} << 1 << Source << -1ll;
    QTest::newRow("nothing asked") << QVector<int>{10, 3} << 0 << Target << -1ll;
}

// Catches a copy into a business the user may not write there, whatever he may do in the source.
void tst_BsnImpServer::refusedWithoutTheRightInTheTarget() {
    QFETCH(QVector<int>, targetFuncs);
    QFETCH(int, parts);
    QFETCH(qint64, target);
    QFETCH(qint64, answer);
    addUser("copier", targetFuncs);
    auto c = login("copier");
    QVERIFY(c);
    // Counts the accounts of all businesses, because a copy of the source into itself would add to
    // business 50, where targetObjects() does not look.
    const qint64 source = m_server->scalar("SELECT COUNT(*) FROM Acc_Acc").toInt();
    QCOMPARE(copy(*c, parts, target), answer);
    if (answer < 0) {
        QCOMPARE(targetObjects(), 0ll);
        QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Acc_Acc").toInt(), source);
    } else {
        QCOMPARE(targetObjects(), answer);
        // Without the approval right the new objects wait for approval.
        QCOMPARE(m_server
                     ->scalar("SELECT COUNT(*) FROM CA_ContrAgent WHERE id_business = 51 AND "
                              "ID_Main IS NOT NULL")
                     .toInt(),
                 0ll);
        // The row expecting 5 creates no wares and the one expecting 12 no counterparties, so each
        // of these two checks does its work in one row only.
        QCOMPARE(m_server
                     ->scalar("SELECT COUNT(*) FROM PL_Goods WHERE id_business = 51 AND "
                              "ID_Main IS NOT NULL")
                     .toInt(),
                 0ll);
    }
}

// Catches a copy that keeps what it wrote before a failure: the accounts and warehouses made before the
// ware pass fails must go too.
void tst_BsnImpServer::failureHalfWayLeavesTheTargetAsItWas() {
    // The trigger fires on one ware of the target, so the copy is under way when it fails. It
    // stays in place for the last copy, which therefore leaves out bit 256: 20 less 2 measures, 3
    // categories and 2 wares is 13.
    m_server->exec("CREATE TRIGGER tr_fail BEFORE INSERT ON PL_Goods WHEN NEW.id_business = 51 AND "
                   "NEW.Name = 'Творог' BEGIN SELECT RAISE(ABORT, 'сбой записи'); END;");
    auto c = login("admin");
    // Counted apart because targetObjects() sees only the links: a measure left behind without its
    // link would pass unnoticed.
    const qint64 measures = m_server->scalar("SELECT COUNT(*) FROM PL_Measure").toInt();
    bool failed = false;
    try {
        copy(*c, AllParts);
    } catch (const std::exception&) {
        failed = true;
    }
    QVERIFY(failed);
    QCOMPARE(targetObjects(), 0ll);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM PL_Measure").toInt(), measures);
    // The session goes on: the same copy without wares succeeds.
    QCOMPARE(copy(*c, AllParts & ~256), 13ll);
}

RAVEL_TEST_GUILESS_MAIN(tst_BsnImpServer)

} // namespace tst_bsnimp_server

#include "tst_bsnimp_server.moc"
