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
#include "tests/server/RawPeer.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QRandomGenerator>
#include <QtTest>
#include <bit>
#include <sqlite3.h>

namespace tst_insertblock {

using namespace ravel;
using namespace ravel::server;

// Lines of an owner, a field of every kind: "Price" money the client sees as Float and "Total" as Currency
// (both kept in ten-thousandths), "Rate" a plain Float, "Name" a text of ten characters, "Data" bytes,
// "OwnerName" joined. "dsTestLines" has no hooks (its new rows are bound straight from the block);
// "dsTestHooked" stores the same rows through a before and an after hook (the block goes as changes);
// "dsTestNamed" has a before-hook that names the one field it acts on and an after-hook, "dsTestAfter" an
// after-hook alone (their updated rows that change no named field are bound from the block).
const QVector<SqlField>& lineFields() {
    static const QVector<SqlField> fields{{"id_Line", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                          {"id_Owner", FieldType::Integer, 0, FieldParent},
                                          {"Price", FieldType::Float, 0, 0},
                                          {"Total", FieldType::Currency, 0, 0},
                                          {"Rate", FieldType::Float, 0, 0},
                                          {"Day", FieldType::DateTime, 0, 0},
                                          {"Flag", FieldType::Boolean, 0, 0},
                                          {"Name", FieldType::String, 10, 0},
                                          {"Qty", FieldType::Integer, 0, 0},
                                          {"Data", FieldType::Bytes, 0, 0},
                                          {"OwnerName", FieldType::String, 50, FieldReadOnly}};
    return fields;
}

// What the before-hook of "dsTestHooked" saw of an update's cells, and the SELECTs reading them ran.
struct SeenByHook {
    bool watch = false;
    Row cells;
    int selects = -1;
};
SeenByHook g_seen;
const char* const SeenFields[] = {"Price", "Total", "Rate", "Day", "Flag", "Name", "Qty", "Data"};

int countSelects(unsigned, void* count, void*, void* sql) {
    if (QByteArray(static_cast<const char*>(sql)).trimmed().startsWith("SELECT"))
        ++*static_cast<int*>(count);
    return 0;
}

void addLines(ServiceRegistry& reg) {
    for (const char* name : {"dsTestLines", "dsTestHooked", "dsTestNamed", "dsTestAfter"}) {
        const QByteArray kind(name);
        const bool hooked = kind == "dsTestHooked";
        ProviderDef def = sqlProvider(
            name, lineFields(),
            "SELECT l.id_Line, l.id_Owner, l.Price_m4 / 10000.0, l.Total_m4, l.Rate, l.Day, l.Flag, l.Name, "
            "l.Qty, l.Data, o.Name FROM t_line l JOIN t_owner o ON o.id_Owner = l.id_Owner "
            "WHERE l.id_Owner = :id_Owner ORDER BY l.id_Line");
        PacketSpec spec;
        spec.table = "t_line";
        spec.fields = lineFields();
        spec.keyFields = {"id_Line"};
        spec.stampField = "id_Owner";
        spec.writable = {"Price", "Total", "Rate", "Day", "Flag", "Name", "Qty", "Data"};
        spec.columns = {{"Price", "Price_m4"}, {"Total", "Total_m4"}};
        spec.checkParent = [](Session& s, const Value& owner) {
            if (owner.toInt() == 9)
                throw ServerFault(QStringLiteral("Нет прав на владельца 9"));
            if (s.db().scalar("SELECT COUNT(*) FROM t_owner WHERE id_Owner = ?", {owner}).toInt() == 0)
                throw ServerFault(QStringLiteral("Владельца %1 нет").arg(owner.toInt()));
        };
        if (hooked) {
            spec.before = [](PacketRow& row) {
                if (g_seen.watch && row.kind() == RowChange::Kind::Modify) {
                    sqlite3* db = row.session().db().handle();
                    int selects = 0;
                    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, countSelects, &selects);
                    g_seen.cells.clear();
                    for (const char* field : SeenFields)
                        g_seen.cells.append(row.value(QString::fromLatin1(field)));
                    sqlite3_trace_v2(db, 0, nullptr, nullptr);
                    g_seen.selects = selects;
                }
                if (row.value("Name").toString() == QStringLiteral("запрет"))
                    row.refuse("Имя запрещено");
                // A hook setting a cell the user changed too.
                if (row.kind() == RowChange::Kind::Modify && row.value("Qty") == Value(13))
                    row.set("Rate", Value(0.75));
            };
            spec.after = [](PacketRow& row) {
                row.session().db().execute("INSERT INTO t_hist (id_Line, Name) VALUES (?, ?)",
                                           {row.key(), row.value("Name")});
            };
        }
        if (kind == "dsTestNamed") {
            spec.before = [](PacketRow& row) {
                if (!row.changed("Qty"))
                    return;
                if (row.value("Qty") == Value(7))
                    row.refuse("Количество 7 запрещено");
                if (row.value("Qty") == Value(13))
                    row.set("Rate", Value(0.75));
            };
            spec.beforeWhenChanged = {"Qty"};
        }
        if (kind == "dsTestNamed" || kind == "dsTestAfter")
            // Notes whether the row it follows wrote anything: a row stored from a block writes as a change does.
            spec.after = [](PacketRow& row) {
                row.session().db().execute(
                    "INSERT INTO t_hist (id_Line, Name) VALUES (?, ?)",
                    {row.key(), Value(row.value("Name").toString() + (row.writes() ? "" : " (без записи)"))});
            };
        def.apply = packetWriter(spec);
        reg.addProvider(def);
    }
}

// Each row as every field's cell: the same rows go once as changes, once as a block.
QVector<Row> sampleRows() {
    const DateTime day = DateTime::fromDate(2025, 3, 1, 10, 30);
    const QByteArray bytes("\0\1\xff", 3);
    return {
        // Every cell of its field's kind.
        {Value(), Value(1), Value(12.5), Value(Currency{1234567}), Value(0.25), Value(day), Value(true),
         Value("Гайка М8"), Value(3), Value(bytes), Value()},
        // Nulls, an empty text and empty bytes; a Null Boolean is stored false.
        {Value(), Value(1), Value(), Value(), Value(), Value(), Value(), Value(QString()), Value(),
         Value(QByteArray()), Value()},
        // Cells of other kinds, converted: money as the other kind, a whole number into a Float, an OLE
        // date, a Boolean as 1, a Cyrillic text cut to ten characters, digits into an integer, a text into
        // bytes.
        {Value(), Value(1), Value(Currency{123456}), Value(2.5), Value(3), Value(day.toOle()), Value(1),
         Value("Длинное название"), Value(" 42 "), Value("abc"), Value("Склад")},
        // A negative zero, a character outside the basic plane on the text's edge, the extremes.
        {Value(), Value(2), Value(-0.0), Value(Currency{-1}), Value(-0.0), Value(DateTime{DateTime::MinMs}),
         Value(false), Value(QStringLiteral("ключ \U0001D11E")), Value(std::numeric_limits<qint64>::max()),
         Value(QByteArray(1, '\0')), Value()},
        {Value(), Value(2), Value(1e-5), Value(Currency{0}), Value(1e300), Value(DateTime{DateTime::MaxMs}),
         Value(true), Value(QStringLiteral("девять букв")), Value(std::numeric_limits<qint64>::min()),
         Value(), Value()},
        // A text of ten characters in twenty bytes is not cut; one of eleven is.
        {Value(), Value(1), Value(), Value(), Value(), Value(), Value(true), Value("Шестерёнка"), Value(),
         Value(), Value()},
        {Value(), Value(1), Value(), Value(), Value(), Value(), Value(true), Value("Шестерёнки!"), Value(),
         Value(), Value()},
    };
}

QVector<FieldDef> defs() {
    QVector<FieldDef> out;
    for (const SqlField& f : lineFields())
        out.append({f.name, f.type, f.size, f.flags});
    return out;
}

ChangePacket asChanges(const QVector<Row>& rows) {
    ChangePacket p{defs(), {}, {}};
    for (const Row& row : rows) {
        RowChange& c = p.changes.emplace_back();
        c.kind = RowChange::Kind::Insert;
        c.newValues = row;
    }
    return p;
}

ChangePacket asBlock(const QVector<Row>& rows, const QVector<RowChange>& before = {}) {
    ChangePacket p{defs(), before, {}};
    p.inserts.setWidth(int(p.fields.size()));
    for (const Row& row : rows)
        for (const Value& v : row)
            p.inserts.append(v);
    return p;
}

// A Float to the bit, everything else as a value.
bool sameCell(const Value& a, const Value& b) {
    if (a.kind() != b.kind() || !(a == b))
        return false;
    return a.kind() != Value::Kind::Float ||
           std::bit_cast<quint64>(a.asFloat()) == std::bit_cast<quint64>(b.asFloat());
}

QString differences(const Row& a, const Row& b, int skip = -1) {
    if (a.size() != b.size())
        return QStringLiteral("widths %1 and %2").arg(a.size()).arg(b.size());
    QStringList out;
    for (int i = 0; i < a.size(); ++i)
        if (i != skip && !sameCell(a[i], b[i]))
            out << QStringLiteral("cell %1: %2 vs %3").arg(i).arg(a[i].debugText(), b[i].debugText());
    return out.join(QStringLiteral("; "));
}

// What a save left: the refusal's change and message, or the server's fault, or "stored".
struct Outcome {
    QString text;
    ApplyResult result;
};

// A DataProvider of the connection that sends every change as a change of its own, as any provider but
// the connection does.
class Unpacked : public DataProvider {
public:
    explicit Unpacked(SocketConnection& c) : m_c(c) {}
    DataPacket openProvider(const QString& provider, Params& params) override {
        return m_c.openProvider(provider, params);
    }
    ApplyResult applyUpdates(const QString& provider, const Params& params, const ChangePacket& p) override {
        if (!p.inserts.isEmpty() || !p.updates.isEmpty())
            throw Error(QStringLiteral("a block reached the unpacked provider"));
        return m_c.applyUpdates(provider, params, p);
    }

private:
    SocketConnection& m_c;
};

class tst_InsertBlock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void blockStoresAndAnswersAsChangesDo_data();
    void blockStoresAndAnswersAsChangesDo();
    void refusedLineRollsTheWholeSaveBack_data();
    void refusedLineRollsTheWholeSaveBack();
    void datasetSavedAsABlockEndsAsOneSavedRowByRow();
    void hookReadsAnUpdatesStoredRowOnce();
    void malformedBlockStoresNothing_data();
    void malformedBlockStoresNothing();
    void updateBlockStoresAndAnswersAsChangesDo_data();
    void updateBlockStoresAndAnswersAsChangesDo();
    void refusedUpdateInABlockRollsTheWholeSaveBack_data();
    void refusedUpdateInABlockRollsTheWholeSaveBack();
    void staleLineBoundFromTheBlockIsRefused_data();
    void staleLineBoundFromTheBlockIsRefused();
    void datasetUpdatesSavedAsABlockEndAsOnesSavedRowByRow();
    void malformedUpdateBlockStoresNothing_data();
    void malformedUpdateBlockStoresNothing();
    void randomUpdateBlocksEndAsTheirChanges();

private:
    Outcome save(const QString& provider, const ChangePacket& p);
    QVector<Row> stored(qint64 fromId) const;
    /// The lines are as they were before a refused save, and no after-hook wrote history.
    bool nothingStoredSince(const QVector<Row>& before) const;
    qint64 lastId() const { return m_server->scalar("SELECT COALESCE(MAX(id_Line), 0) FROM t_line").toInt(); }

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_conn;
};

