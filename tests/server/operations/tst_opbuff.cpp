/*
 * Drives the operation buffers of a test server through socket logins and checks every outcome
 * against the tables themselves. Buffers are changed along two paths: direct method calls that
 * answer 1, an id or -1, and change packets sent through the dsOPBuff provider, either by a
 * ClientDataSet or built by hand. Both paths are held to the same rules: a buffer belongs to one
 * user, and an operation sits in it at most once. Each test begins with the seeded demo rows, so
 * the fixed ids and item counts used below hold only until the test itself changes them.
 */
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_opbuff {

using namespace ravel;
using namespace ravel::server;

// Buffers over the demo operations: the administrator's buffer 1 holds the sale 5 and the mirrored side of
// the transfer 8; user/user sees business 1 only.
class tst_OpBuff : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void buffersAreTheirOwnersOnly();
    void addItemTakesVisibleOperationsOnce();
    void addItemRefuses_data();
    void addItemRefuses();
    void rowsAreArchiveRowsOfTheStoredSide();
    void packetAddsAndRemovesButNeverMovesItems();
    void packetAnswersItemsAlreadyThereAndGoneAlready();
    void brokenPacketsStoreNothing_data();
    void brokenPacketsStoreNothing();

private:
    std::unique_ptr<SocketConnection> login(const char* user);
    qint64 count(const QString& sql, std::initializer_list<Value> args = {});
    void exec(const QString& sql);
    void openBuffer(ClientDataSet& ds, SocketConnection& c, qint64 buff);

    // Qt Test runs init and cleanup around every test function and every data row, so a setup that
    // changes a user or a permit does not leak into the next row.
    std::unique_ptr<test::TestServer> m_server;
};

// The server has to exist first because it supplies the database path. Operation 50 is inserted
// under a fixed id, which works only on a database that does not hold it yet.
void tst_OpBuff::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedOperations(db);
    // An operation of the production business, which user/user does not see.
    db.exec("INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "PriceOper_m4, RateOper, RateMain, id_Acc) VALUES (50, 2, 2, 1, 0, 1, 10000, 1, 1, 3)");
}

void tst_OpBuff::cleanup() {
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_OpBuff::login(const char* user) {
    return m_server->login(QString::fromLatin1(user));
}

// Returns whatever single integer the query yields, so it also serves to look up an id, not only
// to count rows.
qint64 tst_OpBuff::count(const QString& sql, std::initializer_list<Value> args) {
    return m_server->scalar(sql, args).toInt();
}

void tst_OpBuff::exec(const QString& sql) {
    m_server->exec(sql);
}

// Closing first lets one dataset be opened again, so a test can go back to the stored rows after
// an update. The parameter must be set before open, since it selects the buffer to read.
void tst_OpBuff::openBuffer(ClientDataSet& ds, SocketConnection& c, qint64 buff) {
    ds.close();
    ds.setProvider(&c, names::provider::dsOPBuff);
    ds.setParam("@id_Buff", Value(buff));
    ds.open();
}

// A blank name is refused with -1, and a padded one is stored trimmed. The new id is above 1
// because buffer 1 is already the administrator's.
void tst_OpBuff::buffersAreTheirOwnersOnly() {
    auto user = login("user");
    QVERIFY(user);
    QCOMPARE(user->call(names::method::OP_BuffAdd, {"   "}).toInt(), qint64(-1));
    const qint64 mine = user->call(names::method::OP_BuffAdd, {"  Мои  "}).toInt();
    QVERIFY(mine > 1);

    ClientDataSet list;
    list.setProvider(user.get(), names::provider::dsBuffList);
    list.setParam("@id_User", user->call(names::method::id_User));
    list.open();
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.fieldByName("Name")->asString(), QStringLiteral("Мои"));
    QVERIFY(!list.fieldByName("DateCreate")->value().isNull());
    list.close();
    list.setParam("@id_User", Value(DemoSeed::AdminUserId));
    QVERIFY_THROWS_EXCEPTION(Error, list.open());

    // The administrator's buffer can be neither renamed nor deleted by someone else.
    QCOMPARE(user->call(names::method::OP_BuffEdit, {1, "Чужой"}).toInt(), qint64(-1));
    QCOMPARE(user->call(names::method::OP_BuffDel, {1}).toInt(), qint64(-1));
    // The -1 answers alone would not show that nothing changed, so the old name and both items are
    // checked as well.
    QCOMPARE(count("SELECT COUNT(*) FROM OP_Buff WHERE id_Buff = 1 AND Name = 'Проверить'"), qint64(1));
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1"), qint64(2));

    QCOMPARE(user->call(names::method::OP_BuffEdit, {mine, "Новые"}).toInt(), qint64(1));
    // The buffer is given an item before it is deleted, so that the last count shows the items
    // going with it instead of passing on an empty buffer.
    QCOMPARE(user->call(names::method::OP_BuffAddItem, {mine, 6}).toInt(), qint64(1));
    QCOMPARE(user->call(names::method::OP_BuffDel, {mine}).toInt(), qint64(1));
    QCOMPARE(count("SELECT COUNT(*) FROM OP_Buff WHERE id_Buff = ?", {mine}), qint64(0));
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = ?", {mine}), qint64(0));
}

