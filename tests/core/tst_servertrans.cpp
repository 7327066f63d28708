/*
 * Tests the helpers that save, reload and copy the rows of a ClientDataSet, the texts that
 * describe a user's changes, and the guard that wraps saves in a server transaction. The dataset
 * tests run against FakeProvider, which answers a fixed packet and records each open and send, so
 * they can check what would have gone to a server. The transaction tests use a real TestServer and
 * read the tables back afterwards. In both, rows are entered in a dataset, ApplyDataSet stamps
 * them with the parent's id and sends the change log, and the log is emptied only when the send is
 * accepted.
 */
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/ServerTrans.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/packets/PacketWriter.h"
#include "tests/support/DmFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <exception>
#include <utility>

namespace tst_servertrans {

using namespace ravel;

// A provider that answers a fixed packet and records what the client sends.
class FakeProvider : public DataProvider {
public:
    // Tests may change the packet between opens; the next reopen then sees the new rows, as if the
    // server's data had moved on.
    DataPacket packet;
    QVector<Params> opens;
    QVector<ChangePacket> applied;
    // Serves as a template for each send: put an error in it and every later send is refused until
    // it is removed.
    ApplyResult answer;
    std::exception_ptr failure; // thrown by the next send

    DataPacket openProvider(const QString&, Params& params) override {
        // The parameters are recorded before the rows are chosen, so a test can read from the last
        // entry which parent a helper asked for.
        opens.append(params);
        // A parent that matches nothing gives the columns without rows.
        const Value parent = paramValue(params, "@id_oper");
        const Value project = paramValue(params, "@id_Project");
        if ((!parent.isNull() && parent.toInt() < 0) || project.toInt() == -888)
            return DataPacket{packet.fields, {}};
        return packet;
    }
    ApplyResult applyUpdates(const QString&, const Params&, const ChangePacket& changes) override {
        // Recorded before a failure is thrown, so a send that fails still counts in applied.
        applied.append(changes);
        // The exchange clears the failure before it is thrown, so one failure hits one send and
        // the next goes through.
        if (failure)
            std::rethrow_exception(std::exchange(failure, nullptr));
        ApplyResult r = answer;
        // An accepted send echoes the new values of each change, one row per change in the same
        // order. No key is made up, so a row sent with a null id_Line comes back with a null one.
        if (r.ok())
            for (const RowChange& c : changes.changes)
                r.applied.append(c.newValues);
        return r;
    }
};

// Three lines of document 10, with keys 1 to 3 that equal their record numbers. Tests that stamp
// use other ids, such as 77, so a stamped row can be told from an untouched one.
DataPacket linesPacket() {
    DataPacket p;
    p.fields = {{"id_Line", FieldType::Integer, 0, FieldKey},
                {"id_Doc", FieldType::Integer},
                {"Name", FieldType::String, 50},
                {"Amount", FieldType::Float}};
    p.rows = {{Value(1), Value(10), Value("a"), Value(1.5)},
              {Value(2), Value(10), Value("b"), Value(2.5)},
              {Value(3), Value(10), Value("c"), Value(3.5)}};
    return p;
}

// Collects one field from every change of a sent packet, in sending order, so a comparison with
// {77, 77} checks both the number of rows and their stamps. A name the packet lacks leaves the
// index at -1 and yields the default value for each change, not an empty list.
QVector<qint64> column(const ChangePacket& p, const QString& name) {
    int at = -1;
    for (int i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name == name)
            at = i;
    QVector<qint64> out;
    for (const RowChange& c : p.changes)
        out.append(c.newValues.value(at).toInt());
    return out;
}

// The server's test table: lines of a document, stamped with the document's id.
void addLinesProvider(server::ServiceRegistry& reg) {
    // The key is read-only for the client; the database assigns it at the insert and it returns to
    // the dataset with the applied row.
    const QVector<server::SqlField> fields = {{"id_Line", FieldType::Integer, 0, FieldKey | FieldReadOnly},
                                              {"id_Doc", FieldType::Integer, 0, 0},
                                              {"Name", FieldType::String, 50, 0}};
    server::ProviderDef def = server::sqlProvider(
        "dsTestLines", fields,
        "SELECT id_Line, id_Doc, Name FROM TestLines WHERE id_Doc = :id_Doc ORDER BY id_Line");
    server::PacketSpec spec;
    spec.table = "TestLines";
    spec.fields = fields;
    spec.keyFields = {"id_Line"};
    // The document's id reaches the table through the stamp and not as an ordinary column, which
    // is why only Name is listed as writable.
    spec.stampField = "id_Doc";
    spec.writable = {"Name"};
    def.apply = server::packetWriter(spec);
    reg.addProvider(def);
}

void createLinesTable(const test::TestServer& srv) {
    server::Database db;
    db.open(srv.dbPath());
    // NOT NULL on id_Doc backs the rule that a line cannot be stored without its document.
    db.exec("CREATE TABLE TestLines (id_Line INTEGER PRIMARY KEY, id_Doc INTEGER NOT NULL, Name TEXT)");
}

// Lines whose document is checked only at the commit, so that the server refuses the commit itself.
void createCheckedLinesTable(const test::TestServer& srv) {
    server::Database db;
    db.open(srv.dbPath());
    // Document 7 is the only parent. With the deferred reference a line of document 99 can be
    // inserted inside the transaction, and the violation surfaces only when the commit is tried.
    db.exec("CREATE TABLE TestDocs (id_Doc INTEGER PRIMARY KEY);"
            "INSERT INTO TestDocs (id_Doc) VALUES (7);"
            "CREATE TABLE TestLines (id_Line INTEGER PRIMARY KEY, id_Doc INTEGER NOT NULL "
            "REFERENCES TestDocs (id_Doc) DEFERRABLE INITIALLY DEFERRED, Name TEXT)");
}

class tst_ServerTrans : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valueText_data();
    void valueText();
    void changeLine_data();
    void changeLine();
    void logFieldChangeReportsTheEditsOfTheCurrentRow();

