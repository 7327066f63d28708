/*
 * Checks the packet writer at the level of single change packets, built by hand and sent over a
 * socket connection, so that a test decides exactly which old, new and changed values travel. A
 * items provider with hooks is registered on a server made anew for each run; items() reads a
 * packet, the small builders turn its rows into changes, apply() sends them, and scalar() looks at
 * the tables directly. The hooks keep a version on the owner and a history table, which shows how
 * many rows really went through. Most refusal tests put a good row before the bad one, to prove
 * that the whole packet is taken back.
 */
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_packetwriter {

using namespace ravel;
using namespace ravel::server;

// Shared by the before-hook and the tests, so that the name the hook refuses and the name the
// tests send cannot drift apart.
QString refusedName() {
    return QStringLiteral("запрет");
}

// Items of an owner, one column of each storage kind: "Price" is money the client sees as Float, "Total"
// money it sees as Currency, both kept in ten-thousandths; "OwnerName" is joined. The hooks keep the
// owner's version and history the way the operation families do.
void addItems(ServiceRegistry& reg) {
    // The order matters twice. The SELECT below is matched by position, since its price expression
    // has no name and o.Name is declared as OwnerName. The sparse tests also address fields by
    // index: 0 id_Item, 1 id_Owner, 6 Name, 7 Qty, 8 OwnerName.
    const QVector<SqlField> fields{{"id_Item", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                   {"id_Owner", FieldType::Integer, 0, 0},
                                   {"Price", FieldType::Float, 0, 0},
                                   {"Total", FieldType::Currency, 0, 0},
                                   {"Day", FieldType::DateTime, 0, 0},
                                   {"Flag", FieldType::Boolean, 0, 0},
                                   {"Name", FieldType::String, 10, 0},
                                   {"Qty", FieldType::Integer, 0, 0},
                                   {"OwnerName", FieldType::String, 50}};
    // Dividing by 10000.0 and not by 10000 keeps the fraction: a stored 15000 is read as 1.5,
    // where integer division would give 1. Total_m4 is passed on undivided because a Currency is
    // itself a count of ten-thousandths.
    ProviderDef def =
        sqlProvider("dsTestItems", fields,
                    "SELECT i.id_Item, i.id_Owner, i.Price_m4 / 10000.0, i.Total_m4, i.Day, i.Flag, i.Name, "
                    "i.Qty, o.Name "
                    "FROM t_item i JOIN t_owner o ON o.id_Owner = i.id_Owner WHERE i.id_Owner = :id_Owner "
                    "ORDER BY i.id_Item");
    PacketSpec spec;
    spec.table = "t_item";
    spec.fields = fields;
    spec.keyFields = {"id_Item"};
    spec.stampField = "id_Owner";
    // id_Item, id_Owner and OwnerName are left out, so a change to one of them in an update
    // refuses the packet.
    spec.writable = {"Price", "Total", "Day", "Flag", "Name", "Qty"};
    // Only fields whose column has another name are listed; Day, Flag, Name and Qty are stored
    // under their own names.
    spec.columns = {{"Price", "Price_m4"}, {"Total", "Total_m4"}};
    // Conflict messages name a field by its caption, «Цена» for Price. A field without one appears
    // under its own name, as «Qty» does in sparseUpdates.
    spec.captions = {{"Price", "Цена"}, {"id_Owner", "Владелец"}};
    // The hook sees the row as it will stand, not just what was sent: an update that carries only
    // Qty still finds the stored Name here.
    spec.before = [](PacketRow& row) {
        if (row.value("Name").toString() == refusedName())
            row.refuse("Имя запрещено");
        if (row.kind() == RowChange::Kind::Insert)
            row.set("Creator", Value(row.session().userId())); // a column the provider does not declare
    };
    // The version is raised first because the history row copies it: the first stored row of a
    // packet is logged with version 2, not 1. For an insert, row.key() is already the key the
    // server assigned.
    spec.after = [](PacketRow& row) {
        Database& db = row.session().db();
        db.execute("UPDATE t_owner SET ver = ver + 1 WHERE id_Owner = ?", {row.stamp()});
        db.execute("INSERT INTO t_hist (id_Owner, ver, id_Item, Action) "
                   "SELECT id_Owner, ver, ?, ? FROM t_owner WHERE id_Owner = ?",
                   {row.key(), static_cast<int>(row.kind()), row.stamp()});
    };
    // Owner 9 has no row in t_owner and the table has no foreign key, so a refusal for it can come
    // only from this check.
    spec.checkParent = [](Session&, const Value& owner) {
        if (owner.toInt() == 9)
            throw ServerFault(QStringLiteral("Нет прав на владельца 9"));
    };
    def.apply = packetWriter(spec);
    reg.addProvider(def);
}

// The values stand in the order of the packet's field list, which the caller must pass to apply()
// along with the change.
RowChange inserted(Row values) {
    RowChange c;
    c.kind = RowChange::Kind::Insert;
    c.newValues = std::move(values);
    return c;
}

// Flags each field by comparing the two rows, so passing the same row twice gives an update that
// changes nothing. The new row must be at least as long as the old one, because it is indexed by
// the old one's length.
RowChange modified(const Row& old, const Row& now) {
    RowChange c;
    c.kind = RowChange::Kind::Modify;
    c.oldValues = old;
    c.newValues = now;
    for (int i = 0; i < old.size(); ++i)
        c.changed.append(old[i] != now[i]);
    return c;
}

// Carries the whole old row, which lets the server tell a row that was moved meanwhile from the
// one the client meant to delete.
RowChange deleted(const Row& old) {
    RowChange c;
    c.kind = RowChange::Kind::Delete;
    c.oldValues = old;
    return c;
}

// A cell sent for context, such as the key or the parent: it has no old value and is not flagged
// as changed.
ChangedCell carried(int field, const Value& v) {
    return ChangedCell{field, v, Value(), false};
}

// The arguments run from old to new, while the cell holds the new value before the old one.
ChangedCell changedFrom(int field, const Value& was, const Value& now) {
    return ChangedCell{field, now, was, true};
}

// A row of the packet with some of its fields set anew (an empty row: a new one).
Row edited(const DataPacket& p, const Row& row, const QHash<QString, Value>& cells) {
    // The result follows the packet's fields, not the row's length, so an empty row gives blank
    // values throughout. A name in cells that the packet does not have is dropped silently.
    Row out;
    for (int i = 0; i < p.fields.size(); ++i)
        out.append(cells.contains(p.fields[i].name) ? cells.value(p.fields[i].name) : row.value(i));
    return out;
}

class tst_PacketWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around every data row as well, so each case starts with two
    // items, an owner at version 1 and an empty history.
    void init();
    void cleanup();
    void valuesAreStoredAsTheirColumnsDeclare_data();
    void valuesAreStoredAsTheirColumnsDeclare();
    void sparseCellsAreStoredAsTheirColumnsDeclare_data();
    void sparseCellsAreStoredAsTheirColumnsDeclare();
    void moneyReadBackPassesItsOwnGuard();
    void hooksRunOncePerStoredRow();
    void refusingHookStoresNothingOfThePacket();
    void changedFieldsOutsideTheWritableOnes_data();
    void changedFieldsOutsideTheWritableOnes();
    void rowChangedMeanwhileRefusesThePacket_data();
    void rowChangedMeanwhileRefusesThePacket();
    void rowsWritingOtherColumnsStoreEachTheirOwn();
    void eachRowsParentIsChecked_data();
    void eachRowsParentIsChecked();
    void sparseUpdates_data();
    void sparseUpdates();

private:
    DataPacket items();
    ApplyResult apply(const QVector<FieldDef>& fields, QVector<RowChange> changes);
    qint64 scalar(const QString& sql, std::initializer_list<Value> args = {});

    // Declared before the connection, so that the connection is also destroyed first when the
    // members go without cleanup.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_conn;
};

void tst_PacketWriter::init() {
    m_server = std::make_unique<test::TestServer>(addItems);
    // The items have keys 1 and 2, with prices 1.5 and 2.5. Owner 1 is the only owner, and Flag is
    // NOT NULL, which is why a Null sent for it has to become 0.
    m_server->exec(
        "CREATE TABLE t_owner (id_Owner INTEGER PRIMARY KEY, Name TEXT, ver INTEGER NOT NULL DEFAULT 1);"
        "CREATE TABLE t_item (id_Item INTEGER PRIMARY KEY AUTOINCREMENT, id_Owner INTEGER NOT NULL, "
        "Price_m4 INTEGER, Total_m4 INTEGER, Day INTEGER, Flag INTEGER NOT NULL DEFAULT 0, Name TEXT, "
        "Qty INTEGER, Creator INTEGER);"
        "CREATE TABLE t_hist (id_Hist INTEGER PRIMARY KEY, id_Owner INTEGER, ver INTEGER, "
        "id_Item INTEGER, Action INTEGER);"
        "INSERT INTO t_owner VALUES (1, 'Склад', 1);"
        "INSERT INTO t_item (id_Owner, Price_m4, Total_m4, Day, Flag, Name, Qty) VALUES "
        "(1, 15000, 20000, 0, 0, 'Первый', 1), (1, 25000, 30000, 0, 1, 'Второй', 2);");
    m_conn = std::make_unique<SocketConnection>(names::MainObject);
    m_server->configure(*m_conn);
    m_conn->open();
    // The session's user matters beyond access: the before-hook stores its id as the Creator of an
    // inserted row.
    QCOMPARE(m_conn->call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
}

void tst_PacketWriter::cleanup() {
    m_conn.reset();
    m_server.reset();
}

// Reads from the server on each call and returns owner 1's items only, so an item moved to another
// owner is missing from the result.
DataPacket tst_PacketWriter::items() {
    Params params{{"@id_Owner", Value(1)}};
    return m_conn->openProvider("dsTestItems", params);
}

// The owner parameter stays 1 even where a row names another parent; what decides there is the
// parent of the row itself.
ApplyResult tst_PacketWriter::apply(const QVector<FieldDef>& fields, QVector<RowChange> changes) {
    return m_conn->applyUpdates("dsTestItems", {{"@id_Owner", Value(1)}}, ChangePacket{fields, changes});
}

// For integer cells. Tests that compare text or need the exact stored value call m_server->scalar
// themselves.
qint64 tst_PacketWriter::scalar(const QString& sql, std::initializer_list<Value> args) {
    return m_server->scalar(sql, args).toInt();
}

// The client's own idea of a field's type never decides how a value is stored: each case sends one value
// as a text-typed field and checks the cell stored, the value answered and the value read back.
void tst_PacketWriter::valuesAreStoredAsTheirColumnsDeclare_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<Value>("sent");
    QTest::addColumn<Value>("stored");   // Null: the packet is refused
    QTest::addColumn<Value>("readBack"); // for a refusal: a part of the message

    // 12.34567 times 10000 is 123456.7, rounded to 123457, so the client reads back 12.3457 and
    // not what it sent.
    QTest::newRow("Float money to ten-thousandths")
        << "Price"
        << "Price_m4" << Value(12.34567) << Value(123457) << Value(12.3457);
    // A Currency already counts ten-thousandths, so 123456 is stored unscaled. It comes back as
    // the Float 12.3456, because the provider declares Price so.
    QTest::newRow("Currency into a Float money field")
        << "Price"
        << "Price_m4" << Value(Currency{123456}) << Value(123456) << Value(12.3456);
    QTest::newRow("Currency money as is")
        << "Total"
        << "Total_m4" << Value(Currency{5}) << Value(5) << Value(Currency{5});
    QTest::newRow("Float into a Currency field")
        << "Total"
        << "Total_m4" << Value(2.5) << Value(25000) << Value(Currency{25000});
    QTest::newRow("money typed with a comma")
        << "Total"
        << "Total_m4" << Value("1,5") << Value(15000) << Value(Currency{15000});
    // The thousands are separated by a no-break space and the fraction by a comma: 1234.5 times
    // 10000 is 12345000.
    QTest::newRow("money typed with thousands")
        << "Price"
        << "Price_m4" << Value("1\u00a0234,5") << Value(12345000) << Value(1234.5);
    const DateTime day = DateTime::fromDate(2024, 3, 1, 10, 30);
    QTest::newRow("date in milliseconds") << "Day"
                                          << "Day" << Value(day) << Value(day.ms) << Value(day);
    // Noon is exactly half a day, 45352.5 as an OLE date, so the double holds it without rounding
    // and the milliseconds can be compared exactly.
    const DateTime noon = DateTime::fromDate(2024, 3, 1, 12);
    QTest::newRow("OLE date") << "Day"
                              << "Day" << Value(noon.toOle()) << Value(noon.ms) << Value(noon);
    // The two ends of the accepted range are themselves accepted, and the next case lies one
    // millisecond beyond the upper end.
    QTest::newRow("date 01.01.0001") << "Day"
                                     << "Day" << Value(DateTime{DateTime::MinMs}) << Value(DateTime::MinMs)
                                     << Value(DateTime{DateTime::MinMs});
    QTest::newRow("date 31.12.9999 23:59:59.999")
        << "Day"
        << "Day" << Value(DateTime{DateTime::MaxMs}) << Value(DateTime::MaxMs)
        << Value(DateTime{DateTime::MaxMs});
    // One millisecond past the maximum is a midnight, a whole number as an OLE date, so rounding
    // in the double cannot bring it back into range.
    QTest::newRow("OLE date of 01.01.10000 refused")
        << "Day"
        << "Day" << Value(DateTime{DateTime::MaxMs + 1}.toOle()) << Value()
        << Value("не дата в диапазоне 01.01.0001 – 31.12.9999");
    // Such a number of days is far beyond what 64-bit milliseconds can hold, so it has to be
    // refused before it is turned into an integer.
    QTest::newRow("huge OLE date refused")
        << "Day"
        << "Day" << Value(-1e300) << Value() << Value("не дата в диапазоне 01.01.0001 – 31.12.9999");
    QTest::newRow("Boolean True") << "Flag"
                                  << "Flag" << Value(true) << Value(1) << Value(true);
    QTest::newRow("Boolean sent as 1") << "Flag"
                                       << "Flag" << Value(1) << Value(1) << Value(true);
    // The column is NOT NULL: storing the Null as sent would break the constraint, so it is stored
    // and answered as False.
    QTest::newRow("Boolean Null") << "Flag"
                                  << "Flag" << Value() << Value(0) << Value(false);
    // Name is declared 10 long, and the first 10 characters, the space included, are "Длинное на".
    // Excess text is cut, whereas values of the wrong kind below are refused.
    QTest::newRow("too long text cut to its size")
        << "Name"
        << "Name" << Value("Длинное название") << Value("Длинное на") << Value("Длинное на");
    QTest::newRow("number into a text") << "Name"
                                        << "Name" << Value(7) << Value("7") << Value("7");
    // A Float is accepted for an integer only when nothing is lost: 3.0 becomes 3, while 2.5 is
    // refused further down.
    QTest::newRow("whole Float into an integer") << "Qty"
                                                 << "Qty" << Value(3.0) << Value(3) << Value(3);
    QTest::newRow("digits into an integer") << "Qty"
                                            << "Qty" << Value(" 42 ") << Value(42) << Value(42);

    // The message must name both the field and the offending value; the other refusals check only
    // the reason.
    QTest::newRow("text into an integer refused")
        << "Qty"
        << "Qty" << Value("пять") << Value() << Value("\"Qty\": \"пять\" не целое число");
    QTest::newRow("fraction into an integer refused")
        << "Qty"
        << "Qty" << Value(2.5) << Value() << Value("не целое число");
    QTest::newRow("text into money refused") << "Price"
                                             << "Price_m4" << Value("много") << Value() << Value("не число");
    QTest::newRow("text into a date refused") << "Day"
                                              << "Day" << Value("завтра") << Value() << Value("не дата");
    QTest::newRow("word into a Boolean refused")
        << "Flag"
        << "Flag" << Value("да") << Value() << Value("не логическое значение");
}

void tst_PacketWriter::valuesAreStoredAsTheirColumnsDeclare() {
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(Value, sent);
    QFETCH(Value, stored);
    QFETCH(Value, readBack);
    // The tested field is declared as String whatever the provider says of it, so a writer that
    // trusted the packet's type would store the wrong kind of cell.
    const QVector<FieldDef> fields{
        {"id_Item", FieldType::Integer}, {"id_Owner", FieldType::Integer}, {field, FieldType::String}};
    // A good row first: a refusal of the second must take it back too.
    const RowChange second = inserted({Value(), Value(1), sent});
    const ApplyResult r = apply(fields, {inserted({Value(), Value(1), Value()}), second});
    if (stored.isNull()) {
        QCOMPARE(r.errors.size(), 1);
        QCOMPARE(r.errors[0].change, 1);
        QVERIFY2(r.errors[0].message.contains(readBack.toString()), qPrintable(r.errors[0].message));
        // Only the two seeded items remain. A third would be the good first row, kept although its
        // packet was refused.
        QCOMPARE(scalar("SELECT COUNT(*) FROM t_item"), 2);
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.errors.value(0).message));
    // storedRow combines the server's answer with the row as sent; the key, sent blank, can come
    // only from the answer.
    const Row answered = r.storedRow(1, second);
    const Value key = answered[0];
    QCOMPARE(answered[2], readBack); // the answer shows what was stored
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT %1 FROM t_item WHERE id_Item = ?").arg(column), {key}),
             stored);
    // The row is looked up by its key in a fresh read, and the count proves that the comparison
    // inside the loop took place.
    const DataPacket back = items();
    const int at = back.fieldIndex(field);
    int found = 0;
    for (const Row& row : back.rows) {
        if (row[0] != key)
            continue;
        QCOMPARE(row[at], readBack);
        ++found;
    }
    QCOMPARE(found, 1);
}