void tst_InsertBlock::init() {
    m_server = std::make_unique<test::TestServer>(addLines);
    m_server->exec(
        "CREATE TABLE t_owner (id_Owner INTEGER PRIMARY KEY, Name TEXT);"
        "CREATE TABLE t_line (id_Line INTEGER PRIMARY KEY AUTOINCREMENT, id_Owner INTEGER NOT NULL, "
        "Price_m4 INTEGER, Total_m4 INTEGER, Rate REAL, Day INTEGER, Flag INTEGER NOT NULL, "
        "Name TEXT, Qty INTEGER, Data BLOB);"
        "CREATE TABLE t_hist (id_Hist INTEGER PRIMARY KEY, id_Line INTEGER, Name TEXT);"
        "INSERT INTO t_owner VALUES (1, 'Склад'), (2, 'Магазин'), (9, 'Чужой');"
        "INSERT INTO t_line (id_Owner, Flag, Name) VALUES (1, 0, 'Первая'), (1, 0, 'Вторая');");
    m_conn = std::make_unique<SocketConnection>(names::MainObject);
    m_server->configure(*m_conn);
    m_conn->open();
    QCOMPARE(m_conn->call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
}

void tst_InsertBlock::cleanup() {
    m_conn.reset();
    m_server.reset();
}

Outcome tst_InsertBlock::save(const QString& provider, const ChangePacket& p) {
    Outcome o;
    try {
        o.result = m_conn->applyUpdates(provider, {{"@id_Owner", Value(1)}}, p);
    } catch (const Error& e) {
        o.text = QStringLiteral("fault: ") + e.message();
        return o;
    }
    o.text =
        o.result.ok()
            ? QStringLiteral("stored")
            : QStringLiteral("change %1: %2").arg(o.result.errors[0].change).arg(o.result.errors[0].message);
    return o;
}

// The stored lines from an id on, every column with its storage class, the key left out.
QVector<Row> tst_InsertBlock::stored(qint64 fromId) const {
    Database db;
    db.open(m_server->dbPath());
    return db.query("SELECT id_Owner, typeof(Price_m4), Price_m4, typeof(Total_m4), Total_m4, typeof(Rate), "
                    "Rate, typeof(Day), Day, Flag, typeof(Name), Name, typeof(Qty), Qty, typeof(Data), Data "
                    "FROM t_line WHERE id_Line > ? ORDER BY id_Line",
                    {fromId});
}

bool tst_InsertBlock::nothingStoredSince(const QVector<Row>& before) const {
    const QVector<Row> after = stored(0);
    if (after.size() != before.size())
        return false;
    for (int i = 0; i < before.size(); ++i)
        if (!differences(before[i], after[i]).isEmpty()) {
            qWarning("%s", qPrintable(differences(before[i], after[i])));
            return false;
        }
    return m_server->scalar("SELECT COUNT(*) FROM t_hist").toInt() == 0;
}

// Saved as a block, the rows are stored and answered cell for cell as the same rows saved as changes: the
// lines' every cell and storage class, each answer as the client takes it (its new key, a row stored
// otherwise than sent), with the hooks' and without.
void tst_InsertBlock::blockStoresAndAnswersAsChangesDo_data() {
    QTest::addColumn<QString>("provider");
    QTest::newRow("bound straight from the block") << "dsTestLines";
    QTest::newRow("through the hooks") << "dsTestHooked";
}

void tst_InsertBlock::blockStoresAndAnswersAsChangesDo() {
    QFETCH(QString, provider);
    const QVector<Row> rows = sampleRows();
    const qint64 start = lastId();
    const Outcome old = save(provider, asChanges(rows));
    QCOMPARE(old.text, QStringLiteral("stored"));
    const qint64 middle = lastId();
    const Outcome packed = save(provider, asBlock(rows));
    QCOMPARE(packed.text, QStringLiteral("stored"));
    QCOMPARE(lastId() - middle, qint64(rows.size()));

    QVector<Row> before = stored(start);
    const QVector<Row> after = stored(middle);
    before.resize(rows.size());
    QCOMPARE(after.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY2(differences(before[i], after[i]).isEmpty(),
                 qPrintable(QStringLiteral("line %1: %2").arg(i).arg(differences(before[i], after[i]))));
    // The cut text, the false for a Null Boolean and the converted cells answered as stored; each row's
    // key its own.
    const ChangePacket sent = asChanges(rows);
    for (int i = 0; i < rows.size(); ++i) {
        const Row a = old.result.storedRow(i, sent.changes[i]);
        const Row b = packed.result.storedRow(i, sent.changes[i]);
        QVERIFY2(differences(a, b, 0).isEmpty(),
                 qPrintable(QStringLiteral("answer %1: %2").arg(i).arg(differences(a, b, 0))));
        QCOMPARE(a[0].toInt(), start + 1 + i);
        QCOMPARE(b[0].toInt(), middle + 1 + i);
    }
    QCOMPARE(old.result.storedRow(2, sent.changes[2])[7], Value("Длинное на"));
    QCOMPARE(old.result.storedRow(1, sent.changes[1])[6], Value(false));
    if (provider == QLatin1String("dsTestHooked"))
        QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM t_hist").toInt(), 2 * rows.size());
}

// A line refused anywhere in the block (a cell not of its field, a parent not allowed or missing, a date
// past the range, a hook's refusal) refuses the save with the message and change number the same line
// gets as a change, and nothing of the save stays: not the lines before it, nor an update sent with it.
void tst_InsertBlock::refusedLineRollsTheWholeSaveBack_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("field");
    QTest::addColumn<Value>("cell");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("text into an integer") << "dsTestLines" << 8 << Value("пять") << "не целое число";
    QTest::newRow("fraction into an integer") << "dsTestLines" << 8 << Value(2.5) << "не целое число";
    QTest::newRow("text into money") << "dsTestLines" << 2 << Value("много") << "не число";
    QTest::newRow("text into a date") << "dsTestLines" << 5 << Value("завтра") << "не дата";
    QTest::newRow("date past the range")
        << "dsTestLines" << 5 << Value(DateTime{DateTime::MaxMs + 1}) << "fault: ";
    QTest::newRow("word into a Boolean") << "dsTestLines" << 6 << Value("да") << "не логическое значение";
    QTest::newRow("a number into bytes") << "dsTestLines" << 9 << Value(5) << "не двоичные данные";
    QTest::newRow("a parent not allowed") << "dsTestLines" << 1 << Value(9) << "Нет прав на владельца 9";
    QTest::newRow("a parent not allowed, as text")
        << "dsTestLines" << 1 << Value("9") << "Нет прав на владельца 9";
    QTest::newRow("a parent missing") << "dsTestLines" << 1 << Value(5) << "Владельца 5 нет";
    QTest::newRow("no parent") << "dsTestLines" << 1 << Value() << "change 3";
    QTest::newRow("a hook's refusal") << "dsTestHooked" << 7 << Value("запрет") << "Имя запрещено";
}

void tst_InsertBlock::refusedLineRollsTheWholeSaveBack() {
    QFETCH(QString, provider);
    QFETCH(int, field);
    QFETCH(Value, cell);
    QFETCH(QString, refusal);
    QVector<Row> rows = sampleRows().mid(0, 4);
    rows[2][field] = cell;
    // An update of the line stored before, sent ahead of the new ones.
    Params params{{"@id_Owner", Value(1)}};
    const DataPacket read = m_conn->openProvider(provider, params);
    QCOMPARE(read.rows.size(), 2);
    RowChange update;
    update.kind = RowChange::Kind::Modify;
    update.oldValues = read.rows[0];
    update.newValues = read.rows[0];
    update.newValues[8] = Value(77);
    update.changed = QVector<bool>(update.newValues.size(), false);
    update.changed[8] = true;

    ChangePacket changes = asChanges(rows);
    changes.changes.prepend(update);
    const qint64 start = lastId();
    const Outcome old = save(provider, changes);
    const Outcome packed = save(provider, asBlock(rows, {update}));
    QVERIFY2(old.text.contains(refusal), qPrintable(old.text));
    QCOMPARE(packed.text, old.text);
    QCOMPARE(lastId(), start);
    QVERIFY(m_server->scalar("SELECT Qty FROM t_line WHERE id_Line = 1").isNull());
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM t_hist").toInt(), 0);
}

// A dataset of new lines saved over the connection (its new rows as a block) ends as the same dataset
// saved through a provider that sends them row by row: every cell the user sees, each new key in its row,
// the change log merged; and the stored lines are the same.
void tst_InsertBlock::datasetSavedAsABlockEndsAsOneSavedRowByRow() {
    Unpacked unpacked(*m_conn);
    // The rows a dataset holds as the user typed them (the cut texts and converted cells aside).
    QVector<Row> rows = sampleRows();
    rows.remove(6);
    rows.remove(2);
    // Both opened before either saves, each editing a line of its own.
    const auto fill = [&](ClientDataSet& ds, DataProvider* provider, int line) {
        ds.setProvider(provider, QStringLiteral("dsTestLines"));
        ds.setParam("@id_Owner", Value(1));
        ds.open();
        // An edit of a line read goes too.
        ds.first();
        if (line == 2)
            ds.next();
        ds.edit();
        ds.fieldByName("Qty")->setValue(Value(line * 10));
        ds.post();
        for (const Row& row : rows) {
            ds.append();
            for (int i = 1; i < row.size() - 1; ++i)
                ds.field(i)->setValue(row[i]);
            ds.post();
        }
    };
    ClientDataSet byRow;
    fill(byRow, &unpacked, 1);
    ClientDataSet packed;
    fill(packed, m_conn.get(), 2);
    const qint64 start = lastId();
    QCOMPARE(byRow.applyUpdates(), 0);
    const qint64 middle = lastId();
    QCOMPARE(packed.delta(true).inserts.rows(), qsizetype(rows.size()));
    // The edit of a line read goes as a block of updates of its own.
    QCOMPARE(packed.delta(true).changes.size(), 0);
    QCOMPARE(packed.delta(true).updates.rows(), 1);
    QCOMPARE(packed.applyUpdates(), 0);
    QCOMPARE(lastId() - middle, qint64(rows.size()));

    QCOMPARE(packed.changeCount(), 0);
    QCOMPARE(packed.recordCount(), byRow.recordCount());
    byRow.first();
    packed.first();
    for (int r = 0; r < byRow.recordCount(); ++r, byRow.next(), packed.next()) {
        Row a;
        Row b;
        for (int i = 0; i < byRow.fieldCount(); ++i) {
            a.append(byRow.field(i)->value());
            b.append(packed.field(i)->value());
        }
        if (r < 2) {
            QCOMPARE(a[8], r == 0 ? Value(10) : Value());
            QCOMPARE(b[8], r == 1 ? Value(20) : Value());
            continue;
        }
        QVERIFY2(differences(a, b, 0).isEmpty(),
                 qPrintable(QStringLiteral("row %1: %2").arg(r).arg(differences(a, b, 0))));
        QCOMPARE(a[0].toInt(), start + r - 1);
        QCOMPARE(b[0].toInt(), middle + r - 1);
    }
    QVector<Row> before = stored(start);
    before.resize(rows.size());
    const QVector<Row> after = stored(middle);
    QCOMPARE(after.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY2(differences(before[i], after[i]).isEmpty(), qPrintable(differences(before[i], after[i])));
}

// A hook asking for the cells an update sent by its key, parent and changed cell did not carry gets them
// as stored, read with one SELECT of the row however many it asks for; the changed cell as sent.
void tst_InsertBlock::hookReadsAnUpdatesStoredRowOnce() {
    m_server->execute("UPDATE t_line SET Price_m4 = 15000, Total_m4 = 20000, Rate = 0.5, Day = 86400000, "
                      "Flag = 1, Name = 'Первая', Qty = 3, Data = x'0102' WHERE id_Line = 1");
    Params params{{"@id_Owner", Value(1)}};
    const DataPacket read = m_conn->openProvider("dsTestHooked", params);
    RowChange update;
    update.kind = RowChange::Kind::Modify;
    update.cells = {ChangedCell{0, Value(1), Value(), false}, ChangedCell{1, Value(1), Value(), false},
                    ChangedCell{8, Value(7), Value(3), true}};
    g_seen = SeenByHook{true, {}, -1};
    const Outcome o = save("dsTestHooked", ChangePacket{defs(), {update}, {}});
    g_seen.watch = false;
    QCOMPARE(o.text, QStringLiteral("stored"));
    QCOMPARE(g_seen.selects, 1);
    QCOMPARE(g_seen.cells.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const int at = read.fieldIndex(QString::fromLatin1(SeenFields[i]));
        const Value expected = i == 6 ? Value(7) : read.rows[0][at];
        QVERIFY2(sameCell(g_seen.cells[i], expected),
                 qPrintable(QStringLiteral("%1: %2 vs %3")
                                .arg(SeenFields[i], g_seen.cells[i].debugText(), expected.debugText())));
    }
    // The after-hook read the row as the update left it.
    QCOMPARE(m_server->scalar("SELECT Name FROM t_hist WHERE id_Line = 1"), Value("Первая"));
    QCOMPARE(m_server->scalar("SELECT Qty FROM t_line WHERE id_Line = 1"), Value(7));
}

// A block that is not rows of the packet's width, or holds a text that is not UTF-8, breaks the protocol:
// the server reads none of the request, stores nothing and drops the connection.
void tst_InsertBlock::malformedBlockStoresNothing_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("rows narrower than the fields") << 10 << QByteArray("ok");
    QTest::newRow("rows wider than the fields") << 12 << QByteArray("ok");
    QTest::newRow("a text not UTF-8") << 11 << QByteArray("\xc3\x28", 2);
}

void tst_InsertBlock::malformedBlockStoresNothing() {
    QFETCH(int, width);
    QFETCH(QByteArray, text);
    test::RawPeer peer(m_server->port());
    QVERIFY(peer.login("admin", "admin"));
    net::Request r;
    r.id = 50;
    r.op = net::RequestOp::Apply;
    r.object = names::MainObject;
    r.name = QStringLiteral("dsTestLines");
    r.params = {{"@id_Owner", Value(1)}};
    r.packet.fields = defs();
    r.packet.inserts.setWidth(width);
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < width; ++c) {
            if (c == 1)
                r.packet.inserts.append(Value(1));
            else if (c == 7)
                r.packet.inserts.appendUtf8(text.constData(), text.size());
            else
                r.packet.inserts.appendNull();
        }
    const qint64 start = lastId();
    peer.write(net::frameRequest(r));
    const net::Reply answer = peer.next();
    QCOMPARE(answer.kind, net::Reply::Kind::Error);
    QVERIFY(answer.errorMessage.isEmpty()); // the connection ended, unanswered
    QCOMPARE(lastId(), start);
    // The server serves others as before.
    Params params{{"@id_Owner", Value(1)}};
    QCOMPARE(m_conn->openProvider("dsTestLines", params).rows.size(), 2);
}