    void applyWithoutChangesDoesNotCallTheServer();
    void applyWithForceStampsAndSendsEvenAnEmptyLog();
    void applyOfStampedRowsResetsOnce();
    void applyStampsRowsTheFilterHidesAndKeepsTheFilter();
    void applyRefusedAnswersFalseAndKeepsTheLog();
    void applyFailureIsAnswerOrRaised_data();
    void applyFailureIsAnswerOrRaised();

    void reopenKeepsTheRecordByKey();
    void reopenOfAClosedDataSetStaysOnTheFirstRow();
    void reloadKeepingRowsMakesTheRowsNew();
    void reloadKeepingRowsOfAnEmptyDataSet();
    void copyWareLinesKeepsOnlyTheCopiedFields();
    void copyExtDataEmptiesTheLogAndAppends();

    void transactionCommitsAndRollsBackChangePackets();
    void refusedCommitIsRolledBackByTheGuard();
    void filterObjectTransactionsBeginTheirOwnWay();
    void failingRollbackDoesNotHideTheFirstError();
};

void tst_ServerTrans::valueText_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("null quoted") << Value() << true << "0.00"
                                 << "\"не задано\"";
    QTest::newRow("blank text") << Value("   ") << false << "0.00"
                                << "не задано";
    QTest::newRow("true unquoted") << Value(true) << false << ""
                                   << "Да";
    QTest::newRow("false quoted") << Value(false) << true << ""
                                  << "\"Нет\"";
    // Quoting is asked for here and still does not appear: numbers take the format, while texts,
    // dates, booleans and the null text take the quotes.
    QTest::newRow("integer in format, never quoted") << Value(3) << true << "0.00" << test::shown("3.00");
    QTest::newRow("float in format") << Value(2.5) << true << "0.00" << test::shown("2.50");
    // Currency is built from ten-thousandths, so 12345 is 1.2345 and the format cuts it to 1.23.
    QTest::newRow("currency") << Value(Currency{12345}) << true << "0.00" << test::shown("1.23");
    QTest::newRow("text trimmed and quoted") << Value("  abc ") << true << "0.00"
                                             << "\"abc\"";
    QTest::newRow("date as text") << Value(DateTime::fromDate(2024, 3, 5)) << true << ""
                                  << "\"05.03.2024\"";
}

void tst_ServerTrans::valueText() {
    QFETCH(Value, value);
    QFETCH(bool, quoted);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(ValueText(value, quoted, format), text);
}