// The same values as an update's changed cell sent alone (with the row's key and parent): stored, answered
// and refused alike, its guard passed by the value as read.
void tst_PacketWriter::sparseCellsAreStoredAsTheirColumnsDeclare_data() {
    // The cases are shared with the insert test, so a case added there runs both ways. Both tests
    // must therefore fetch columns of the same names.
    valuesAreStoredAsTheirColumnsDeclare_data();
}

void tst_PacketWriter::sparseCellsAreStoredAsTheirColumnsDeclare() {
    QFETCH(QString, field);
    QFETCH(QString, column);
    QFETCH(Value, sent);
    QFETCH(Value, stored);
    QFETCH(Value, readBack);
    const DataPacket p = items();
    const int at = p.fieldIndex(field);
    const QString sql = QStringLiteral("SELECT %1 FROM t_item WHERE id_Item = 1").arg(column);
    // Kept to prove that a refused update leaves the cell as it was.
    const Value before = m_server->scalar(sql);
    RowChange c;
    c.kind = RowChange::Kind::Modify;
    // The old value is the one just read through the provider. For Price that is 1.5, which the
    // writer must turn back into 15000 before comparing it with the table.
    c.cells = {carried(0, Value(1)), carried(1, Value(1)), changedFrom(at, p.rows[0][at], sent)};
    const ApplyResult r = apply(p.fields, {c});
    if (stored.isNull()) {
        QCOMPARE(r.errors.size(), 1);
        QCOMPARE(r.errors[0].change, 0);
        QVERIFY2(r.errors[0].message.contains(readBack.toString()), qPrintable(r.errors[0].message));
        QCOMPARE(m_server->scalar(sql), before);
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.errors.value(0).message));
    QCOMPARE(m_server->scalar(sql), stored);
    // Answered by the cell where it was stored otherwise than sent, else by nothing.
    QCOMPARE(r.applied.size(), 1);
    // An empty answer means that the cell was stored as sent, so the sent value must then equal
    // the value read back. For 12.34567 an empty answer fails, because 12.3457 was stored.
    const Value answered = r.applied[0].isEmpty() ? sent : r.applied[0].value(at);
    QCOMPARE(answered, readBack);
    QCOMPARE(items().rows[0][at], readBack);
}

