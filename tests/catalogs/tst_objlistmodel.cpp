#include "catalogs/admin/model/ObjListModel.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_objlistmodel {

using namespace ravel;

// The object list's rules driven through its model alone, against the stand-in server: the executable runs
// without a QApplication, so any widget the model made would abort it.

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
constexpr quint16 Accounts = 1u << 2;
constexpr quint16 Warehouses = 1u << 3;
constexpr quint16 AccGroups = 1u << 10;

QString idList(const ObjListModel& list, int kind) {
    const Value v = list.idList(kind);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

QString listKey() {
    return RegKeyPath() + QStringLiteral("\\RepFormfObjList1") + QString::number(Trade);
}

class tst_ObjListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void addingFollowsKindsBusinessAndLimit_data();
    void addingFollowsKindsBusinessAndLimit();
    void initKeepsTheRowsOfTheSameList_data();
    void initKeepsTheRowsOfTheSameList();
    void unnamedOrFailedObjectLeavesTheList_data();
    void unnamedOrFailedObjectLeavesTheList();
    void replacingAndDeletingRows();
    void storeKeepsOnlyWhatWasAsked_data();
    void storeKeepsOnlyWhatWasAsked();

private:
    void start(std::function<void(server::ServiceRegistry&)> extra = {});

    QTemporaryDir m_store;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_ObjListModel::initTestCase() {
    UserStore::setCurrentDirectory(m_store.path());
}

void tst_ObjListModel::start(std::function<void(server::ServiceRegistry&)> extra) {
    m_server = std::make_unique<test::TestServer>(std::move(extra));
    test::seedCatalogs(*m_server);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
}

void tst_ObjListModel::cleanup() {
    m_dm.reset();
    m_server.reset();
}

void tst_ObjListModel::addingFollowsKindsBusinessAndLimit_data() {
    QTest::addColumn<int>("kinds");
    QTest::addColumn<Value>("business");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("canAdd");
    QTest::newRow("no limit") << int(Accounts) << Value(Trade) << -1 << 3 << true;
    QTest::newRow("below the limit") << int(Accounts) << Value(Trade) << 2 << 1 << true;
    QTest::newRow("at the limit") << int(Accounts) << Value(Trade) << 2 << 2 << false;
    QTest::newRow("no kinds") << 0 << Value(Trade) << -1 << 0 << false;
    QTest::newRow("no business") << int(Accounts) << Value(0) << -1 << 0 << false;
    QTest::newRow("a Null business") << int(Accounts) << Value() << -1 << 0 << false;
}

// Catches adding past the limit, and adding without a business for the choosers to look in.
void tst_ObjListModel::addingFollowsKindsBusinessAndLimit() {
    QFETCH(int, kinds);
    QFETCH(Value, business);
    QFETCH(int, maxCount);
    QFETCH(int, rows);
    QFETCH(bool, canAdd);
    start();
    ObjListModel list(*m_dm);
    QVERIFY(list.init(static_cast<quint16>(kinds), business, maxCount, false));
    for (int id = 1; id <= rows; ++id)
        QVERIFY(list.addChosen(2, Value(id), QStringLiteral("счет %1").arg(id)));
    QCOMPARE(list.canAdd(), canAdd);
    // The choosers look in every business of the user when the list has none.
    QCOMPARE(list.chooserBusiness(), business.isNull() ? Value(-13) : business);
}

void tst_ObjListModel::initKeepsTheRowsOfTheSameList_data() {
    QTest::addColumn<int>("kinds");
    QTest::addColumn<Value>("business");
    QTest::addColumn<QString>("accounts");
    QTest::newRow("the same kinds and business") << int(Accounts | AccGroups) << Value(Trade) << "1";
    QTest::newRow("another business")
        << int(Accounts | AccGroups) << Value(server::DemoSeed::ProductionBusinessId) << "<null>";
    QTest::newRow("other kinds") << int(Accounts) << Value(Trade) << "<null>";
}

// Catches a host's repeated set-up wiping the user's rows, and rows of one business kept for another.
void tst_ObjListModel::initKeepsTheRowsOfTheSameList() {
    QFETCH(int, kinds);
    QFETCH(Value, business);
    QFETCH(QString, accounts);
    start();
    ObjListModel list(*m_dm);
    QVERIFY(list.init(Accounts | AccGroups, Value(Trade), -1, false));
    QVERIFY(list.addObject(2, Value(1)));
    QCOMPARE(list.init(static_cast<quint16>(kinds), business, -1, false), accounts == "<null>");
    QCOMPARE(idList(list, 2), accounts);
    QCOMPARE(list.kinds(), quint16(kinds));
    QCOMPARE(list.business(), business);
}

void tst_ObjListModel::unnamedOrFailedObjectLeavesTheList_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("message");
    QTest::newRow("an account of a business the user does not see") << 2 << qint64(3) << false << "";
    QTest::newRow("a kind without a name on the server") << 8 << qint64(1) << false << "";
    QTest::newRow("the server fails") << 2 << qint64(2) << true << "Нет связи с хранилищем";
}