void tst_ServerTrans::changeLine_data() {
    QTest::addColumn<Value>("oldValue");
    QTest::addColumn<Value>("newValue");
    QTest::addColumn<bool>("showValues");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("null to empty text: nothing") << Value() << Value("") << true << QStringList{};
    // Values of different types count as equal when they read the same, so an editor that turns 5
    // into "5" leaves no line.
    QTest::newRow("integer 5 to text 5: nothing") << Value(5) << Value("5") << true << QStringList{};
    QTest::newRow("only blanks differ: nothing") << Value("x ") << Value(" x") << true << QStringList{};
    QTest::newRow("null to text") << Value() << Value("Новое") << true
                                  << QStringList{"изменено Имя: \"не задано\" -> \"Новое\""};
    // Old and new value may differ in type; both go through the same format, so the float 1.5 and
    // the integer 2 read 1.50 and 2.00.
    QTest::newRow("numbers formatted")
        << Value(1.5) << Value(2) << true
        << QStringList{"изменено Имя: " + test::shown("1.50") + " -> " + test::shown("2.00")};
    QTest::newRow("boolean") << Value(false) << Value(true) << true
                             << QStringList{"изменено Имя: \"Нет\" -> \"Да\""};
    QTest::newRow("without values") << Value("a") << Value("b") << false << QStringList{"изменено Имя"};
    // What loading and the controls write into a field the server sent empty is no change of the user's.
    QTest::newRow("null to integer 0: nothing") << Value() << Value(0) << false << QStringList{};
    QTest::newRow("null to float 0: nothing") << Value() << Value(0.0) << true << QStringList{};
    QTest::newRow("null to money 0: nothing") << Value() << Value(Currency{0}) << true << QStringList{};
    QTest::newRow("null to No: nothing") << Value() << Value(false) << true << QStringList{};
    QTest::newRow("null to 1") << Value() << Value(1) << false << QStringList{"изменено Имя"};
    QTest::newRow("null to Yes") << Value() << Value(true) << true
                                 << QStringList{"изменено Имя: \"не задано\" -> \"Да\""};
    // The zero rule works in one direction only: null to 0 is silent, but clearing a 0 that was
    // there is a change and is reported.
    QTest::newRow("0 to null") << Value(0) << Value() << true
                               << QStringList{"изменено Имя: " + test::shown("0.00") + " -> \"не задано\""};
    QTest::newRow("0 to 1") << Value(0) << Value(1) << false << QStringList{"изменено Имя"};
}

void tst_ServerTrans::changeLine() {
    QFETCH(Value, oldValue);
    QFETCH(Value, newValue);
    QFETCH(bool, showValues);
    QFETCH(QStringList, lines);
    // ChangeLine adds its text to the caller's list, so "nothing" is checked as a list that stays
    // empty.
    QStringList list;
    ChangeLine(oldValue, newValue, "Имя", list, showValues, "0.00");
    QCOMPARE(list, lines);
}

void tst_ServerTrans::logFieldChangeReportsTheEditsOfTheCurrentRow() {
    ClientDataSet ds;
    ds.setData(linesPacket());
    QStringList list;
    LogFieldChange(ds, "Name", "Название", list, true, "0.00");
    QVERIFY(list.isEmpty()); // no pending changes

    // Record 2 starts as "b" with 2.5, which are the old values expected in the lines below; the
    // posted edit supplies the new ones.
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName("Name")->setValue("bb");
    ds.fieldByName("Amount")->setValue(4.0);
    ds.post();
    // The lines come out in the order of the calls, not of the edits: Amount is asked for first
    // although Name was edited first. The untouched id_Doc and the unknown field add nothing and
    // raise nothing.
    LogFieldChange(ds, "Amount", "Сумма", list, true, "0.00");
    LogFieldChange(ds, "Name", "Название", list, true, "0.00");
    LogFieldChange(ds, "id_Doc", "Документ", list, true, "0.00");
    LogFieldChange(ds, "NoSuchField", "Нет", list, true, "0.00");
    QCOMPARE(list, (QStringList{"изменено Сумма: " + test::shown("2.50") + " -> " + test::shown("4.00"),
                                "изменено Название: \"b\" -> \"bb\""}));
}

