/*
 * Checks which rows the server generates from a saved operation and who may ask for them. init()
 * starts the fixture's server and saves a source payment as admin. Tests then write conditions and
 * templates into the AP_ tables, mostly through addCondition() and addTemplate(), and open the
 * dataset for one operation id, as a rule through generate(). Other tests cover what surrounds a
 * run: keeping the constants that formulas use, saving a generated operation with its lines in one
 * transaction, and the rights a generated header needs.
 */
#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

namespace tst_dofilter_server {

using namespace ravel;
using Fx = test::OpSaveFixture;

// "dsDoFilter" over a socket, with conditions and templates written straight into the database: which
// conditions a saved operation matches, what each template's fields, sums and ware amounts come to, and who
// may generate.
class tst_DoFilterServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { fx.server.reset(); }

    void formulaSumAgainstHandCalculation_data();
    void formulaSumAgainstHandCalculation();
    void conditionMatchesTheSource_data();
    void conditionMatchesTheSource();
    void templateFieldsFollowTheirModes();
    void templateDatesAreGivenOrCopied();
    void constantIsKeptListedAndReadBack();
    void wareTemplateGivesARowPerLine();
    void refusedWareLineLeavesNothingOfItsOperation();
    void generatingNeedsItsRightAndASeenSource_data();
    void generatingNeedsItsRightAndASeenSource();
    void generatedHeaderNeedsItsRunsRight_data();
    void generatedHeaderNeedsItsRunsRight();

private:
    qint64 addCondition(const QString& name);
    qint64 addTemplate(qint64 cond, int kind, int ord, const QString& name = QStringLiteral("Шаблон"));
    // Two lists kept in step: items[i] is the template id of row i, and values[i] its requested
    // fields joined by '|'.
    struct Rows {
        QList<qint64> items;
        QStringList values;
    };
    Rows generate(SocketConnection& c, qint64 oper, const QStringList& fields);

    Fx fx;
    qint64 source = 0; // a finance payment: 100 roubles, offset sum 80, from the bank, "Оплата поставщику"
    std::unique_ptr<SocketConnection> admin;
};

void tst_DoFilterServer::init() {
    fx.start();
    admin = fx.admin();
    // Arguments go by position in the list the fixture prepares: 8 is the offset sum and 28 the
    // comment. The sum of 100 is not set here but comes from addArgs(), and the expected values of
    // the formula tests rest on it.
    QVector<Value> a = Fx::addArgs();
    a[7] = Fx::Rub;
    a[8] = 80.0;
    a[28] = "Оплата поставщику";
    a[29] = 4.5; // Dig1
    source = fx.add(*admin, a);
    // When init() fails, Qt Test does not run the test function, so no test goes on without its
    // source.
    QVERIFY(source > 0);
}

// A condition with only a name asks for nothing beyond its business until a test sets columns or
// adds AP_Cond rows. Its id is read back as the highest one, which holds because nothing else
// inserts between the two statements.
qint64 tst_DoFilterServer::addCondition(const QString& name) {
    fx.server->execute("INSERT INTO AP_Obj (id_business, Name) VALUES (1, ?)", {name});
    return fx.count("SELECT MAX(id_AP_Obj) FROM AP_Obj");
}

// Kind 1 makes a ware template, whose rows come from AP_Goods, and kind 2 a finance one.
// OperTypeIn is written as 1 for both. The name is bound before ord, the other way round from the
// parameters, to follow the columns.
qint64 tst_DoFilterServer::addTemplate(qint64 cond, int kind, int ord, const QString& name) {
    fx.server->execute("INSERT INTO AP_ObjItem (id_AP_Obj, OperVid, OperTypeIn, Correct, OpName, OrdNum) "
                       "VALUES (?, ?, 1, 0, ?, ?)",
                       {cond, kind, name, ord});
    return fx.count("SELECT MAX(id_ObjItem) FROM AP_ObjItem");
}