// Adding an operation that is already there still answers 1 but leaves a single row. The id may
// also come as text with blanks around it: " 6 " is read as 6.
void tst_OpBuff::addItemTakesVisibleOperationsOnce() {
    auto user = login("user");
    const qint64 buff = user->call(names::method::OP_BuffAdd, {"Б"}).toInt();
    QCOMPARE(user->call(names::method::OP_BuffAddItem, {buff, 6}).toInt(), qint64(1));
    QCOMPARE(user->call(names::method::OP_BuffAddItem, {buff, " 6 "}).toInt(), qint64(1)); // a line of a list
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = ?", {buff}), qint64(1));
    // Text that is no number is a broken call, not a silent zero.
    QVERIFY_THROWS_EXCEPTION(Error, user->call(names::method::OP_BuffAddItem, {buff, "6a"}));
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = ?", {buff}), qint64(1));
}

// Each row gives SQL to run beforehand, the operation to add and the expected answer. Despite the
// name, the last two rows expect 1: they mark where the refusal ends.
void tst_OpBuff::addItemRefuses_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<qint64>("answer");
    QTest::newRow("business not seen") << QString() << qint64(50) << qint64(-1);
    QTest::newRow("no such operation") << QString() << qint64(4242) << qint64(-1);
    QTest::newRow("pending revision")
        << "UPDATE op_Oper2 SET HidedOper = 1 WHERE id_Oper = 6" << qint64(6) << qint64(-1);
    // An isPPP user without permits sees no account and no counterparty: only the empty operation.
    QTest::newRow("isPPP: account not permitted")
        << "UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2" << qint64(7) << qint64(-1);
    QTest::newRow("isPPP: nothing to permit")
        << "UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2" << qint64(9) << qint64(1);
    // Differs from the refused row for operation 7 only by the inserted permit, so the permit
    // alone turns -1 into 1.
    QTest::newRow("isPPP: account permitted")
        << "UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2; INSERT INTO Usr_Permit (id_Group, id_business, "
           "id_Acc) VALUES (2, 1, 1)"
        << qint64(7) << qint64(1);
}

void tst_OpBuff::addItemRefuses() {
    QFETCH(QString, setup);
    QFETCH(qint64, oper);
    // Runs before the login, so anything the session reads about the user then already reflects
    // the changed rights.
    if (!setup.isEmpty())
        exec(setup);
    auto user = login("user");
    const qint64 buff = user->call(names::method::OP_BuffAdd, {"Б"}).toInt();
    QTEST(user->call(names::method::OP_BuffAddItem, {buff, oper}).toInt(), "answer");
    // Never into another's buffer.
    QCOMPARE(user->call(names::method::OP_BuffAddItem, {1, 6}).toInt(), qint64(-1));
}