void tst_ServerTrans::applyWithoutChangesDoesNotCallTheServer() {
    FakeProvider fake;
    fake.packet = linesPacket();
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    ds.open();
    // Nothing to send counts as success. The row keeps document 10, so without force and without
    // pending rows the stamping is skipped as well.
    QVERIFY(ApplyDataSet(ds, "id_Doc", 77, false));
    QVERIFY(fake.applied.isEmpty());
    QCOMPARE(ds.fieldByName("id_Doc")->asInteger(), 10);
}

void tst_ServerTrans::applyWithForceStampsAndSendsEvenAnEmptyLog() {
    FakeProvider fake;
    // Columns without rows give an open dataset to append to, as for a document that has just been
    // created.
    fake.packet = DataPacket{linesPacket().fields, {}};
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    ds.open();
    QVERIFY(ApplyDataSet(ds, "id_Doc", 77, true));
    QCOMPARE(fake.applied.size(), 1);
    // Force makes the call happen even with zero changes, so the server is reached although no
    // line was edited.
    QVERIFY(fake.applied[0].changes.isEmpty());

    // Lines entered before their document existed receive its new id; the edit in progress is posted.
    ds.append();
    ds.fieldByName("Name")->setValue("x");
    ds.post();
    ds.append();
    ds.fieldByName("Name")->setValue("y");
    // The second row is still being edited here. ApplyDataSet must post it before it stamps and
    // sends, or only one 77 would arrive.
    QVERIFY(ApplyDataSet(ds, "id_Doc", 77, true));
    QCOMPARE(column(fake.applied.last(), "id_Doc"), (QVector<qint64>{77, 77}));
    QCOMPARE(ds.changeCount(), 0);
}

// Catches every save of a saved parent rebuilding the lines' grids twice: the rows hold the key already, so
// nothing is stamped and only the applied change log's merge resets them; a new row is still stamped.
void tst_ServerTrans::applyOfStampedRowsResetsOnce() {
    FakeProvider fake;
    fake.packet = DataPacket{linesPacket().fields, {}};
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    ds.open();
    for (const char* name : {"a", "b"}) {
        ds.append();
        ds.fieldByName("Name")->setValue(name);
        ds.post();
    }
    // Prepares the starting state: both rows get the stamp 5 and, once accepted, are no longer
    // pending.
    QVERIFY(ApplyDataSet(ds, "id_Doc", 5, false));
    ds.first();
    ds.edit();
    ds.fieldByName("Name")->setValue("a2");
    ds.post();
    // The spy is attached after the preparation, so it counts only the resets of the next apply.
    QSignalSpy resets(&ds, &ClientDataSet::dataReset);
    QVERIFY(ApplyDataSet(ds, "id_Doc", 5, false));
    QCOMPARE(resets.count(), 1);
    // The current row survives the reset: it is still the edited first one.
    QCOMPARE(ds.fieldByName("Name")->asString(), QStringLiteral("a2"));
    ds.append();
    ds.fieldByName("Name")->setValue("c");
    ds.post();
    QVERIFY(ApplyDataSet(ds, "id_Doc", 5, false));
    // Only the new row is in the last packet, because the two earlier ones were merged by the
    // sends before it; hence a single 5.
    QCOMPARE(column(fake.applied.last(), "id_Doc"), (QVector<qint64>{5}));
}

void tst_ServerTrans::applyStampsRowsTheFilterHidesAndKeepsTheFilter() {
    FakeProvider fake;
    fake.packet = DataPacket{linesPacket().fields, {}};
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    ds.open();
    for (const char* name : {"a", "b", "c"}) {
        ds.append();
        ds.fieldByName("Name")->setValue(name);
        ds.post();
    }
    // Hides the middle one of three pending rows, so stamping only what is visible would give two
    // stamps instead of three.
    ds.setFilter("[Name] <> 'b'");
    ds.setFiltered(true);
    ds.last();
    QCOMPARE(ds.recordCount(), 2);
    QVERIFY(ApplyDataSet(ds, "id_Doc", 5, false));
    QCOMPARE(column(fake.applied.last(), "id_Doc"), (QVector<qint64>{5, 5, 5}));
    // Would catch the filter being left off after the stamping.
    QVERIFY(ds.filtered());
    QCOMPARE(ds.recordCount(), 2);
    // The cursor stood on the last visible row before the apply and must be back on it, although
    // the stamping had to reach all the rows.
    QCOMPARE(ds.fieldByName("Name")->asString(), QStringLiteral("c"));
}

