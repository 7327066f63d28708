/*
 * Exercises the object-list frame in small host windows: what it lets the user add, which ids it
 * hands out per kind, and which rows survive in the per-user store. The server is started and
 * stopped around each test, while the store directory is set once for the whole run. Objects
 * arrive through a replaceable chooser, which supplies id and name itself, or through AddObject,
 * which asks the server for the name. Rows are written by SaveList and read back in a new window
 * by Init followed by RestoreList.
 */
#include "catalogs/admin/TfObjList.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/catalogs/ObjTestEnv.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace tst_objlist {

using namespace ravel;

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
// A kind's number is its bit position: accounts are kind 2, so their mask is 4. Init takes masks
// joined with |, while AddObject, AddByChooser and GetIDList take the plain number.
constexpr quint16 Accounts = 1u << 2;
constexpr quint16 Warehouses = 1u << 3;
constexpr quint16 CAGroups = 1u << 6;
constexpr quint16 Wares = 1u << 8;
constexpr quint16 AccGroups = 1u << 10;

// A report window holding the list, as the hosts do.
struct Host {
    QWidget form;
    TfObjList* list;
    Host() {
        // The window's object name becomes part of the key the rows are saved under, so two Hosts
        // with the same business share one stored list.
        form.setObjectName("RepForm");
        list = new TfObjList(&form);
    }
};

QString idList(const TfObjList& list, int kind) {
    Value v;
    list.GetIDList(kind, v);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

QStringList menuTexts(const TfObjList& list) {
    QStringList out;
    for (QAction* a : test::child<QMenu>(list, "PopupMenu1")->actions())
        out << a->text();
    return out;
}

// The object-list frame: its id lists, its limits, names asked from the server, and its rows kept per
// window and business in the per-user store.
class tst_ObjList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void idListsPerKind();
    void menuFollowsKinds();
    void maxCountLimitsAdding();
    void addObjectAsksNamesOnlyWhereThereIsAMethod();
    void choosingAndReplacing();
    void deleteAsksFirst();
    void restoresAfterRestartSkippingDisallowedKinds();
    void noBusinessNoStore();
    void fillFromParamBlnc();

private:
    QTemporaryDir m_store;
    test::ObjTestEnv m_env;
};

void tst_ObjList::initTestCase() {
    UserStore::setCurrentDirectory(m_store.path());
}

void tst_ObjList::init() {
    QVERIFY(m_env.start("user", {}));
}

void tst_ObjList::cleanup() {
    // The chooser is static, and one test installs a lambda that captures its locals by reference;
    // it must not outlive that test.
    TfObjList::chooser() = nullptr;
    m_env.stop();
}

void tst_ObjList::idListsPerKind() {
    Host h;
    QCOMPARE(idList(*h.list, 2), QString("<null>")); // a closed list
    QCOMPARE(h.list->Count(), 0);
    h.list->Init(Accounts | Warehouses, Value(Trade), -1, false);
    TfObjList::chooser() = [](int kind, const Value&, Value& id, QString& name) {
        // The counter runs on across calls: kinds 2, 3, 2, 2 receive 7, 151, 12, 30, so kind 2
        // ends up with 7,12,30 and kind 3 with 151.
        static int next = 0;
        const int ids[] = {7, 151, 12, 30};
        id = ids[next++ % 4];
        name = QStringLiteral("объект %1").arg(id.toInt());
        return kind == 2 || kind == 3;
    };
    for (int kind : {2, 3, 2, 2})
        h.list->AddByChooser(kind);
    QCOMPARE(h.list->Count(), 4);
    QCOMPARE(idList(*h.list, 2), QString("7,12,30"));
    QCOMPARE(idList(*h.list, 3), QString("151"));
    QCOMPARE(idList(*h.list, 5), QString("<null>"));
    QVERIFY(h.list->Contains(2, Value(12)));
    QVERIFY(!h.list->Contains(3, Value(12)));
    QCOMPARE(h.list->model().mtList.fieldByName("NN")->asInteger(), 3); // the current row moved to the match
}

void tst_ObjList::menuFollowsKinds() {
    Host h;
    h.list->Init(Wares | Accounts | CAGroups | AccGroups | (1u << 7), Value(Trade), -1, false);
    // Menu order, whatever the bit order; kind 7 is allowed but never offered.
    QCOMPARE(menuTexts(*h.list), (QStringList{"Счет", "Группа счетов", "Группа контрагентов", "Товар"}));
    // The frame holds five kinds though the menu shows four, so kind 7 keeps its type row without
    // getting a menu item.
    QCOMPARE(h.list->model().mtType.recordCount(), 5);
    QVERIFY(test::child<QToolButton>(h.list, "RxSpeedButton1")->isEnabled());
    h.list->Init(0, Value(Trade), -1, false);
    QVERIFY(!test::child<QToolButton>(h.list, "RxSpeedButton1")->isEnabled());
}