// Catches a row added without a name, a half-added row after a failure, the failure swallowed, and the
// cursor moved off the user's row.
void tst_ObjListModel::unnamedOrFailedObjectLeavesTheList() {
    QFETCH(int, kind);
    QFETCH(qint64, id);
    QFETCH(bool, failing);
    QFETCH(QString, message);
    start([failing](server::ServiceRegistry& reg) {
        if (!failing)
            return;
        server::MethodDef def = *reg.method("GetAccName");
        def.handler = [](server::Session&, QVector<Value>&) -> Value {
            throw server::ServerFault(QStringLiteral("Нет связи с хранилищем"));
        };
        reg.replaceMethod(def);
    });
    ObjListModel list(*m_dm);
    list.init(Accounts | Warehouses | (1u << 8), Value(Trade), -1, false);
    QVERIFY(list.addChosen(3, Value(server::DemoSeed::MainWarehouseId), QStringLiteral("Основной склад")));
    QVERIFY(list.addChosen(2, Value(1), QStringLiteral("Касса")));
    list.mtList.first();

    QString raised;
    try {
        QVERIFY(!list.addObject(kind, Value(id)));
    } catch (const ServerError& e) {
        raised = e.message();
    }
    QCOMPARE(raised, message);
    QCOMPARE(list.count(), 2);
    QCOMPARE(idList(list, 2), QString("1"));
    QCOMPARE(idList(list, 8), QString("<null>"));
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.currentKind(), 3);
}

// Catches a re-chosen row duplicating another, a replaced row moved, and a question naming another row.
void tst_ObjListModel::replacingAndDeletingRows() {
    start();
    ObjListModel list(*m_dm);
    list.init(Accounts | AccGroups, Value(Trade), -1, false);
    QVERIFY(list.addObject(2, Value(1)));
    QVERIFY(list.addObject(10, Value(2)));
    QVERIFY(list.addObject(2, Value(2)));
    QVERIFY(!list.addChosen(2, Value(2), QStringLiteral("повтор")));
    QCOMPARE(list.count(), 3);

    // Row 3 re-chosen as the account of row 1: nothing changes, the cursor stays on row 3.
    QVERIFY(!list.replaceRow(3, Value(1), QStringLiteral("Касса")));
    QCOMPARE(list.currentRow(), 3);
    QCOMPARE(idList(list, 2), QString("1,2"));
    QCOMPARE(list.mtList.fieldByName("Name")->asString(), QString("Расчетный счет"));
    // The group's id 1 is no duplicate of account 1.
    QVERIFY(list.replaceRow(2, Value(1), QStringLiteral("Банки")));
    QCOMPARE(idList(list, 10), QString("1"));
    QVERIFY(list.replaceRow(1, Value(7), QStringLiteral("счет 7")));
    QCOMPARE(idList(list, 2), QString("7,2"));
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.mtList.fieldByName("Name")->asString(), QString("счет 7"));

    list.mtList.setRecNo(2);
    QCOMPARE(list.deleteQuestion(), QString("Удалить группу Группа счетов \"Банки\"?"));
    list.deleteCurrent();
    QCOMPARE(list.count(), 2);
    QCOMPARE(idList(list, 10), QString("<null>"));
    QCOMPARE(idList(list, 2), QString("7,2"));
}

void tst_ObjListModel::storeKeepsOnlyWhatWasAsked_data() {
    QTest::addColumn<Value>("business");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("restored"); // account ids, group ids
    QTest::newRow("kept for a business") << Value(Trade) << true << "1 / 2";
    QTest::newRow("not asked to keep") << Value(Trade) << false << "<null> / <null>";
    QTest::newRow("no business") << Value(0) << true << "<null> / <null>";
}

// Catches rows written to the store without a business or unasked, rows restored twice, and a restore
// that asks the server for names instead of taking the stored ones.
void tst_ObjListModel::storeKeepsOnlyWhatWasAsked() {
    QFETCH(Value, business);
    QFETCH(bool, keep);
    QFETCH(QString, restored);
    start();
    RegistryKey().deleteKey(listKey());
    {
        ObjListModel list(*m_dm);
        list.init(Accounts | AccGroups, business, -1, keep);
        list.addChosen(2, Value(1), QStringLiteral("как сохранено"));
        list.addChosen(10, Value(2), QStringLiteral("Кассы"));
        list.saveTo(listKey());
    }
    QCOMPARE(RegistryKey().keyExists(listKey()), restored != "<null> / <null>");
    ObjListModel list(*m_dm);
    list.init(Accounts | AccGroups, business, -1, keep);
    list.restoreFrom(listKey());
    QCOMPARE(idList(list, 2) + " / " + idList(list, 10), restored);
    if (list.count() > 0) {
        QCOMPARE(list.currentRow(), 1);
        QCOMPARE(list.mtList.fieldByName("Name")->asString(), QString("как сохранено"));
        QCOMPARE(list.mtList.fieldByName("TypeName")->asString(), QString("Счет"));
    }
    // A list that already has rows is not filled again.
    list.restoreFrom(listKey());
    QCOMPARE(idList(list, 2) + " / " + idList(list, 10), restored);
}

RAVEL_TEST_GUILESS_MAIN(tst_ObjListModel)

} // namespace tst_objlistmodel

#include "tst_objlistmodel.moc"
