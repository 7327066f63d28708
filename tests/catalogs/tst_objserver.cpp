/*
 * Checks the server's answers about catalog objects over real socket connections. Each slot gets a
 * new test server and a second, direct handle on the same database file, through which init seeds
 * the data. A slot arranges rows with SQL, logs in through connect, calls a provider or a remote
 * method, and then reads the tables directly to see what the call really changed. The login
 * matters as much as the arguments: "admin" and "user" see different businesses and hold different
 * approval rights. Rows are looked up by name where their ids come from seeding.
 */
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_objserver {

using namespace ravel;

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;

// Column 1 is the name in the object list. The list of new objects has a different layout, so its
// callers pass 0 for the kind, 4 for the name or 6 for the detail text.
QStringList columnTexts(const DataPacket& p, int column = 1) {
    QStringList out;
    for (const Row& r : p.rows)
        out << r[column].toString();
    return out;
}

// The object list, object names, and the approval window's server side: approving, deleting and relinking
// objects awaiting approval, with the rights of the session user.
class tst_ObjServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void objectListOnBothServers_data();
    void objectListOnBothServers();
    void objectNames_data();
    void objectNames();
    void newObjectsOnlyForApprovers();
    void approveAndDelete();
    void deleteKeepsReferencedObject();
    void relinkMovesEveryUseAndNothingElse();
    void relinkedRepresentativeBringsItsCounterparty();
    void relinkRefusals_data();
    void relinkRefusals();

private:
    server::Database& db() { return m_db; }
    // Returns the single value of a query as a number. An IS NULL expression comes back as 1 or 0,
    // which is why some calls stand directly inside QVERIFY.
    qint64 scalar(const QString& sql, std::initializer_list<Value> args = {}) {
        return m_db.scalar(sql, args).toInt();
    }
    // The table and key names are pasted into the statement because identifiers cannot be bound as
    // parameters; only the name is bound. Callers pass constants, and the name has to be unique
    // within its table.
    qint64 newId(const QString& table, const QString& key, const QString& name) {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE Name = ?").arg(key, table), {name});
    }
    // Opens a session on the given server object and returns null when the login is refused.
    // Within this class the name hides QObject::connect.
    std::unique_ptr<SocketConnection> connect(const QString& object, const QString& login);
    DataPacket open(SocketConnection& c, const QString& provider, Params params) {
        return c.openProvider(provider, params);
    }

    // Declared before m_db, so that the database handle is destroyed before the server whose file
    // it has open.
    std::unique_ptr<test::TestServer> m_server;
    server::Database m_db;
};

void tst_ObjServer::init() {
    // The order is fixed: the server supplies the path of the database, and the seeding needs the
    // open handle. The rows are in place before the first client connects.
    m_server = std::make_unique<test::TestServer>();
    m_db.open(m_server->dbPath());
    server::DemoSeed::seedCatalogs(m_db);
    server::DemoSeed::seedCounterparties(m_db);
    server::DemoSeed::seedNewObjects(m_db);
}

void tst_ObjServer::cleanup() {
    // The handle is closed first because the file it has open belongs to the server released on
    // the next line.
    m_db.close();
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_ObjServer::connect(const QString& object, const QString& login) {
    auto c = std::make_unique<SocketConnection>(object);
    // The connection takes its settings from the running server, so this has to come before
    // open().
    m_server->configure(*c);
    c->open();
    // The same text serves as both arguments of DoLogin. Any answer other than 1 counts as a
    // refusal, and the connection is dropped on return.
    if (c->call(names::method::DoLogin, {login, login}).toInt() != 1)
        return nullptr;
    return c;
}

void tst_ObjServer::objectListOnBothServers_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Value>("name");
    QTest::addColumn<Value>("id");
    QTest::addColumn<QStringList>("expected");
    const QString main = names::MainObject, flt = names::FilterObject;
    // The lists are compared in order, so the expected names also fix the sorting by name. "Касса
    // 2" still awaits approval and is listed all the same.
    QTest::newRow("accounts, admin") << main << "admin" << 2 << Value() << Value()
                                     << QStringList{"Касса", "Касса 2", "Касса калькуляции", "Расчетный счет",
                                                    "Расчетный счет производства"};
    QTest::newRow("accounts, user: own business")
        << main << "user" << 2 << Value() << Value() << QStringList{"Касса", "Касса 2", "Расчетный счет"};
    // The upper-case text has to match "Основной склад" as well, where it stands at the end of the
    // name and in lower case.
    QTest::newRow("name search folds case") << flt << "admin" << 3 << Value("СКЛАД") << Value()
                                            << QStringList{"Основной склад", "Склад готовой продукции",
                                                           "Склад на Заречной", "Склад сырья", "Склад тары"};
    QTest::newRow("one id") << flt << "user" << 5 << Value() << Value(2) << QStringList{"ЗАО «Поставщик»"};
    // An id outside the user's businesses gives an empty list, not an error, so the client cannot
    // tell it from an id that does not exist.
    QTest::newRow("id of another business") << main << "user" << 5 << Value() << Value(4) << QStringList{};
    QTest::newRow("counterparty groups")
        << main << "user" << 6 << Value() << Value() << QStringList{"Покупатели", "Поставщики", "Прочие"};
    // The search text "ИЯ" matches the last two letters of "изделия", again regardless of case.
    QTest::newRow("ware categories") << main << "user" << 15 << Value("ИЯ") << Value()
                                     << QStringList{"Кондитерские изделия"};
}