// Buffer 1 has two items but opens as three rows, because an operation gives one row per line. The
// checks after locate all read the row of transfer 8, whose mirrored side is the incoming one on
// account 1.
void tst_OpBuff::rowsAreArchiveRowsOfTheStoredSide() {
    auto admin = login("admin");
    ClientDataSet ds;
    openBuffer(ds, *admin, 1);
    QCOMPARE(ds.recordCount(), 3); // two lines of the sale, the transfer's mirrored side
    QVERIFY(ds.locate("id_Oper", Value(8)));
    QCOMPARE(ds.fieldByName("is_Mirr")->asBoolean(), true);
    QCOMPARE(ds.fieldByName("id_Acc")->value(), Value(1));
    QCOMPARE(ds.fieldByName("SrcName")->asString(), QStringLiteral("Касса"));
    QCOMPARE(ds.fieldByName("OperTypeIn")->asBoolean(), true);
    QCOMPARE(ds.fieldByName("id_Buff")->value(), Value(1));
    QVERIFY(ds.fieldByName("WareName")->readOnly());
    // id_Oper has to stay writable because a client adds an item by appending a row and filling it
    // in, while WareName is only shown.
    QVERIFY(!ds.fieldByName("id_Oper")->readOnly());

    // Someone else opening the administrator's buffer gets nothing.
    auto user = login("user");
    ClientDataSet other;
    // A foreign buffer opens without an error and simply has no rows, unlike the buffer list,
    // which throws when asked for another user's id.
    openBuffer(other, *user, 1);
    QCOMPARE(other.recordCount(), 0);
}