// The guard of an update compares the stored cell with the old value converted the same way: a money value
// read through the provider as a Float must find itself again.
void tst_PacketWriter::moneyReadBackPassesItsOwnGuard() {
    const DataPacket before = items();
    // The old values 1.5 and Currency{20000} must match the stored 15000 and 20000. The new ones
    // end up as 10001 and 99999.
    const Row now =
        edited(before, before.rows[0], {{"Price", Value(1.0001)}, {"Total", Value(Currency{99999})}});
    const ApplyResult r = apply(before.fields, {modified(before.rows[0], now)});
    QVERIFY2(r.ok(), qPrintable(r.errors.value(0).message));
    QCOMPARE(scalar("SELECT Price_m4 FROM t_item WHERE id_Item = 1"), 10001);
    QCOMPARE(scalar("SELECT Total_m4 FROM t_item WHERE id_Item = 1"), 99999);
}

// Every row that reaches the table raises the parent's version once and leaves one history row; a row
// that stores nothing (an update changing nothing, as the client sends when it stamps every row) does not.
void tst_PacketWriter::hooksRunOncePerStoredRow() {
    const DataPacket p = items();
    const Row renamed = edited(p, p.rows[0], {{"Name", Value("Новое")}});
    const Row added = edited(p, Row(), {{"id_Owner", Value(1)}, {"Name", Value("Третий")}});
    // Four changes, three of them stored. The second item is first sent unchanged and then
    // deleted, so an update that wrongly counted would push the deletion to version 5.
    const ApplyResult r = apply(p.fields, {inserted(added), modified(p.rows[0], renamed),
                                           modified(p.rows[1], p.rows[1]), deleted(p.rows[1])});
    QVERIFY2(r.ok(), qPrintable(r.errors.value(0).message));
    // The version starts at 1 and goes to 2 with the insert, 3 with the rename and 4 with the
    // deletion, which is also the order checked in the history below.
    QCOMPARE(scalar("SELECT ver FROM t_owner WHERE id_Owner = 1"), 4);
    QCOMPARE(scalar("SELECT COUNT(*) FROM t_hist"), 3);
    const qint64 newKey = r.storedRow(0, inserted(added))[0].toInt();
    QVERIFY(newKey > 2);
    // The after-hook saw the server's key of the insert, and the before-hook's creator was stored.
    QCOMPARE(scalar("SELECT ver FROM t_hist WHERE id_Item = ?", {newKey}), 2);
    QCOMPARE(scalar("SELECT ver FROM t_hist WHERE id_Item = 1"), 3);
    QCOMPARE(scalar("SELECT ver FROM t_hist WHERE id_Item = 2"), 4);
    QCOMPARE(scalar("SELECT Creator FROM t_item WHERE id_Item = ?", {newKey}),
             m_conn->call(names::method::id_User, {}).toInt());
}