// Opens the dataset over the given connection, so that user's rights decide what comes back; a
// refusal shows as no rows, not as an error. Cells follow the order of fields, and NULL is spelled
// "null" to tell it from an empty string.
tst_DoFilterServer::Rows tst_DoFilterServer::generate(SocketConnection& c, qint64 oper,
                                                      const QStringList& fields) {
    ClientDataSet ds;
    ds.setProvider(&c, names::provider::dsDoFilter);
    ds.setParam("@id_Oper", Value(oper));
    ds.open();
    Rows out;
    for (ds.first(); !ds.eof(); ds.next()) {
        out.items << ds.fieldByName("id_ObjItem")->asInteger();
        QStringList cells;
        for (const QString& f : fields) {
            const Value v = ds.fieldByName(f)->value();
            cells << (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        out.values << cells.join('|');
    }
    return out;
}

// Summ_Type 0 copies the operation's sum, 1 calculates it and 2 leaves it blank. For a calculated
// sum Summ_FormType picks the formula: 1 a constant, 2 a direct percentage, 3 a reverse one, 4
// linear, 10 by quantity. Summ_UseSys = 1 puts the offset sum in place of the sum, so 10% gives 8
// instead of 10.
void tst_DoFilterServer::formulaSumAgainstHandCalculation_data() {
    QTest::addColumn<QString>("set"); // columns of the operation sum's AP_ObjItemSumm row
    QTest::addColumn<QString>("sum");
    // The source: sum 100, offset sum 80; the constant "Ставка" is 20.
    QTest::newRow("direct 10%") << "Summ_FormType = 2, Summ_Koeff = 10"
                                << "10";
    QTest::newRow("direct 10% of the offset sum") << "Summ_FormType = 2, Summ_Koeff = 10, Summ_UseSys = 1"
                                                  << "8";
    // The stored constant stands in for Summ_Koeff: 20% of 100 is 20. ZnakCnstItem and K_CnstItem
    // then add or take off 2, for 22 and 18.
    QTest::newRow("direct, the constant") << "Summ_FormType = 2, id_CnstItem = :c"
                                          << "20";
    QTest::newRow("direct, the constant + 2") << "Summ_FormType = 2, id_CnstItem = :c, ZnakCnstItem = '+', "
                                                 "K_CnstItem = 2"
                                              << "22";
    QTest::newRow("direct, the constant - 2") << "Summ_FormType = 2, id_CnstItem = :c, ZnakCnstItem = '-', "
                                                 "K_CnstItem = 2"
                                              << "18";
    // 100 / 0.9 is 111.11, and less the 100 itself that leaves 11.11. At 100% the divisor would be
    // 0, and the row must then come without a sum instead of failing.
    QTest::newRow("reverse 10%: 100 / 90% - 100") << "Summ_FormType = 3, Summ_Koeff = 10"
                                                  << "11.11";
    QTest::newRow("reverse 100%: no sum") << "Summ_FormType = 3, Summ_Koeff = 100"
                                          << "null";
    // Summ_B_m4 counts in ten-thousandths: 2505000 is 250.5, and in the linear rows 50000 is 5 and
    // -70000 is -7.
    QTest::newRow("constant 250.5") << "Summ_FormType = 1, Summ_B_m4 = 2505000"
                                    << "250.5";
    // inPercent = 1 turns both coefficients into hundredths: 80 * -0.03 = -2.4 and 80 / 0.02 =
    // 4000, which with the addend 5 make 4002.6.
    QTest::newRow("linear -80*3% + 80/2% + 5") << "Summ_FormType = 4, Summ_Znak = '*', Summ_Koeff = -3, "
                                                  "Summ_Znak2 = '/', Summ_Koeff2 = 2, Summ_B_m4 = 50000, "
                                                  "inPercent = 1, Summ_UseSys = 1"
                                               << "4002.6";
    QTest::newRow("linear, the addend alone") << "Summ_FormType = 4, Summ_B_m4 = -70000"
                                              << "-7";
    // The second term is left unset and adds nothing: 100 * 2 + 100 * -0.5 = 150.
    QTest::newRow("linear 100*2 - 100*0.5") << "Summ_FormType = 4, Summ_Znak = '*', Summ_Koeff = 2, "
                                               "Summ_Znak3 = '*', Summ_Koeff3 = -0.5"
                                            << "150";
    QTest::newRow("linear, division by 0") << "Summ_FormType = 4, Summ_Znak = '/', Summ_Koeff = 0"
                                           << "null";
    QTest::newRow("by quantity: the payment has none") << "Summ_FormType = 10, Summ_Koeff = 3"
                                                       << "null";
    QTest::newRow("as in the operation") << "Summ_Type = 0"
                                         << "100";
    QTest::newRow("blank") << "Summ_Type = 2"
                           << "null";
}

void tst_DoFilterServer::formulaSumAgainstHandCalculation() {
    QFETCH(QString, set);
    QFETCH(QString, sum);
    fx.server->execute(
        "INSERT INTO AP_CnstItem (id_Business, Name, NameKey, Val) VALUES (1, 'Ставка', 'СТАВКА', 20)");
    const qint64 constant = fx.count("SELECT MAX(id_CnstItem) FROM AP_CnstItem");
    const qint64 item = addTemplate(addCondition("Все"), 2, 0);
    fx.server->execute(
        "INSERT INTO AP_ObjItemSumm (id_ObjItem, isSys, Summ_Type, Currency_Type) VALUES (?, 0, 1, 0)",
        {item});
    // Overwrites the calculated sum inserted above, Summ_Type included where the row names it.
    // There is no WHERE, so this counts on that row being the only one in the table. Where set
    // holds :c, the id of the constant takes its place in the text.
    fx.server->execute("UPDATE AP_ObjItemSumm SET " + QString(set).replace(":c", QString::number(constant)));
    const Rows rows = generate(*admin, source, {"SummOper_F", "Id_CurrencyOper"});
    // The currency must be the rouble in every case, even where the sum is null.
    QCOMPARE(rows.values, QStringList{sum + "|" + QString::number(Fx::Rub)});
}

// An AP_Cond entry reads code, operator, value, second value. By the rows below, code 5 is the
// sum, 11 the offset sum and -257 extra number 1, where the source has 100, 80 and 4.5. Operator 0
// is equal, 3 at most, 4 above, 6 between and 7 outside.
void tst_DoFilterServer::conditionMatchesTheSource_data() {
    QTest::addColumn<QString>("set"); // columns of the condition, or an AP_Cond row ("cond:code,op,v1,v2")
    QTest::addColumn<bool>("matches");
    QTest::newRow("nothing set") << "" << true;
    QTest::newRow("its kind") << "OperVid = 2" << true;
    QTest::newRow("another kind") << "OperVid = 1" << false;
    QTest::newRow("outgoing") << "OperTypeIn = 0" << true;
    QTest::newRow("incoming") << "OperTypeIn = 1" << false;
    QTest::newRow("its account") << "id_Acc = 2" << true;
    QTest::newRow("another account") << "id_Acc = 1" << false;
    QTest::newRow("a part of its comment, other case") << "OpComment = 'оплата'" << true;
    QTest::newRow("another comment") << "OpComment = 'Аванс'" << false;
    QTest::newRow("a ware it has not") << "id_Goods = 1" << false;
    QTest::newRow("deleted") << "Deleted = 1" << false;
    QTest::newRow("another business") << "id_business = 2" << false;
    QTest::newRow("sum above 50") << "cond:5,4,50," << true;
    QTest::newRow("sum above 150") << "cond:5,4,150," << false;
    QTest::newRow("sum between 90 and 110") << "cond:5,6,90,110" << true;
    QTest::newRow("sum outside 90 and 110") << "cond:5,7,90,110" << false;
    QTest::newRow("offset sum is 80") << "cond:11,0,80," << true;
    QTest::newRow("offset sum at most 79.99") << "cond:11,3,79.99," << false;
    QTest::newRow("extra number 1 is 4.5") << "cond:-257,0,4.5," << true;
    QTest::newRow("extra number 1 is 4") << "cond:-257,0,4," << false;
}

void tst_DoFilterServer::conditionMatchesTheSource() {
    QFETCH(QString, set);
    QFETCH(bool, matches);
    const qint64 cond = addCondition("Условие");
    addTemplate(cond, 2, 0);
    if (set.startsWith("cond:")) {
        // The trailing comma of one-value entries matters: split() keeps the empty last part, so
        // "5,4,50," gives four parts and the second value is stored as NULL. Without the comma
        // p[3] would lie past the end of the list.
        const QStringList p = set.mid(5).split(',');
        fx.server->execute(
            "INSERT INTO AP_Cond (id_AP_Obj, ExtID, APCond, V_Str, V_Str2) VALUES (?, ?, ?, ?, ?)",
            {cond, p[0].toInt(), p[1].toInt(), p[2], p[3].isEmpty() ? Value() : Value(p[3])});
    } else if (!set.isEmpty()) {
        fx.server->execute("UPDATE AP_Obj SET " + set);
    }
    // The condition has a single template, so a match gives exactly one row.
    QCOMPARE(generate(*admin, source, {"id_AP_Obj"}).values.size(), matches ? 1 : 0);
}

void tst_DoFilterServer::templateFieldsFollowTheirModes() {
    const qint64 item = addTemplate(addCondition("Все"), 2, 0);
    // ParamType says where a field comes from: 0 copies the source, 1 takes V_Str, 2 leaves it
    // blank. Extra fields have negative codes: -257 is Dig1, -259 Dig3, -513 Str1. So Dig1 arrives
    // as the source's 4.5, Dig3 as the given 12.5, and Str1 stays null because the source has
    // none.
    const char* fields =
        "INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str) VALUES "
        "(:i, 1, 0, NULL), (:i, 7, 1, '1'), (:i, 3, 2, NULL), (:i, 20, 1, 'Комиссия банка'), "
        "(:i, 17, 0, NULL), (:i, -259, 1, '12.5'), (:i, -513, 0, NULL), (:i, -257, 0, NULL), (:i, 4, 1, "
        "'-1')";
    fx.server->exec(QString(fields).replace(":i", QString::number(item)));
    // Only the offset sum gets a row (isSys = 1) and is copied as 80. The operation sum has none,
    // so SummOper_F and, further down, its currency name are null.
    fx.server->execute(
        "INSERT INTO AP_ObjItemSumm (id_ObjItem, isSys, Summ_Type, Currency_Type) VALUES (?, 1, 0, 5)",
        {item});
    const Rows rows =
        generate(*admin, source,
                 {"id_Acc", "id_Acc_Ext", "id_Repr", "OpComment", "Imp_PayBasic", "Dig3", "Str1", "Dig1",
                  "Koeff", "SummSys_F", "Id_CurrencySys", "SummOper_F", "OperTypeIn", "id_business"});
    // OperTypeIn reads True because addTemplate() writes 1, although the source is outgoing: the
    // direction is the template's.
    QCOMPARE(rows.values,
             QStringList{QStringLiteral("%1|1|null|Комиссия банка|null|12.5|null|4.5|-1|80|%2|null|True|1")
                             .arg(Fx::Bank)
                             .arg(Fx::Rub)});

    // The names the review list shows, read with the row: the essence, both distributions, the business
    // with its number and currency, the sums' currencies, kind and direction, and the objects.
    fx.server->execute("INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str) VALUES (?, 14, 1, '1'), "
                       "(?, 15, 1, '2')",
                       {item, item});
    const Rows names = generate(*admin, source,
                                {"KoeffName", "FormalDistribName", "FuncDistribName", "BusinessName",
                                 "BusinessNum", "Businessid_Currency", "OperCrnName", "CurrencyBsnName",
                                 "CurrencyOperShortName", "CurrencySysShortName", "OperVidName", "TypeName",
                                 "SrcName", "ReprName", "ContrAgentName"});
    const QString bank =
        fx.server->scalar("SELECT Name FROM Acc_Acc WHERE id_Acc = ?", {Fx::Bank}).toString();
    // The other object is an account here: a name shown only for a representative left the row's other
    // object blank and marked as missing.
    const QString other = fx.server->scalar("SELECT Name FROM Acc_Acc WHERE id_Acc = 1").toString();
    // The first arg() fills %1; the one with two arguments then fills %2 and %3 in a single pass,
    // so a percent marker inside the first name would not be replaced by the second.
    QCOMPARE(names.values, QStringList{QStringLiteral("Затрата|Основная деятельность|Закупки|Торговый дом|01|"
                                                      "%1|руб.|руб.|null|руб.|Финансовая|Приход|%2|%3|null")
                                           .arg(Fx::Rub)
                                           .arg(bank, other)});
}

// Extra dates of a template: one given (kept as its milliseconds' text), one as in the source, one blank;
// the generated row carries them as dates.
void tst_DoFilterServer::templateDatesAreGivenOrCopied() {
    const qint64 given = DateTime::fromDate(2026, 3, 15).ms;
    // The time of day is there on purpose of the check: a date cut to midnight on its way through
    // the copy would not match.
    const qint64 copied = DateTime::fromDate(2025, 12, 31, 10, 30).ms;
    QVector<Value> a = Fx::addArgs();
    // Extra arguments lie in blocks of ExtraSlots with the dates in the third, hence 2 *
    // ExtraSlots; the last number counts from 0, so 1 is Date2. Date3 gets a value in the source
    // so that the blank mode has something to hold back.
    a[operheader::arg::ExtraFirst + 2 * operheader::ExtraSlots + 1] = Value(DateTime{copied}); // Date2
    a[operheader::arg::ExtraFirst + 2 * operheader::ExtraSlots + 2] = Value(DateTime{given});  // Date3
    const qint64 oper = fx.add(*admin, a);
    QVERIFY(oper > 0);
    const qint64 item = addTemplate(addCondition("Все"), 2, 0);
    // Codes -769 to -772 are Date1 to Date4. Date5 gets no row at all and must come out null, like
    // a blank one.
    fx.server->execute("INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str) VALUES (?, -769, 1, ?), "
                       "(?, -770, 0, NULL), (?, -771, 2, NULL), (?, -772, 1, 'завтра')",
                       {item, QString::number(given), item, item, item});
    // Read directly and not through generate(), which turns values into text and would hide
    // whether the field really is a date.
    ClientDataSet ds;
    ds.setProvider(admin.get(), names::provider::dsDoFilter);
    ds.setParam("@id_Oper", Value(oper));
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    const Value date1 = ds.fieldByName("Date1")->value();
    const Value date2 = ds.fieldByName("Date2")->value();
    QCOMPARE(date1.kind(), Value::Kind::DateTime);
    QCOMPARE(date1.toDateTime().ms, given);
    QCOMPARE(date2.kind(), Value::Kind::DateTime);
    QCOMPARE(date2.toDateTime().ms, copied);
    QVERIFY(ds.fieldByName("Date3")->isNull());
    QVERIFY(ds.fieldByName("Date4")->isNull()); // a text that is no date gives none
    QVERIFY(ds.fieldByName("Date5")->isNull());
}

// A constant saved, listed, read by the formula editor, renamed, and deleted only once no sum names it.
void tst_DoFilterServer::constantIsKeptListedAndReadBack() {
    // The user holds this right alone, so the test also shows that it is enough to create, rename,
    // list, read and delete a constant.
    fx.addUser("keeper", {func::WaresArchiving});
    auto c = fx.login("keeper", "keeper");
    // An id of -1 creates a constant and returns its new id; an existing id changes that constant
    // and returns the same id.
    const qint64 id = c->call(names::method::AP_CnstItemEdit, {-1, " Ставка НДС ", 1.5, Fx::Trade}).toInt();
    QVERIFY(id > 0);
    QCOMPARE(c->call(names::method::AP_CnstItemEdit, {id, "Ставка", 20.0, Fx::Trade}).toInt(), id);
    ClientDataSet list;
    list.setProvider(c.get(), names::provider::dsAPCnstItemGetList);
    list.setParam("@id_Business", Value(Fx::Trade));
    list.open();
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.fieldByName("Name")->asString(), QStringLiteral("Ставка"));
    QCOMPARE(list.fieldByName("Val")->asFloat(), 20.0);
    list.close();
    list.setParam("@id_Business", Value(-1));
    list.open();
    QCOMPARE(list.recordCount(), 0);
    // Passed as a variable because the call writes its answer back into it: the name in place 1
    // and the value in place 2.
    QVector<Value> prop{id, Value(), Value()};
    QCOMPARE(c->call(names::method::AP_CnstGetProp, prop).toInt(), 1);
    QCOMPARE(prop[1].toString(), QStringLiteral("Ставка"));
    QCOMPARE(prop[2].toDouble(), 20.0);
    const qint64 item = addTemplate(addCondition("Все"), 2, 0);
    fx.server->execute(
        "INSERT INTO AP_ObjItemSumm (id_ObjItem, isSys, Summ_Type, Summ_FormType, id_CnstItem) "
        "VALUES (?, 0, 1, 2, ?)",
        {item, id});
    // While a sum formula names the constant, the delete answers -1; once that row is gone, it
    // answers 1 and the table is empty.
    QCOMPARE(c->call(names::method::AP_CnstItemDel, {id}).toInt(), -1);
    fx.server->execute("DELETE FROM AP_ObjItemSumm");
    QCOMPARE(c->call(names::method::AP_CnstItemDel, {id}).toInt(), 1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM AP_CnstItem"), 0);
}

// Templates in order: three ware lines, a finance one, a ware line; each ware line's amount is the source's
// quantity times its coefficient plus its addend.
void tst_DoFilterServer::wareTemplateGivesARowPerLine() {
    // An operation of kind 1 with ware lines has to serve as the source here, since the payment
    // from init() has no quantity.
    const qint64 ware =
        fx.count("SELECT o.id_Oper FROM op_Oper2 o WHERE o.OperVid = 1 AND o.id_business = 1 AND "
                 "EXISTS (SELECT 1 FROM op_OperWare w WHERE w.id_Oper = o.id_Oper) ORDER BY o.id_Oper "
                 "LIMIT 1");
    QVERIFY(ware > 0);
    // The total over all lines, whatever the ware: each template line scales this total and not
    // the quantity of its own ware.
    const double qty =
        fx.server->scalar("SELECT SUM(AmountOper) FROM op_OperWare WHERE id_Oper = ?", {ware}).toDouble();
    const qint64 cond = addCondition("Склад");
    const qint64 first = addTemplate(cond, 1, 0, "Списание");
    const qint64 money = addTemplate(cond, 2, 1, "Оплата");
    const qint64 last = addTemplate(cond, 1, 2, "Возврат");
    // For a source quantity of 10 the lines would give 10 * 2 + 0 = 20, 10 * 0 + 3 = 3, 10 * 0.5 +
    // 1 = 6 and, in the last template, 10 * 1 + 0 = 10.
    fx.server->execute(
        "INSERT INTO AP_Goods (id_ObjItem, id_Goods, Amount_Znak, Amount_Koeff, Amount_B) VALUES "
        "(?, 1, '*', 2, 0), (?, 2, '*', 0, 3), (?, 3, '*', 0.5, 1), (?, 1, '*', 1, 0)",
        {first, first, first, last});
    // A second line for ware 2, but disabled: the expected rows hold that ware once, from the
    // enabled line.
    fx.server->execute(
        "INSERT INTO AP_Goods (id_ObjItem, id_Goods, Amount_Koeff, Disabled) VALUES (?, 2, 1, 1)", {first});
    const Rows rows = generate(*admin, ware, {"OpName", "id_Goods", "AmountOper"});
    // A ware template repeats its id for each enabled line, while the finance one gives a single
    // row with no ware and no amount.
    QCOMPARE(rows.items, (QList<qint64>{first, first, first, money, last}));
    // Writes a number through Value::toString(), as generate() does, so both sides spell a double
    // the same way.
    const auto n = [](double v) { return Value(v).toString(); };
    QCOMPARE(rows.values,
             (QStringList{"Списание|1|" + n(qty * 2), "Списание|2|3", "Списание|3|" + n(qty * 0.5 + 1),
                          "Оплата|null|null", "Возврат|1|" + n(qty)}));
}

// The run creates an operation and its lines, sent without a price as templates give them, in one held
// transaction: a refused line takes its header back with it, and "Создать" again leaves the operation
// exactly once.
void tst_DoFilterServer::refusedWareLineLeavesNothingOfItsOperation() {
    QVector<Value> head = Fx::addArgs();
    head[0] = 1;
    head[3] = true;
    head[5] = Value();
    head[8] = Value();
    head[11] = Value();
    head[13] = Fx::Warehouse;
    // Place 21 names the source as parent and 75 marks the operation as generated; the last query
    // looks for both, as id_OperParent and AutoGen.
    head[21] = source;
    head[75] = true;
    const qint64 before = fx.count("SELECT COUNT(*) FROM op_Oper2");
    // Ware 999 is refused and ware 1 accepted. The second round also shows that the session can
    // begin a new transaction after the rollback.
    for (qint64 goods : {qint64(999), qint64(1)}) {
        admin->call("BeginTruns");
        const qint64 id = fx.add(*admin, head);
        QVERIFY(id > 0);
        // The header is already written when the line fails, and only the rollback removes it.
        // Without the transaction the refused round would leave a header with no lines, and the
        // count would be before + 2.
        try {
            QVector<Value> line{id, goods, 1, 2.0, Value(), Value(), false};
            admin->call(names::method::OP_OperWareAdd_BackToCA, line);
            admin->call("CommitTrans");
        } catch (const Error&) {
            admin->call("RollbackTrans");
        }
    }
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2"), before + 1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
                      "WHERE o.id_OperParent = ? AND o.AutoGen = 1 AND w.id_Goods = 1",
                      {source}),
             1);
}