void tst_OpBuff::packetAddsAndRemovesButNeverMovesItems() {
    auto admin = login("admin");
    ClientDataSet ds;
    openBuffer(ds, *admin, 1);
    ds.append();
    ds.fieldByName("id_Buff")->setValue(1);
    ds.fieldByName("id_Oper")->setValue(3);
    // The row names operation 3 in id_Oper and 4 in id_Oper2; the counts below show that 4 is
    // stored and 3 is not.
    ds.fieldByName("id_Oper2")->setValue(4); // the buffer's own name for the operation wins
    ds.fieldByName("is_Mirr")->setValue(false);
    ds.post();
    QCOMPARE(ds.applyUpdates(0), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1 AND id_Oper = 4"), qint64(1));
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1 AND id_Oper = 3"), qint64(0));

    const qint64 second = admin->call(names::method::OP_BuffAdd, {"Второй"}).toInt();
    openBuffer(ds, *admin, 1);
    QVERIFY(ds.locate("id_Oper", Value(4)));
    ds.edit();
    ds.fieldByName("id_Buff")->setValue(second);
    ds.post();
    // Changing id_Buff on an existing row would move the item, so the update must report an error
    // even though the administrator owns both buffers.
    QVERIFY(ds.applyUpdates(0) > 0);
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = ?", {second}), qint64(0));

    // Reads the stored rows again, so the refused move is not pending beside the delete. Finding
    // operation 4 here also shows that it never left buffer 1.
    openBuffer(ds, *admin, 1);
    QVERIFY(ds.locate("id_Oper", Value(4)));
    ds.deleteRecord();
    QCOMPARE(ds.applyUpdates(0), 0);
    // Two items at the start, plus operation 4, minus operation 4.
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1"), qint64(2));
}

// An operation is in a buffer once whatever the packet repeats: an insert of one already there is answered
// with its item, and the rows of one item (a row per line of the operation) all delete it.
void tst_OpBuff::packetAnswersItemsAlreadyThereAndGoneAlready() {
    auto admin = login("admin");
    const qint64 sale = count("SELECT id_BuffItem FROM OP_BuffItem WHERE id_Buff = 1 AND id_Oper = 5");
    // The values follow the field order of the packet below: a null item id for the server to fill
    // in, buffer 1, the operation and the unmirrored side.
    auto insert = [](qint64 oper) {
        RowChange c;
        c.kind = RowChange::Kind::Insert;
        c.newValues = {Value(), Value(1), Value(oper), Value(false)};
        return c;
    };
    // Covers both kinds of repeat: operation 5 is in the buffer before the packet, while the
    // second 4 repeats an insert made earlier in the same packet.
    const ChangePacket p{{{"id_BuffItem", FieldType::AutoInc},
                          {"id_Buff", FieldType::Integer},
                          {"id_Oper", FieldType::Integer},
                          {"is_Mirr", FieldType::Boolean}},
                         {insert(5), insert(4), insert(4)}};
    const ApplyResult r = admin->applyUpdates(names::provider::dsOPBuff, {{"@id_Buff", Value(1)}}, p);
    QVERIFY2(r.ok(), qPrintable(r.errors.value(0).message));
    // Column 0 is id_BuffItem. The first insert must get the id the sale already had, and the
    // third the id that the second has just created, so only one item is added: 2 + 1 = 3.
    QCOMPARE(r.storedRow(0, p.changes[0])[0], Value(sale));
    QCOMPARE(r.storedRow(2, p.changes[2])[0], r.storedRow(1, p.changes[1])[0]);
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1"), qint64(3));

    ClientDataSet ds;
    openBuffer(ds, *admin, 1);
    // Each pass deletes one row of the sale until locate finds none, so the packet carries two
    // deletes for one item. The second finds it gone already and must not count as an error.
    while (ds.locate("id_Oper", Value(5)))
        ds.deleteRecord(); // both lines of the sale
    QCOMPARE(ds.applyUpdates(0), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1 AND id_Oper = 5"), qint64(0));
    // Of the three items, the transfer 8 and operation 4 remain.
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem WHERE id_Buff = 1"), qint64(2));
}

// Packets no client of ours sends: each is refused as a whole, with a message, and the buffer stays as it
// was.
void tst_OpBuff::brokenPacketsStoreNothing_data() {
    QTest::addColumn<ChangePacket>("packet");
    const FieldDef item{"id_BuffItem", FieldType::AutoInc};
    const FieldDef buff{"id_Buff", FieldType::Integer};
    const FieldDef oper{"id_Oper", FieldType::Integer};
    auto insert = [](Row values) {
        RowChange c;
        c.kind = RowChange::Kind::Insert;
        c.newValues = std::move(values);
        return c;
    };
    // A good first row followed by the broken one: the good one must not stay either.
    const RowChange good = insert({Value(), Value(1), Value(6)});
    // The request still passes @id_Buff = 1, but that parameter does not stand in for a key
    // missing from the rows.
    QTest::newRow("no buffer key") << ChangePacket{{item, oper}, {insert({Value(), Value(6)})}};
    QTest::newRow("row narrower than its fields")
        << ChangePacket{{item, buff, oper}, {good, insert({Value()})}};
    QTest::newRow("no operation") << ChangePacket{{item, buff, oper},
                                                  {good, insert({Value(), Value(1), Value()})}};
    QTest::newRow("another user's buffer")
        << ChangePacket{{item, buff, oper}, {good, insert({Value(), Value(999), Value(6)})}};
    // A delete is described by its old values, and here they name buffer 999, which belongs to
    // user 2.
    RowChange gone;
    gone.kind = RowChange::Kind::Delete;
    gone.oldValues = {Value(1), Value(999), Value(5)};
    QTest::newRow("delete from a buffer not one's own") << ChangePacket{{item, buff, oper}, {good, gone}};
}

void tst_OpBuff::brokenPacketsStoreNothing() {
    QFETCH(ChangePacket, packet);
    // Buffer 999 really exists under another user, so those rows test ownership and not merely an
    // unknown id.
    exec("INSERT INTO OP_Buff (id_Buff, id_User, Name) VALUES (999, 2, 'Чужой')");
    auto admin = login("admin");
    Params params;
    setParam(params, "@id_Buff", Value(1));
    // Counts the items of all buffers, so a row stored in buffer 999 would show up too.
    const qint64 before = count("SELECT COUNT(*) FROM OP_BuffItem");
    // A refusal may come back as a result with errors or as a thrown Error. Either is accepted as
    // long as it carries a message.
    try {
        const ApplyResult r = admin->applyUpdates(names::provider::dsOPBuff, params, packet);
        QVERIFY(!r.ok());
        QVERIFY(!r.errors.first().message.isEmpty());
    } catch (const Error& e) {
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(count("SELECT COUNT(*) FROM OP_BuffItem"), before);
}

RAVEL_TEST_GUILESS_MAIN(tst_OpBuff)

} // namespace tst_opbuff

#include "tst_opbuff.moc"