void tst_PacketWriter::refusingHookStoresNothingOfThePacket() {
    const DataPacket p = items();
    // The rename of item 1 is valid and stands first, so its name, version and history row would
    // all show if the refusal of item 2 did not undo them.
    const Row renamed = edited(p, p.rows[0], {{"Name", Value("Другое")}});
    const Row refused = edited(p, p.rows[1], {{"Name", Value(refusedName())}});
    const ApplyResult r = apply(p.fields, {modified(p.rows[0], renamed), modified(p.rows[1], refused)});
    QCOMPARE(r.errors.size(), 1);
    QCOMPARE(r.errors[0].change, 1);
    QCOMPARE(r.errors[0].message, QStringLiteral("Имя запрещено"));
    QVERIFY(r.applied.isEmpty());
    QCOMPARE(m_server->scalar("SELECT Name FROM t_item WHERE id_Item = 1"), Value("Первый"));
    QCOMPARE(scalar("SELECT ver FROM t_owner WHERE id_Owner = 1"), 1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM t_hist"), 0);
}

// A changed field the provider does not let the packet write refuses it: storing the rest and answering
// success would lose the user's change without a word. Fields the provider does not declare (the client's
// calculated ones) and unchanged joined names pass.
void tst_PacketWriter::changedFieldsOutsideTheWritableOnes_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("refusal"); // empty: stored
    QTest::newRow("undeclared field changed") << "Calc" << Value("x") << QString();
    // Sends the very value that was read, so modified() does not flag the field, and a joined name
    // merely carried along does no harm.
    QTest::newRow("joined name unchanged") << "OwnerName" << Value("Склад") << QString();
    QTest::newRow("joined name changed")
        << "OwnerName" << Value("Другой склад") << "Поле \"OwnerName\" нельзя изменить";
    QTest::newRow("key changed") << "id_Item" << Value(77) << "Поле \"id_Item\" нельзя изменить";
    QTest::newRow("parent changed") << "id_Owner" << Value(2) << "Поле \"id_Owner\" нельзя изменить";
}

