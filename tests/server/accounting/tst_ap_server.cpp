/*
 * Drives the auto-posting methods and data providers of a running server through client
 * connections, then checks the outcome both through the providers and with SQL run straight on the
 * server. Each test function, and each data row of one, starts from its own init(), so counts over
 * whole tables can be exact. Shared helpers build argument lists, replay an editor's save in one
 * held transaction, and fold a stored condition or template into one line of text that the failure
 * tests compare before and after. A refusal comes back as -1 and a failure inside the server as an
 * error, and the tests keep the two apart. A condition has to exist before its rows and templates,
 * and a template before its sums, fields and ware lines.
 */
#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/net/Protocol.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

#include <functional>
#include <stdexcept>

namespace tst_ap_server {

using namespace ravel;
using Fx = test::OpSaveFixture;

// Auto-posting conditions and templates as their editors save them, over a socket: each argument lands in
// its column, values stay data, the right 10 and the creator are the server's, and what is saved generates.
class tst_ApServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init() and cleanup() around each data row, not once per function. Checks such as
    // "AP_Obj holds exactly 1 row" rely on that: a server shared between rows would carry over
    // conditions, users and triggers.
    void init();
    void cleanup() { fx.server.reset(); }

    void conditionArgumentsLandInTheirColumns_data();
    void conditionArgumentsLandInTheirColumns();
    void conditionValuesStayData_data();
    void conditionValuesStayData();
    void saveKeepsRowsTheEditorDoesNotShow();
    void creatorIsTheSessionUser();
    void failedSaveLeavesTheConditionAsItWas();
    void failureInsideAConditionSaveLeavesItAsItWas_data();
    void failureInsideAConditionSaveLeavesItAsItWas();
    void conditionRowsAreJudgedEachInTurn_data();
    void conditionRowsAreJudgedEachInTurn();
    void failureInsideATemplateSaveLeavesItAsItWas_data();
    void failureInsideATemplateSaveLeavesItAsItWas();
    void savedTextsAreMatchedLiterally_data();
    void savedTextsAreMatchedLiterally();
    void sumArgumentsLandInTheirColumns_data();
    void sumArgumentsLandInTheirColumns();
    void templateFieldsWareLinesAndOrder();
    void withoutRightTenNothingIsWritten();
    void savedConditionAndTemplateGenerate();

private:
    // "AP_ObjEdit" arguments of a new condition of the trade business named "Условие", the rest Null.
    static QVector<Value> condArgs();
    qint64 sqlOr(const QString& sent) const;
    Value readBack(SocketConnection& c, const char* provider, const char* param, qint64 id,
                   const QString& field, const QString& where = {}) const;
    qint64 newTemplate(SocketConnection& c, qint64 cond, int kind);
    // A save as the editors send it: the calls in one held transaction, rolled back when one fails.
    void inHeldTransaction(SocketConnection& c, const std::function<void()>& calls);
    void saveCondition(SocketConnection& c, qint64 cond, const QString& name);
    void saveTemplate(SocketConnection& c, qint64 item, const QString& name, double koeff, qint64 ware);
    QString conditionState(qint64 cond) const;
    QString templateState(qint64 item) const;

    // SQL run through fx skips the checks of the methods under test. That is how a test plants a
    // row of code 30, which AP_CondAdd refuses, or a trigger that makes one step fail.
    Fx fx;
    // Replaced by init() for each data row. It is the connection that sets up data and stands for
    // a user with the rights to write.
    std::unique_ptr<SocketConnection> admin;
};

void tst_ApServer::init() {
    fx.start();
    admin = fx.admin();
    QVERIFY(admin);
}

// The 26 places run from 0 to 25. Place 0 is the condition's id, where -1 asks for a new one and a
// stored id makes the same call an edit. Place 1 is the business and place 5 the name; callers
// fill whichever others they test.
QVector<Value> tst_ApServer::condArgs() {
    QVector<Value> a(26);
    a[0] = -1;
    a[1] = Fx::Trade;
    a[5] = QStringLiteral("Условие");
    return a;
}

// Data functions run before init(), when there is no server to ask, so a row carries the SELECT as
// text and it is run here, inside the test. Other text is read as a number: "4" gives 4, and text
// that is no number gives 0.
qint64 tst_ApServer::sqlOr(const QString& sent) const {
    return sent.startsWith(QLatin1String("SELECT")) ? fx.count(sent) : sent.toLongLong();
}

// Without "where" the value comes from the record the set opens on. With it, the text is split at
// "=" and the right side read as an integer: "ExtID=-257" locates the record whose ExtID is -257.
// A missing record gives an unassigned value instead of a failure, so a caller sees it only
// through its comparison.
Value tst_ApServer::readBack(SocketConnection& c, const char* provider, const char* param, qint64 id,
                             const QString& field, const QString& where) const {
    ClientDataSet ds;
    ds.setProvider(&c, QString::fromLatin1(provider));
    ds.setParam(QString::fromLatin1(param), Value(id));
    ds.open();
    if (!where.isEmpty()) {
        const QStringList kv = where.split('=');
        if (!ds.locate(kv[0], Value(kv[1].toLongLong())))
            return Value::unassigned();
    }
    return ds.isEmpty() ? Value::unassigned() : ds.fieldByName(field)->value();
}

// The leading -1 asks for a new template. The answer is passed on unchecked, so a caller that
// depends on the template verifies that it is above 0.
qint64 tst_ApServer::newTemplate(SocketConnection& c, qint64 cond, int kind) {
    return c.call(names::method::AP_ObjItemEdit, {-1, cond, kind, false, false, "Шаблон"}).toInt();
}

// Only an exception leads to the rollback. A method that refuses merely answers -1, so the calls
// given here have to turn such an answer into a throw, or the refused save would be committed.
void tst_ApServer::inHeldTransaction(SocketConnection& c, const std::function<void()>& calls) {
    // Stands outside the try: if the transaction cannot be opened there is none to roll back.
    c.call(names::method::BeginTruns);
    try {
        calls();
    } catch (...) {
        c.call(names::method::RollbackTrans);
        // Passed on after the rollback, so the test still learns that the save failed and with
        // which kind of error.
        throw;
    }
    c.call(names::method::CommitTrans);
}

// The condition renamed, its rows cleared and two written: a sum above 10 and extra text 2 "Склад".
void tst_ApServer::saveCondition(SocketConnection& c, qint64 cond, const QString& name) {
    inHeldTransaction(c, [&] {
        QVector<Value> a = condArgs();
        a[0] = cond;
        a[5] = name;
        // The first wrong answer ends the chain, so nothing more is sent after a refusal. The edit
        // has to answer the same id, the clear 1, and an added row a number above 0. An error
        // raised by the server skips this test and leaves as its own exception type.
        if (c.call(names::method::AP_ObjEdit, a).toInt() != cond ||
            c.call(names::method::AP_CondClear, {cond}).toInt() != 1 ||
            c.call(names::method::AP_CondAdd, {cond, 5, 4, "10", Value()}).toInt() <= 0 ||
            c.call(names::method::AP_CondAdd, {cond, -514, 0, "Склад", Value()}).toInt() <= 0)
            throw std::runtime_error("refused");
    });
}

