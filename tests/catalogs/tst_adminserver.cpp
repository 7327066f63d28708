/*
 * Calls the server over a socket connection, with no windows, the way the administration forms do,
 * and checks both the answers and the database. connectAs gives a logged-in session or null,
 * callWith turns a method's answer into a result code, and grant and permit build the change
 * packets that a rights dialog would send. Several tests hold one session of an administrator and
 * one of a plain user, so the same call can be seen to work for one and be refused for the other.
 * The direct SQL goes around the sessions and shows what was stored.
 */
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace tst_adminserver {

using namespace ravel;

// Null means that the login was not answered with 1, so a test can use the result itself as a
// check of a password. Otherwise the caller owns a separate session, which lasts as long as the
// pointer.
std::unique_ptr<SocketConnection> connectAs(const test::TestServer& server, const QString& login,
                                            const QString& password) {
    auto c = std::make_unique<SocketConnection>(names::MainObject);
    server.configure(*c);
    c->open();
    if (c->call(names::method::DoLogin, {login, password}).toInt() != 1)
        return nullptr;
    return c;
}

Value scalar(const test::TestServer& server, const QString& sql, std::initializer_list<Value> args = {}) {
    return server.scalar(sql, args);
}

// SetUserDetail_2 takes its arguments by position, so this order must stay: password is the
// seventh value and the administrator flag the twentieth and last. callType 0 adds a user, with an
// id of -1, and 1 edits the given one; an empty password in an edit keeps the stored one.
QVector<Value> userArgs(int callType, const Value& id, const QString& last, const QString& login,
                        const QString& password, bool admin) {
    return {callType, id, "Сидор", "Сидорович", last, login, password, "",    "",    "",
            Value(),  "", "",      "",          "",   "",    Value(0), false, false, admin};
}

// Answers are codes: an id or 1 on success, 0 or a negative number on refusal.
int callWith(SocketConnection& c, const QString& method, QVector<Value> args) {
    return static_cast<int>(c.call(method, args).toInt());
}

FieldDef intField(const char* name) {
    return FieldDef{QLatin1String(name), FieldType::Integer, 0, 0};
}

// One granted function as the rights dialog sends it: an inserted row of the held-functions list.
ChangePacket grant(qint64 group, qint64 business, qint64 func) {
    ChangePacket p;
    // newValues is matched to fields by position: grant(2, 1, 13) sends 13, an empty name, 1 and
    // 2. The name is left empty because the ids alone make up the right.
    p.fields = {intField("id_Func"), FieldDef{"FuncName", FieldType::String, 255, 0}, intField("id_Business"),
                intField("id_Group")};
    RowChange c;
    c.kind = RowChange::Kind::Insert;
    c.newValues = {func, QString(), business, group};
    p.changes = {c};
    return p;
}

// A valid permit names one object, so a caller gives acc or ca and passes null for the other.
// Filling both builds a row the server refuses, which the rollback test uses.
ChangePacket permit(qint64 group, qint64 business, const Value& acc, const Value& ca) {
    ChangePacket p;
    p.fields = {FieldDef{"id_Permit", FieldType::AutoInc, 0, FieldKey},
                intField("id_Group"),
                intField("id_Acc"),
                intField("id_Acc_Group"),
                intField("id_ContrAgent"),
                intField("id_CAGroup"),
                intField("id_business")};
    RowChange c;
    c.kind = RowChange::Kind::Insert;
    c.newValues = {Value(), group, acc, Value(), ca, Value(), business};
    p.changes = {c};
    return p;
}

int count(const test::TestServer& server, const QString& sql, std::initializer_list<Value> args = {}) {
    return static_cast<int>(scalar(server, sql, args).toInt());
}

class tst_AdminServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newBusinessHiddenRestoredErased();
    void eraseRemovesEveryRowOfTheBusinessOnly();
    void userCreatedWithGroupsLogsInAndChangesPassword();
    void passwordsNeverComeBack();
    // Qt Test finds the rows for a test by the _data suffix, so the two names must change
    // together.
    void nobodyRaisesHimselfToAdministrator_data();
    void nobodyRaisesHimselfToAdministrator();
    void rightsAndPermitsAreSavedTogether();
    void messageSentReadAnsweredAndClosed();
    void reindexOnlyTheListedTables();
};