void tst_PacketWriter::changedFieldsOutsideTheWritableOnes() {
    QFETCH(QString, field);
    QFETCH(Value, value);
    QFETCH(QString, refusal);
    // Calc must be in the field list before edited() is called, or its new value would be dropped.
    // The rows get "calc" at the new last index, so that "x" counts as a change.
    DataPacket p = items();
    p.fields.append(FieldDef{"Calc", FieldType::String, 10, 0});
    for (qsizetype i = 0; i < p.rows.size(); ++i)
        p.rows.setValue(i, p.fields.size() - 1, Value("calc"));
    // Qty is changed in each case. If the other field is refused, Qty must stay 1, which shows
    // that the writable part was not stored by itself.
    const Row now = edited(p, p.rows[0], {{"Qty", Value(5)}, {field, value}});
    const ApplyResult r = apply(p.fields, {modified(p.rows[0], now)});
    if (refusal.isEmpty()) {
        QVERIFY2(r.ok(), qPrintable(r.errors.value(0).message));
        QCOMPARE(scalar("SELECT Qty FROM t_item WHERE id_Item = 1"), 5);
        return;
    }
    QCOMPARE(r.errors.size(), 1);
    QCOMPARE(r.errors[0].message, refusal);
    QCOMPARE(scalar("SELECT Qty FROM t_item WHERE id_Item = 1"), 1);
}