void tst_ServerTrans::applyRefusedAnswersFalseAndKeepsTheLog() {
    FakeProvider fake;
    fake.packet = linesPacket();
    // With an error in the answer FakeProvider returns no applied rows, so there is nothing the
    // dataset could merge.
    fake.answer.errors.append({0, "refused"});
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    ds.open();
    ds.edit();
    ds.fieldByName("Name")->setValue("z");
    // The edit was never posted by the test. That one change is pending afterwards shows that the
    // post came first and that the refusal did not undo it.
    QVERIFY(!ApplyDataSet(ds, QString(), 0, false));
    QCOMPARE(ds.changeCount(), 1);
    // An unknown key field is an error after the post: false, not an exception.
    QVERIFY(!ApplyDataSet(ds, "NoSuchField", 1, true));
}

void tst_ServerTrans::applyFailureIsAnswerOrRaised_data() {
    QTest::addColumn<bool>("lost");
    QTest::newRow("the server refuses the send") << false;
    QTest::newRow("the connection is lost") << true;
}

// Would catch a lost connection answered as the provider's refusal: the caller would then tell it in words
// of its own ("Ошибка при сохранении ...") instead of as the lost connection it is. Either way the rows stay
// pending and the filter and current row are as before.
void tst_ServerTrans::applyFailureIsAnswerOrRaised() {
    QFETCH(bool, lost);
    FakeProvider fake;
    fake.packet = linesPacket();
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    ds.open();
    ds.setFilter("[Name] <> 'b'");
    ds.setFiltered(true);
    // Moves to "c", the second of the two visible rows, which is then renamed to "z"; the checks
    // at the end look for that row.
    ds.last();
    ds.edit();
    ds.fieldByName("Name")->setValue("z");
    if (lost)
        fake.failure = std::make_exception_ptr(ConnectionError("Соединение потеряно"));
    else
        fake.failure = std::make_exception_ptr(ServerError("EServerError", "Доступ запрещен"));
    // Starts as true so that the two outcomes differ: a refusal assigns false, while a lost
    // connection skips the assignment and leaves true. That is why it can be compared with lost.
    bool answer = true;
    bool raised = false;
    try {
        answer = ApplyDataSet(ds, QString(), 0, false);
    } catch (const ConnectionError& e) {
        raised = true;
        QCOMPARE(e.message(), QStringLiteral("Соединение потеряно"));
    }
    QCOMPARE(raised, lost);
    QCOMPARE(answer, lost); // not assigned when raised
    // FakeProvider records a send before it throws, so 1 means that the send was tried once and
    // not repeated.
    QCOMPARE(fake.applied.size(), 1);
    QCOMPARE(ds.changeCount(), 1);
    QVERIFY(ds.filtered());
    // The rows left in view are "a" and "z"; "b" is still hidden, so the filter is applied again
    // and not merely marked as on.
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.fieldByName("Name")->asString(), QStringLiteral("z"));
}

void tst_ServerTrans::reopenKeepsTheRecordByKey() {
    FakeProvider fake;
    fake.packet = linesPacket();
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    ds.open();
    ds.setRecNo(2);
    // With 0 as the id, the key is read from the current row before the dataset is closed, here 2.
    // A nonzero id, as in the next call, names the row to go to instead.
    ReopenKeepRecord(ds, "id_Line", 0);
    QCOMPARE(fake.opens.size(), 2);
    QCOMPARE(ds.fieldByName("id_Line")->asInteger(), 2);

    ReopenKeepRecord(ds, "id_Line", 3);
    QCOMPARE(ds.fieldByName("id_Line")->asInteger(), 3);

    // The row is gone: the same record number, or the last row when fewer remain.
    fake.packet.rows.removeLast();
    ReopenKeepRecord(ds, "id_Line", 0);
    QCOMPARE(ds.recNo(), 2);
}

void tst_ServerTrans::reopenOfAClosedDataSetStaysOnTheFirstRow() {
    FakeProvider fake;
    fake.packet = linesPacket();
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    // Asks for key 3, which is in the packet, yet the cursor stays on record 1: a dataset that was
    // closed had no place to keep, so it is only opened.
    ReopenKeepRecord(ds, "id_Line", 3);
    QVERIFY(ds.active());
    QCOMPARE(ds.recNo(), 1);
}