// Updates of the lines read, as the dataset makes them: the key and parent carried, the writable cells
// changed to those of the sample rows (one a line, in turn); numbers: only the Float "Rate" and the
// integer "Qty", one line's to 2.5 and 13 (the hook then sets its "Rate").
QVector<RowChange> updatesOf(const QVector<Row>& read, bool numbers = false) {
    QVector<Row> samples = sampleRows();
    samples[5][4] = Value(2.5);
    samples[5][8] = Value(13);
    QVector<RowChange> out;
    for (int i = 0; i < read.size(); ++i) {
        RowChange& c = out.emplace_back();
        c.kind = RowChange::Kind::Modify;
        c.cells = {ChangedCell{0, read[i][0], Value(), false}, ChangedCell{1, read[i][1], Value(), false}};
        for (int f = 2; f <= 9; ++f)
            if (!numbers || f == 4 || f == 8)
                c.cells.append(ChangedCell{f, samples[i % samples.size()][f], read[i][f], true});
    }
    return out;
}

ChangePacket asUpdateBlock(const QVector<RowChange>& updates, const QVector<RowChange>& before = {}) {
    ChangePacket p{defs(), before, {}};
    for (const RowChange& c : updates) {
        if (!p.updates.fits(c))
            throw Error(QStringLiteral("an update of another shape"));
        p.updates.append(c);
    }
    return p;
}