// The business detail form's sequence: two currencies, the business, the ties; then hide, restore, erase.
void tst_AdminServer::newBusinessHiddenRestoredErased() {
    test::TestServer server;
    auto admin = connectAs(server, "admin", "admin");
    auto user = connectAs(server, "user", "user");
    QVERIFY(admin && user);
    const qint64 usd = admin
                           ->call(names::method::CurrencyAdd_2, {"Доллар США", "долл", "USD", "840", true, 1,
                                                                 27.0, true, Value(), -1, "цент"})
                           .toInt();
    const qint64 eur = admin
                           ->call(names::method::CurrencyAdd_2, {"Евро", "евро", "EUR", "978", true, 1, 35.0,
                                                                 true, Value(), -1, "евроцент"})
                           .toInt();
    QVERIFY(usd > 0 && eur > 0);
    // A currency of -1 (its own save failed) is refused instead of making a business without a currency.
    QCOMPARE(callWith(*admin, names::method::SetBusinessDetail, {0, -1, "Новый", "НВ", -1, "77", false}), -1);
    QCOMPARE(callWith(*user, names::method::SetBusinessDetail, {0, -1, "Новый", "НВ", usd, "77", false}), -1);
    // The two refused saves used this very name. The save succeeds now, so they left no business
    // behind; otherwise the answer would be -2 for a taken name. The check ignores case: новый
    // with a small letter counts as taken below.
    const int id =
        callWith(*admin, names::method::SetBusinessDetail, {0, -1, "Новый", "НВ", usd, "77", false});
    QVERIFY(id > 0);
    // A name another business has is refused as such, so that the form can say which name is taken.
    QCOMPARE(callWith(*admin, names::method::SetBusinessDetail, {0, -1, "новый", "НВ2", usd, "78", false}),
             -2);
    // Tying a currency sets its id_Bsn. The business itself still points to usd, the one it was
    // created with, after eur is tied as well.
    QCOMPARE(callWith(*admin, names::method::SetCurid_Bsn, {usd, id}), 1);
    QCOMPARE(callWith(*admin, names::method::SetCurid_Bsn, {eur, id}), 1);
    QCOMPARE(count(server, "SELECT COUNT(*) FROM Crn_Currency WHERE id_Bsn = ?", {id}), 2);
    QCOMPARE(count(server, "SELECT Id_Currency FROM Bsn_Business WHERE id_business = ?", {id}), int(usd));
    // The base currency shared by every business cannot be taken by one.
    QCOMPARE(callWith(*admin, names::method::SetCurid_Bsn, {server::DemoSeed::BaseCurrencyId, id}), -1);

    // Call types 2 and 3 need just the id; five nulls fill the remaining places so that the call
    // still has the method's seven arguments.
    const QVector<Value> none{Value(), Value(), Value(), Value(), Value()};
    QCOMPARE(callWith(*user, names::method::SetBusinessDetail, QVector<Value>{2, id} + none), -1);
    QCOMPARE(callWith(*admin, names::method::SetBusinessDetail, QVector<Value>{2, id} + none), id);
    QCOMPARE(count(server, "SELECT Disabled FROM Bsn_Business WHERE id_business = ?", {id}), 1);
    QCOMPARE(callWith(*admin, names::method::SetBusinessDetail, QVector<Value>{3, id} + none), id);
    QCOMPARE(count(server, "SELECT Disabled FROM Bsn_Business WHERE id_business = ?", {id}), 0);

    // A wrong password during the erase answers 0 and leaves the session logged in as before.
    QCOMPARE(callWith(*admin, names::method::DoLogin, {"admin", "wrong"}), 0);
    // Still the administrator's id, so the failed login did not end or replace the session; the
    // erase below needs that session.
    QCOMPARE(admin->call(names::method::id_User).toInt(), server::DemoSeed::AdminUserId);
    QCOMPARE(callWith(*admin, names::method::DoLogin, {"admin", "admin"}), 1);
    QCOMPARE(callWith(*user, names::method::Bsn_DellAll, {id}), 0);
    QCOMPARE(count(server, "SELECT COUNT(*) FROM Bsn_Business WHERE id_business = ?", {id}), 1);
    QCOMPARE(callWith(*admin, names::method::Bsn_DellAll, {id}), 1);
    QCOMPARE(count(server, "SELECT COUNT(*) FROM Bsn_Business WHERE id_business = ?", {id}), 0);
    QCOMPARE(count(server, "SELECT COUNT(*) FROM Crn_Currency WHERE Id_Currency IN (?, ?)", {usd, eur}), 0);
}