void tst_ServerTrans::reloadKeepingRowsMakesTheRowsNew() {
    FakeProvider fake;
    fake.packet = linesPacket();
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    // A real project id, so that the later -888 can only have been set by ReloadKeepingRows.
    ds.setParam("@id_Project", 10);
    ds.open();
    int posts = 0;
    // Counts the posts that reach the handler. It must not run for copied rows, but it must be
    // attached again afterwards, which is what the check of ds.afterPost is for.
    ds.afterPost = [&posts](ClientDataSet&) { ++posts; };
    // The key is spelled in another case than the field id_Line; the key must be cleared all the
    // same, so names are matched without regard to case. FakeProvider gives no rows for -888, so
    // the three rows found afterwards are copies of the old ones.
    ReloadKeepingRows(ds, "id_Project", "ID_LINE");
    QCOMPARE(paramValue(fake.opens.last(), "@id_Project").toInt(), -888);
    QCOMPARE(ds.recordCount(), 3);
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(posts, 0); // detached while the rows were appended
    QVERIFY(ds.afterPost);
    const ChangePacket delta = ds.delta();
    // Each copy is pending as an insert with an empty key, so the next save stores new lines and
    // leaves those of the old project alone.
    QCOMPARE(delta.changes.size(), 3);
    for (const RowChange& c : delta.changes)
        QCOMPARE(c.kind, RowChange::Kind::Insert);
    QVERIFY(ds.fieldByName("id_Line")->isNull());
    QCOMPARE(ds.fieldByName("Name")->asString(), QStringLiteral("a"));
    QCOMPARE(ds.fieldByName("Amount")->asFloat(), 1.5);
}

void tst_ServerTrans::reloadKeepingRowsOfAnEmptyDataSet() {
    FakeProvider fake;
    fake.packet = DataPacket{linesPacket().fields, {}};
    ClientDataSet ds;
    ds.setProvider(&fake, "dsLines");
    ds.open();
    ReloadKeepingRows(ds, "id_Project", "id_Line");
    QVERIFY(ds.active());
    QVERIFY(ds.isEmpty());
    // Having no rows to copy does not skip the reopen: the dataset still ends up on the parameter
    // that matches nothing.
    QCOMPARE(paramValue(ds.params(), "@id_Project").toInt(), -888);
}

void tst_ServerTrans::copyWareLinesKeepsOnlyTheCopiedFields() {
    FakeProvider fake;
    // Five fields, of which the copy keeps id_Goods, AmountOper and WareName. The key and Note
    // hold values in both rows so that their absence from the copy can be seen.
    fake.packet.fields = {{"id_OperWare", FieldType::Integer, 0, FieldKey},
                          {"id_Goods", FieldType::Integer},
                          {"AmountOper", FieldType::Float},
                          {"WareName", FieldType::String, 255},
                          {"Note", FieldType::String, 50}};
    fake.packet.rows = {{Value(1), Value(100), Value(2.0), Value("Болт"), Value("x")},
                        {Value(2), Value(101), Value(3.0), Value("Гайка"), Value("y")}};
    ClientDataSet ds;
    ds.setProvider(&fake, "dsOperWare");
    // CopyWareLines replaces 55 by -1, for which FakeProvider returns only the columns; the rows
    // counted below were therefore appended by the copy.
    ds.setParam("@id_oper", 55);
    ds.open();
    int inserts = 0;
    // The handler is detached while the copies are inserted and restored after them, so the count
    // stays 0 and ds.beforeInsert is still set.
    ds.beforeInsert = [&inserts](ClientDataSet&) { ++inserts; };
    CopyWareLines(ds);
    QCOMPARE(paramValue(fake.opens.last(), "@id_oper").toInt(), -1);
    QCOMPARE(inserts, 0);
    QVERIFY(ds.beforeInsert);
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(ds.delta().changes.size(), 2);
    ds.first();
    QVERIFY(ds.fieldByName("id_OperWare")->isNull());
    QVERIFY(ds.fieldByName("Note")->isNull());
    QCOMPARE(ds.fieldByName("id_Goods")->asInteger(), 100);
    QCOMPARE(ds.fieldByName("WareName")->asString(), QStringLiteral("Болт"));
    // The second row is checked as well, since a copy that repeated the first row would pass all
    // the checks before this one.
    ds.next();
    QCOMPARE(ds.fieldByName("AmountOper")->asFloat(), 3.0);
}