// Updated as a block, lines are stored and answered cell for cell as the same lines updated by sparse
// changes: every cell with its storage class (the cut texts, a Null Boolean stored false, the converted
// cells), each answer, with the hooks' (which read each block row as its update) and without.
// Numbers of their fields' kinds are bound straight from the block's cells; the sample's others (a Null, a
// whole number into a Float, digits as text) and a cell the hook set go through the same steps as a change.
void tst_InsertBlock::updateBlockStoresAndAnswersAsChangesDo_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("numbers");
    QTest::newRow("no hooks") << "dsTestLines" << false;
    QTest::newRow("a before and an after hook") << "dsTestHooked" << false;
    QTest::newRow("numbers, no hooks") << "dsTestLines" << true;
    QTest::newRow("numbers, a before and an after hook") << "dsTestHooked" << true;
}

void tst_InsertBlock::updateBlockStoresAndAnswersAsChangesDo() {
    QFETCH(QString, provider);
    QFETCH(bool, numbers);
    const int n = int(sampleRows().size());
    for (int i = 0; i < 2 * n; ++i)
        m_server->execute(
            "INSERT INTO t_line (id_Owner, Price_m4, Total_m4, Rate, Day, Flag, Name, Qty, Data) "
            "VALUES (1, ?, ?, ?, ?, 1, ?, ?, x'00')",
            {Value(10000 * (i % n)), Value(5 * (i % n)), Value(0.5 * (i % n)),
             Value(86400000 * qint64(i % n)), Value(QStringLiteral("Строка %1").arg(i % n)), Value(i % n)});
    Params params{{"@id_Owner", Value(1)}};
    const DataPacket read = m_conn->openProvider(provider, params);
    QCOMPARE(read.rows.size(), 2 + 2 * n);
    QVector<Row> first;
    QVector<Row> second;
    for (int i = 0; i < n; ++i) {
        first.append(read.rows[2 + i]);
        second.append(read.rows[2 + n + i]);
    }
    const Outcome old = save(provider, ChangePacket{defs(), updatesOf(first, numbers), {}});
    QCOMPARE(old.text, QStringLiteral("stored"));
    const Outcome packed = save(provider, asUpdateBlock(updatesOf(second, numbers)));
    QCOMPARE(packed.text, QStringLiteral("stored"));

    const QVector<Row> lines = stored(2);
    QCOMPARE(lines.size(), 2 * n);
    for (int i = 0; i < n; ++i)
        QVERIFY2(differences(lines[i], lines[n + i]).isEmpty(),
                 qPrintable(QStringLiteral("line %1: %2").arg(i).arg(differences(lines[i], lines[n + i]))));
    QCOMPARE(packed.result.applied.size(), n);
    QCOMPARE(packed.result.keys, old.result.keys);
    int answeredOtherwise = 0;
    for (int i = 0; i < n; ++i) {
        const Row& a = old.result.applied[i];
        const Row& b = packed.result.applied[i];
        QVERIFY2(differences(a, b).isEmpty(),
                 qPrintable(QStringLiteral("answer %1: %2").arg(i).arg(differences(a, b))));
        answeredOtherwise += a.isEmpty() ? 0 : 1;
    }
    if (!numbers) {
        QVERIFY(answeredOtherwise > 0);
        QCOMPARE(old.result.applied[2].value(7), Value("Длинное на"));
    } else if (provider == QLatin1String("dsTestHooked")) {
        QCOMPARE(packed.result.applied[5].value(4), Value(0.75));
        QCOMPARE(lines[n + 5][6], Value(0.75));
    }
    if (provider == QLatin1String("dsTestHooked"))
        QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM t_hist").toInt(), 2 * n);
}