// Either of the two rights is enough alone, and two other rights together are not.
void tst_DoFilterServer::generatingNeedsItsRightAndASeenSource_data() {
    QTest::addColumn<QVector<int>>("funcs");
    QTest::addColumn<bool>("otherBusiness");
    QTest::addColumn<int>("rows");
    QTest::newRow("auto-posting") << QVector<int>{func::AutoPosting} << false << 1;
    QTest::newRow("operation generation") << QVector<int>{func::OperationGeneration} << false << 1;
    QTest::newRow("neither") << QVector<int>{func::FinanceOps, func::InterestAccrual} << false << 0;
    QTest::newRow("a source of a business not seen") << QVector<int>{func::AutoPosting} << true << 0;
}

void tst_DoFilterServer::generatingNeedsItsRightAndASeenSource() {
    QFETCH(QVector<int>, funcs);
    QFETCH(bool, otherBusiness);
    QFETCH(int, rows);
    addTemplate(addCondition("Все"), 2, 0);
    qint64 oper = source;
    if (otherBusiness) {
        QVector<Value> a = Fx::addArgs();
        a[1] = Fx::Production;
        a[10] = Value();
        a[11] = Value();
        oper = fx.add(*admin, a);
        QVERIFY(oper > 0);
        // The condition moves to the operation's business. Left in business 1 it would not match,
        // and the 0 rows would say nothing about what the user may see.
        fx.server->execute("UPDATE AP_Obj SET id_business = 2");
    }
    fx.addUser("gen", funcs);
    auto c = fx.login("gen", "gen");
    QCOMPARE(generate(*c, oper, {"id_ObjItem"}).items.size(), rows);
}