void tst_ServerTrans::copyExtDataEmptiesTheLogAndAppends() {
    ClientDataSet ds;
    DataPacket p;
    p.fields = {{"id_ExtData", FieldType::Integer},
                {"NumPrm", FieldType::Integer},
                {"StrVal", FieldType::String, 100}};
    p.rows = {{Value(7), Value(1), Value("один")}, {Value(8), Value(2), Value("два")}};
    // The rows are set directly and no provider is attached, so the copy has to work from memory
    // without reopening.
    ds.setData(p);
    CopyExtData(ds);
    QCOMPARE(ds.recordCount(), 2);
    const ChangePacket delta = ds.delta();
    // Two changes for two rows: the originals leave the dataset without a trace in the log, and
    // only their copies are pending.
    QCOMPARE(delta.changes.size(), 2);
    QCOMPARE(delta.changes[0].kind, RowChange::Kind::Insert); // no deletes of the old rows are sent
    QVERIFY(ds.fieldByName("id_ExtData")->isNull());

    ClientDataSet empty;
    empty.setData(DataPacket{p.fields, {}});
    CopyExtData(empty);
    QVERIFY(empty.isEmpty());
}

void tst_ServerTrans::transactionCommitsAndRollsBackChangePackets() {
    test::TestServer srv(addLinesProvider);
    createLinesTable(srv);
    TDM dm;
    QVERIFY(test::logIn(dm, srv, "admin", "admin"));

    // Closes first, so the same dataset can be used again for another document. Document -1 has no
    // lines, which gives an empty dataset to append to.
    auto openLines = [&dm](ClientDataSet& ds, qint64 doc) {
        ds.close();
        ds.setProvider(dm.rsCA, "dsTestLines");
        ds.setParam("@id_Doc", doc);
        ds.open();
    };
    ClientDataSet ds;
    openLines(ds, -1);
    ds.append();
    ds.fieldByName("Name")->setValue("первая");
    ds.post();
    ds.append();
    ds.fieldByName("Name")->setValue("вторая");
    {
        ServerTransGuard trans(dm.rsCA);
        // The apply itself succeeds inside the transaction. The empty result for document 41
        // therefore comes from the rollback and not from a refused write.
        QVERIFY(ApplyDataSet(ds, "id_Doc", 41, true));
        // Leaving the scope without Commit rolls back.
    }
    // A second dataset reads the table through the server, because ds would show its own rows
    // whether or not they were stored.
    ClientDataSet check;
    openLines(check, 41);
    QCOMPARE(check.recordCount(), 0);

    // Opened again because the accepted apply left the rows in ds as saved, with nothing pending,
    // although the rollback removed them on the server.
    openLines(ds, -1);
    ds.append();
    ds.fieldByName("Name")->setValue("первая");
    ds.post();
    {
        ServerTransGuard trans(dm.rsCA);
        QVERIFY(ApplyDataSet(ds, "id_Doc", 42, true));
        trans.Commit();
    }
    QVERIFY(!ds.fieldByName("id_Line")->isNull()); // the server's key came back
    openLines(check, 42);
    QCOMPARE(check.recordCount(), 1);
    QCOMPARE(check.fieldByName("Name")->asString(), QStringLiteral("первая"));

    // A row without its parent is refused: false, nothing stored, the rows stay pending.
    openLines(ds, -1);
    ds.append();
    ds.fieldByName("Name")->setValue("сирота");
    ds.post();
    QVERIFY(!ApplyDataSet(ds, QString(), 0, false));
    QCOMPARE(ds.changeCount(), 1);
}