// An updated line refused anywhere in the block (a cell not of its field, a field that may not change, a
// parent not allowed or missing or none, a date past the range, a line changed since it was read, a
// hook's refusal) refuses the save with the message and change number the same line gets as a change, and
// nothing of the save stays, not the change sent ahead of the block either.
void tst_InsertBlock::refusedUpdateInABlockRollsTheWholeSaveBack_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("asRead");
    QTest::addColumn<Value>("cell");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("numbers");
    QTest::newRow("text into an integer")
        << "dsTestLines" << 8 << false << Value("пять") << "не целое число" << false;
    QTest::newRow("text into money") << "dsTestLines" << 2 << false << Value("много") << "не число" << false;
    QTest::newRow("text into a date") << "dsTestLines" << 5 << false << Value("завтра") << "не дата" << false;
    QTest::newRow("date past the range")
        << "dsTestLines" << 5 << false << Value(DateTime{DateTime::MaxMs + 1}) << "fault: " << false;
    QTest::newRow("date as read past the range")
        << "dsTestLines" << 5 << true << Value(DateTime{DateTime::MinMs - 1}) << "fault: " << false;
    QTest::newRow("a number into bytes")
        << "dsTestLines" << 9 << false << Value(5) << "не двоичные данные" << false;
    QTest::newRow("a joined name changed")
        << "dsTestLines" << 10 << false << Value("Другой") << "Поле \"OwnerName\" нельзя изменить" << false;
    QTest::newRow("changed since read") << "dsTestLines" << 8 << true << Value(999) << "change 3" << false;
    QTest::newRow("a parent not allowed")
        << "dsTestLines" << 1 << false << Value(9) << "Нет прав на владельца 9" << false;
    QTest::newRow("a parent missing")
        << "dsTestLines" << 1 << false << Value(5) << "Владельца 5 нет" << false;
    QTest::newRow("no parent") << "dsTestLines" << 1 << false << Value() << "change 3" << false;
    QTest::newRow("a hook's refusal")
        << "dsTestHooked" << 7 << false << Value("запрет") << "Имя запрещено" << false;
    QTest::newRow("changed since read, hooked")
        << "dsTestHooked" << 8 << true << Value(999) << "change 3" << false;
    // Bound straight from the block.
    QTest::newRow("numbers: changed since read")
        << "dsTestLines" << 8 << true << Value(999) << "change 3" << true;
    QTest::newRow("numbers: a parent not allowed")
        << "dsTestLines" << 1 << false << Value(9) << "Нет прав на владельца 9" << true;
    QTest::newRow("numbers: a parent missing")
        << "dsTestHooked" << 1 << false << Value(5) << "Владельца 5 нет" << true;
    QTest::newRow("numbers: changed since read, hooked")
        << "dsTestHooked" << 4 << true << Value(0.5) << "change 3" << true;
}