void tst_PacketWriter::rowChangedMeanwhileRefusesThePacket_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("what"); // what the refusal says the other session did
    QTest::newRow("money changed under an update")
        << "UPDATE t_item SET Price_m4 = 1 WHERE id_Item = 2" << false << "изменено «Цена»";
    QTest::newRow("row deleted under an update")
        << "DELETE FROM t_item WHERE id_Item = 2" << false << "запись удалена";
    QTest::newRow("row deleted under a delete")
        << "DELETE FROM t_item WHERE id_Item = 2" << true << "запись удалена";
    // A deletion has no changed fields, yet the parent is still compared: the client deleted an
    // item of owner 1, and the row now belongs to owner 2.
    QTest::newRow("row moved to another owner under a delete")
        << "UPDATE t_item SET id_Owner = 2 WHERE id_Item = 2" << true << "изменено «Владелец»";
    // Only what the user changed too: a name changed meanwhile alone would have been kept.
    QTest::newRow("money and name changed under an update")
        << "UPDATE t_item SET Price_m4 = 1, Name = 'Другой' WHERE id_Item = 2" << false << "изменено «Цена»";
}

void tst_PacketWriter::rowChangedMeanwhileRefusesThePacket() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, deleting);
    QFETCH(QString, what);
    // Read before the other session's statement runs, so the changes carry values that are stale
    // by the time they are applied.
    const DataPacket p = items();
    const Row renamed = edited(p, p.rows[0], {{"Name", Value("Раньше")}});
    const Row repriced = edited(p, p.rows[1], {{"Price", Value(9.5)}});
    m_server->execute(meanwhile);
    // The first change is valid and must be undone with the second; only the second is reported.
    const ApplyResult r = apply(p.fields, {modified(p.rows[0], renamed),
                                           deleting ? deleted(p.rows[1]) : modified(p.rows[1], repriced)});
    QCOMPARE(r.errors.size(), 1);
    QCOMPARE(r.errors[0].change, 1);
    QCOMPARE(r.errors[0].message,
             QStringLiteral("Запись изменена или удалена другим пользователем: ") + what);
    QCOMPARE(m_server->scalar("SELECT Name FROM t_item WHERE id_Item = 1"), Value("Первый"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM t_hist"), 0);
}

// Rows of one packet changing different fields, in turn: a statement made for one row's columns must not
// store the values of the next row that changes others.
void tst_PacketWriter::rowsWritingOtherColumnsStoreEachTheirOwn() {
    // The third item lets the packet alternate between Name, then Price with Qty, then Name again,
    // so a statement kept from the first row may serve the third but not the second.
    m_server->execute(
        "INSERT INTO t_item (id_Item, id_Owner, Price_m4, Name, Qty) VALUES (3, 1, 35000, 'Третий', 3)");
    const DataPacket p = items();
    const Row named = edited(p, p.rows[0], {{"Name", Value("Один")}});
    const Row priced = edited(p, p.rows[1], {{"Price", Value(7.25)}, {"Qty", Value(9)}});
    const Row renamed = edited(p, p.rows[2], {{"Name", Value("Три")}});
    const Row added = edited(p, Row(), {{"id_Owner", Value(1)}, {"Name", Value("Новый")}, {"Qty", Value(4)}});
    const ApplyResult r = apply(p.fields, {modified(p.rows[0], named), modified(p.rows[1], priced),
                                           modified(p.rows[2], renamed), inserted(added)});
    QVERIFY2(r.ok(), qPrintable(r.errors.value(0).message));
    const qint64 newKey = r.storedRow(3, inserted(added))[0].toInt();
    // Cells are joined as name, price and quantity: the price 7.25 is stored as 72500. The
    // inserted row has no price, and COALESCE turns that NULL into an empty part, because a NULL
    // would blank the whole string.
    const std::pair<qint64, QString> expected[] = {
        {1, "Один|15000|1"}, {2, "Второй|72500|9"}, {3, "Три|35000|3"}, {newKey, "Новый||4"}};
    QCOMPARE(scalar("SELECT COUNT(*) FROM t_item"), 4);
    for (const auto& [id, cells] : expected)
        QCOMPARE(m_server
                     ->scalar("SELECT Name || '|' || COALESCE(Price_m4, '') || '|' || Qty FROM t_item "
                              "WHERE id_Item = ?",
                              {id})
                     .toString(),
                 cells);
}

RAVEL_TEST_GUILESS_MAIN(tst_PacketWriter)

// Rows of one packet naming the same parent as the row before are not checked again: a parent the session
// may not write refuses the packet wherever its row stands and however its key is sent.
void tst_PacketWriter::eachRowsParentIsChecked_data() {
    QTest::addColumn<QVector<Value>>("owners");
    QTest::addColumn<int>("refusedAt"); // -1: stored
    QTest::newRow("one parent throughout") << QVector<Value>{Value(1), Value(1), Value(1)} << -1;
    QTest::newRow("a forbidden one after allowed ones") << QVector<Value>{Value(1), Value(1), Value(9)} << 2;
    // The third row returns to an owner already accepted, but the packet is refused at the second,
    // so the reported index is 1.
    QTest::newRow("a forbidden one between") << QVector<Value>{Value(1), Value(9), Value(1)} << 1;
    // The parent arrives as text and must still be recognised as 9, not taken for the owner of the
    // previous row.
    QTest::newRow("the forbidden one sent as text")
        << QVector<Value>{Value(1), Value(QStringLiteral("9"))} << 1;
}

void tst_PacketWriter::eachRowsParentIsChecked() {
    QFETCH(QVector<Value>, owners);
    QFETCH(int, refusedAt);
    const DataPacket p = items();
    QVector<RowChange> changes;
    // Only the owner differs between the rows, so a refusal cannot have another cause.
    for (const Value& owner : owners)
        changes.append(inserted(edited(p, Row(), {{"id_Owner", owner}, {"Name", Value("Новый")}})));
    const ApplyResult r = apply(p.fields, changes);
    if (refusedAt < 0) {
        QVERIFY2(r.ok(), qPrintable(r.errors.value(0).message));
        QCOMPARE(scalar("SELECT COUNT(*) FROM t_item"), 2 + owners.size());
        return;
    }
    QCOMPARE(r.errors.size(), 1);
    QCOMPARE(r.errors[0].change, refusedAt);
    QCOMPARE(r.errors[0].message, QStringLiteral("Нет прав на владельца 9"));
    // Counted in the table itself, since items() would not show a row stored under owner 9.
    QCOMPARE(scalar("SELECT COUNT(*) FROM t_item"), 2);
}

// An update sent as its key, parent and changed cells: stored as a whole row's update would be, its
// unchanged cells as stored for the hooks (the before-hook reads "Name"), its parent checked (the stored
// one when not sent), and refused as stale when its changed cell no longer holds the value read.
void tst_PacketWriter::sparseUpdates_data() {
    // Fields: 0 id_Item, 1 id_Owner, 6 Name, 7 Qty.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QVector<ChangedCell>>("cells");
    QTest::addColumn<QString>("refusal"); // empty: stored
    // The usual update: item 1 under owner 1, with Qty going from 1 to 5. A case changes either
    // the table beforehand or the cells sent.
    const QVector<ChangedCell> qty{carried(0, Value(1)), carried(1, Value(1)),
                                   changedFrom(7, Value(1), Value(5))};
    QTest::newRow("stored") << QString() << qty << QString();
    // The writer has to find the owner in the table; the history check at the end, which expects
    // owner 1, proves that the hooks received it.
    QTest::newRow("without its parent, under the stored one")
        << QString() << QVector<ChangedCell>{carried(0, Value(1)), changedFrom(7, Value(1), Value(5))}
        << QString();
    QTest::newRow("changed meanwhile") << "UPDATE t_item SET Qty = 2 WHERE id_Item = 1" << qty
                                       << "Запись изменена или удалена другим пользователем: изменено «Qty»";
    // Qty still holds the old value 1, so it is the carried parent, 1 against the stored 2, that
    // makes the row stale.
    QTest::newRow("moved to another parent meanwhile")
        << "UPDATE t_item SET id_Owner = 2 WHERE id_Item = 1" << qty
        << "Запись изменена или удалена другим пользователем: изменено «Владелец»";
    QTest::newRow("deleted meanwhile") << "DELETE FROM t_item WHERE id_Item = 1" << qty
                                       << "Запись изменена или удалена другим пользователем: запись удалена";
    // The forbidden name is put straight into the table and never sent, so the hook can refuse
    // only if it is given the stored cell.
    QTest::newRow("a hook reads an unchanged cell as stored")
        << "UPDATE t_item SET Name = '" + refusedName() + "' WHERE id_Item = 1" << qty << "Имя запрещено";
    // The stored owner is made 9 as well, so the sent parent matches it and the refusal comes from
    // the rights check, not from a conflict.
    QTest::newRow("a forbidden parent sent")
        << "UPDATE t_item SET id_Owner = 9 WHERE id_Item = 1"
        << QVector<ChangedCell>{carried(0, Value(1)), carried(1, Value(9)),
                                changedFrom(7, Value(1), Value(5))}
        << "Нет прав на владельца 9";
    // Leaving the parent out must not get round the check: the stored owner 9 is checked in its
    // place.
    QTest::newRow("a forbidden parent stored, not sent")
        << "UPDATE t_item SET id_Owner = 9 WHERE id_Item = 1"
        << QVector<ChangedCell>{carried(0, Value(1)), changedFrom(7, Value(1), Value(5))}
        << "Нет прав на владельца 9";
    QTest::newRow("a joined name changed")
        << QString() << QVector<ChangedCell>{carried(0, Value(1)), changedFrom(8, Value("Склад"), Value("x"))}
        << "Поле \"OwnerName\" нельзя изменить";
}

void tst_PacketWriter::sparseUpdates() {
    QFETCH(QString, meanwhile);
    QFETCH(QVector<ChangedCell>, cells);
    QFETCH(QString, refusal);
    // Only its field list is used, to give meaning to the cell indexes; the old values come from
    // the test case.
    const DataPacket p = items();
    if (!meanwhile.isEmpty())
        m_server->execute(meanwhile);
    // The whole-row values and the changed flags stay empty: the cells are all that the server
    // gets.
    RowChange c;
    c.kind = RowChange::Kind::Modify;
    c.cells.append(cells.constData(), cells.size());
    const ApplyResult r = apply(p.fields, {c});
    if (refusal.isEmpty()) {
        QVERIFY2(r.ok(), qPrintable(r.errors.value(0).message));
        // Stored as sent: nothing of the row comes back.
        QCOMPARE(r.applied, QVector<Row>{Row()});
        QCOMPARE(scalar("SELECT Qty FROM t_item WHERE id_Item = 1"), 5);
        QCOMPARE(m_server->scalar("SELECT Name FROM t_item WHERE id_Item = 1"), Value("Первый"));
        QCOMPARE(scalar("SELECT id_Owner FROM t_hist WHERE id_Item = 1"), 1);
        return;
    }
    QCOMPARE(r.errors.size(), 1);
    QCOMPARE(r.errors[0].message, refusal);
    // Compared with "not 5" because the cases leave different states behind: Qty may be 1 or 2, or
    // the row may be gone.
    QVERIFY(scalar("SELECT Qty FROM t_item WHERE id_Item = 1") != 5);
    QCOMPARE(scalar("SELECT COUNT(*) FROM t_hist"), 0);
}

} // namespace tst_packetwriter

#include "tst_packetwriter.moc"