// The template renamed, both sums replaced (coefficient koeff), its fields cleared and two written, its
// ware lines replaced by one of the ware given.
void tst_ApServer::saveTemplate(SocketConnection& c, qint64 item, const QString& name, double koeff,
                                qint64 ware) {
    // AP_ObjItemEdit takes the condition's id along with the template's, so the stored one is
    // looked up and sent back unchanged.
    const qint64 cond = fx.count("SELECT id_AP_Obj FROM AP_ObjItem WHERE id_ObjItem = ?", {item});
    inHeldTransaction(c, [&] {
        // From here "ok" gathers the answers. Once it is false the && chains skip the remaining
        // calls, and the check at the end throws, which rolls back whatever was already done.
        bool ok = c.call(names::method::AP_ObjItemEdit, {item, cond, 1, true, false, name}).toInt() == item;
        // First the sum itself (isSys 0), then the offset sum (isSys 1). Sending a sum with id -1
        // replaces the stored one of the same kind, so no clearing call is needed. The list is
        // built anew each time because the call writes the new id into its first place.
        for (bool sys : {false, true}) {
            QVector<Value> summ(20);
            summ[0] = -1;
            summ[1] = item;
            summ[2] = sys;
            summ[3] = 1;
            summ[4] = 2;
            summ[5] = koeff;
            ok = ok && c.call(names::method::AP_ObjItemSummAdd, summ).toInt() > 0;
        }
        ok = ok && c.call(names::method::AP_OperClear, {item}).toInt() == 1 &&
             c.call(names::method::AP_OperAdd, {20, item, 1, name, Value()}).toInt() > 0 &&
             c.call(names::method::AP_OperAdd, {-257, item, 1, QString::number(koeff), Value()}).toInt() > 0;
        ClientDataSet wares;
        wares.setProvider(&c, names::provider::dsAPGoods);
        wares.setParam("@id_ObjItem", Value(item));
        wares.open();
        // The old lines are removed in the client's set and reach the server with applyUpdates,
        // together with the new line.
        while (!wares.isEmpty())
            wares.deleteRecord();
        wares.append();
        wares.fieldByName("id_ObjItem")->setValue(Value(item));
        wares.fieldByName("id_Goods")->setValue(Value(ware));
        wares.fieldByName("Amount_Koeff")->setValue(Value(koeff));
        wares.post();
        // applyUpdates answers the number of rows in error rather than throwing, so a count other
        // than 0 has to become an exception here. When "ok" is already false it is not run, and
        // the ware lines are not sent.
        if (!ok || wares.applyUpdates(0) != 0)
            throw std::runtime_error("refused");
    });
}

// Gives the name, then "code operator value" for each row in order of code, for example
// "Условие;-257 0 4.5;5 2 500;30 0 x". The order makes two states comparable as plain text. In
// SQLite a Null in a joined text makes the whole piece Null and GROUP_CONCAT passes over it, so a
// row with a Null V_Str would not show; V_Str2 is not part of the text.
QString tst_ApServer::conditionState(qint64 cond) const {
    return fx.server
        ->scalar("SELECT Name || ';' || COALESCE((SELECT GROUP_CONCAT(r, ';') FROM (SELECT ExtID || ' ' || "
                 "APCond || ' ' || V_Str AS r FROM AP_Cond WHERE id_AP_Obj = ?1 ORDER BY ExtID, V_Str)), '') "
                 "FROM AP_Obj WHERE id_AP_Obj = ?1",
                 {cond})
        .toString();
}

// Joins name, order number, sums, fields and ware lines, as in "Первый;0;0 2 2.0;1 2 2.0;-257 2;20
// Первый;" followed by the ware's id and 2.0. The sum and the ware line keep the coefficient as a
// number and show 2.0, while the field keeps the text "2" that was sent. A part with no rows
// becomes empty text, since a Null there would turn the whole result into Null.
QString tst_ApServer::templateState(qint64 item) const {
    return fx.server
        ->scalar("SELECT OpName || ';' || OrdNum || ';' || "
                 "COALESCE((SELECT GROUP_CONCAT(r, ';') FROM (SELECT isSys || ' ' || Summ_FormType || ' ' || "
                 "Summ_Koeff AS r FROM AP_ObjItemSumm WHERE id_ObjItem = ?1 ORDER BY isSys)), '') || ';' || "
                 "COALESCE((SELECT GROUP_CONCAT(r, ';') FROM (SELECT ExtID || ' ' || V_Str AS r FROM AP_Oper "
                 "WHERE id_ObjItem = ?1 ORDER BY ExtID)), '') || ';' || "
                 "COALESCE((SELECT GROUP_CONCAT(r, ';') FROM (SELECT id_Goods || ' ' || Amount_Koeff AS r "
                 "FROM AP_Goods WHERE id_ObjItem = ?1 ORDER BY id_Goods)), '') "
                 "FROM AP_ObjItem WHERE id_ObjItem = ?1",
                 {item})
        .toString();
}

// The number in a row's name is the argument's place counted from 0. Each row sends one argument
// besides the usual id, business and name, so a value that landed in another column would leave
// the column read here without it. That is why own and other accounts may share one id.
void tst_ApServer::conditionArgumentsLandInTheirColumns_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("sent"); // a number, a text ("t:"), a flag ("b:") or a SELECT giving an id
    QTest::addColumn<QString>("read");
    const QString acc = "SELECT MAX(id_Acc) FROM Acc_Acc WHERE id_business = 1";
    const QString wh = "SELECT MAX(id_Warehouse) FROM WH_WareHouse WHERE id_business = 1";
    const QString mn = "SELECT MAX(id_Manufact) FROM MN_Manufact WHERE id_business = 1";
    QTest::newRow("2 kind") << 2 << "OperVid"
                            << "4"
                            << "4";
    QTest::newRow("3 incoming") << 3 << "OperTypeIn"
                                << "b:1"
                                << "True";
    QTest::newRow("4 correction") << 4 << "Correct"
                                  << "b:0"
                                  << "False";
    // The name is sent with a space at each end and is expected back without them.
    QTest::newRow("5 name") << 5 << "Name"
                            << "t: Оплата поставщику "
                            << "Оплата поставщику";
    // Place 6, the creator, has no row here because its value depends on who is logged in;
    // creatorIsTheSessionUser covers it.
    QTest::newRow("7 automatic") << 7 << "AutoGen"
                                 << "b:1"
                                 << "True";
    QTest::newRow("8 operation currency") << 8 << "Id_CurrencyOper"
                                          << "2"
                                          << "2";
    QTest::newRow("9 offset currency") << 9 << "Id_CurrencySys"
                                       << "3"
                                       << "3";
    QTest::newRow("10 own account") << 10 << "id_Acc" << acc << acc;
    QTest::newRow("11 own warehouse") << 11 << "id_Warehouse" << wh << wh;
    QTest::newRow("12 own manufacture") << 12 << "id_Manufact" << mn << mn;
    QTest::newRow("13 other account") << 13 << "id_Acc_Ext" << acc << acc;
    QTest::newRow("14 other warehouse") << 14 << "id_Warehouse_Ext" << wh << wh;
    QTest::newRow("15 other manufacture") << 15 << "id_Manufact_Ext" << mn << mn;
    const QString repr = "SELECT MAX(id_Repr) FROM CA_Repr WHERE id_business = 1";
    const QString ca = "SELECT MAX(id_ContrAgent) FROM CA_ContrAgent WHERE id_business = 1";
    QTest::newRow("16 representative") << 16 << "id_Repr" << repr << repr;
    QTest::newRow("17 counterparty") << 17 << "id_ContrAgent" << ca << ca;
    QTest::newRow("18 purpose") << 18 << "Koeff"
                                << "-1"
                                << "-1";
    const QString formal = "SELECT MAX(id_FormalDistrib) FROM OP_FormalDistrib WHERE id_business = 1";
    const QString funcD = "SELECT MAX(id_FuncDistrib) FROM OP_FuncDistrib WHERE id_business = 1";
    QTest::newRow("19 formal distribution") << 19 << "id_FormalDistrib" << formal << formal;
    QTest::newRow("20 functional distribution") << 20 << "id_FuncDistrib" << funcD << funcD;
    QTest::newRow("21 comment") << 21 << "OpComment"
                                << "t:комиссия"
                                << "комиссия";
    QTest::newRow("22 payment basis") << 22 << "Imp_PayBasic"
                                      << "t:накладная 5"
                                      << "накладная 5";
    QTest::newRow("23 payment order") << 23 << "AccInv_PayAssignment"
                                      << "t:сч 7"
                                      << "сч 7";
    QTest::newRow("24 contract") << 24 << "Contract"
                                 << "t:дог. 1"
                                 << "дог. 1";
    const QString ware = "SELECT MAX(id_Goods) FROM PL_Goods WHERE id_business = 1";
    QTest::newRow("25 ware") << 25 << "id_Goods" << ware << ware;
}