void tst_InsertBlock::refusedUpdateInABlockRollsTheWholeSaveBack() {
    QFETCH(QString, provider);
    QFETCH(int, field);
    QFETCH(bool, asRead);
    QFETCH(Value, cell);
    QFETCH(QString, refusal);
    QFETCH(bool, numbers);
    for (int i = 0; i < 4; ++i)
        m_server->execute("INSERT INTO t_line (id_Owner, Flag, Name, Qty) VALUES (1, 0, ?, ?)",
                          {Value(QStringLiteral("Строка %1").arg(i)), Value(i)});
    Params params{{"@id_Owner", Value(1)}};
    const DataPacket read = m_conn->openProvider(provider, params);
    QCOMPARE(read.rows.size(), 6);
    // An update of the first line, sent ahead of the block of the four after the second.
    RowChange update;
    update.kind = RowChange::Kind::Modify;
    update.oldValues = read.rows[0];
    update.newValues = read.rows[0];
    update.newValues[8] = Value(77);
    update.changed = QVector<bool>(update.newValues.size(), false);
    update.changed[8] = true;
    QVector<Row> lines;
    for (int i = 2; i < 6; ++i)
        lines.append(read.rows[i]);
    QVector<RowChange> updates = updatesOf(lines, numbers);
    // Every line of the block changes the cell: its third line's is the one refused.
    for (int r = 0; r < updates.size(); ++r) {
        ChangedCells& cells = updates[r].cells;
        if (field == 10) {
            cells.append(ChangedCell{10, r == 2 ? cell : read.rows[2 + r][10], read.rows[2 + r][10], true});
            continue;
        }
        for (ChangedCell& c : cells)
            if (r == 2 && c.field == field)
                (asRead && field != 1 ? c.was : c.now) = cell;
    }
    const QVector<Row> before = stored(0);
    const Outcome old = save(provider, ChangePacket{defs(), QVector<RowChange>{update} + updates, {}});
    const Outcome packed = save(provider, asUpdateBlock(updates, {update}));
    QVERIFY2(old.text.contains(refusal), qPrintable(old.text));
    QCOMPARE(packed.text, old.text);
    QVERIFY(nothingStoredSince(before));
}

void tst_InsertBlock::staleLineBoundFromTheBlockIsRefused_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("stale");
    for (const char* provider : {"dsTestLines", "dsTestNamed", "dsTestAfter", "dsTestHooked"})
        for (const int stale : {0, 2})
            QTest::addRow("%s, line %d", provider, stale) << QString::fromLatin1(provider) << stale;
}

// A block of lines whose changed cells are all numbers of their fields' kinds (each line bound from the
// block's cells) with one line changed by someone since it was read: the save is refused at that line's
// change number naming the changed field, as the same updates sent as changes are, and nothing of it stays.
void tst_InsertBlock::staleLineBoundFromTheBlockIsRefused() {
    QFETCH(QString, provider);
    QFETCH(int, stale);
    for (int i = 0; i < 4; ++i)
        m_server->execute("INSERT INTO t_line (id_Owner, Flag, Name, Qty, Rate) VALUES (1, 0, ?, ?, ?)",
                          {Value(QStringLiteral("Строка %1").arg(i)), Value(i), Value(0.5 * i)});
    Params params{{"@id_Owner", Value(1)}};
    const DataPacket read = m_conn->openProvider(provider, params);
    QCOMPARE(read.rows.size(), 6);
    QVector<RowChange> updates;
    for (int i = 0; i < 4; ++i) {
        const Row& row = read.rows[2 + i];
        RowChange& c = updates.emplace_back();
        c.kind = RowChange::Kind::Modify;
        c.cells = {ChangedCell{0, row[0], Value(), false}, ChangedCell{1, row[1], Value(), false},
                   ChangedCell{4, Value(1.25 + i), row[4], true},
                   ChangedCell{8, Value(qint64(20 + i)), i == stale ? Value(999) : row[8], true}};
    }
    const QVector<Row> before = stored(0);
    const Outcome old = save(provider, ChangePacket{defs(), updates, {}});
    const Outcome packed = save(provider, asUpdateBlock(updates));
    // Named by what changed since: the quantity.
    QCOMPARE(old.text,
             QStringLiteral("change %1: %2").arg(stale).arg(fault::staleRow({QStringLiteral("Qty")})));
    QCOMPARE(packed.text, old.text);
    QVERIFY(nothingStoredSince(before));
}