// The filter object knows no "BeginTruns": a guard on it begins with "BeginTrans" and ends alike.
void tst_ServerTrans::filterObjectTransactionsBeginTheirOwnWay() {
    test::TestServer srv;
    TDM dm;
    QVERIFY(test::logIn(dm, srv, "admin", "admin"));
    QVERIFY(test::logInFilter(dm, srv, "admin", "admin"));
    auto addFilter = [&dm](const QString& name) {
        QVERIFY(dm.rsFlt->call(names::method::FLT_FilterAdd, {name, Value(1), Value(1)}).toInt() > 0);
    };
    // The constructor throws, so no guard comes into being and no destructor will end a
    // transaction; the held count must therefore still be 0.
    QVERIFY_THROWS_EXCEPTION(ServerError, ServerTransGuard(dm.rsFlt));
    QCOMPARE(dm.rsFlt->heldTransactions(), 0);
    {
        ServerTransGuard trans(dm.rsFlt, ServerTransObject::Filter);
        // The level is counted on the client's connection object. It must rise to 1 with the guard
        // and return to 0 whether the guard commits or is abandoned.
        QCOMPARE(dm.rsFlt->heldTransactions(), 1);
        addFilter("брошенный");
    }
    QCOMPARE(dm.rsFlt->heldTransactions(), 0);
    {
        ServerTransGuard trans(dm.rsFlt, ServerTransObject::Filter);
        addFilter("сохраненный");
        trans.Commit();
    }
    QCOMPARE(dm.rsFlt->heldTransactions(), 0);
    // All stored names are joined into one text, so the comparison fails both if the abandoned
    // filter was kept and if the committed one is missing.
    QCOMPARE(srv.scalar("SELECT group_concat(Name) FROM FLT_Filter").toString(), QStringLiteral("сохраненный"));
}

// A refused commit keeps its level on the server. Catches a guard that takes the refusal for the end of
// the transaction: the next save would nest inside the dead one and never be stored.
void tst_ServerTrans::refusedCommitIsRolledBackByTheGuard() {
    test::TestServer srv(addLinesProvider);
    createCheckedLinesTable(srv);
    TDM dm;
    QVERIFY(test::logIn(dm, srv, "admin", "admin"));
    // Saves one line the way a form would: enter, begin, apply, commit. The guard is declared
    // after the dataset, so when Commit throws it is destroyed first and rolls back while the
    // lambda unwinds.
    auto saveLine = [&dm](const QString& name, qint64 doc) {
        ClientDataSet ds;
        ds.setProvider(dm.rsCA, "dsTestLines");
        ds.setParam("@id_Doc", -1);
        ds.open();
        ds.append();
        ds.fieldByName("Name")->setValue(name);
        ds.post();
        ServerTransGuard trans(dm.rsCA);
        QVERIFY(ApplyDataSet(ds, "id_Doc", doc, false));
        trans.Commit();
    };
    // The apply for document 99 still answers true, because the missing parent is noticed only at
    // the commit; the ServerError comes from there.
    QVERIFY_THROWS_EXCEPTION(ServerError, saveLine("без документа", 99));
    QCOMPARE(dm.rsCA->heldTransactions(), 0);

    // The same connection must be usable again: this save has to open a transaction of its own,
    // and its row must be found in the table from outside the session.
    saveLine("с документом", 7);
    QCOMPARE(srv.scalar("SELECT COUNT(*) FROM TestLines WHERE Name = 'с документом'").toInt(), 1);
    QCOMPARE(srv.scalar("SELECT COUNT(*) FROM TestLines WHERE id_Doc = 99").toInt(), 0);
}

// Catches a guard whose failing rollback replaces the error that unwound it, or ends the program.
void tst_ServerTrans::failingRollbackDoesNotHideTheFirstError() {
    test::TestServer srv;
    TDM dm;
    QVERIFY(test::logIn(dm, srv, "admin", "admin"));
    QString caught;
    try {
        ServerTransGuard trans(dm.rsCA);
        // Comes after the guard has begun its transaction, so a level is open that can no longer
        // be ended on the server.
        srv.dropSessions(); // the rollback cannot reach the server now
        // The guard's destructor runs before the handler is entered, while this error is in
        // flight. An exception leaving the destructor at that moment would call std::terminate, so
        // the failed rollback has to be swallowed there.
        throw Error(QStringLiteral("первая ошибка"));
    } catch (const Error& e) {
        caught = e.message();
    }
    QCOMPARE(caught, QStringLiteral("первая ошибка"));
}

RAVEL_TEST_MAIN(tst_ServerTrans)

} // namespace tst_servertrans

#include "tst_servertrans.moc"