// "dsObj" must answer the same on the filter server (the filter frames' input boxes) and see only the
// businesses of the session user; "@Name" is a contained text, "@ID" a single object.
void tst_ObjServer::objectListOnBothServers() {
    QFETCH(QString, object);
    QFETCH(QString, login);
    QFETCH(int, kind);
    QFETCH(Value, name);
    QFETCH(Value, id);
    QFETCH(QStringList, expected);
    auto c = connect(object, login);
    QVERIFY(c);
    // A null name or id means no restriction by that parameter, so with both null the whole list
    // of the kind is returned.
    const DataPacket p = open(*c, names::provider::dsObj, {{"@id_Obj", kind}, {"@Name", name}, {"@ID", id}});
    // The field list is checked for every row, including the one that expects no objects: the
    // packet must describe its columns even when it is empty.
    QCOMPARE(p.fields.size(), 3);
    QCOMPARE(p.fields[0].name, QString("ID"));
    QCOMPARE(p.fields[2].name, QString("id_bsn"));
    QCOMPARE(columnTexts(p), expected);
}

void tst_ObjServer::objectNames_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("expected");
    QTest::newRow("account") << QString(names::method::GetAccName) << 2 << "user"
                             << "Расчетный счет";
    // An account of a business the user cannot see gives the same empty name as an unknown id,
    // while the admin row below gets the real name for the same id 3.
    QTest::newRow("account of another business") << QString(names::method::GetAccName) << 3 << "user"
                                                 << "";
    QTest::newRow("account of another business, admin") << QString(names::method::GetAccName) << 3 << "admin"
                                                        << "Расчетный счет производства";
    QTest::newRow("warehouse") << QString(names::method::GetWHName) << 151 << "user"
                               << "Основной склад";
    QTest::newRow("counterparty") << QString(names::method::GetCAName) << 1 << "user"
                                  << "ООО «Ромашка»";
    QTest::newRow("counterparty group") << QString(names::method::GetCAGroupName) << 4 << "user"
                                        << "Покупатели";
    QTest::newRow("account group") << QString(names::method::GetAccGroupName) << 2 << "user"
                                   << "Кассы";
    QTest::newRow("warehouse group") << QString(names::method::GetWHGroupName) << 3 << "user"
                                     << "Основные склады";
    // Id 4 exists as a counterparty group, as an earlier row shows. The method must check the kind
    // of group and not only the id.
    QTest::newRow("a counterparty group is no account group")
        << QString(names::method::GetAccGroupName) << 4 << "user"
        << "";
    QTest::newRow("unknown") << QString(names::method::GetWHName) << 9999 << "admin"
                             << "";
}

void tst_ObjServer::objectNames() {
    QFETCH(QString, method);
    QFETCH(int, id);
    QFETCH(QString, login);
    QFETCH(QString, expected);
    auto c = connect(names::MainObject, login);
    QVector<Value> args{id};
    QCOMPARE(c->call(method, args).toString(), expected);
}