void tst_ObjList::maxCountLimitsAdding() {
    Host h;
    h.list->Init(Accounts, Value(Trade), 1, false);
    QVERIFY(test::child<QToolButton>(h.list, "RxSpeedButton1")->isEnabled());
    QVERIFY(!h.list->actions().aDel->isEnabled());
    h.list->AddObject(2, Value(1));
    QCOMPARE(h.list->Count(), 1);
    QVERIFY(!test::child<QToolButton>(h.list, "RxSpeedButton1")->isEnabled());
    QVERIFY(h.list->actions().aDel->isEnabled());
    MessageScript msg;
    msg.answer(MessageButton::Yes);
    // Deleting the one row brings the count from 1 to 0, below the limit of 1, so the add button
    // comes on again.
    h.list->DelExecute();
    QCOMPARE(h.list->Count(), 0);
    QVERIFY(test::child<QToolButton>(h.list, "RxSpeedButton1")->isEnabled());
}

void tst_ObjList::addObjectAsksNamesOnlyWhereThereIsAMethod() {
    Host h;
    h.list->Init(Accounts | Warehouses | Wares | AccGroups, Value(Trade), -1, false);
    h.list->AddObject(2, Value(2));
    h.list->AddObject(2, Value(2)); // already there
    h.list->AddObject(10, Value(2));
    h.list->AddObject(8, Value(1)); // no name method for wares
    h.list->AddObject(2, Value(3)); // an account of a business the user does not see: no name
    h.list->AddObject(5, Value(1)); // a kind not allowed: added, without a kind name
    // Six calls leave three rows: account 2, account group 2 and the kind 5 object. The repeat,
    // the ware and the nameless account add nothing.
    QCOMPARE(h.list->Count(), 3);
    const ClientDataSet* ds = &h.list->model().mtList;
    QCOMPARE(ds->valueAt(0, ds->fieldIndex("Name")).toString(), QString("Расчетный счет"));
    QCOMPARE(ds->valueAt(0, ds->fieldIndex("TypeName")).toString(), QString("Счет"));
    QCOMPARE(ds->valueAt(1, ds->fieldIndex("Name")).toString(), QString("Кассы"));
    QCOMPARE(ds->valueAt(1, ds->fieldIndex("TypeName")).toString(), QString("Группа счетов"));
    QCOMPARE(ds->valueAt(2, ds->fieldIndex("Name")).toString(), QString("ООО «Ромашка»"));
    QCOMPARE(ds->valueAt(2, ds->fieldIndex("TypeName")).toString(), QString());
}

// Choosing an object that is already listed changes nothing, also when re-choosing a row.
void tst_ObjList::choosingAndReplacing() {
    Host h;
    h.list->Init(Accounts, Value(Trade), -1, false);
    Value handed;
    int answer = 1;
    TfObjList::chooser() = [&](int, const Value&, Value& id, QString& name) {
        // Records the id passed in: on re-choosing it is the id of the current row, which lets a
        // chooser start from it.
        handed = id;
        id = answer;
        name = QStringLiteral("счет %1").arg(answer);
        return true;
    };
    h.list->AddByChooser(2);
    h.list->AddByChooser(2);
    QCOMPARE(h.list->Count(), 1);
    answer = 2;
    h.list->AddByChooser(2);
    QCOMPARE(idList(*h.list, 2), QString("1,2"));
    h.list->model().mtList.first();
    answer = 2; // re-choosing row 1 as an object already listed
    h.list->EditCurrent();
    QCOMPARE(handed, Value(1));
    QCOMPARE(idList(*h.list, 2), QString("1,2"));
    answer = 4;
    // The rejected change left the cursor on row 1, so this edit hits the same row and replaces it
    // in place: 1,2 becomes 4,2, not 2,4.
    h.list->EditCurrent();
    QCOMPARE(idList(*h.list, 2), QString("4,2"));
    QCOMPARE(h.list->model().mtList.fieldByName("Name")->asString(), QString("счет 4"));
}

void tst_ObjList::deleteAsksFirst() {
    Host h;
    h.list->Init(Accounts, Value(Trade), -1, false);
    h.list->AddObject(2, Value(1));
    MessageScript msg;
    msg.answer(MessageButton::No);
    h.list->DelExecute();
    QCOMPARE(h.list->Count(), 1);
    QCOMPARE(msg.log().size(), 1);
    QCOMPARE(msg.log()[0].text, QString("Удалить группу Счет \"Касса\"?"));
    QCOMPARE(msg.log()[0].caption, QString("Подтвердите удаление"));
    // No is the default button, so pressing Enter without reading the question keeps the row.
    QCOMPARE(msg.log()[0].defaultButton, MessageButton::No);
}