// Creates a condition with the one argument set, reads the column back through the provider, then
// repeats both as an edit. The "t:" and "b:" marks are cut off with mid(2), so "b:1" is sent as
// true and "t:сч 7" as the text "сч 7".
void tst_ApServer::conditionArgumentsLandInTheirColumns() {
    QFETCH(int, index);
    QFETCH(QString, field);
    QFETCH(QString, sent);
    QFETCH(QString, read);
    QVector<Value> a = condArgs();
    if (sent.startsWith("t:"))
        a[index] = sent.mid(2);
    else if (sent.startsWith("b:"))
        a[index] = sent.mid(2) == "1";
    else
        a[index] = sqlOr(sent);
    if (index == 5)
        a[5] = sent.mid(2);
    const qint64 id = admin->call(names::method::AP_ObjEdit, a).toInt();
    QVERIFY(id > 0);
    const Value v = readBack(*admin, "dsAPObj", "@id_AP_Obj", id, field);
    // The expected id comes from running the same SELECT that gave the id sent; nothing in between
    // adds to the tables it reads.
    const QString expected = read.startsWith("SELECT") ? QString::number(sqlOr(read)) : read;
    // No row expects 0, so a 0 here means the SELECT found nothing to point at, and the comparison
    // below would prove nothing.
    QVERIFY(expected != "0");
    QCOMPARE(v.toString(), expected);
    // An edit of the same condition writes the same column again, and the others stay Null.
    a[0] = id;
    QCOMPARE(admin->call(names::method::AP_ObjEdit, a).toInt(), id);
    QCOMPARE(readBack(*admin, "dsAPObj", "@id_AP_Obj", id, field).toString(), expected);
    // COALESCE is not Null as soon as one of the thirteen reference columns is filled. Those are
    // places 8 to 20 without 18, which is the plain number Koeff, and place 25. So the contract in
    // place 24 expects 0 and the ware in place 25 expects 1. A new reference argument has to be
    // added both to the column list and to this condition.
    QCOMPARE(
        fx.count("SELECT COUNT(*) FROM AP_Obj WHERE id_AP_Obj = ? AND COALESCE(id_Acc, id_Warehouse, "
                 "id_Manufact, id_Acc_Ext, id_Warehouse_Ext, id_Manufact_Ext, id_Repr, id_ContrAgent, "
                 "id_Goods, Id_CurrencyOper, Id_CurrencySys, id_FormalDistrib, id_FuncDistrib) IS NOT NULL",
                 {id}),
        index >= 8 && index <= 20 && index != 18 || index == 25 ? 1 : 0);
    // An automatic left empty stays empty: any operation, generated or not.
    if (index != 7)
        QVERIFY(readBack(*admin, "dsAPObj", "@id_AP_Obj", id, "AutoGen").isNull());
}

// Codes below zero name the extra fields of an operation by a base and a number: -259 is -256 - 3,
// number field 3; -514 is -512 - 2, text field 2; -770 is -768 - 2, date field 2. The code decides
// how a value is judged, so the same SQL text is refused for the sum but kept for a text field.
void tst_ApServer::conditionValuesStayData_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("op");
    QTest::addColumn<Value>("first");
    QTest::addColumn<Value>("second");
    QTest::addColumn<QString>("stored"); // "V_Str|V_Str2", or "refused", or "none"
    QTest::newRow("sum 1234.5 as text") << 5 << 4 << Value("1234.5") << Value() << "1234.5|null";
    QTest::newRow("sum as a number") << 5 << 0 << Value(1234.5) << Value() << "1234.5|null";
    // Operator 0 compares with one value, so the second is dropped and stored as Null. Operators 6
    // and 7, between and outside, need both ends and keep them.
    QTest::newRow("= drops a second value") << 5 << 0 << Value("10") << Value("20") << "10|null";
    QTest::newRow("between keeps it") << 11 << 6 << Value("10") << Value("20") << "10|20";
    QTest::newRow("outside keeps it") << 11 << 7 << Value("10") << Value("20.25") << "10|20.25";
    QTest::newRow("sum that is code") << 5 << 0 << Value("1; DELETE FROM AP_Obj") << Value() << "refused";
    // 7 is the highest operator accepted in these rows, and 8 is the first one past it.
    QTest::newRow("operator 8") << 5 << 8 << Value("1") << Value() << "refused";
    QTest::newRow("number field 3") << -259 << 0 << Value("0.5") << Value() << "0.5|null";
    QTest::newRow("number field with a word") << -259 << 0 << Value("пять") << Value() << "refused";
    // A number sent as a number is kept as the text of its 15 digits, as the client sent it before.
    QTest::newRow("number field as a number, 15 digits")
        << -259 << 0 << Value(0.1 + 0.2) << Value() << QString::number(0.1 + 0.2, 'g', 15) + "|null";
    // The second number has 16 significant digits and is rounded to 15: -1234567.891234567 becomes
    // -1234567.89123457. The first is written with an exponent because it has more whole digits
    // than that.
    QTest::newRow("offset sum as numbers, large")
        << 11 << 6 << Value(1e20) << Value(-1234567.891234567) << "1e+20|-1234567.89123457";
    // The edges of the text placed from a number's shortest digits, and the first beyond each.
    QTest::newRow("between a small negative and 15 digits")
        << 5 << 6 << Value(-0.000125) << Value(999999999999999.0) << "-0.000125|999999999999999";
    // With 15 digits, the exponent form starts below 0.0001 and from 1e15 upward. So -0.000125 and
    // 999999999999999 above stay plain, while 0.00001 becomes 1e-05 and 1e15 becomes 1e+15.
    QTest::newRow("beyond: a smaller one and 16 digits")
        << 5 << 6 << Value(0.00001) << Value(1e15) << "1e-05|1e+15";
    QTest::newRow("number field as money")
        << -259 << 0 << Value(Currency::fromDouble(12.5)) << Value() << "12.5|null";
    QTest::newRow("text field kept as sent")
        << -514 << 0 << Value("'); DELETE FROM AP_Obj; --") << Value() << "'); DELETE FROM AP_Obj; --|null";
    QTest::newRow("text field ignores an operator") << -514 << 4 << Value("Склад") << Value() << "Склад|null";
    QTest::newRow("carried code 22") << 22 << 0 << Value("7") << Value() << "7|null";
    // A date is kept as the text of its milliseconds; 86400000 is exactly one day.
    QTest::newRow("date field 2") << -770 << 0 << Value(DateTime{86400000}) << Value() << "86400000|null";
    // A value of blanks alone is not an error: the call answers something other than -1 and simply
    // stores no row, unlike "refused".
    QTest::newRow("empty value: no row") << -514 << 0 << Value("  ") << Value() << "none";
    QTest::newRow("a code the editor does not write") << 30 << 0 << Value("1") << Value() << "refused";
}

void tst_ApServer::conditionValuesStayData() {
    QFETCH(int, code);
    QFETCH(int, op);
    QFETCH(Value, first);
    QFETCH(Value, second);
    QFETCH(QString, stored);
    QVector<Value> a = condArgs();
    const qint64 cond = admin->call(names::method::AP_ObjEdit, a).toInt();
    QVERIFY(cond > 0);
    const qint64 answer = admin->call(names::method::AP_CondAdd, {cond, code, op, first, second}).toInt();
    // Compares two truths, so it checks both ways: a refused row must answer -1, and a stored or
    // skipped one must not.
    QCOMPARE(answer == -1, stored == "refused");
    // Shows that SQL text sent as a value was not run: the condition created above is still the
    // one row of AP_Obj.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_Obj"), 1);
    ClientDataSet rows;
    rows.setProvider(admin.get(), names::provider::dsAPCond);
    rows.setParam("@id_AP_Obj", Value(cond));
    rows.open();
    if (stored == "refused" || stored == "none") {
        QCOMPARE(rows.recordCount(), 0);
        return;
    }
    QCOMPARE(rows.recordCount(), 1);
    // Writes Null as the word "null", so that a Null second value cannot pass for an empty text.
    auto text = [&](const char* f) {
        const Value v = rows.fieldByName(f)->value();
        return v.isNull() ? QStringLiteral("null") : v.toString();
    };
    QCOMPARE(text("V_Str") + "|" + text("V_Str2"), stored);
    QCOMPARE(rows.fieldByName("ExtID")->asInteger(), code);
}