// A user without the approval function in a business gets an empty list there, with the field list.
void tst_ObjServer::newObjectsOnlyForApprovers() {
    auto user = connect(names::MainObject, "user");
    const DataPacket trade = open(*user, names::provider::dsNewObj, {{"@id_business", Trade}});
    QCOMPARE(trade.fields.size(), 8);
    QCOMPARE(trade.fields[7].name, QString("Flag"));
    // The Flag column has to arrive without the read-only mark so that the client can edit it in
    // the received rows.
    QVERIFY(!(trade.fields[7].flags & FieldReadOnly));
    QCOMPARE(columnTexts(trade, 4), (QStringList{"Касса 2", "Склад на Заречной", "Ромашка ООО", "Сахар-песок",
                                           "Кондитерские изделия"}));
    // These kind codes are not those of the object list: a warehouse is 4 here and 3 there, a
    // representative is 5 here while 5 means a counterparty there, and a ware category is 12 here
    // and 15 there. CH_Checked and CH_Deleted take the codes used here.
    QCOMPARE(columnTexts(trade, 0), (QStringList{"2", "4", "5", "8", "12"}));
    QCOMPARE(columnTexts(trade, 6),
             (QStringList{"ПАО «Северный банк»", "ул. Заречная, 3", "ООО «Ромашка»", "Бакалея", "Продукты"}));
    const DataPacket production =
        open(*user, names::provider::dsNewObj, {{"@id_business", server::DemoSeed::ProductionBusinessId}});
    QCOMPARE(production.fields.size(), 8);
    QVERIFY(production.rows.isEmpty());
    // The same business that is empty for the plain user does hold a new object, so the empty
    // answer above comes from the missing right and not from missing data.
    auto admin = connect(names::MainObject, "admin");
    QCOMPARE(columnTexts(open(*admin, names::provider::dsNewObj,
                        {{"@id_business", server::DemoSeed::ProductionBusinessId}}),
                   4),
             QStringList{"Склад тары"});
    // Without a business there is nothing to check the right against, and even the admin gets no
    // rows.
    QVERIFY(open(*admin, names::provider::dsNewObj, {{"@id_business", Value()}}).rows.isEmpty());
}

