#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_bufflists {

using namespace ravel;
using namespace ravel::server;

// The rows a buffer file names ("dsBufImp") and the operation lists beside the archive, over the demo
// operations 1 to 9 of the trade business and an operation 50 of the production business.
class tst_BuffLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importedRowsFollowTheList();
    void importListIsNumbersOnly_data();
    void importListIsNumbersOnly();
    void listsNeedTheirRight_data();
    void listsNeedTheirRight();

private:
    std::unique_ptr<SocketConnection> login(const char* user);
    QVector<qint64> operations(ClientDataSet& ds);

    std::unique_ptr<test::TestServer> m_server;
};

void tst_BuffLists::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCatalogs(db);
    DemoSeed::seedOperations(db);
    db.exec("INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "PriceOper_m4, RateOper, RateMain, id_Acc) VALUES (50, 2, 2, 1, 0, 1, 10000, 1, 1, 3)");
}

void tst_BuffLists::cleanup() {
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_BuffLists::login(const char* user) {
    return m_server->login(QString::fromLatin1(user));
}

QVector<qint64> tst_BuffLists::operations(ClientDataSet& ds) {
    QVector<qint64> ids;
    for (ds.first(); !ds.eof(); ds.next()) {
        const qint64 id = ds.fieldByName("id_Oper")->value().toInt();
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// A fault here: rows out of the file's order, an operation of a business the user does not see, or
// an operation twice.
void tst_BuffLists::importedRowsFollowTheList() {
    auto user = login("user");
    QVERIFY(user);
    ClientDataSet ds;
    ds.setProvider(user.get(), names::provider::dsBufImp);
    ds.setParam("@LDList", ",8,50,3,8, 5");
    ds.open();
    QCOMPARE(operations(ds), (QVector<qint64>{8, 3, 5}));
    // The transfer brings both its sides.
    QCOMPARE(ds.recordCount(), 2 + 1 + 2);
    ds.close();
    ds.setParam("@LDList", Value());
    ds.open();
    QCOMPARE(ds.recordCount(), 0);
}

void tst_BuffLists::importListIsNumbersOnly_data() {
    QTest::addColumn<QString>("list");
    QTest::newRow("SQL after an id") << ",3) OR (1=1";
    QTest::newRow("a statement") << ",3; DELETE FROM op_Oper2";
    QTest::newRow("a quote") << ",3'";
    QTest::newRow("a number beyond any id") << ",99999999999999999999999";
    QString many;
    for (int id = 1; id <= 10001; ++id)
        many += QLatin1Char(',') + QString::number(id);
    QTest::newRow("more ids than a list holds") << many;
}

// A fault here: list text reaching the SQL, or a list without bound.
void tst_BuffLists::importListIsNumbersOnly() {
    QFETCH(QString, list);
    auto admin = login("admin");
    ClientDataSet ds;
    ds.setProvider(admin.get(), names::provider::dsBufImp);
    ds.setParam("@LDList", list);
    QVERIFY_THROWS_EXCEPTION(Error, ds.open());
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt(), qint64(10));
}

void tst_BuffLists::listsNeedTheirRight_data() {
    QTest::addColumn<QString>("provider");
    for (const QLatin1StringView p : {names::provider::dsArcOld, names::provider::dsMinus,
                                      names::provider::dsFoget, names::provider::dsSelf})
        QTest::newRow(p.data()) << QString(p);
}

// A fault here: a list read by a user the client alone would have stopped.
void tst_BuffLists::listsNeedTheirRight() {
    QFETCH(QString, provider);
    auto user = login("user");
    ClientDataSet ds;
    ds.setProvider(user.get(), provider);
    ds.setParam("@id_business", Value(DemoSeed::TradeBusinessId));
    ds.open();
    ds.close();
    m_server->exec("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 6");
    QVERIFY_THROWS_EXCEPTION(Error, ds.open());
}

RAVEL_TEST_MAIN(tst_BuffLists)

} // namespace tst_bufflists

#include "tst_bufflists.moc"
