/*
 * Drives a contacts provider end to end over a real socket connection, with edits made in a client
 * dataset, sent by applyUpdates and written by the packet writer into a server database. init
 * builds a fresh server, table and admin session for a test, and cleanup takes them down. The
 * tests keep to the client's view and open the database directly only to seed it, count rows or
 * play another user's deletion. Between them they check that a packet is stored whole or not at
 * all, and that two sessions conflict only over a field both have changed.
 */
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_packets {

using namespace ravel;
using namespace ravel::server;

constexpr qint64 ForbiddenOwner = 666;

// Contacts of an owner: FIO, Phone and Sum are writable, Note is the server's own.
void addContacts(ServiceRegistry& reg)
{
    // The SELECT below returns its columns in this same order. FieldReadOnly on Note makes the
    // client's field refuse edits, which is separate from the server's own list of writable
    // fields.
    const QVector<SqlField> fields{{"id_Contact", FieldType::AutoInc, 0, FieldKey},
                                   {"id_Owner", FieldType::Integer, 0, 0},
                                   {"FIO", FieldType::String, 50, 0},
                                   {"Phone", FieldType::String, 20, 0},
                                   {"Sum", FieldType::Currency, 0, 0},
                                   {"Note", FieldType::String, 50, FieldReadOnly}};
    ProviderDef def = sqlProvider(
        "dsTestContacts", fields,
        "SELECT id_Contact, id_Owner, FIO, Phone, Sum, Note FROM t_contact WHERE id_Owner = :id_Owner "
        "ORDER BY id_Contact");
    PacketSpec spec;
    spec.table = "t_contact";
    spec.fields = fields;
    spec.keyFields = {"id_Contact"};
    // The parent column: checkParent receives its value for the row being written.
    spec.stampField = "id_Owner";
    spec.writable = {"FIO", "Phone", "Sum"};
    // Runs on writing only. The forbidden owner's rows can still be opened and read, which the
    // "owner" case below relies on.
    spec.checkParent = [](Session&, const Value& owner) {
        if (owner.toInt() == ForbiddenOwner)
            throw ServerFault("Нет прав на запись владельца");
    };
    // The hook may set a column that a client may not: Note is outside the writable list, yet the
    // value given here is stored with the inserted row.
    spec.before = [](PacketRow& row) {
        if (row.kind() == RowChange::Kind::Insert)
            row.set("Note", Value(QStringLiteral("создано сервером")));
    };
    def.apply = packetWriter(spec);
    reg.addProvider(def);
}

class tst_Packets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void insertModifyDeleteRoundTrip();
    void refusedRowLeavesNothingWritten_data();
    void refusedRowLeavesNothingWritten();
    void concurrentEditIsRefused();

private:
    void openContacts(ClientDataSet& ds, SocketConnection& c, qint64 owner);
    int rowsInTable();

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_conn;
};

void tst_Packets::init()
{
    // The provider is registered while the server is being built, before its table exists, so the
    // table has to be created before the first dataset is opened.
    m_server = std::make_unique<test::TestServer>(addContacts);
    Database db;
    db.open(m_server->dbPath());
    db.exec("CREATE TABLE t_contact (id_Contact INTEGER PRIMARY KEY AUTOINCREMENT, id_Owner INTEGER NOT NULL, "
            "FIO TEXT, Phone TEXT, Sum INTEGER, Note TEXT)");
    db.execute("INSERT INTO t_contact (id_Owner, FIO, Phone, Sum, Note) VALUES (1, 'Иванов', '111', 10000, 'x')");
    db.execute("INSERT INTO t_contact (id_Owner, FIO, Phone, Sum, Note) VALUES (1, 'Петров', '222', 20000, 'y')");
    // The seeded rows get keys 1, 2 and 3, the last one belonging to the forbidden owner. Any key
    // above 3 is therefore one the server gave out during the test.
    db.execute("INSERT INTO t_contact (id_Owner, FIO, Phone, Sum, Note) VALUES (?, 'Чужой', '3', 0, 'z')",
               {ForbiddenOwner});
    m_conn = std::make_unique<SocketConnection>(names::MainObject);
    m_server->configure(*m_conn);
    m_conn->open();
    QCOMPARE(m_conn->call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
}

void tst_Packets::cleanup()
{
    // The client goes first, while the server it is connected to still exists.
    m_conn.reset();
    m_server.reset();
}

void tst_Packets::openContacts(ClientDataSet& ds, SocketConnection& c, qint64 owner)
{
    ds.close();
    ds.setProvider(&c, "dsTestContacts");
    ds.setParam("@id_Owner", Value(owner));
    ds.open();
}

// Counts through a database connection of its own and over all owners, so it sees what is really
// stored and not what a dataset has cached.
int tst_Packets::rowsInTable()
{
    Database db;
    db.open(m_server->dbPath());
    return static_cast<int>(db.scalar("SELECT COUNT(*) FROM t_contact").toInt());
}

void tst_Packets::insertModifyDeleteRoundTrip()
{
    ClientDataSet ds;
    openContacts(ds, *m_conn, 1);
    QCOMPARE(ds.recordCount(), 2);

    // Three kinds of change are gathered in one packet. post only records them in the dataset;
    // nothing reaches the server until applyUpdates.
    ds.append();
    ds.fieldByName("id_Owner")->setValue(Value(1));
    ds.fieldByName("FIO")->setValue(Value(QStringLiteral("Сидоров")));
    ds.fieldByName("Sum")->setValue(Value(Currency{12345}));
    ds.post();
    QVERIFY(ds.locate("FIO", Value(QStringLiteral("Иванов"))));
    ds.edit();
    ds.fieldByName("Phone")->setValue(Value(QStringLiteral("999")));
    ds.post();
    QVERIFY(ds.locate("FIO", Value(QStringLiteral("Петров"))));
    ds.deleteRecord();

    QCOMPARE(ds.applyUpdates(0), 0);
    QCOMPARE(ds.changeCount(), 0);
    QVERIFY(ds.locate("FIO", Value(QStringLiteral("Сидоров"))));
    QVERIFY(ds.fieldByName("id_Contact")->asInteger() > 3); // the server's key came back

    // A second dataset reads everything anew, so the checks below see stored rows and not the
    // first dataset's cache. Two rows plus one inserted less one deleted leaves two.
    ClientDataSet again;
    openContacts(again, *m_conn, 1);
    QCOMPARE(again.recordCount(), 2);
    QVERIFY(again.locate("FIO", Value(QStringLiteral("Иванов"))));
    QCOMPARE(again.fieldByName("Phone")->asString(), QStringLiteral("999"));
    QVERIFY(again.locate("FIO", Value(QStringLiteral("Сидоров"))));
    QCOMPARE(again.fieldByName("Sum")->value(), Value(Currency{12345}));
    QCOMPARE(again.fieldByName("Note")->asString(), QStringLiteral("создано сервером"));
}

void tst_Packets::refusedRowLeavesNothingWritten_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("server-owned column changed") << "note";
    QTest::newRow("row of a forbidden owner") << "owner";
    QTest::newRow("row deleted meanwhile") << "gone";
}