// A restart: a new window restores the rows of its business, skipping a kind no longer allowed, without
// asking the server for names.
void tst_ObjList::restoresAfterRestartSkippingDisallowedKinds() {
    {
        Host h;
        h.list->Init(Accounts | Warehouses | AccGroups, Value(Trade), -1, true);
        h.list->AddObject(2, Value(1));
        h.list->AddObject(3, Value(server::DemoSeed::MainWarehouseId));
        h.list->AddObject(10, Value(1));
        h.list->SaveList();
    }
    {
        server::Database db;
        db.open(m_env.server->dbPath());
        // Renaming account 1 tells the two sources apart: a restored row must still carry the
        // stored name, while a fresh request to the server would bring the new one.
        db.execute("UPDATE Acc_Acc SET Name = 'переименован' WHERE id_Acc = 1");
    }
    // Makes the store read its saved data again, so the restore below works as it would after a
    // restart.
    UserStore::current().reload();
    Host h;
    h.list->Init(Accounts | AccGroups, Value(Trade), -1, true);
    h.list->RestoreList();
    // Three rows were saved; the warehouse is left out because this Init does not allow its kind.
    QCOMPARE(h.list->Count(), 2);
    QCOMPARE(idList(*h.list, 2), QString("1"));
    QCOMPARE(idList(*h.list, 10), QString("1"));
    QCOMPARE(idList(*h.list, 3), QString("<null>"));
    const ClientDataSet& rows = h.list->model().mtList;
    QCOMPARE(rows.valueAt(0, rows.fieldIndex("Name")).toString(), QString("Касса"));
    QCOMPARE(rows.valueAt(1, rows.fieldIndex("TypeName")).toString(), QString("Группа счетов"));

    // Another business has its own list; saving again replaces the rows.
    Host other;
    other.list->Init(Accounts, Value(server::DemoSeed::ProductionBusinessId), -1, true);
    other.list->RestoreList();
    QCOMPARE(other.list->Count(), 0);
    // Row 1 is the account, so deleting it and saving leaves the account group for the next window
    // to restore.
    h.list->model().mtList.first();
    MessageScript msg;
    msg.answer(MessageButton::Yes);
    h.list->DelExecute();
    h.list->SaveList();
    Host again;
    again.list->Init(Accounts | AccGroups, Value(Trade), -1, true);
    again.list->RestoreList();
    QCOMPARE(again.list->Count(), 1);
    QCOMPARE(idList(*again.list, 10), QString("1"));
}

void tst_ObjList::noBusinessNoStore() {
    {
        Host h;
        h.list->Init(Accounts, Value(0), -1, true);
        QVERIFY(!test::child<QToolButton>(h.list, "RxSpeedButton1")->isEnabled());
        // AddObject does not go through the disabled button, so SaveList itself has to make sure
        // that nothing is stored for business 0.
        h.list->AddObject(2, Value(1));
        h.list->SaveList();
    }
    Host h;
    h.list->Init(Accounts, Value(0), -1, true);
    h.list->RestoreList();
    QCOMPARE(h.list->Count(), 0);
    RegistryKey key;
    // An empty list could also come from RestoreList ignoring business 0, so the key itself is
    // looked up: path, window name, frame name and business number run together.
    QVERIFY(!key.keyExists(RegKeyPath() + "\\RepForm" + "fObjList1" + "0"));
}

void tst_ObjList::fillFromParamBlnc() {
    Host h;
    h.list->Init(Accounts | Warehouses | CAGroups | AccGroups, Value(99), -1, false);
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = Trade;
    p.id_Acc = 2;
    p.id_CAGroup = 4;
    p.id_Warehouse = server::DemoSeed::MainWarehouseId;
    h.list->FillFromParamBlnc(p);
    QCOMPARE(h.list->business(), Value(Trade));
    QCOMPARE(idList(*h.list, 2), QString("2"));
    QCOMPARE(idList(*h.list, 3), QString("151"));
    QCOMPARE(idList(*h.list, 6), QString("4"));
    const ClientDataSet& rows = h.list->model().mtList;
    // The account and the warehouse take the first two rows, so the kind 6 object is third
    // although its id was assigned before the warehouse's: the order follows the structure, not
    // the assignments.
    QCOMPARE(rows.valueAt(2, rows.fieldIndex("IDType")).toInt(), 6); // order of members
}

RAVEL_TEST_MAIN(tst_ObjList)

} // namespace tst_objlist

#include "tst_objlist.moc"