// A dataset's edits of lines read, saved over the connection (the runs of updates of the same cells as
// blocks), end as the same edits saved through a provider that sends them row by row: the cells the user
// sees, the stored lines, the change log merged; an update of other cells, a new line and a deletion
// between them go as they went.
void tst_InsertBlock::datasetUpdatesSavedAsABlockEndAsOnesSavedRowByRow() {
    m_server->execute("INSERT INTO t_owner VALUES (3, 'Цех')");
    for (int i = 0; i < 14; ++i)
        m_server->execute("INSERT INTO t_line (id_Owner, Flag, Name, Qty, Price_m4) VALUES (?, 0, ?, ?, ?)",
                          {Value(i < 7 ? 2 : 3), Value(QStringLiteral("Строка %1").arg(i % 7)), Value(i % 7),
                           Value(10000 * (i % 7))});
    Unpacked unpacked(*m_conn);
    // Each opens the lines of an owner of its own and edits them alike.
    const auto edit = [&](ClientDataSet& ds, DataProvider* provider, int owner) {
        ds.setProvider(provider, QStringLiteral("dsTestLines"));
        ds.setParam("@id_Owner", Value(owner));
        ds.open();
        int r = 0;
        for (ds.first(); !ds.eof(); ds.next(), ++r) {
            if (r == 3)
                continue;
            ds.edit();
            if (r == 1) {
                ds.fieldByName("Name")->setValue(Value(QStringLiteral("Переименована длинно")));
            } else {
                ds.fieldByName("Qty")->setValue(Value(r * 10 + 1));
                ds.fieldByName("Price")->setValue(Value(r + 0.25));
            }
            ds.post();
        }
        ds.first();
        for (int i = 0; i < 3; ++i)
            ds.next();
        ds.deleteRecord();
        ds.append();
        ds.fieldByName("id_Owner")->setValue(Value(owner));
        ds.fieldByName("Name")->setValue(Value(QStringLiteral("Новая")));
        ds.fieldByName("Flag")->setValue(Value(true));
        ds.post();
    };
    ClientDataSet byRow;
    edit(byRow, &unpacked, 2);
    ClientDataSet packed;
    edit(packed, m_conn.get(), 3);
    const ChangePacket delta = packed.delta(true);
    // The first line's update and the renamed line's go as changes, and the deletion; the three updates
    // after it as a block, the new line as a block of its own.
    QCOMPARE(delta.changes.size(), 4);
    QCOMPARE(delta.updates.rows(), 3);
    QCOMPARE(delta.inserts.rows(), 1);
    QCOMPARE(byRow.applyUpdates(), 0);
    QCOMPARE(packed.applyUpdates(), 0);

    QCOMPARE(packed.changeCount(), 0);
    QCOMPARE(packed.recordCount(), byRow.recordCount());
    byRow.first();
    packed.first();
    for (int r = 0; r < byRow.recordCount(); ++r, byRow.next(), packed.next()) {
        Row a;
        Row b;
        // Not the key and the owner, which differ.
        for (int i = 2; i < byRow.fieldCount() - 1; ++i) {
            a.append(byRow.field(i)->value());
            b.append(packed.field(i)->value());
        }
        QVERIFY2(differences(a, b).isEmpty(),
                 qPrintable(QStringLiteral("row %1: %2").arg(r).arg(differences(a, b))));
    }
    Database db;
    db.open(m_server->dbPath());
    const auto lines = [&](int owner) {
        return db.query("SELECT typeof(Price_m4), Price_m4, typeof(Qty), Qty, Name, Flag FROM t_line "
                        "WHERE id_Owner = ? AND id_Line > 2 ORDER BY id_Line",
                        {owner});
    };
    const QVector<Row> a = lines(2);
    const QVector<Row> b = lines(3);
    QCOMPARE(a.size(), 7);
    QCOMPARE(b.size(), a.size());
    for (int i = 0; i < a.size(); ++i)
        QVERIFY2(differences(a[i], b[i]).isEmpty(), qPrintable(differences(a[i], b[i])));
}

// A block of updated lines that is not rows of its cells' width, has no rows, holds a text that is not
// UTF-8 or names a field outside the packet breaks the protocol: the server stores nothing and drops the
// connection.
void tst_InsertBlock::malformedUpdateBlockStoresNothing_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("field");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("rows narrower than the cells") << 3 << 2 << 7 << QByteArray("ok");
    QTest::newRow("rows wider than the cells") << 5 << 2 << 7 << QByteArray("ok");
    QTest::newRow("no rows") << 0 << 0 << 7 << QByteArray("ok");
    QTest::newRow("a text not UTF-8") << 4 << 2 << 7 << QByteArray("\xc3\x28", 2);
    QTest::newRow("a field outside the packet") << 4 << 2 << 11 << QByteArray("ok");
}

void tst_InsertBlock::malformedUpdateBlockStoresNothing() {
    QFETCH(int, width);
    QFETCH(int, rows);
    QFETCH(int, field);
    QFETCH(QByteArray, text);
    test::RawPeer peer(m_server->port());
    QVERIFY(peer.login("admin", "admin"));
    net::Request r;
    r.id = 50;
    r.op = net::RequestOp::Apply;
    r.object = names::MainObject;
    r.name = QStringLiteral("dsTestLines");
    r.params = {{"@id_Owner", Value(1)}};
    r.packet.fields = defs();
    // The key and the parent carried, a text changed: rows of four cells.
    r.packet.updates.shape = {{0, false}, {1, false}, {field, true}};
    r.packet.updates.cells = InsertBlock(width);
    for (int row = 0; row < std::max(rows, 1); ++row)
        for (int c = 0; c < std::max(width, 1); ++c) {
            if (c < 2)
                r.packet.updates.cells.append(Value(row == 0 && c == 0 ? 1 : c));
            else
                r.packet.updates.cells.appendUtf8(text.constData(), text.size());
        }
    const QString name = m_server->scalar("SELECT Name FROM t_line WHERE id_Line = 1").toString();
    peer.write(net::frameRequest(r));
    const net::Reply answer = peer.next();
    QCOMPARE(answer.kind, net::Reply::Kind::Error);
    QVERIFY(answer.errorMessage.isEmpty()); // the connection ended, unanswered
    QCOMPARE(m_server->scalar("SELECT Name FROM t_line WHERE id_Line = 1").toString(), name);
    Params params{{"@id_Owner", Value(1)}};
    QCOMPARE(m_conn->openProvider("dsTestLines", params).rows.size(), 2);
}