// The cascade follows the schema: catalogs, their groups, comments, rights, permits, replicator links,
// operations with their lines and buffer items, and document organisations of the erased business go; the
// other business keeps all of its rows.
void tst_AdminServer::eraseRemovesEveryRowOfTheBusinessOnly() {
    test::TestServer server;
    {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedGroupTrees(db);
        server::DemoSeed::seedWares(db);
        server::DemoSeed::seedCounterparties(db);
        server::DemoSeed::seedAdmin(db);
        server::DemoSeed::seedOperations(db);
        server::DemoSeed::seedDocuments(db);
        // An operation of the other business, in the administrator's buffer beside the erased ones.
        db.exec("INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_Acc) "
                "VALUES (60, 2, 2, 1, 0, 3); INSERT INTO OP_BuffItem (id_Buff, id_Oper) VALUES (1, 60);");
    }
    // Doc_OrgDet is reached through its Doc_Org, which holds the business. The sum over three
    // tables is taken before the erase and compared with the same sum after it.
    const int before2 = count(server, "SELECT COUNT(*) FROM Acc_Acc WHERE id_business = 2") +
                        count(server, "SELECT COUNT(*) FROM CA_ContrAgent WHERE id_business = 2") +
                        count(server, "SELECT COUNT(*) FROM Doc_OrgDet d JOIN Doc_Org o ON "
                                      "o.id_Doc_Org = d.id_Doc_Org WHERE o.id_business = 2");
    auto admin = connectAs(server, "admin", "admin");
    QVERIFY(admin);
    QCOMPARE(callWith(*admin, names::method::Bsn_DellAll, {1}), 1);
    // A table name cannot be a bound parameter, so it is put into the text with arg; the names are
    // the literals of this list. Each of these tables has its own id_business column.
    for (const char* table :
         {"Acc_Acc", "CA_ContrAgent", "CA_Repr", "PL_Goods", "PL_ctg_Goods", "Obj_Group", "WH_WareHouse",
          "OP_Oper_ExtDataNames", "OP_FormalDistrib", "Rpl_ReplBusiness", "op_Oper2", "Doc_Org"})
        QCOMPARE(count(server, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_business = 1").arg(table)),
                 0);
    QCOMPARE(count(server, "SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Business = 1"), 0);
    // Counted over the whole table: the one operation left, 60 of business 2, was inserted without
    // ware lines, so zero is right here.
    QCOMPARE(count(server, "SELECT COUNT(*) FROM op_OperWare"), 0);
    // The erased organisations can no longer be joined to, so the check looks for lines whose
    // parent is missing.
    QCOMPARE(count(server, "SELECT COUNT(*) FROM Doc_OrgDet d WHERE NOT EXISTS (SELECT 1 FROM Doc_Org o "
                           "WHERE o.id_Doc_Org = d.id_Doc_Org)"),
             0);
    QCOMPARE(count(server, "SELECT id_Oper FROM OP_BuffItem"), 60); // the buffer keeps the other business's
    QCOMPARE(count(server, "SELECT COUNT(*) FROM Acc_Acc WHERE id_business = 2") +
                 count(server, "SELECT COUNT(*) FROM CA_ContrAgent WHERE id_business = 2") +
                 count(server, "SELECT COUNT(*) FROM Doc_OrgDet d JOIN Doc_Org o ON "
                               "o.id_Doc_Org = d.id_Doc_Org WHERE o.id_business = 2"),
             before2);
    QCOMPARE(count(server, "SELECT COUNT(*) FROM Bsn_Business WHERE id_business = 2"), 1);
}

void tst_AdminServer::userCreatedWithGroupsLogsInAndChangesPassword() {
    test::TestServer server;
    auto admin = connectAs(server, "admin", "admin");
    QVERIFY(admin);
    // From here on the login sidorov is taken whatever the case of its letters: a second user with
    // SIDOROV is refused below.
    const int id = callWith(*admin, names::method::SetUserDetail_2,
                            userArgs(0, -1, "Сидоров", "sidorov", "secret1", false));
    QVERIFY(id > 0);
    // The list of group ids has a comma at both ends as well as between: ",2," is one group,
    // ",1,2," two.
    QCOMPARE(callWith(*admin, names::method::SetUserGroups, {id, ",2,"}), 1);
    Params p{{"Id", id}, {"CallType", 2}};
    const DataPacket groups = admin->openProvider(names::provider::dsGetUser, p);
    QCOMPARE(groups.rows.size(), 1);
    QCOMPARE(groups.rows[0][0].toInt(), server::DemoSeed::UserGroupId);
    QVERIFY(connectAs(server, "sidorov", "secret1"));
    // A login already taken is refused.
    QCOMPARE(
        callWith(*admin, names::method::SetUserDetail_2, userArgs(0, -1, "Другой", "SIDOROV", "x", false)),
        -1);

    // An edit without a typed password keeps the stored one.
    QCOMPARE(
        callWith(*admin, names::method::SetUserDetail_2, userArgs(1, id, "Сидоров", "sidorov", "", false)),
        id);
    QVERIFY(connectAs(server, "sidorov", "secret1"));
    // A typed password replaces the stored one: secret1 stops working and secret2 logs in, while
    // the id answered stays the same.
    QCOMPARE(callWith(*admin, names::method::SetUserDetail_2,
                      userArgs(1, id, "Сидоров", "sidorov", "secret2", false)),
             id);
    QVERIFY(!connectAs(server, "sidorov", "secret1"));
    auto sidorov = connectAs(server, "sidorov", "secret2");
    QVERIFY(sidorov);
    // His group's rights are his: the trading business only.
    QCOMPARE(sidorov->call(names::method::Rights_GetUserRights, {6, 1, Value()}).toInt(), 1);
    QCOMPARE(sidorov->call(names::method::Rights_GetUserRights, {6, 2, Value()}).toInt(), 0);
}

void tst_AdminServer::passwordsNeverComeBack() {
    test::TestServer server;
    {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedAdmin(db);
    }
    auto admin = connectAs(server, "admin", "admin");
    QVERIFY(admin);
    Params users{{"CallType", 1}, {"Id_Group", -1}};
    const DataPacket list = admin->openProvider(names::provider::dsUsers, users);
    QVERIFY(list.rows.size() >= 2);
    // The packet still has a Password column; what the server must do is send it empty.
    const int pwd = list.fieldIndex("Password");
    for (const Row& r : list.rows)
        QCOMPARE(r[pwd].toString(), QString());
    Params one{{"Id", 1}, {"CallType", 1}};
    const DataPacket user = admin->openProvider(names::provider::dsGetUser, one);
    QCOMPARE(user.rows.size(), 1);
    QCOMPARE(user.rows[0][user.fieldIndex("Password")].toString(), QString());
    const DataPacket repl = admin->openProvider(names::provider::dsGetReplicatorInfo, one);
    QCOMPARE(repl.rows.size(), 1);
    QCOMPARE(repl.rows[0][repl.fieldIndex("Password")].toString(), QString());
}

void tst_AdminServer::nobodyRaisesHimselfToAdministrator_data() {
    // QFETCH looks the column up by this name, so both must agree. The test runs twice, each time
    // with a new server.
    QTest::addColumn<bool>("holdsUsersFunction");
    QTest::newRow("plain user") << false;
    QTest::newRow("keeper of users, groups and rights") << true;
}

// Every path to the administrator's function is tried by the user himself: the flag of his record, joining
// the administrators' group, granting -13 or anything else to his own group, taking an administrator's
// account.
void tst_AdminServer::nobodyRaisesHimselfToAdministrator() {
    QFETCH(bool, holdsUsersFunction);
    test::TestServer server;
    if (holdsUsersFunction) {
        auto admin = connectAs(server, "admin", "admin");
        QVERIFY(admin);
        QVERIFY(admin
                    ->applyUpdates(names::provider::dsGroupRights, {},
                                   grant(server::DemoSeed::UserGroupId, 1, 13))
                    .ok());
        // A group of his own making that he could grant to.
        QVERIFY(callWith(*admin, names::method::SetGroupDetail, {0, -1, "Свободная", false}) > 0);
    }
    auto user = connectAs(server, "user", "user");
    QVERIFY(user);
    const qint64 self = server::DemoSeed::PlainUserId;
    // Compares two truths: the keeper's save answers with his id, the plain user's does not. In
    // both runs the flag passed as true must not reach his record, as the check of id_UADM at the
    // end shows.
    QCOMPARE(callWith(*user, names::method::SetUserDetail_2, userArgs(1, self, "Петров", "user", "", true)) ==
                 self,
             holdsUsersFunction); // the save itself may pass...
    // He is in group 2 already, so the refusal is about the added group 1, the administrators'.
    QCOMPARE(callWith(*user, names::method::SetUserGroups, {self, ",1,2,"}), -1);
    QVERIFY(
        !user->applyUpdates(names::provider::dsGroupRights, {}, grant(server::DemoSeed::UserGroupId, -1, -13))
             .ok());
    QVERIFY(
        !user->applyUpdates(names::provider::dsGroupRights, {}, grant(server::DemoSeed::UserGroupId, 2, 9))
             .ok());
    QVERIFY(!user->applyUpdates(names::provider::dsPermitGetList, {},
                                permit(server::DemoSeed::UserGroupId, 1, 1, Value()))
                 .ok());
    // Administrators' accounts and groups stay out of reach.
    QCOMPARE(
        callWith(*user, names::method::SetUserDetail_2, userArgs(1, 1, "Иванов", "admin", "hijack", false)),
        -1);
    QCOMPARE(callWith(*user, names::method::SetGroupDetail, {1, 1, "Админы", true}), -1);
    // The refused edit carried this password; a login with it must fail, which shows the account
    // was left alone.
    QVERIFY(!connectAs(server, "admin", "hijack"));
    // ...but leaves him what he was.
    QCOMPARE(user->call(names::method::Rights_GetUserRights, {-13, -1, Value()}).toInt(), 0);
    QCOMPARE(count(server, "SELECT id_UADM FROM Usr_User WHERE id_User = ?", {self}), 0);
    QCOMPARE(count(server, "SELECT COUNT(*) FROM Usr_UserGroup WHERE id_User = ?", {self}), 1);
}

// Both lists go inside one server transaction: a permit the server refuses takes the granted function back.
void tst_AdminServer::rightsAndPermitsAreSavedTogether() {
    test::TestServer server;
    {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
    }
    const Value acc = scalar(server, "SELECT MIN(id_Acc) FROM Acc_Acc WHERE id_business = 2");
    const Value ca = scalar(server, "SELECT MIN(id_ContrAgent) FROM CA_ContrAgent WHERE id_business = 2");
    QVERIFY(!acc.isNull());
    auto admin = connectAs(server, "admin", "admin");
    QVERIFY(admin);
    const qint64 group = server::DemoSeed::UserGroupId;
    // Counts the granted functions in business 2 and the group's permits in one number: 0 after
    // the rollback, 2 after the commit, one from each table.
    auto saved = [&] {
        return count(server, "SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = ? AND id_Business = 2",
                     {group}) +
               count(server, "SELECT COUNT(*) FROM Usr_Permit WHERE id_Group = ?", {group});
    };

    // The transaction spans several calls on this one session, until it is ended by the commit or
    // the rollback.
    admin->call(names::method::BeginTruns);
    QVERIFY(admin->applyUpdates(names::provider::dsGroupRights, {}, grant(group, 2, 9)).ok());
    // Without a counterparty the account's id fills that column too. The value then matters
    // little: what makes the packet bad is that both columns are filled.
    ChangePacket bad = permit(group, 2, acc, ca.isNull() ? acc : ca); // two objects in one permit
    QVERIFY(!admin->applyUpdates(names::provider::dsPermitGetList, {}, bad).ok());
    // The grant had been accepted by itself, so it takes this call to undo it.
    admin->call(names::method::RollbackTrans);
    QCOMPARE(saved(), 0);

    admin->call(names::method::BeginTruns);
    QVERIFY(admin->applyUpdates(names::provider::dsGroupRights, {}, grant(group, 2, 9)).ok());
    QVERIFY(admin->applyUpdates(names::provider::dsPermitGetList, {}, permit(group, 2, acc, Value())).ok());
    admin->call(names::method::CommitTrans);
    QCOMPARE(saved(), 2);
    Params p{{"@id_Group", group}, {"@id_Business", 2}, {"@Has", true}};
    const DataPacket held = admin->openProvider(names::provider::dsGroupRights, p);
    QCOMPARE(held.rows.size(), 1);
    QCOMPARE(held.rows[0][0].toInt(), 9);
    Params pp{{"@id_Group", group}, {"@id_business", 2}, {"@CA", true}, {"@ACC", true}};
    const DataPacket permits = admin->openProvider(names::provider::dsPermitGetList, pp);
    QCOMPARE(permits.rows.size(), 1);
    // The packet sent had no Name field, so a filled one was looked up by the server from the
    // account.
    QVERIFY(!permits.rows[0][permits.fieldIndex("Name")].toString().isEmpty());
}

void tst_AdminServer::messageSentReadAnsweredAndClosed() {
    test::TestServer server;
    auto admin = connectAs(server, "admin", "admin");
    auto user = connectAs(server, "user", "user");
    QVERIFY(admin && user);
    // The author cannot mark, answer or close his own message: those are the responder's.
    const int id =
        callWith(*user, names::method::MSG_Add,
                 {"Не печатается счет", server::DemoSeed::PlainUserId, true, DateTime::now(), "ответ", 3});
    QVERIFY(id > 0);
    // A sum of three conditions, each 0 or 1, is zero just when none holds. MSG_Add was given a
    // read mark, a closing date and a reply, and none of them may be stored for the author.
    QCOMPARE(count(server,
                   "SELECT WasRead + (DateClose IS NOT NULL) + (RepBody IS NOT NULL) FROM MSG_Msg "
                   "WHERE id_Msg = ?",
                   {id}),
             0);
    QCOMPARE(callWith(*user, names::method::MSG_SetWasRead, {id, true}), 0);
    QCOMPARE(callWith(*user, names::method::MSG_SetClosed, {id, DateTime::now()}), 0);
    // Another author's id is not accepted.
    QVERIFY_THROWS_EXCEPTION(
        ServerError, user->call(names::method::MSG_Add,
                                {"x", server::DemoSeed::AdminUserId, false, Value(), Value(), Value()}));

    // A null parameter switches its filter off, so this lists unread messages of whoever wrote
    // them. Marking the message as read takes it out of the same list.
    Params list{{"@DateFrom", Value()},
                {"@DateTo", Value()},
                {"@WasRead", false},
                {"@Closed", Value()},
                {"@id_User", Value()}};
    QCOMPARE(admin->openProvider(names::provider::dsMSG, list).rows.size(), 1);
    QCOMPARE(callWith(*admin, names::method::MSG_SetWasRead, {id, true}), 1);
    QCOMPARE(admin->openProvider(names::provider::dsMSG, list).rows.size(), 0);
    QCOMPARE(
        callWith(*admin, names::method::MSG_Edit,
                 {id, "Не печатается счет", server::DemoSeed::PlainUserId, true, Value(), "Исправлено", 3}),
        1);
    // Closing comes after the reply, since a closed message takes no further edits.
    QCOMPARE(callWith(*admin, names::method::MSG_SetClosed, {id, DateTime::now()}), 1);
    // Closed: nobody edits it any more; "@Closed" False lists the closed ones.
    QCOMPARE(callWith(*user, names::method::MSG_Edit,
                      {id, "другое", server::DemoSeed::PlainUserId, false, Value(), Value(), Value()}),
             -1);
    Params closed{{"@DateFrom", Value()},
                  {"@DateTo", Value()},
                  {"@WasRead", Value()},
                  {"@Closed", false},
                  {"@id_User", server::DemoSeed::PlainUserId}};
    // His own session sees the reply: the text the administrator wrote, and state 3 shown by its
    // name. The refused edit, which carried no reply, has changed nothing.
    const DataPacket mine = user->openProvider(names::provider::dsMSG, closed);
    QCOMPARE(mine.rows.size(), 1);
    QCOMPARE(mine.rows[0][mine.fieldIndex("RepBody")].toString(), QStringLiteral("Исправлено"));
    QCOMPARE(mine.rows[0][mine.fieldIndex("StateName")].toString(), QStringLiteral("Выполнено"));
}

void tst_AdminServer::reindexOnlyTheListedTables() {
    test::TestServer server;
    auto admin = connectAs(server, "admin", "admin");
    auto user = connectAs(server, "user", "user");
    QVERIFY(admin && user);
    QCOMPARE(admin->call(names::method::SHOWCONTIG, {"PL_Goods"}).toInt(), 1000000);
    QCOMPARE(admin->call(names::method::DBREINDEX, {"PL_Goods"}).toInt(), 1);
    // A real table that is not on the list, a text that would end a quoted name and start another
    // statement, and an empty name are refused with an exception and not a code.
    for (const char* name : {"Usr_User", "PL_Goods\"; DROP TABLE PL_Goods; --", ""})
        QVERIFY_THROWS_EXCEPTION(ServerError, admin->call(names::method::DBREINDEX, {name}));
    // The table is a permitted one here, so the refusal is about the user.
    QVERIFY_THROWS_EXCEPTION(ServerError, user->call(names::method::SHOWCONTIG, {"PL_Goods"}));
    QCOMPARE(count(server, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'PL_Goods'"), 1);
}

RAVEL_TEST_GUILESS_MAIN(tst_AdminServer)

} // namespace tst_adminserver

#include "tst_adminserver.moc"