void tst_Packets::refusedRowLeavesNothingWritten()
{
    QFETCH(QString, what);
    ClientDataSet ds;
    // The "owner" case opens the forbidden owner's single row, while the row appended next belongs
    // to owner 1 and would be accepted by itself.
    openContacts(ds, *m_conn, what == "owner" ? ForbiddenOwner : 1);
    // A good insert first: it must not survive the refusal that follows.
    ds.append();
    ds.fieldByName("id_Owner")->setValue(Value(1));
    ds.fieldByName("FIO")->setValue(Value(QStringLiteral("Новый")));
    ds.post();
    ds.first();
    if (what == "note") {
        ds.edit();
        // Lifts the client's own guard so that the changed Note really travels; otherwise the
        // server's refusal would not be reached.
        ds.fieldByName("Note")->setReadOnly(false);
        ds.fieldByName("Note")->setValue(Value(QStringLiteral("подделка")));
        ds.post();
    } else if (what == "owner") {
        ds.edit();
        ds.fieldByName("FIO")->setValue(Value(QStringLiteral("Захват")));
        ds.post();
    } else {
        // The row disappears behind the dataset's back, after it was read and before its edit is
        // applied.
        Database db;
        db.open(m_server->dbPath());
        db.execute("DELETE FROM t_contact WHERE id_Contact = ?", {ds.fieldByName("id_Contact")->value()});
        ds.edit();
        ds.fieldByName("Phone")->setValue(Value(QStringLiteral("0")));
        ds.post();
    }
    // Counted after the direct deletion: the table holds 2 rows in the "gone" case and 3 in the
    // others. A surviving insert would make it one more.
    const int before = rowsInTable();
    QCOMPARE(ds.applyUpdates(0), 1);
    QCOMPARE(ds.lastApplyResult().errors.size(), 1);
    QVERIFY(!ds.lastApplyResult().errors[0].message.isEmpty());
    QCOMPARE(ds.changeCount(), 2); // the user's edits are still there to correct and resend
    QCOMPARE(rowsInTable(), before);
}

void tst_Packets::concurrentEditIsRefused()
{
    SocketConnection other(names::MainObject);
    m_server->configure(other);
    other.open();
    QCOMPARE(other.call(names::method::DoLogin, {"user", "user"}).toInt(), 1);

    // Both datasets must be opened before either applies anything, so that both hold '111' as the
    // old Phone.
    ClientDataSet mine;
    ClientDataSet theirs;
    openContacts(mine, *m_conn, 1);
    openContacts(theirs, other, 1);
    theirs.first();
    theirs.edit();
    theirs.fieldByName("Phone")->setValue(Value(QStringLiteral("первый")));
    theirs.post();
    QCOMPARE(theirs.applyUpdates(0), 0);

    // This edit still carries '111' as its old value while the table already holds the other
    // session's text, so the update is refused.
    mine.first();
    mine.edit();
    mine.fieldByName("Phone")->setValue(Value(QStringLiteral("второй")));
    mine.post();
    QCOMPARE(mine.applyUpdates(0), 1);
    QVERIFY(mine.lastApplyResult().errors[0].message.contains("другим пользователем"));

    // A different field of the same row is no conflict.
    mine.cancelUpdates();
    // The dataset is not reopened, and the other session's Phone is still in the table. The update
    // passes because only the changed field, FIO, is compared with what was read.
    mine.first();
    mine.edit();
    mine.fieldByName("FIO")->setValue(Value(QStringLiteral("Иванов-2")));
    mine.post();
    QCOMPARE(mine.applyUpdates(0), 0);
}

RAVEL_TEST_GUILESS_MAIN(tst_Packets)

} // namespace tst_packets

#include "tst_packets.moc"