// Clearing before a save takes the codes the editor writes and leaves the others where they were.
void tst_ApServer::saveKeepsRowsTheEditorDoesNotShow() {
    QVector<Value> a = condArgs();
    const qint64 cond = admin->call(names::method::AP_ObjEdit, a).toInt();
    // Planted by SQL because AP_CondAdd would refuse code 30. Of these five rows 30 and 50 have to
    // survive the clear, while 5, -257 and 23 have to go.
    fx.server->execute("INSERT INTO AP_Cond (id_AP_Obj, ExtID, APCond, V_Str) VALUES (?, 30, 0, '1'), "
                       "(?, 50, 0, 'x'), (?, 5, 4, '10'), (?, -257, 0, '2'), (?, 23, 0, '9')",
                       {cond, cond, cond, cond, cond});
    // The edges of each range of codes the editor writes, and their neighbours outside.
    const QList<int> cleared{11, 21, 24, -271, -513, -527, -769, -783};
    // Paired with the list above, this fixes the ranges. Codes 21 to 24 are cleared while 20 and
    // 25 stay; -257 to -271 are cleared while -256 and -272 stay. The text range -513 to -527 and
    // the date range -769 to -783 follow the same pattern, so each kind of extra field has numbers
    // 1 to 15.
    const QList<int> kept{20, 25, -1, -256, -272, -512, -528, -768, -784, -1025};
    for (int code : cleared + kept)
        fx.server->execute("INSERT INTO AP_Cond (id_AP_Obj, ExtID, APCond, V_Str) VALUES (?, ?, 0, '1')",
                           {cond, code});
    QCOMPARE(admin->call(names::method::AP_CondClear, {cond}).toInt(), 1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_Cond WHERE id_AP_Obj = ? AND ExtID IN (30, 50)", {cond}), 2);
    QStringList expected;
    for (int code : kept)
        expected << QString::number(code);
    // Sorted by row id, the surviving codes come in the order they were planted, which is the
    // order of "kept". One exact text checks both sides at once: a cleared code that survived
    // would be an extra entry and a lost one a gap.
    QCOMPARE(
        fx.server
            ->scalar("SELECT group_concat(ExtID, ',') FROM (SELECT ExtID FROM AP_Cond WHERE id_AP_Obj = ? "
                     "AND ExtID NOT IN (30, 50) ORDER BY id_AP_Cond)",
                     {cond})
            .toString(),
        expected.join(','));
}

void tst_ApServer::creatorIsTheSessionUser() {
    // Whatever its name suggests, func::WaresArchiving is the right that lets this user create
    // conditions here.
    fx.addUser("ap10", {func::WaresArchiving});
    auto c = fx.login("ap10", "ap10");
    QVERIFY(c);
    const qint64 me = fx.count("SELECT id_User FROM Usr_User WHERE Login = 'ap10'");
    const qint64 other = fx.count("SELECT id_User FROM Usr_User WHERE Login = 'admin'");
    QVector<Value> a = condArgs();
    // Claiming another user as creator is refused outright rather than corrected: the answer is -1
    // and no row is stored. Sending one's own id is accepted.
    a[6] = other;
    QCOMPARE(c->call(names::method::AP_ObjEdit, a).toInt(), -1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_Obj"), 0);
    a[6] = me;
    const qint64 id = c->call(names::method::AP_ObjEdit, a).toInt();
    QVERIFY(id > 0);
    QCOMPARE(fx.count("SELECT id_User FROM AP_Obj WHERE id_AP_Obj = ?", {id}), me);
    // The administrator editing it leaves its creator.
    a[0] = id;
    // A Null creator on an edit means no claim at all, so the administrator's save keeps the id
    // stored when the condition was created.
    a[6] = Value();
    QCOMPARE(admin->call(names::method::AP_ObjEdit, a).toInt(), id);
    QCOMPARE(fx.count("SELECT id_User FROM AP_Obj WHERE id_AP_Obj = ?", {id}), me);
    ClientDataSet list;
    list.setProvider(c.get(), names::provider::dsAPList);
    list.setParam("@id_business", Value(Fx::Trade));
    list.open();
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.fieldByName("CreatorFIO")->asString(), QStringLiteral("Проверка Прав"));
}

// The editor's save in one held transaction: a row refused in the middle, and the rollback that follows,
// leave the stored condition with its name and rows.
void tst_ApServer::failedSaveLeavesTheConditionAsItWas() {
    QVector<Value> a = condArgs();
    const qint64 cond = admin->call(names::method::AP_ObjEdit, a).toInt();
    QVERIFY(admin->call(names::method::AP_CondAdd, {cond, 5, 4, "10", Value()}).toInt() > 0);
    // The calls are made one by one instead of through saveCondition, so that each answer can be
    // checked and the refusal seen as a -1.
    admin->call(names::method::BeginTruns);
    a[0] = cond;
    a[5] = "Другое";
    QCOMPARE(admin->call(names::method::AP_ObjEdit, a).toInt(), cond);
    QCOMPARE(admin->call(names::method::AP_CondClear, {cond}).toInt(), 1);
    QVERIFY(admin->call(names::method::AP_CondAdd, {cond, 11, 0, "5", Value()}).toInt() > 0);
    // A refusal does not end the transaction. The new name, the clear and the row of code 11 are
    // still pending at this point, and it takes the client's RollbackTrans to undo them.
    QCOMPARE(admin->call(names::method::AP_CondAdd, {cond, 5, 0, "не число", Value()}).toInt(), -1);
    admin->call(names::method::RollbackTrans);
    QCOMPARE(readBack(*admin, "dsAPObj", "@id_AP_Obj", cond, "Name").toString(), QStringLiteral("Условие"));
    QCOMPARE(
        fx.count("SELECT COUNT(*) FROM AP_Cond WHERE id_AP_Obj = ? AND ExtID = 5 AND V_Str = '10'", {cond}),
        1);
    // The whole-table count shows that the row of code 11, which had been accepted, went away with
    // the rollback. The check before it shows that the cleared row came back.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_Cond"), 1);
}

void tst_ApServer::failureInsideAConditionSaveLeavesItAsItWas_data() {
    // Each trigger makes one call of the save fail inside the server, as a full disk or a broken row would.
    QTest::addColumn<QString>("trigger");
    QTest::newRow("AP_ObjEdit") << "BEFORE UPDATE ON AP_Obj";
    // A row trigger in SQLite fires only when there is a row to delete, so this case depends on
    // the rows the test plants before creating the trigger.
    QTest::newRow("AP_CondClear") << "BEFORE DELETE ON AP_Cond";
    QTest::newRow("AP_CondAdd, first row") << "BEFORE INSERT ON AP_Cond WHEN NEW.ExtID = 5";
    // The last row fails with the most already done: the rename, the clear and the first new row
    // all have to be undone.
    QTest::newRow("AP_CondAdd, last row") << "BEFORE INSERT ON AP_Cond WHEN NEW.ExtID = -514";
}

// A condition with a sum row, an extra number row and a row of a code the editor does not show; the save
// fails at one of its calls and leaves all of it, then succeeds once the failure is gone.
void tst_ApServer::failureInsideAConditionSaveLeavesItAsItWas() {
    QFETCH(QString, trigger);
    QVector<Value> c = condArgs();
    const qint64 cond = admin->call(names::method::AP_ObjEdit, c).toInt();
    QVERIFY(cond > 0);
    fx.server->execute("INSERT INTO AP_Cond (id_AP_Obj, ExtID, APCond, V_Str) VALUES (?, 5, 2, '500'), "
                       "(?, -257, 0, '4.5'), (?, 30, 0, 'x')",
                       {cond, cond, cond});
    const QString before = conditionState(cond);
    // Compared with a literal first, so that the later "same as before" cannot pass on two empty
    // texts.
    QCOMPARE(before, QStringLiteral("Условие;-257 0 4.5;5 2 500;30 0 x"));
    // Created after the planted rows, so that setting up the test does not set it off.
    // RAISE(ABORT) fails the running statement with the given message.
    fx.server->exec("CREATE TRIGGER injected_failure " + trigger + " BEGIN SELECT RAISE(ABORT, 'сбой'); END");
    // Expects ServerError, not the runtime_error that saveCondition throws for a refusal: the
    // failure has to arrive as an error, not as an answer of -1.
    QVERIFY_THROWS_EXCEPTION(ServerError, saveCondition(*admin, cond, "Другое"));
    // No transaction may stay open on the connection, or the repeated save below would run inside
    // the failed one.
    QCOMPARE(admin->heldTransactions(), 0);
    fx.server->exec("DROP TRIGGER injected_failure");
    QCOMPARE(conditionState(cond), before);
    saveCondition(*admin, cond, "Другое");
    // The sum row was replaced, the row of -257 was cleared and not written again, and the row of
    // code 30 is still there. Rows are listed by code, so -514 comes first.
    QCOMPARE(conditionState(cond), QStringLiteral("Другое;-514 0 Склад;5 4 10;30 0 x"));
}

void tst_ApServer::conditionRowsAreJudgedEachInTurn_data() {
    QTest::addColumn<QString>("third"); // the third of four rows: its condition, or its value, is wrong
    QTest::addColumn<QString>("error"); // empty: the row refused by its answer
    QTest::newRow("a number that is none") << "word" << QString();
    QTest::newRow("a condition of a business the user may not write") << "other business" << QString();
    QTest::newRow("a condition that does not exist")
        << "no condition" << QStringLiteral("Запись с кодом 999999 не существует");
    QTest::newRow("a row the storage refuses") << "trigger" << QStringLiteral("сбой");
    // The third row names the condition the two before named: the right lost in between still refuses it.
    QTest::newRow("the right lost by the row before") << "right lost" << QString();
}

// The rows of a condition's save sent as one call of many rows, by a user who may write the conditions of
// one business: each row is judged by its own arguments, the first refused one stops the batch, which is
// named by its row, and nothing of the batch stays; the same rows with a good third are all stored.
void tst_ApServer::conditionRowsAreJudgedEachInTurn() {
    QFETCH(QString, third);
    QFETCH(QString, error);
    QVector<Value> here = condArgs();
    const qint64 cond = admin->call(names::method::AP_ObjEdit, here).toInt();
    QVector<Value> elsewhere = condArgs();
    elsewhere[1] = server::DemoSeed::ProductionBusinessId;
    const qint64 other = admin->call(names::method::AP_ObjEdit, elsewhere).toInt();
    QVERIFY(cond > 0 && other > 0);
    QVERIFY(admin->call(names::method::AP_CondAdd, {cond, 5, 2, "500", Value()}).toInt() > 0);
    const QString before = conditionState(cond);
    fx.addUser("ap", {func::WaresArchiving});
    auto u = fx.login("ap", "ap");
    QVERIFY(u);
    // Sends the whole save as one batch. The Value(1) beside the clear and the rows is the answer
    // each has to give for the batch to go on, so a row answering -1 ends it before CommitTrans.
    const auto save = [&](const Row& row) {
        const QVector<Row> rows{{cond, 5, 4, 100.0, Value()},
                                {cond, -257, 0, 2.5, Value()},
                                row,
                                {cond, -514, 0, "Склад", Value()}};
        return u->batch({net::callRequest(names::method::BeginTruns, {}),
                         net::callRequest(names::method::AP_CondClear, {cond}, Value(1)),
                         net::callRowsRequest(names::method::AP_CondAdd, rows, Value(1)),
                         net::callRequest(names::method::CommitTrans, {})});
    };
    // Starts as a good row, and each case then spoils one thing: the value, the condition it
    // belongs to, or something on the server through a trigger.
    Row bad{cond, -259, 0, 3.0, Value()};
    // For "right lost" the row itself stays good. A trigger on the second row, code -257, deletes
    // the rights of the groups of user "ap", so the third row is refused only if the right is
    // looked up again for each row.
    if (third == "word")
        bad[3] = "пять";
    else if (third == "other business")
        bad[0] = other;
    else if (third == "no condition")
        bad[0] = 999999;
    else if (third == "right lost")
        fx.server->exec("CREATE TRIGGER injected_failure AFTER INSERT ON AP_Cond WHEN NEW.ExtID = -257 BEGIN "
                        "DELETE FROM Usr_GroupRight WHERE id_Group IN (SELECT ug.id_Group FROM Usr_UserGroup ug "
                        "JOIN Usr_User u ON u.id_User = ug.id_User WHERE u.Login = 'ap'); END");
    else
        fx.server->exec("CREATE TRIGGER injected_failure BEFORE INSERT ON AP_Cond WHEN NEW.ExtID = -259 "
                        "BEGIN SELECT RAISE(ABORT, 'сбой'); END");
    const std::vector<net::Reply> stopped = save(bad);
    // Three answers mean BeginTruns, the clear and the rows; CommitTrans was not reached.
    QCOMPARE(stopped.size(), size_t(3));
    const net::Reply& rows = stopped[2];
    // The two ways to fail look different. A refused row ends a normal reply whose answers stop at
    // it: 1, 1, -1. An error carries the message and the row's place counted from 0, so the third
    // row is 2. In neither is the fourth row tried.
    if (error.isEmpty()) {
        QCOMPARE(rows.kind, net::Reply::Kind::Done);
        QCOMPARE(rows.args, (QVector<Value>{Value(1), Value(1), Value(-1)}));
    } else {
        QCOMPARE(rows.kind, net::Reply::Kind::Error);
        QCOMPARE(rows.row, 2);
        QVERIFY2(rows.errorMessage.contains(error), qPrintable(rows.errorMessage));
    }
    // This test sends no RollbackTrans, so the stopped batch itself has to leave no transaction
    // open.
    QCOMPARE(u->heldTransactions(), 0);
    QCOMPARE(conditionState(cond), before);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_Cond WHERE id_AP_Obj = ?", {other}), 0);

    // IF EXISTS because only two of the cases create a trigger.
    fx.server->exec("DROP TRIGGER IF EXISTS injected_failure");
    // In the "right lost" case this also shows that the deleted rights came back with the
    // rollback, as the same user may write again.
    const std::vector<net::Reply> done = save({cond, -259, 0, 3.0, Value()});
    QCOMPARE(done.size(), size_t(4));
    QCOMPARE(done[2].args, (QVector<Value>{Value(1), Value(1), Value(1), Value(1)}));
    // The numbers were sent as doubles and are stored in their short form: 3.0 as "3", 2.5 as
    // "2.5" and 100.0 as "100". The old sum row of 500 was cleared by this save.
    QCOMPARE(conditionState(cond), QStringLiteral("Условие;-514 0 Склад;-259 0 3;-257 0 2.5;5 4 100"));
}

void tst_ApServer::failureInsideATemplateSaveLeavesItAsItWas_data() {
    QTest::addColumn<QString>("trigger");
    QTest::newRow("AP_ObjItemEdit") << "BEFORE UPDATE ON AP_ObjItem";
    QTest::newRow("AP_ObjItemSummAdd, the sum") << "BEFORE INSERT ON AP_ObjItemSumm WHEN NEW.isSys = 0";
    // saveTemplate writes the sum before the offset sum, so here the first one has already been
    // replaced when the failure comes.
    QTest::newRow("AP_ObjItemSummAdd, the offset sum")
        << "BEFORE INSERT ON AP_ObjItemSumm WHEN NEW.isSys = 1";
    // Needs a stored field to delete, as the "old line" case below needs a stored ware line. The
    // first save of the test supplies both.
    QTest::newRow("AP_OperClear") << "BEFORE DELETE ON AP_Oper";
    QTest::newRow("AP_OperAdd, last field") << "BEFORE INSERT ON AP_Oper WHEN NEW.ExtID = -257";
    QTest::newRow("dsAPGoods, the old line") << "BEFORE DELETE ON AP_Goods";
    QTest::newRow("dsAPGoods, the new line") << "BEFORE INSERT ON AP_Goods";
}

// A ware template saved once with its sums, fields and a ware line; the next save fails at one of its calls
// or at its ware lines and leaves every part of it as it was.
void tst_ApServer::failureInsideATemplateSaveLeavesItAsItWas() {
    QFETCH(QString, trigger);
    QVector<Value> c = condArgs();
    const qint64 cond = admin->call(names::method::AP_ObjEdit, c).toInt();
    const qint64 item = newTemplate(*admin, cond, 1);
    QVERIFY(item > 0);
    const qint64 first = fx.count("SELECT MIN(id_Goods) FROM PL_Goods WHERE id_business = 1");
    const qint64 second = fx.count("SELECT MAX(id_Goods) FROM PL_Goods WHERE id_business = 1");
    // Two different wares are needed, or a replaced ware line would not show in the id part of
    // templateState.
    QVERIFY(second > first);
    saveTemplate(*admin, item, "Первый", 2, first);
    const QString before = templateState(item);
    QCOMPARE(before, QStringLiteral("Первый;0;0 2 2.0;1 2 2.0;-257 2;20 Первый;%1 2.0").arg(first));
    fx.server->exec("CREATE TRIGGER injected_failure " + trigger + " BEGIN SELECT RAISE(ABORT, 'сбой'); END");
    // Catches any standard exception, since a save can fail in two ways: a method's failure
    // arrives as a server error, while a failed ware line is only counted by applyUpdates and
    // becomes the runtime_error of saveTemplate.
    try {
        saveTemplate(*admin, item, "Второй", 3, second);
        QFAIL("the save went through");
    } catch (const std::exception&) {
    }
    QCOMPARE(admin->heldTransactions(), 0);
    fx.server->exec("DROP TRIGGER injected_failure");
    QCOMPARE(templateState(item), before);
    // Saving again with the trigger gone shows that the failed attempt left neither the connection
    // nor the template in a state that blocks a normal save.
    saveTemplate(*admin, item, "Второй", 3, second);
    QCOMPARE(templateState(item),
             QStringLiteral("Второй;0;0 2 3.0;1 2 3.0;-257 3;20 Второй;%1 3.0").arg(second));
}

void tst_ApServer::savedTextsAreMatchedLiterally_data() {
    QTest::addColumn<int>("code"); // 21: the condition's comment (contained); -513: extra text 1 (equal)
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("matches");
    QTest::newRow("percent sign in the comment") << 21 << "5%"
                                                 << "скидка 5% по договору" << true;
    // Read as a LIKE pattern, "5%" would match the "50 руб." in this source, so a match here would
    // mean the text was used as a pattern. The next row does the same for "_", which stands for
    // any one character.
    QTest::newRow("percent sign is no wildcard") << 21 << "5%"
                                                 << "скидка 50 руб." << false;
    QTest::newRow("underscore is no wildcard") << 21 << "a_b"
                                               << "счет axb" << false;
    QTest::newRow("quote in the comment") << 21 << "'Ромашка'"
                                          << "ООО 'Ромашка'" << true;
    QTest::newRow("a condition that is SQL") << 21 << "' OR '1'='1"
                                             << "Оплата поставщику" << false;
    QTest::newRow("extra text that is SQL, the same") << -513 << "x'); DELETE FROM AP_Obj; --"
                                                      << "x'); DELETE FROM AP_Obj; --" << true;
    QTest::newRow("extra text that is SQL, another") << -513 << "' OR 1=1 --"
                                                     << "Склад" << false;
    // Fails on two counts if texts are mishandled: as a pattern "Скл%" would match "Склад", while
    // as plain text it differs from it.
    QTest::newRow("extra text with a wildcard") << -513 << "Скл%"
                                                << "Склад" << false;
}

// Texts saved through the methods stay texts: stored as sent, and the generation run compares them with
// the source's as they are, so neither a wildcard nor a quote changes what matches.
void tst_ApServer::savedTextsAreMatchedLiterally() {
    // Builds a source operation carrying one text and a condition carrying the other, then asks
    // the generation run whether they match. The comment goes in with the condition's own
    // arguments, at place 21, while an extra text needs a row added by AP_CondAdd.
    QFETCH(int, code);
    QFETCH(QString, saved);
    QFETCH(QString, source);
    QFETCH(bool, matches);
    QVector<Value> src = Fx::addArgs();
    src[code == 21 ? 28 : 44] = source; // the comment, or extra text 1
    const qint64 oper = fx.add(*admin, src);
    QVERIFY(oper > 0);
    QVector<Value> c = condArgs();
    if (code == 21)
        c[21] = saved;
    const qint64 cond = admin->call(names::method::AP_ObjEdit, c).toInt();
    QVERIFY(cond > 0);
    if (code != 21)
        QVERIFY(admin->call(names::method::AP_CondAdd, {cond, code, 0, saved, Value()}).toInt() > 0);
    // The run answers with templates, its records carrying id_ObjItem, so a condition without one
    // could not show that it matched.
    QVERIFY(newTemplate(*admin, cond, 2) > 0);
    QCOMPARE(fx.server
                 ->scalar(code == 21 ? "SELECT OpComment FROM AP_Obj WHERE id_AP_Obj = ?"
                                     : "SELECT V_Str FROM AP_Cond WHERE id_AP_Obj = ?",
                          {cond})
                 .toString(),
             saved);
    ClientDataSet ds;
    ds.setProvider(admin.get(), names::provider::dsDoFilter);
    ds.setParam("@id_Oper", Value(oper));
    ds.open();
    QCOMPARE(ds.recordCount(), matches ? 1 : 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_Obj"), 1);
}

// Unlike the condition's rows, these names count arguments from 1, so "3 offset sum" is place 2 of
// the list.
void tst_ApServer::sumArgumentsLandInTheirColumns_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");
    QTest::addColumn<Value>("sent");
    QTest::addColumn<QString>("read");
    QTest::newRow("3 offset sum") << 2 << "isSys" << Value(true) << "True";
    QTest::newRow("4 sum mode") << 3 << "Summ_Type" << Value(1) << "1";
    QTest::newRow("5 formula kind") << 4 << "Summ_FormType" << Value(4) << "4";
    QTest::newRow("6 coefficient") << 5 << "Summ_Koeff" << Value(2.5) << "2.5";
    QTest::newRow("7 addend") << 6 << "Summ_B" << Value(12.34) << "12.34";
    QTest::newRow("8 sign") << 7 << "Summ_Znak" << Value("*") << "*";
    QTest::newRow("9 coefficient 2") << 8 << "Summ_Koeff2" << Value("3.5") << "3.5";
    QTest::newRow("10 sign 2") << 9 << "Summ_Znak2" << Value("/") << "/";
    QTest::newRow("11 coefficient 3") << 10 << "Summ_Koeff3" << Value(-0.5) << "-0.5";
    QTest::newRow("12 sign 3") << 11 << "Summ_Znak3" << Value("*") << "*";
    QTest::newRow("13 in percent") << 12 << "inPercent" << Value(true) << "True";
    QTest::newRow("14 currency") << 13 << "id_Currency" << Value(Fx::Usd) << "2";
    QTest::newRow("15 currency mode") << 14 << "Currency_Type" << Value(1) << "1";
    QTest::newRow("16 formula text") << 15 << "Summ_Formulas" << Value("S*2") << "S*2";
    QTest::newRow("17 of the offset sum") << 16 << "Summ_UseSys" << Value(true) << "True";
    // "cnst" stands in for an id that does not exist until the test adds the constant; the test
    // swaps in the real id both in what it sends and in what it expects.
    QTest::newRow("18 constant") << 17 << "id_CnstItem" << Value("cnst") << "cnst";
    QTest::newRow("19 constant's sign") << 18 << "ZnakCnstItem" << Value("+") << "+";
    QTest::newRow("20 constant's addend") << 19 << "K_CnstItem" << Value(2) << "2";
}

void tst_ApServer::sumArgumentsLandInTheirColumns() {
    QFETCH(int, index);
    QFETCH(QString, field);
    QFETCH(Value, sent);
    QFETCH(QString, read);
    QVector<Value> c = condArgs();
    const qint64 item = newTemplate(*admin, admin->call(names::method::AP_ObjEdit, c).toInt(), 2);
    QVERIFY(item > 0);
    fx.server->execute("INSERT INTO AP_CnstItem (id_Business, Name, NameKey, Val) VALUES (1, 'Ставка', "
                       "'СТАВКА', 20)");
    const QString cnst = QString::number(fx.count("SELECT MAX(id_CnstItem) FROM AP_CnstItem"));
    QVector<Value> a(20);
    a[0] = -1;
    a[1] = item;
    a[index] = sent == Value("cnst") ? Value(cnst.toLongLong()) : sent;
    const qint64 id = admin->call(names::method::AP_ObjItemSummAdd, a).toInt();
    QVERIFY(id > 0);
    // The call writes the new id back into the first argument, so the list sent again below names
    // the stored sum instead of -1.
    QCOMPARE(a[0].toInt(), id);
    const Value v = readBack(*admin, "dsAPSumm", "@id_ObjItem", item, field);
    // Money is compared through its number, so that the way a currency value prints its decimals
    // does not decide the result.
    QCOMPARE(v.kind() == Value::Kind::Currency ? QString::number(v.toDouble()) : v.toString(),
             QString(read).replace("cnst", cnst));
    // Sent again, it takes the place of the stored sum of its kind.
    QVERIFY(admin->call(names::method::AP_ObjItemSummAdd, a).toInt() > id);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_ObjItemSumm WHERE id_ObjItem = ?", {item}), 1);
}

void tst_ApServer::templateFieldsWareLinesAndOrder() {
    QVector<Value> c = condArgs();
    const qint64 cond = admin->call(names::method::AP_ObjEdit, c).toInt();
    QList<qint64> items;
    // The first template is of kind 1 because the ware lines below are attached to it; the others
    // only take part in the ordering.
    for (int i = 0; i < 4; ++i)
        items << newTemplate(*admin, cond, i == 0 ? 1 : 2);
    // Fields: a number typed with a comma is kept with a point; a code templates do not keep is refused.
    QCOMPARE(admin->call(names::method::AP_OperClear, {items[0]}).toInt(), 1);
    QVERIFY(admin->call(names::method::AP_OperAdd, {-257, items[0], 1, "12,5", Value()}).toInt() > 0);
    QVERIFY(admin->call(names::method::AP_OperAdd, {20, items[0], 1, "Комиссия", Value()}).toInt() > 0);
    QCOMPARE(admin->call(names::method::AP_OperAdd, {10000, items[0], 1, "1", Value()}).toInt(), -1);
    QCOMPARE(admin->call(names::method::AP_OperAdd, {-257, items[0], 1, "12.5.1", Value()}).toInt(), -1);
    QCOMPARE(readBack(*admin, "dsAP", "@id_ObjItem", items[0], "V_Str", "ExtID=-257").toString(),
             QStringLiteral("12.5"));
    // ParamType is the third argument of AP_OperAdd, sent as 1 above.
    QCOMPARE(readBack(*admin, "dsAP", "@id_ObjItem", items[0], "ParamType", "ExtID=20").toInt(), 1);

    // Ware lines through the change packet, stamped with the template; one of another business is refused.
    ClientDataSet wares;
    wares.setProvider(admin.get(), names::provider::dsAPGoods);
    wares.setParam("@id_ObjItem", Value(items[0]));
    wares.open();
    const qint64 ware = fx.count("SELECT MIN(id_Goods) FROM PL_Goods WHERE id_business = 1");
    wares.append();
    wares.fieldByName("id_ObjItem")->setValue(Value(items[0]));
    wares.fieldByName("id_Goods")->setValue(Value(ware));
    wares.fieldByName("Amount_Znak")->setValue(Value("*"));
    wares.fieldByName("Amount_Koeff")->setValue(Value(2.0));
    wares.fieldByName("Amount_B")->setValue(Value(-1.0));
    wares.post();
    QCOMPARE(wares.applyUpdates(0), 0);
    // Disabled was not set on the client, so the 0 found here was supplied on the way to the
    // table.
    QCOMPARE(
        fx.count("SELECT COUNT(*) FROM AP_Goods WHERE id_ObjItem = ? AND id_Goods = ? AND Amount_Koeff = 2 "
                 "AND Amount_B = -1 AND Disabled = 0",
                 {items[0], ware}),
        1);
    // A line changed in one cell is still checked by its stored ware, which the change leaves out.
    wares.edit();
    wares.fieldByName("Amount_Koeff")->setValue(Value(3.0));
    wares.post();
    QCOMPARE(wares.applyUpdates(0), 0);
    QCOMPARE(
        fx.count("SELECT COUNT(*) FROM AP_Goods WHERE id_ObjItem = ? AND id_Goods = ? AND Amount_Koeff = 3",
                 {items[0], ware}),
        1);
    // COALESCE turns "no such ware" into 0, and the refusal is then left out, as there is nothing
    // foreign to send.
    const qint64 foreign = fx.count("SELECT COALESCE(MIN(id_Goods), 0) FROM PL_Goods WHERE id_business <> 1");
    if (foreign > 0) {
        wares.append();
        wares.fieldByName("id_ObjItem")->setValue(Value(items[0]));
        wares.fieldByName("id_Goods")->setValue(Value(foreign));
        wares.post();
        QVERIFY(wares.applyUpdates(0) > 0);
        QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_Goods"), 1);
    }

    // The order: the first and the third moved down.
    const QList<qint64> order{items[1], items[0], items[3], items[2]};
    // Each template is given its place in the wanted list: items[1] gets 0, items[0] gets 1,
    // items[3] gets 2 and items[2] gets 3. Reading the list back has to follow these numbers and
    // not the ids.
    for (int i = 0; i < order.size(); ++i)
        QCOMPARE(admin->call(names::method::APOperSort, {order[i], i}).toInt(), 1);
    ClientDataSet list;
    list.setProvider(admin.get(), names::provider::dsAPOIList);
    list.setParam("@id_AP_Obj", Value(cond));
    list.open();
    QList<qint64> listed;
    for (list.first(); !list.eof(); list.next())
        listed << list.fieldByName("id_ObjItem")->asInteger();
    QCOMPARE(listed, order);

    // Deleting a template takes its sums, fields and ware lines with it.
    QCOMPARE(admin->call(names::method::AP_ObjItemDel, {items[0]}).toInt(), 1);
    // The total has to be 0 for both tables at once, which holds because only the deleted template
    // was given fields and a ware line.
    QCOMPARE(fx.count("SELECT (SELECT COUNT(*) FROM AP_Goods) + (SELECT COUNT(*) FROM AP_Oper)"), 0);
}

// Every write, called straight, by a user holding every right but 10 in the business.
void tst_ApServer::withoutRightTenNothingIsWritten() {
    QVector<Value> c = condArgs();
    const qint64 cond = admin->call(names::method::AP_ObjEdit, c).toInt();
    const qint64 item = newTemplate(*admin, cond, 1);
    QVERIFY(admin->call(names::method::AP_CondAdd, {cond, 5, 4, "10", Value()}).toInt() > 0);
    QVERIFY(admin->call(names::method::AP_OperAdd, {20, item, 1, "Комиссия", Value()}).toInt() > 0);
    QVector<int> funcs;
    // 10 is the one number left out on purpose; adding it here would turn the refusals below into
    // successful writes.
    for (int f : {1, 2, 3, 5, 6, 9, 25, 2008, 2009, 5000})
        funcs << f;
    fx.addUser("no10", funcs);
    auto u = fx.login("no10", "no10");
    QVERIFY(u);
    // Packs four counts into one number, one decimal place each: with one condition, one row, one
    // template and one field it gives 1111. A row gained in one table cannot hide a row lost in
    // another as long as the three lower counts stay below 10.
    const QString before = "SELECT (SELECT COUNT(*) FROM AP_Obj WHERE Deleted = 0) * 1000 + (SELECT COUNT(*) "
                           "FROM AP_Cond) * 100 + (SELECT COUNT(*) FROM AP_ObjItem) * 10 + (SELECT COUNT(*) "
                           "FROM AP_Oper)";
    const qint64 stored = fx.count(before);
    QVector<Value> edit = c;
    QCOMPARE(u->call(names::method::AP_ObjEdit, edit).toInt(), -1);
    // The first call tried to create a condition, this one tries to rename the stored one. Both
    // have to be refused, as the right is needed for either.
    edit[0] = cond;
    edit[5] = "Чужое";
    QCOMPARE(u->call(names::method::AP_ObjEdit, edit).toInt(), -1);
    QCOMPARE(u->call(names::method::AP_CondClear, {cond}).toInt(), -1);
    QCOMPARE(u->call(names::method::AP_CondAdd, {cond, 5, 0, "1", Value()}).toInt(), -1);
    QCOMPARE(u->call(names::method::AP_ObjItemEdit, {-1, cond, 2, true, false, "x"}).toInt(), -1);
    QCOMPARE(u->call(names::method::AP_ObjItemEdit, {item, cond, 2, true, false, "x"}).toInt(), -1);
    QVector<Value> summ(20);
    summ[0] = -1;
    summ[1] = item;
    QCOMPARE(u->call(names::method::AP_ObjItemSummAdd, summ).toInt(), -1);
    QCOMPARE(u->call(names::method::AP_OperClear, {item}).toInt(), -1);
    QCOMPARE(u->call(names::method::AP_OperAdd, {20, item, 1, "x", Value()}).toInt(), -1);
    QCOMPARE(u->call(names::method::APOperSort, {item, 5}).toInt(), -1);
    QCOMPARE(u->call(names::method::AP_ObjItemDel, {item}).toInt(), -1);
    QCOMPARE(u->call(names::method::AP_ObjDel, {cond}).toInt(), -1);
    QCOMPARE(fx.count(before), stored);
    // Catches what counts cannot show: the rename and the new order number tried above. One
    // condition and one template make the join a single row, and the comparison yields 1 when both
    // are untouched.
    QCOMPARE(fx.count("SELECT Name = 'Условие' AND OrdNum = 0 FROM AP_Obj, AP_ObjItem"), 1);
    // Nor does he read them.
    ClientDataSet list;
    list.setProvider(u.get(), names::provider::dsAPList);
    list.setParam("@id_business", Value(Fx::Trade));
    list.open();
    QCOMPARE(list.recordCount(), 0);
    ClientDataSet wares;
    wares.setProvider(u.get(), names::provider::dsAPGoods);
    wares.setParam("@id_ObjItem", Value(item));
    wares.open();
    wares.append();
    wares.fieldByName("id_ObjItem")->setValue(Value(item));
    wares.fieldByName("id_Goods")->setValue(Value(fx.count("SELECT MIN(id_Goods) FROM PL_Goods")));
    wares.post();
    // The client's set accepts the new line without complaint; the refusal shows only as an error
    // count once the change is sent.
    QVERIFY(wares.applyUpdates(0) > 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_Goods"), 0);
    // The owner of right 10 deletes.
    QCOMPARE(admin->call(names::method::AP_ObjDel, {cond}).toInt(), 1);
}

// A condition and a template saved as the editors save them make the generation run offer the operation.
void tst_ApServer::savedConditionAndTemplateGenerate() {
    QVector<Value> src = Fx::addArgs();
    src[28] = "Оплата поставщику";
    const qint64 source = fx.add(*admin, src);
    QVERIFY(source > 0);
    QVector<Value> c = condArgs();
    // The condition narrows the source by several arguments at once: kind 2, not incoming, the
    // bank's account, and a comment that contains "поставщ", as "Оплата поставщику" does.
    c[2] = 2;
    c[3] = false;
    c[10] = Fx::Bank;
    c[21] = "поставщ";
    const qint64 cond = admin->call(names::method::AP_ObjEdit, c).toInt();
    QVERIFY(cond > 0);
    // Ten percent of the base comes out as 10.0 below, which puts the source at 100. So the upper
    // end of "between 99.5 and 100" has to count as inside.
    QVERIFY(admin->call(names::method::AP_CondAdd, {cond, 5, 6, "99.5", "100"}).toInt() > 0);
    // Extra date 2 of the source is 2 March 2026; the condition names that day at noon.
    const DateTime day = DateTime::fromDate(2026, 3, 2);
    // The date is planted at midnight, as type 3 and number 2, which is the field that code -770
    // asks for.
    fx.server->execute("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DateVal) VALUES (?, 3, 2, ?)",
                       {source, day.ms});
    // 43200000 ms is twelve hours. The source holds midnight, so the condition matches only if
    // days are compared and the time is left aside. The "Назавтра" condition below adds 86400000
    // ms, a whole day, and must not match.
    QVERIFY(admin->call(names::method::AP_CondAdd, {cond, -770, 0, DateTime{day.ms + 43200000}, Value()})
                .toInt() > 0);
    QVector<Value> nextDay = condArgs();
    nextDay[5] = "Назавтра";
    const qint64 later = admin->call(names::method::AP_ObjEdit, nextDay).toInt();
    QVERIFY(admin->call(names::method::AP_CondAdd, {later, -770, 0, DateTime{day.ms + 86400000}, Value()})
                .toInt() > 0);
    newTemplate(*admin, later, 2);
    QVector<Value> other = condArgs();
    other[5] = "Крупные";
    const qint64 big = admin->call(names::method::AP_ObjEdit, other).toInt();
    // A sum above 1000 is out of reach for this source, so this condition must stay out of the
    // result.
    QVERIFY(admin->call(names::method::AP_CondAdd, {big, 5, 4, "1000", Value()}).toInt() > 0);
    const qint64 item =
        admin->call(names::method::AP_ObjItemEdit, {-1, cond, 2, true, false, "Комиссия"}).toInt();
    QVERIFY(item > 0);
    // The conditions that should not match get templates too. Without them their absence from the
    // result would say nothing about how they were judged.
    newTemplate(*admin, big, 2);
    QVector<Value> summ(20);
    summ[0] = -1;
    summ[1] = item;
    summ[3] = 1; // the formula
    summ[4] = 2; // percent of the base
    summ[5] = 10.0;
    summ[14] = 0; // the source's currency
    QVERIFY(admin->call(names::method::AP_ObjItemSummAdd, summ).toInt() > 0);
    QVERIFY(admin->call(names::method::AP_OperAdd, {20, item, 1, "Комиссия банка", Value()}).toInt() > 0);
    QVERIFY(admin->call(names::method::AP_OperAdd, {7, item, 1, Fx::Cash, Value()}).toInt() > 0);
    ClientDataSet ds;
    ds.setProvider(admin.get(), names::provider::dsDoFilter);
    ds.setParam("@id_Oper", Value(source));
    ds.open();
    // One record out of three templates: the one for the next day and the one for large sums are
    // both left out.
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName("id_ObjItem")->asInteger(), item);
    QCOMPARE(ds.fieldByName("OpComment")->asString(), QStringLiteral("Комиссия банка"));
    QCOMPARE(ds.fieldByName("SummOper_F")->value().toDouble(), 10.0);
    // True comes from the template, which was saved with true in its fourth argument; the
    // condition itself asks for a source that is not incoming.
    QCOMPARE(ds.fieldByName("OperTypeIn")->value().toBool(), true);
    // Field code 7 of the template ends up as the other account of the offered operation.
    QCOMPARE(ds.fieldByName("id_Acc_Ext")->value().toInt(), Fx::Cash);
}

} // namespace tst_ap_server

// The Q_OBJECT class is defined in this .cpp and not in a header, so its moc file has to be
// included here, after the class.
RAVEL_TEST_GUILESS_MAIN(tst_ap_server::tst_ApServer)
#include "tst_ap_server.moc"