void tst_ObjServer::approveAndDelete() {
    auto user = connect(names::MainObject, "user");
    const qint64 account = newId("Acc_Acc", "id_Acc", "Касса 2");
    const qint64 repr = newId("CA_Repr", "id_Repr", "Ромашка ООО");
    const qint64 tare = newId("WH_WareHouse", "id_Warehouse", "Склад тары");
    // Gives the new representative a dependent row, to show that deleting the representative takes
    // its contacts along.
    db().execute("INSERT INTO CA_Contact (id_Repr, FIO) VALUES (?, 'Иванов')", {repr});

    // Wrong kind for the id (no such warehouse) is named; a business without the right answers 0. Nothing
    // happens.
    QVERIFY_THROWS_EXCEPTION(Error, user->call(names::method::CH_Checked, {account, 4}));
    QVERIFY(scalar("SELECT ID_Main IS NULL FROM Acc_Acc WHERE id_Acc = ?", {account}));
    // This warehouse belongs to Production, where the user may not approve. The kind is right this
    // time, so the answer is a plain 0 and no exception.
    QCOMPARE(user->call(names::method::CH_Checked, {tare, 4}).toInt(), 0);
    QCOMPARE(user->call(names::method::CH_Deleted, {tare, 4}).toInt(), 0);
    QVERIFY(scalar("SELECT ID_Main IS NULL FROM WH_WareHouse WHERE id_Warehouse = ?", {tare}));

    QCOMPARE(user->call(names::method::CH_Checked, {account, 2}).toInt(), 1);
    // Approval shows in ID_Main: null while the object waits, the row's own id once it is
    // approved.
    QCOMPARE(scalar("SELECT ID_Main FROM Acc_Acc WHERE id_Acc = ?", {account}), account);
    // An approved object is no longer new: neither approved again nor deleted through the approval window.
    QCOMPARE(user->call(names::method::CH_Deleted, {account, 2}).toInt(), 0);
    QCOMPARE(scalar("SELECT COUNT(*) FROM Acc_Acc WHERE id_Acc = ?", {account}), 1);

    QCOMPARE(user->call(names::method::CH_Deleted, {repr, 5}).toInt(), 1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM CA_Repr WHERE id_Repr = ?", {repr}), 0);
    QCOMPARE(scalar("SELECT COUNT(*) FROM CA_Contact WHERE id_Repr = ?", {repr}), 0);
}

// A new object some other row refers to stays: a deletion never leaves a dangling reference.
void tst_ObjServer::deleteKeepsReferencedObject() {
    auto admin = connect(names::MainObject, "admin");
    const qint64 category = newId("PL_ctg_Goods", "id_Ctg_Goods", "Кондитерские изделия");
    // The ware has a filled ID_Main, so it is not itself awaiting approval; what matters is its
    // reference to the new category. Unlike a representative's contacts, such a row is not removed
    // together with the object but blocks the deletion.
    db().execute("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, ID_Main) "
                 "VALUES (?, ?, 'Зефир', 'ЗЕФИР', 100)",
                 {Trade, category});
    QCOMPARE(admin->call(names::method::CH_Deleted, {category, 12}).toInt(), 0);
    QCOMPARE(scalar("SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_Ctg_Goods = ?", {category}), 1);
}

// Operations (a table of a later migration, found through its foreign keys), permits and comments of the
// new object point at the target afterwards and raise their versions; rows of other objects stay as they
// were.
void tst_ObjServer::relinkMovesEveryUseAndNothingElse() {
    // Two columns refer to accounts, so it is not enough to follow one foreign key per table.
    db().exec("CREATE TABLE tst_Oper (id_Oper INTEGER PRIMARY KEY, id_Acc INTEGER REFERENCES Acc_Acc, "
              "id_Acc_Ext INTEGER REFERENCES Acc_Acc, id_Repr INTEGER REFERENCES CA_Repr, "
              "ver INTEGER NOT NULL DEFAULT 1)");
    const qint64 account = newId("Acc_Acc", "id_Acc", "Касса 2");
    const qint64 repr = newId("CA_Repr", "id_Repr", "Ромашка ООО");
    // Operation 1 uses the new account in id_Acc, operation 2 in id_Acc_Ext, and operation 3 does
    // not use it at all and serves as the control.
    db().execute("INSERT INTO tst_Oper (id_Oper, id_Acc, id_Acc_Ext, id_Repr) VALUES (1, ?, 2, ?), "
                 "(2, 2, ?, 1), (3, 2, NULL, 1)",
                 {account, repr, account});
    db().execute("INSERT INTO Usr_Permit (id_Group, id_business, id_Acc) VALUES (2, ?, ?)", {Trade, account});
    db().execute("INSERT INTO CA_Comment (id_Repr, Comment, CommentType) VALUES (?, 'новый', 0)", {repr});

    auto user = connect(names::MainObject, "user");
    QVector<Value> args{account, 1}; // onto "Касса"
    QCOMPARE(user->call(names::method::LNK_Acc, args).toInt(), 1);
    // Relinking ends with the removal of the old object, once nothing refers to it any more.
    QCOMPARE(scalar("SELECT COUNT(*) FROM Acc_Acc WHERE id_Acc = ?", {account}), 0);
    const QVector<Row> opers =
        db().query("SELECT id_Oper, id_Acc, id_Acc_Ext, id_Repr, ver FROM tst_Oper ORDER BY 1");
    // Operation 1 now has account 1 in id_Acc and operation 2 has it in id_Acc_Ext, each with its
    // version raised from 1 to 2. Operation 3 keeps version 1. The representative in operation 1
    // is still the old one, because only the account has been relinked so far.
    const QVector<Row> expected{{1, 1, 2, repr, 2}, {2, 2, 1, 1, 2}, {3, 2, Value(), 1, 1}};
    QCOMPARE(opers, expected);
    QCOMPARE(scalar("SELECT id_Acc FROM Usr_Permit WHERE id_Group = 2"), 1);

    QCOMPARE(user->call(names::method::LNK_Repr, {repr, 1}).toInt(), 1);
    QCOMPARE(scalar("SELECT id_Repr FROM tst_Oper WHERE id_Oper = 1"), 1);
    QCOMPARE(scalar("SELECT id_Repr FROM CA_Comment WHERE Comment = 'новый'"), 1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM CA_Repr WHERE id_Repr = ?", {repr}), 0);
    // The target already had one comment of its own; the moved one joins it and does not replace
    // it.
    QCOMPARE(scalar("SELECT COUNT(*) FROM CA_Comment WHERE id_Repr = 1"), 2);
}

// Operations of the old representative now settle with the target's counterparty; those that were already
// the target's keep what they were saved with.
void tst_ObjServer::relinkedRepresentativeBringsItsCounterparty() {
    const qint64 repr = newId("CA_Repr", "id_Repr", "Ромашка ООО");
    // Operation 700 uses the old representative and counterparty 1. Operation 701 already uses
    // representative 2 but is saved with counterparty 3, deliberately not the one that belongs to
    // that representative.
    db().execute(
        "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_Acc, id_Repr, "
        "id_ContrAgent) VALUES (700, ?, 2, 1, 0, 1, ?, 1), (701, ?, 2, 1, 0, 1, 2, 3)",
        {Trade, repr, Trade});
    auto user = connect(names::MainObject, "user");
    QCOMPARE(user->call(names::method::LNK_Repr, {repr, 2}).toInt(), 1);
    const QVector<Row> opers = db().query("SELECT id_Oper, id_Repr, id_ContrAgent, ver FROM op_Oper2 "
                                          "WHERE id_Oper IN (700, 701) ORDER BY 1");
    // Operation 700 gets representative 2 together with counterparty 2 and version 2. Operation
    // 701 keeps counterparty 3 and version 1, which shows that the update picks rows by the old
    // representative and not by the new one.
    const QVector<Row> expected{{700, 2, 2, 2}, {701, 2, 3, 1}};
    QCOMPARE(opers, expected);
}

void tst_ObjServer::relinkRefusals_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("oldName");
    // -1 stands for the id of the old object itself, which is not known yet: Qt Test fills this
    // table before init seeds the database.
    QTest::addColumn<qint64>("target");
    QTest::addColumn<QString>("error"); // empty: the answer is false
    QTest::newRow("same object") << "admin" << QString(names::method::LNK_Warehouse) << "Склад на Заречной"
                                 << qint64(-1) << QString();
    QTest::newRow("target of another business")
        << "admin" << QString(names::method::LNK_Warehouse) << "Склад на Заречной" << qint64(152)
        << "Склад с кодом 152 принадлежит другому бизнесу";
    QTest::newRow("target does not exist")
        << "admin" << QString(names::method::LNK_Warehouse) << "Склад на Заречной" << qint64(9999)
        << "Склад с кодом 9999 не существует";
    QTest::newRow("old one approved already")
        << "admin" << QString(names::method::LNK_Warehouse) << "Основной склад" << qint64(-1) << QString();
    // The target is a valid one in the same business, so the missing right is the only thing left
    // to refuse the call.
    QTest::newRow("no approval right there")
        << "user" << QString(names::method::LNK_Warehouse) << "Склад тары" << qint64(152) << QString();
    // A warehouse id is sent to the method for wares. Only a fragment of the message is given,
    // because the check looks for contained text.
    QTest::newRow("kind of another table") << "admin" << QString(names::method::LNK_Goods)
                                           << "Склад на Заречной" << qint64(1) << "не существует";
}

// A refused relink answers false, or names the id it cannot use, and changes nothing.
void tst_ObjServer::relinkRefusals() {
    QFETCH(QString, login);
    QFETCH(QString, method);
    QFETCH(QString, oldName);
    QFETCH(qint64, target);
    QFETCH(QString, error);
    // The old object is looked up among the warehouses in every row, including the one that calls
    // LNK_Goods.
    const qint64 old = newId("WH_WareHouse", "id_Warehouse", oldName);
    if (target == -1)
        target = old;
    // A relink that went through would remove the old row, so an unchanged count at the end shows
    // that it was refused.
    const qint64 before = scalar("SELECT COUNT(*) FROM WH_WareHouse");
    auto c = connect(names::MainObject, login);
    if (error.isEmpty()) {
        QCOMPARE(c->call(method, {old, target}).toInt(), 0);
    } else {
        try {
            c->call(method, {old, target});
            // Reached only when the call returns normally; QFAIL then records the failure and
            // leaves the slot.
            QFAIL("the relink was not refused");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
    }
    QCOMPARE(scalar("SELECT COUNT(*) FROM WH_WareHouse"), before);
    // Ware 1 is the target in the row that mixes up the kinds, and it has to survive that call
    // too.
    QCOMPARE(scalar("SELECT COUNT(*) FROM PL_Goods WHERE id_Goods = 1"), 1);
}

RAVEL_TEST_GUILESS_MAIN(tst_ObjServer)

} // namespace tst_objserver

#include "tst_objserver.moc"