// FinanceOps is held in every row, so the kind's own right does not decide the outcome. With a
// parent the header needs auto-posting or operation generation; without one it counts as accrued
// and needs interest accrual. Neither side's right stands in for the other's.
void tst_DoFilterServer::generatedHeaderNeedsItsRunsRight_data() {
    QTest::addColumn<QVector<int>>("funcs");
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<bool>("created");
    QTest::newRow("generated: the kind's right alone") << QVector<int>{func::FinanceOps} << true << false;
    QTest::newRow("generated: auto-posting")
        << QVector<int>{func::FinanceOps, func::AutoPosting} << true << true;
    QTest::newRow("generated: operation generation")
        << QVector<int>{func::FinanceOps, func::OperationGeneration} << true << true;
    QTest::newRow("generated: accrual is not enough")
        << QVector<int>{func::FinanceOps, func::InterestAccrual} << true << false;
    QTest::newRow("accrued: auto-posting is not enough")
        << QVector<int>{func::FinanceOps, func::AutoPosting} << false << false;
    QTest::newRow("accrued: accrual")
        << QVector<int>{func::FinanceOps, func::InterestAccrual} << false << true;
}

void tst_DoFilterServer::generatedHeaderNeedsItsRunsRight() {
    QFETCH(QVector<int>, funcs);
    QFETCH(bool, withParent);
    QFETCH(bool, created);
    fx.addUser("gen", funcs);
    auto c = fx.login("gen", "gen");
    QVector<Value> a = Fx::addArgs();
    a[21] = withParent ? Value(source) : Value();
    // Set in both cases, so the parent in place 21 alone tells a generated operation from an
    // accrued one.
    a[75] = true;
    const qint64 before = fx.count("SELECT COUNT(*) FROM op_Oper2");
    const qint64 id = fx.add(*c, a);
    QCOMPARE(id > 0, created);
    // A refused header must leave no row, which the returned id alone would not show.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2"), before + (created ? 1 : 0));
}

RAVEL_TEST_GUILESS_MAIN(tst_DoFilterServer)

} // namespace tst_dofilter_server

#include "tst_dofilter_server.moc"