// Blocks of updates of random cells (numbers of their fields' kinds mostly, values of other kinds, a cell
// as read that is no longer stored, a parent not allowed, a field that may not change, rows of several
// parents, one not allowed and one missing among them) end as the same updates sent as changes, with
// every kind of hook: the same refusal and change number, or the same lines, answers and history.
void tst_InsertBlock::randomUpdateBlocksEndAsTheirChanges() {
    const QVector<Row> samples = sampleRows();
    const int n = 5;
    int storedSaves = 0;
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator g(seed);
        static const char* const providers[] = {"dsTestLines", "dsTestHooked", "dsTestNamed", "dsTestAfter"};
        const QString provider = QString::fromLatin1(providers[seed % 4]);
        m_server->exec("DELETE FROM t_line WHERE id_Line > 2; DELETE FROM t_hist;");
        for (int i = 0; i < 2 * n; ++i)
            m_server->execute("INSERT INTO t_line (id_Owner, Price_m4, Rate, Flag, Name, Qty) "
                              "VALUES (1, ?, ?, 1, ?, ?)",
                              {Value(10000 * (i % n)), Value(0.5 * (i % n)),
                               Value(QStringLiteral("Строка %1").arg(i % n)), Value(i % n)});
        Params params{{"@id_Owner", Value(1)}};
        DataPacket read = m_conn->openProvider(provider, params);
        QCOMPARE(read.rows.size(), 2 + 2 * n);
        if (seed % 3 == 0)
            for (int i = 0; i < n; ++i) {
                static const qint64 owners[] = {1, 1, 2, 2, 9, 5, 1};
                const Value owner(owners[g.bounded(7)]);
                for (const int r : {2 + i, 2 + n + i}) {
                    m_server->execute("UPDATE t_line SET id_Owner = ? WHERE id_Line = ?", {owner, read.rows[r][0]});
                    read.rows.setValue(r, 1, owner);
                }
            }
        QVector<int> fields;
        for (int f = 2; f <= 9; ++f)
            if (g.bounded(3) == 0 || ((f == 4 || f == 8) && g.bounded(2)))
                fields.append(f);
        if (g.bounded(12) == 0)
            fields.append(10);
        const bool parentChanged = g.bounded(15) == 0;
        // The same edits of each half's lines.
        QVector<QVector<ChangedCell>> edits(n);
        for (int i = 0; i < n; ++i) {
            const Row& was = read.rows[2 + i];
            for (const int f : fields) {
                Value now;
                switch (g.bounded(4)) {
                case 0:
                    now = samples[g.bounded(quint32(samples.size()))][f];
                    break;
                default:
                    now = f == 8             ? Value(qint64(g.bounded(20)))
                          : f == 4 || f == 2 ? Value(0.25 * g.bounded(9))
                                             : was[f];
                    if (f == 8 && g.bounded(10) == 0)
                        now = Value(13);
                }
                Value before = was[f];
                if (g.bounded(25) == 0)
                    before = f == 8 ? Value(999) : Value(0.125);
                edits[i].append(ChangedCell{f, now, before, true});
            }
            if (parentChanged && i == 2)
                edits[i].prepend(ChangedCell{1, Value(qint64(g.bounded(3) == 0 ? 9 : 2)), Value(1), true});
        }
        const auto updates = [&](int from) {
            QVector<RowChange> out;
            for (int i = 0; i < n; ++i) {
                RowChange& c = out.emplace_back();
                c.kind = RowChange::Kind::Modify;
                const Row& row = read.rows[from + i];
                c.cells = {ChangedCell{0, row[0], Value(), false}};
                bool parent = false;
                for (const ChangedCell& e : edits[i])
                    parent = parent || e.field == 1;
                if (!parent)
                    c.cells.append(ChangedCell{1, row[1], Value(), false});
                for (const ChangedCell& e : edits[i]) {
                    ChangedCell cell = e;
                    if (e.field != 1 && sameCell(e.was, read.rows[2 + i][e.field]))
                        cell.was = row[e.field];
                    c.cells.append(cell);
                }
            }
            return out;
        };
        const QVector<RowChange> first = updates(2);
        const QVector<RowChange> second = updates(2 + n);
        // A row of another shape (its parent changed) goes as a change, the block split around it.
        ChangePacket block{defs(), {}, {}};
        for (const RowChange& c : second) {
            if (!block.updates.fits(c))
                block.expandUpdates();
            if (block.updates.fits(c))
                block.updates.append(c);
            else
                block.changes.append(c);
        }
        const Outcome old = save(provider, ChangePacket{defs(), first, {}});
        const int histAfterOld = m_server->scalar("SELECT COUNT(*) FROM t_hist").toInt();
        const Outcome packed = save(provider, block);
        const QString where = QStringLiteral("seed %1 (%2)").arg(seed).arg(provider);
        QVERIFY2(packed.text == old.text, qPrintable(where + ": " + old.text + " / " + packed.text));
        if (old.text != QStringLiteral("stored"))
            continue;
        ++storedSaves;
        QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM t_hist").toInt(), 2 * histAfterOld);
        // The after-hook read each row's name as stored, whichever way the row came.
        const auto history = [&](const char* half) {
            return m_server->scalar(QStringLiteral("SELECT group_concat(Name, '|') FROM (SELECT Name FROM t_hist "
                                                   "WHERE id_Hist %1 ? ORDER BY Name)")
                                        .arg(QLatin1String(half)),
                                    {m_server->scalar("SELECT MIN(id_Hist) FROM t_hist").toInt() + histAfterOld});
        };
        QCOMPARE(history(">="), history("<"));
        const QVector<Row> lines = stored(2);
        for (int i = 0; i < n; ++i) {
            QVERIFY2(differences(lines[i], lines[n + i]).isEmpty(),
                     qPrintable(where + QStringLiteral(" line %1: ").arg(i) +
                                differences(lines[i], lines[n + i])));
            QVERIFY2(differences(old.result.applied[i], packed.result.applied[i]).isEmpty(),
                     qPrintable(where + QStringLiteral(" answer %1: ").arg(i) +
                                differences(old.result.applied[i], packed.result.applied[i])));
        }
        QCOMPARE(packed.result.keys, old.result.keys);
    }
    QVERIFY(storedSaves > 20);
}

RAVEL_TEST_GUILESS_MAIN(tst_InsertBlock)

} // namespace tst_insertblock

#include "tst_insertblock.moc"
