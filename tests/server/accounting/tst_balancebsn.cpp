#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/archive/BalancePostings.h"
#include "tests/support/MoneyPostingsFixture.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <cmath>
#include <map>
#include <set>

namespace tst_balancebsn {

using namespace ravel;
using namespace ravel::server;

// The business balance ("dsBal_v2"), its period closing, its details ("dsBalDet", "dsBlnDet2") and the
// figures beside it, over a real socket on the trade business of the demo data with the money edges of the
// account cards (a dollar transfer, a dollar payment settled in roubles, an offset, a counterparty's opening
// balance, rate differences on an account and a counterparty, a profit, a fee, a tiny euro receipt, a
// deleted operation, a pending revision) and ware edges added here: a move to a manufacture, a write-off
// there and at the warehouse, products received from the manufacture, an expense with a counterparty, a
// dollar payment settled in roubles at another rate and a sale in dollars. Every expected figure is summed
// here from the data model's posting view v_Post.

using Fx = test::MoneyPostingsFixture;
constexpr qint64 Trade = 1;
constexpr qint64 Buyer = Fx::Buyer;
constexpr qint64 Supplier = Fx::Supplier;
constexpr qint64 Bank = Fx::Bank;
constexpr qint64 Workshop = 10;
constexpr qint64 Warehouse = 151;
constexpr qint64 Sugar = 1;
constexpr qint64 Flour = 2;
constexpr qint64 Juice = 3;

qint64 at(int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return DateTime::fromDate(2024, month, day, hour, minute, second).ms;
}

qint64 m4Of(const Value& v) {
    return qRound64(v.toDouble() * 10000);
}

// A row of the balance as the test reads it.
struct BalRow {
    qint64 id = 0;
    Value parent;
    int level = 0;
    QString name;
    int ord = 0;
    Value fig;
    Value old;
    Value acc, accGroup, wh, whGroup, mn, mnGroup, ca, caGroup, goods;
    bool onTop = false;

    // What a row stands for, the same before and after a change of figures.
    QString key() const {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
            .arg(ord)
            .arg(name)
            .arg(acc.toInt())
            .arg(accGroup.toInt())
            .arg(wh.toInt() * 1000 + goods.toInt())
            .arg(whGroup.toInt())
            .arg(mn.toInt() * 1000 + mnGroup.toInt())
            .arg(ca.toInt())
            .arg(caGroup.toInt());
    }
};

// The article codes of the state and of the period.
const int StateCodes[] = {20, 30, 40, 70, 120};
const int ResultCodes[] = {150, 160, 163, 90, 60, 91, 80, 115, 95, 45, 98};

// The operations each result article takes, said over an operation o of v_Post's rows p.
QString resultCondition(int code) {
    switch (code) {
    case 150:
        return "o.OperVid = 1 AND COALESCE(o.Koeff, 0) = 0 AND o.id_ContrAgent IS NOT NULL";
    case 160:
        return "o.OperVid IN (3, 4) AND COALESCE(o.Koeff, 0) = 0 AND o.id_ContrAgent IS NOT NULL";
    case 163:
        return "o.Koeff = 1 AND o.OperVid IN (1, 2, 3, 4)";
    case 90:
        return "o.Koeff = -1 AND o.OperVid IN (2, 3, 4)";
    case 60:
        return "o.Koeff = -1 AND o.OperVid = 1 AND o.id_Warehouse IS NOT NULL";
    case 91:
        return "o.Koeff = -1 AND o.OperVid = 1 AND o.id_Warehouse IS NULL";
    case 80:
        return "o.OperVid = -1 AND o.id_Acc IS NOT NULL";
    case 115:
        return "o.OperVid = -1 AND o.id_Acc IS NULL";
    case 95:
        return "o.OperVid = 2 AND COALESCE(o.Koeff, 0) = 0 AND (o.id_ContrAgent IS NOT NULL OR o.id_Acc_Ext "
               "IS "
               "NOT NULL)";
    case 45:
        return "o.OperVid IN (101, 102)";
    case 98:
        return "COALESCE(o.Koeff, 0) = 0 AND ((o.OperVid IN (1, 3, 4) AND o.id_ContrAgent IS NULL) OR "
               "(o.OperVid = 2 AND o.id_ContrAgent IS NULL AND o.id_Acc_Ext IS NULL))";
    case 140:
        return "p.ObjKind = 'W' AND o.OperVid = 1 AND o.id_ContrAgent IS NULL AND ((o.id_Warehouse IS NOT "
               "NULL "
               "AND o.id_Manufact_Ext IS NOT NULL AND o.OperTypeIn = 1) OR (o.id_Manufact IS NOT NULL AND "
               "o.id_Warehouse_Ext IS NOT NULL AND o.OperTypeIn = 0))";
    case 20:
        return "p.ObjKind = 'A'";
    case 30:
        return "p.ObjKind = 'W'";
    case 40:
        return "p.ObjKind = 'M'";
    }
    return QString();
}

enum class Form { Now, AsOf, Financial };

class tst_BalanceBsn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanupTestCase();
    void postingsWithClassesAreThePostings();
    void postingPassGivesTheViewsPostings();
    void articlesEqualThePostings_data();
    void articlesEqualThePostings();
    void objectRowsEqualTheirPostings();
    void resultExplainsTheChange();
    void closingWritesItsRateDifferences();
    void closingIsRefused_data();
    void closingIsRefused();
    void detailsListTheArticlesOperations_data();
    void detailsListTheArticlesOperations();
    void categoryDetailsListTheirArticles_data();
    void categoryDetailsListTheirArticles();
    void withoutTheRightNothingIsRead_data();
    void withoutTheRightNothingIsRead();
    void eachModeNeedsItsRight_data();
    void eachModeNeedsItsRight();
    void counterpartyModeAndFirstLevel();
    void businessData();

private:
    void addWareEdges();
    void line(qint64 oper, qint64 goods, double amount, double price, double cost);
    QVector<BalRow> balance(SocketConnection& c, std::initializer_list<std::pair<const char*, Value>> p);
    DataPacket open(SocketConnection& c, const QString& provider,
                    std::initializer_list<std::pair<const char*, Value>> p);
    // Σ SummBsn_m4 of v_Post's rows of the trade business meeting cond, DateCreate within [from, to].
    qint64 sum(const QString& cond, const Value& from, const Value& to) const;
    // The figure of an article as summed here: a state article up to `to`, a result article over the
    // period [from, to].
    qint64 expected(int code, const Value& from, const Value& to) const;
    // The operations behind an article, as the details should list them.
    QVector<qint64> operationsOf(int code, const Value& from, const Value& to) const;

    Fx m_fx;
    bool m_written = false;
};

// The readers share one server; a test that writes gets a fresh one and leaves it to no other.
void tst_BalanceBsn::init() {
    const QByteArray test = QTest::currentTestFunction();
    const bool writes = test.startsWith("closing") || test == "counterpartyModeAndFirstLevel" ||
                        test == "eachModeNeedsItsRight" || test == "postingPassGivesTheViewsPostings";
    if (!m_fx.server || writes || m_written) {
        m_fx.start(Fx::Edges::Cards);
        addWareEdges();
    }
    m_written = writes;
}

void tst_BalanceBsn::cleanupTestCase() {
    m_fx.server.reset();
}

void tst_BalanceBsn::line(qint64 oper, qint64 goods, double amount, double price, double cost) {
    m_fx.server->execute(
        "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
        "PriceOper_m4, PriceInv_m4) VALUES (?, ?, ?, 1, ?, ?, ?, ?)",
        {oper, goods, goods == Juice ? Value(99) : Value(1), amount, amount, qRound64(price * 10000),
         qRound64(cost * 10000)});
}

void tst_BalanceBsn::addWareEdges() {
    // The production business gets an operation of its own, so that an empty answer there is the right's.
    m_fx.server->execute(
        "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
        "PriceOper_m4, RateOper, RateMain, Koeff) VALUES (2, 102, 1, ?, 1, 10000, 1, 1, 0)",
        {at(3, 1)});
    m_fx.server->execute("INSERT INTO MN_Manufact (id_Manufact, id_business, Name, NameKey, ID_Main) "
                         "VALUES (?, 1, 'Цех упаковки', 'ЦЕХ УПАКОВКИ', ?)",
                         {Workshop, Workshop});
    const auto ware = [this](qint64 id, std::initializer_list<std::pair<const char*, Value>> v) {
        QVector<std::pair<const char*, Value>> all{{"id_Oper", id},        {"OperVid", 1},
                                                   {"Id_CurrencyOper", 1}, {"Id_CurrencyInv", 1},
                                                   {"RateOper", 1.0},      {"RateInv", 1.0}};
        for (const auto& p : v)
            all.append(p);
        QStringList columns{"id_business", "RateMain"};
        QStringList marks{"1", "1"};
        Row row;
        for (const auto& [name, value] : all) {
            columns << QString::fromLatin1(name);
            marks << "?";
            row << value;
        }
        Database db;
        db.open(m_fx.server->dbPath());
        Statement st = db.prepare(
            QStringLiteral("INSERT INTO op_Oper2 (%1) VALUES (%2)").arg(columns.join(','), marks.join(',')));
        st.bindAll(row);
        st.exec();
    };
    // 30 kg of sugar to the workshop: a move between own places.
    ware(201, {{"OperTypeIn", 0},
               {"DateCreate", at(3, 7)},
               {"id_Warehouse", Warehouse},
               {"id_Manufact_Ext", Workshop},
               {"Koeff", 0}});
    line(201, Sugar, 30, 60, 60);
    // 20 kg of it used up there.
    ware(202, {{"OperTypeIn", 0}, {"DateCreate", at(3, 8)}, {"id_Manufact", Workshop}, {"Koeff", -1}});
    line(202, Sugar, 20, 60, 60);
    // 5 packs of juice made there and received at the warehouse.
    ware(203, {{"OperTypeIn", 1},
               {"DateCreate", at(3, 9)},
               {"id_Warehouse", Warehouse},
               {"id_Manufact_Ext", Workshop},
               {"Koeff", 0}});
    line(203, Juice, 5, 70, 70);
    // 10 kg of flour spoilt at the warehouse.
    ware(204, {{"OperTypeIn", 0}, {"DateCreate", at(3, 9, 14)}, {"id_Warehouse", Warehouse}, {"Koeff", -1}});
    line(204, Flour, 10, 40, 40);
    // Two packs of juice sold to the buyer for dollars.
    ware(206, {{"OperTypeIn", 0},
               {"DateCreate", at(3, 11)},
               {"id_Warehouse", Warehouse},
               {"id_Repr", Buyer},
               {"id_ContrAgent", Buyer},
               {"Koeff", 0},
               {"Id_CurrencyOper", Fx::Usd},
               {"RateOper", 91.0}});
    line(206, Juice, 2, 2, 80);
    // Ten dollars from the buyer settled as 900 roubles: the payment's two sides differ by 10.
    m_fx.addOper({{"id_Oper", 207},
                  {"OperVid", 2},
                  {"OperTypeIn", 1},
                  {"DateCreate", at(3, 10, 14)},
                  {"Id_CurrencyOper", Fx::Usd},
                  {"PriceOper_m4", 100000},
                  {"RateOper", 91.0},
                  {"Id_CurrencySys", 1},
                  {"SummSys_m4", 9000000},
                  {"RateSys", 1.0},
                  {"id_Acc", Fx::Cash},
                  {"id_Repr", Buyer},
                  {"id_ContrAgent", Buyer},
                  {"Koeff", 0}});
    // Transport paid to the supplier: an expense with a counterparty.
    m_fx.addOper({{"id_Oper", 205},
                  {"OperVid", 2},
                  {"OperTypeIn", 0},
                  {"DateCreate", at(3, 10)},
                  {"Id_CurrencyOper", 1},
                  {"PriceOper_m4", 1500000},
                  {"id_Acc", Bank},
                  {"id_Repr", Supplier},
                  {"id_ContrAgent", Supplier},
                  {"Koeff", -1}});
}

DataPacket tst_BalanceBsn::open(SocketConnection& c, const QString& provider,
                                std::initializer_list<std::pair<const char*, Value>> p) {
    Params params;
    for (const auto& [name, v] : p)
        setParam(params, QString::fromLatin1(name), v);
    return c.openProvider(provider, params);
}

QVector<BalRow> tst_BalanceBsn::balance(SocketConnection& c,
                                        std::initializer_list<std::pair<const char*, Value>> p) {
    const DataPacket d = open(c, names::provider::dsBal_v2, p);
    const auto col = [&](const char* name) { return d.fieldIndex(QString::fromLatin1(name)); };
    QVector<BalRow> out;
    for (const Row& r : d.rows) {
        BalRow b;
        b.id = r[col("ID")].toInt();
        b.parent = r[col("id_Rr")];
        b.level = int(r[col("RowLevel")].toInt());
        b.name = r[col("RowName")].toString();
        b.ord = int(r[col("OrdNum")].toInt());
        b.fig = r[col("OperSummSysCur")];
        b.old = r[col("OperSummSysCurOLD")];
        b.acc = r[col("id_Acc")];
        b.accGroup = r[col("id_Acc_Group")];
        b.wh = r[col("id_Warehouse")];
        b.whGroup = r[col("id_Warehouse_Group")];
        b.mn = r[col("id_Manufact")];
        b.mnGroup = r[col("id_Manufact_Group")];
        b.ca = r[col("id_ContrAgent")];
        b.caGroup = r[col("id_CAGroup")];
        b.goods = r[col("id_Goods")];
        b.onTop = r[col("OnTop")].toInt() != 0;
        out.append(b);
    }
    return out;
}

qint64 tst_BalanceBsn::sum(const QString& cond, const Value& from, const Value& to) const {
    return qRound64(
        m_fx.server
            ->scalar("SELECT TOTAL(p.SummBsn_m4) FROM v_Post p JOIN op_Oper2 o ON o.id_Oper = p.id_Oper "
                     "WHERE p.id_business = 1 AND (" +
                         cond +
                         ") AND (?1 IS NULL OR p.DateCreate >= ?1) AND (?2 IS NULL OR p.DateCreate <= ?2)",
                     {from, to})
            .toDouble());
}

qint64 tst_BalanceBsn::expected(int code, const Value& from, const Value& to) const {
    if (code == 70 || code == 120) {
        Database db;
        db.open(m_fx.server->dbPath());
        qint64 total = 0;
        for (const Row& r : db.query("SELECT ObjId, TOTAL(SummBsn_m4) FROM v_Post WHERE id_business = 1 AND "
                                     "ObjKind = 'C' AND (?1 IS NULL OR DateCreate <= ?1) GROUP BY ObjId",
                                     {to})) {
            const qint64 v = qRound64(r[1].toDouble());
            if ((code == 70 && v > 0) || (code == 120 && v < 0))
                total += v;
        }
        return total;
    }
    const bool state = code == 20 || code == 30 || code == 40;
    return sum(resultCondition(code), state ? Value() : from, to);
}

QVector<qint64> tst_BalanceBsn::operationsOf(int code, const Value& from, const Value& to) const {
    Database db;
    db.open(m_fx.server->dbPath());
    QString cond = resultCondition(code);
    if (code == 70 || code == 120)
        cond = QStringLiteral(
                   "p.ObjKind = 'C' AND p.ObjId IN (SELECT ObjId FROM v_Post WHERE id_business = 1 AND "
                   "ObjKind = 'C' AND (?2 IS NULL OR DateCreate <= ?2) GROUP BY ObjId HAVING "
                   "TOTAL(SummBsn_m4) ") +
               (code == 70 ? ">= 0)" : "< 0)");
    // A payment or a move between own objects that nets to nothing is listed under no rate gap.
    const QString nets = code == 95 || code == 98 ? " HAVING TOTAL(p.SummBsn_m4) <> 0" : "";
    QVector<qint64> out;
    for (const Row& r :
         db.query("SELECT p.id_Oper FROM v_Post p JOIN op_Oper2 o ON o.id_Oper = p.id_Oper WHERE "
                  "p.id_business = 1 AND (" +
                      cond +
                      ") AND (?1 IS NULL OR p.DateCreate >= ?1) AND (?2 IS NULL OR p.DateCreate <= "
                      "?2) GROUP BY p.id_Oper" +
                      nets + " ORDER BY p.id_Oper",
                  {from, to}))
        out.append(r[0].toInt());
    return out;
}

// Catches a branch of the balance's posting view that differs from the data model's postings (a sign, a
// side, a currency, a kind let in or left out).
void tst_BalanceBsn::postingsWithClassesAreThePostings() {
    const QString grouped =
        "SELECT id_Oper, COALESCE(id_OperWare, 0), ObjKind, ObjId, COALESCE(Id_Currency, 0), "
        "TOTAL(Summ_m4), TOTAL(SummBsn_m4), COUNT(*) FROM %1 GROUP BY 1, 2, 3, 4, 5 "
        "ORDER BY 1, 2, 3, 4, 5";
    Database db;
    db.open(m_fx.server->dbPath());
    const QVector<Row> model = db.query(grouped.arg("v_Post"));
    QVERIFY(model.size() > 30);
    QCOMPARE(db.query(grouped.arg("v_PostBal")), model);
}

// Catches the balance's pass over the stored rows posting otherwise than the view: a branch, a sign, a
// currency, a rate or a rounding of its own, a deleted operation, a revision or a later one let in.
void tst_BalanceBsn::postingPassGivesTheViewsPostings() {
    // Rows that round or default on their own: a dollar service line of amount 0 (its price is its sum)
    // settled in roubles, a ware purchase without lines, a line of 2.5 at 3.3333 (8.33325 rounds away from
    // zero), a line without a price, a payment without a nature, a rate or a main rate.
    m_fx.addOper({{"id_Oper", 301},
                  {"OperVid", 3},
                  {"OperTypeIn", 0},
                  {"DateCreate", at(3, 9, 12)},
                  {"Id_CurrencyOper", Fx::Usd},
                  {"RateOper", 91.5},
                  {"Id_CurrencySys", 1},
                  {"RateSys", 1.0},
                  {"id_Repr", Buyer},
                  {"id_ContrAgent", Buyer},
                  {"Koeff", 0}});
    line(301, Sugar, 0, 7.5, 0);
    m_fx.server->execute("UPDATE op_OperWare SET SummSys_m4 = 6862500 WHERE id_Oper = 301");
    m_fx.addOper({{"id_Oper", 302},
                  {"OperVid", 1},
                  {"OperTypeIn", 1},
                  {"DateCreate", at(3, 9, 12, 10)},
                  {"Id_CurrencyOper", 1},
                  {"PriceOper_m4", 123456},
                  {"RateOper", 1.0},
                  {"id_Repr", Supplier},
                  {"id_ContrAgent", Supplier},
                  {"Koeff", 0}});
    m_fx.addOper({{"id_Oper", 303},
                  {"OperVid", 1},
                  {"OperTypeIn", 0},
                  {"DateCreate", at(3, 9, 12, 20)},
                  {"Id_CurrencyOper", 1},
                  {"RateOper", 1.0},
                  {"Id_CurrencyInv", 1},
                  {"RateInv", 1.0},
                  {"id_Warehouse", Warehouse},
                  {"id_Repr", Buyer},
                  {"id_ContrAgent", Buyer},
                  {"Koeff", 0}});
    line(303, Flour, 2.5, 3.3333, 1.1111);
    m_fx.server->execute("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                         "AmountOperBaseMS, PriceInv_m4) VALUES (303, ?, 1, 1, 1, 1, 400000)",
                         {Flour});
    m_fx.addOper({{"id_Oper", 304},
                  {"OperVid", 2},
                  {"OperTypeIn", 1},
                  {"DateCreate", at(3, 9, 12, 30)},
                  {"Id_CurrencyOper", 1},
                  {"PriceOper_m4", 55555},
                  {"id_Acc", Bank},
                  {"id_Repr", Supplier},
                  {"id_ContrAgent", Supplier}});
    m_fx.server->execute(
        "UPDATE op_Oper2 SET RateMain = 0, Koeff = NULL, RateOper = NULL WHERE id_Oper = 304");
    Database db;
    db.open(m_fx.server->dbPath());
    // The flour spoilt at 14:00 on 9 March is the last posting the second moment takes.
    for (const Value& moment : {Value(), Value(at(3, 9, 14)), Value(at(3, 9, 13))}) {
        using Key = std::tuple<qint64, QString, qint64, qint64>;
        std::map<Key, std::tuple<qint64, qint64, int>> pass;
        BalancePostings::scan(db, Trade, moment, [&](const BalOper& o, const BalPosting& p) {
            auto& [summ, bsn, count] = pass[{o.id, QString(QLatin1Char(p.kind)), p.obj, p.currency}];
            summ += p.summ_m4;
            bsn += p.bsn_m4;
            ++count;
        });
        std::map<Key, std::tuple<qint64, qint64, int>> view;
        for (const Row& r :
             db.query("SELECT id_Oper, ObjKind, ObjId, COALESCE(Id_Currency, 0), "
                      "TOTAL(Summ_m4), TOTAL(SummBsn_m4), COUNT(*) FROM v_PostBal WHERE "
                      "id_business = 1 AND (?1 IS NULL OR DateCreate <= ?1) GROUP BY 1, 2, 3, 4",
                      {moment}))
            view[{r[0].toInt(), r[1].toString(), r[2].toInt(), r[3].toInt()}] = {
                qRound64(r[4].toDouble()), qRound64(r[5].toDouble()), int(r[6].toInt())};
        QVERIFY(view.size() > (moment.isNull() ? 30u : 10u));
        QCOMPARE(pass, view);
    }
}

void tst_BalanceBsn::articlesEqualThePostings_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("form");
    const std::pair<Form, const char*> forms[] = {
        {Form::Now, "now"}, {Form::AsOf, "as of 5 March"}, {Form::Financial, "from 10 February to 9 March"}};
    for (const auto& [form, text] : forms) {
        for (int code : StateCodes)
            QTest::addRow("%d %s", code, text) << code << int(form);
        for (int code : ResultCodes)
            QTest::addRow("%d %s", code, text) << code << int(form);
        QTest::addRow("140 %s", text) << 140 << int(form);
    }
}

// Catches an article summing the wrong postings: a kind or a nature in the wrong article, a period bound
// read the wrong way, a moment ignored, a counterparty classed by the wrong sign.
void tst_BalanceBsn::articlesEqualThePostings() {
    QFETCH(int, code);
    QFETCH(int, form);
    auto c = m_fx.server->login("admin");
    QVERIFY(c);
    Value to, from;
    if (Form(form) == Form::AsOf)
        to = Value(DateTime{at(3, 5, 0)});
    if (Form(form) == Form::Financial) {
        from = Value(DateTime{at(2, 10, 0)});
        to = Value(DateTime{at(3, 9, 23, 59, 59)});
    }
    const QVector<BalRow> rows = balance(*c, {{"@id_business", Trade}, {"@Date", to}, {"@DateFrom", from}});
    const auto article = std::find_if(
        rows.begin(), rows.end(), [&](const BalRow& r) { return r.ord == code && r.level == 0 && !r.onTop; });
    QVERIFY2(article != rows.end(), qPrintable(QString::number(code)));
    const Value fromMs = from.isNull() ? Value() : Value(from.asDateTime().ms);
    const Value toMs = to.isNull() ? Value() : Value(to.asDateTime().ms);
    QCOMPARE(m4Of(article->fig), expected(code, fromMs, toMs));
}

// Catches an object row given another object's postings or a group summing the wrong rows.
void tst_BalanceBsn::objectRowsEqualTheirPostings() {
    auto c = m_fx.server->login("admin");
    QVERIFY(c);
    const QVector<BalRow> rows = balance(*c, {{"@id_business", Trade}});
    int checked = 0;
    for (const BalRow& r : rows) {
        if (r.level < 2 || (r.ord != 20 && r.ord != 30 && r.ord != 40 && r.ord != 70 && r.ord != 120))
            continue;
        QString cond;
        if (!r.acc.isNull())
            cond = QStringLiteral("p.ObjKind = 'A' AND p.ObjId = %1").arg(r.acc.toInt());
        else if (!r.ca.isNull())
            cond = QStringLiteral("p.ObjKind = 'C' AND p.ObjId = %1").arg(r.ca.toInt());
        else if (!r.wh.isNull())
            cond = QStringLiteral("p.ObjKind = 'W' AND p.ObjId = %1").arg(r.wh.toInt());
        else if (!r.mn.isNull())
            cond = QStringLiteral("p.ObjKind = 'M' AND p.ObjId = %1").arg(r.mn.toInt());
        QVERIFY2(!cond.isEmpty(), qPrintable(r.name));
        if (!r.goods.isNull())
            cond += QStringLiteral(" AND p.id_Goods = %1").arg(r.goods.toInt());
        QCOMPARE(m4Of(r.fig), sum(cond, Value(), Value()));
        ++checked;
    }
    // Two accounts, the warehouse and its three wares, the workshop and its sugar and juice, counterparties.
    QVERIFY(checked >= 10);
    const auto workshop = std::find_if(rows.begin(), rows.end(), [](const BalRow& r) {
        return r.ord == 40 && r.mn.toInt() == Workshop && r.goods.isNull();
    });
    QVERIFY(workshop != rows.end());
    // 30 kg of sugar in, 20 used, 5 packs of juice out at 70.
    QCOMPARE(workshop->fig.toDouble(), 1800.0 - 1200.0 - 350.0);
}

// Catches a posting counted in no result article or in two, and a total that is not the sum of its
// articles: the check row stays 0 in every form.
void tst_BalanceBsn::resultExplainsTheChange() {
    auto c = m_fx.server->login("admin");
    QVERIFY(c);
    const QList<std::pair<Value, Value>> forms{
        {Value(), Value()},
        {Value(), Value(DateTime{at(3, 5, 0)})},
        {Value(DateTime{at(2, 10, 0)}), Value(DateTime{at(3, 9, 23)})}};
    for (const auto& [from, to] : forms) {
        const QVector<BalRow> rows =
            balance(*c, {{"@id_business", Trade}, {"@Date", to}, {"@DateFrom", from}});
        std::map<int, qint64> articles;
        for (const BalRow& r : rows)
            if (r.level == 0 && !r.onTop && !r.fig.isNull())
                articles[r.ord] = m4Of(r.fig);
        qint64 state = 0;
        for (int code : StateCodes)
            state += articles[code];
        qint64 result = 0;
        for (int code : ResultCodes)
            result += articles[code];
        QCOMPARE(articles[100], state);
        QCOMPARE(articles[180], result);
        QCOMPARE(articles[110], 0);
        const auto total =
            std::find_if(rows.begin(), rows.end(), [](const BalRow& r) { return r.ord == 100; });
        if (!from.isNull())
            QCOMPARE(m4Of(total->fig) - m4Of(total->old), result);
    }
}

// Catches a closing that revalues the wrong sums (a currency of the business, another object's postings,
// the rate of another moment), writes its operations outside the closing or dates them where the balance
// before the closing still sees them.
void tst_BalanceBsn::closingWritesItsRateDifferences() {
    auto c = m_fx.server->login("admin");
    QVERIFY(c);
    const qint64 closing = at(3, 20, 10);
    const auto around = [&](qint64 moment) {
        return balance(*c, {{"@id_business", Trade},
                            {"@Date", Value(DateTime{moment})},
                            {"@DateFrom", Value(DateTime{at(1, 1, 0)})}});
    };
    const QVector<BalRow> before = around(closing - 1000);
    const DataPacket closed = open(*c, names::provider::dsBal_v2,
                                   {{"@id_business", Trade},
                                    {"@Date", Value(DateTime{closing})},
                                    {"@ClosePeriod", true},
                                    {"@id_User", Value()}});
    QCOMPARE(closed.rows.size(), 0);

    QCOMPARE(m_fx.server->scalar("SELECT COUNT(*) FROM Bal_Rez").toInt(), 1);
    QCOMPARE(
        m_fx.server->scalar("SELECT DateCreate FROM Bal_Rez WHERE id_business = 1 AND id_User = 1").toInt(),
        closing);
    // What each object's money in a foreign currency is worth at the rates of that day (the trade business's
    // own dollar 91, the shared euro 98.25) against what its postings hold in roubles.
    const std::map<qint64, double> rates{{Fx::Usd, 91.0}, {Fx::Eur, 98.25}};
    Database db;
    db.open(m_fx.server->dbPath());
    std::map<std::pair<QString, qint64>, qint64> differences;
    for (const Row& r :
         db.query("SELECT ObjKind, ObjId, Id_Currency, TOTAL(Summ_m4), TOTAL(SummBsn_m4) FROM v_Post "
                  "WHERE id_business = 1 AND ObjKind IN ('A', 'C') AND Id_Currency <> 1 AND "
                  "DateCreate < ? GROUP BY 1, 2, 3",
                  {closing})) {
        const qint64 d = std::llround(r[3].toDouble() * rates.at(r[2].toInt())) - qRound64(r[4].toDouble());
        if (d != 0)
            differences[{r[0].toString(), r[1].toInt()}] += d;
    }
    QVERIFY(differences.size() >= 2);
    std::map<std::pair<QString, qint64>, qint64> written;
    for (const Row& r :
         db.query("SELECT id_Acc, id_ContrAgent, OperTypeIn, PriceOper_m4, OperVid, AutoGen, DateCreate "
                  "FROM op_Oper2 WHERE id_Rez = (SELECT id_Rez FROM Bal_Rez)")) {
        QCOMPARE(r[4].toInt(), -1);
        QCOMPARE(r[5].toInt(), 1);
        QCOMPARE(r[6].toInt(), closing);
        const auto key = r[0].isNull() ? std::make_pair(QStringLiteral("C"), r[1].toInt())
                                       : std::make_pair(QStringLiteral("A"), r[0].toInt());
        written[key] += (r[2].toInt() ? 1 : -1) * r[3].toInt();
    }
    QCOMPARE(written, differences);

    const QVector<BalRow> after = around(closing + 1000);
    qint64 onAccounts = 0;
    qint64 onCounterparties = 0;
    for (const auto& [key, d] : differences)
        (key.first == u"A" ? onAccounts : onCounterparties) += d;
    std::map<QString, qint64> change;
    for (const BalRow& r : after)
        change[r.key()] += m4Of(r.fig);
    for (const BalRow& r : before)
        change[r.key()] -= m4Of(r.fig);
    for (const BalRow& r : after) {
        qint64 want = 0;
        if (r.level == 0 && (r.ord == 20 || r.ord == 80))
            want = onAccounts;
        else if (r.level == 0 && r.ord == 115)
            want = onCounterparties;
        else if (r.level == 0 && (r.ord == 100 || r.ord == 180))
            want = onAccounts + onCounterparties;
        else if (r.level == 2 && !r.acc.isNull() && (r.ord == 20 || r.ord == 80))
            want = differences.count({"A", r.acc.toInt()}) ? differences.at({"A", r.acc.toInt()}) : 0;
        else if (r.level == 2 && !r.ca.isNull() && (r.ord == 70 || r.ord == 120 || r.ord == 115))
            want = differences.count({"C", r.ca.toInt()}) ? differences.at({"C", r.ca.toInt()}) : 0;
        else if (r.level == 0 && (r.ord == 70 || r.ord == 120))
            continue; // the counterparties' sum split by sign: checked through their rows
        else if (r.level == 1)
            continue; // groups: the sums of their rows
        QVERIFY2(change[r.key()] == want, qPrintable(r.key()));
    }

    // The production form after the closing starts its period after it: nothing happened since.
    const QVector<BalRow> fresh =
        balance(*c, {{"@id_business", Trade}, {"@Date", Value(DateTime{closing + 1000})}});
    for (const BalRow& r : fresh)
        if (r.level == 0 && (r.ord == 180 || r.ord == 163 || r.ord == 80))
            QCOMPARE(r.fig.toDouble(), 0.0);

    const DataPacket list = open(*c, names::provider::dsRezGetList,
                                 {{"@id_business", Trade},
                                  {"@DateFrom", Value(DateTime{at(3, 20, 0)})},
                                  {"@DateTo", Value(DateTime{at(3, 20, 23, 59, 59)})}});
    QCOMPARE(list.rows.size(), 1);
    QCOMPARE(list.rows.row(0)[1].asDateTime().ms, closing);
}

void tst_BalanceBsn::closingIsRefused_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<qint64>("moment");
    QTest::addColumn<QString>("reason");
    QTest::newRow("without right 12")
        << "user" << at(3, 20, 10) << "Нет прав на закрытие периода в бизнесе «Торговый дом»";
    QTest::newRow("with right 12 in another business only")
        << "holder elsewhere" << at(3, 20, 10) << "Нет прав на закрытие периода в бизнесе «Торговый дом»";
    QTest::newRow("before the last closing")
        << "admin" << at(3, 1, 10) << "Период уже закрыт на 15.03.2024 10:00:00";
}

// Catches a closing by a user without the right, or one that reaches behind an earlier closing; either
// writes nothing.
void tst_BalanceBsn::closingIsRefused() {
    QFETCH(QString, user);
    QFETCH(qint64, moment);
    QFETCH(QString, reason);
    auto admin = m_fx.server->login("admin");
    open(*admin, names::provider::dsBal_v2,
         {{"@id_business", Trade}, {"@Date", Value(DateTime{at(3, 15, 10)})}, {"@ClosePeriod", true}});
    const qint64 closings = m_fx.server->scalar("SELECT COUNT(*) FROM Bal_Rez").toInt();
    const qint64 operations = m_fx.server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt();
    if (user == u"holder elsewhere") {
        m_fx.server->execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (2, 2, 12)");
        user = QStringLiteral("user");
    }
    auto c = m_fx.server->login(user);
    QVERIFY(c);
    try {
        open(*c, names::provider::dsBal_v2,
             {{"@id_business", Trade}, {"@Date", Value(DateTime{moment})}, {"@ClosePeriod", true}});
        QFAIL("closed");
    } catch (const ServerError& e) {
        QVERIFY2(e.message().startsWith(reason), qPrintable(e.message()));
    }
    QCOMPARE(m_fx.server->scalar("SELECT COUNT(*) FROM Bal_Rez").toInt(), closings);
    QCOMPARE(m_fx.server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt(), operations);
}

void tst_BalanceBsn::detailsListTheArticlesOperations_data() {
    QTest::addColumn<int>("code");
    for (int code : StateCodes)
        QTest::addRow("%d", code) << code;
    for (int code : ResultCodes)
        QTest::addRow("%d", code) << code;
    QTest::addRow("140") << 140;
}

// Catches a detail that lists other operations than those behind its figure, or shares of them that do
// not add up to it.
void tst_BalanceBsn::detailsListTheArticlesOperations() {
    QFETCH(int, code);
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    // After the bank's opening balance and before the dollar sale.
    const Value from(DateTime{at(1, 10, 9, 30)});
    const Value to(DateTime{at(3, 10, 23, 59, 59)});
    const DataPacket d =
        open(*c, names::provider::dsBalDet,
             {{"@id_business", Trade}, {"@Date", to}, {"@DateFrom", from}, {"@OrdNum", code}});
    std::set<qint64> listed;
    qint64 work = 0;
    for (const Row& r : d.rows) {
        listed.insert(r[d.fieldIndex("id_Oper")].toInt());
        work += m4Of(r[d.fieldIndex("WorkSum")]);
    }
    const QVector<qint64> want = operationsOf(code, from.asDateTime().ms, to.asDateTime().ms);
    QCOMPARE(QVector<qint64>(listed.begin(), listed.end()), want);
    const bool state = code == 20 || code == 30 || code == 40 || code == 70 || code == 120;
    if (!state)
        QCOMPARE(work, expected(code, from.asDateTime().ms, to.asDateTime().ms));
    QVERIFY(!want.isEmpty());
}

void tst_BalanceBsn::categoryDetailsListTheirArticles_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("raw costs") << "@isRawZ" << QList<int>{60, 91};
    QTest::newRow("other costs") << "@isNotRawZ" << QList<int>{90};
    QTest::newRow("rate changes") << "@isCRN" << QList<int>{80, 95, 115};
    QTest::newRow("profit") << "@isUp" << QList<int>{150, 160, 163};
    QTest::newRow("other operations") << "@isDown" << QList<int>{98};
    QTest::newRow("from production") << "@isInFromManuf" << QList<int>{140};
}

// Catches a flag mapped to the wrong articles or the production form's period ignored.
void tst_BalanceBsn::categoryDetailsListTheirArticles() {
    QFETCH(QString, flag);
    QFETCH(QList<int>, codes);
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const Value to(DateTime{at(3, 10, 23, 59, 59)});
    Params p;
    setParam(p, "@id_business", Trade);
    setParam(p, "@Date", to);
    setParam(p, flag, true);
    const DataPacket d = c->openProvider(names::provider::dsBlnDet2, p);
    std::set<qint64> listed;
    for (const Row& r : d.rows)
        listed.insert(r[d.fieldIndex("id_Oper")].toInt());
    std::set<qint64> want;
    for (int code : codes)
        for (qint64 id : operationsOf(code, Value(), to.asDateTime().ms))
            want.insert(id);
    QCOMPARE(QList<qint64>(listed.begin(), listed.end()), QList<qint64>(want.begin(), want.end()));
    QVERIFY(!want.empty());
}

void tst_BalanceBsn::withoutTheRightNothingIsRead_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<qint64>("business");
    QTest::addColumn<bool>("rows");
    for (const char* provider : {"dsBal_v2", "dsBalDet", "dsBlnDet2", "dsBsnData"}) {
        QTest::addRow("%s of the trade business", provider) << provider << Trade << true;
        QTest::addRow("%s of the production business", provider) << provider << qint64(2) << false;
        QTest::addRow("%s of no business", provider) << provider << qint64(-1) << false;
    }
}

// Catches a balance or a detail read in a business where the user does not hold right 15.
void tst_BalanceBsn::withoutTheRightNothingIsRead() {
    QFETCH(QString, provider);
    QFETCH(qint64, business);
    QFETCH(bool, rows);
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const DataPacket d =
        open(*c, provider,
             {{"@id_business", business}, {"@OrdNum", 45}, {"@DateFrom", Value(DateTime{at(1, 1, 0)})}});
    QCOMPARE(d.rows.size() > 0, rows);
    QVERIFY(d.fields.size() > 1);
}

void tst_BalanceBsn::eachModeNeedsItsRight_data() {
    QTest::addColumn<int>("withdrawn");
    QTest::addColumn<bool>("counterparties");
    QTest::addColumn<bool>("rows");
    QTest::newRow("balance without 6") << 6 << false << true;
    QTest::newRow("balance without 15") << 15 << false << false;
    QTest::newRow("counterparty mode without 15") << 15 << true << true;
    QTest::newRow("counterparty mode without 6") << 6 << true << false;
}

// Catches the counterparty mode let in on the balance's right or the balance on the counterparties' one.
void tst_BalanceBsn::eachModeNeedsItsRight() {
    QFETCH(int, withdrawn);
    QFETCH(bool, counterparties);
    QFETCH(bool, rows);
    m_fx.server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {withdrawn});
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const qint64 self = c->call(names::method::id_User, {}).toInt();
    const QVector<BalRow> got =
        balance(*c, {{"@id_business", Trade}, {"@id_User", counterparties ? -self : self}});
    QCOMPARE(!got.isEmpty(), rows);
    for (const BalRow& r : got)
        QVERIFY2(!counterparties || r.level == -13 || r.ord == 70 || r.ord == 120, qPrintable(r.name));
}

// Catches the counterparty mode showing more than the counterparties, or an object put on the first level
// that stays under its article; and "UN_ShowInRoot" changing an object of a business without right 15.
void tst_BalanceBsn::counterpartyModeAndFirstLevel() {
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const QVector<BalRow> state = balance(*c, {{"@id_business", Trade}, {"@id_User", -2}});
    QVERIFY(!state.isEmpty());
    for (const BalRow& r : state)
        QVERIFY2(r.level == -13 || r.ord == 70 || r.ord == 120, qPrintable(r.name));

    QVector<Value> args(9);
    args[4] = Buyer;
    args[8] = true;
    QCOMPARE(c->call(names::method::UN_ShowInRoot, args).toInt(), 1);
    const QVector<BalRow> rows = balance(*c, {{"@id_business", Trade}});
    const auto buyer = std::find_if(rows.begin(), rows.end(),
                                    [](const BalRow& r) { return r.ca.toInt() == Buyer && r.ord == 70; });
    QVERIFY(buyer != rows.end());
    QVERIFY(buyer->onTop);
    QVERIFY(buyer->parent.isNull());

    QVector<Value> other(9);
    other[2] = 152; // a warehouse of the production business
    other[8] = true;
    QCOMPARE(c->call(names::method::UN_ShowInRoot, other).toInt(), -1);
    QCOMPARE(m_fx.server->scalar("SELECT ShowInRoot FROM WH_WareHouse WHERE id_Warehouse = 152").toInt(), 0);
}

// Catches the unvisaed count taken over deleted operations, revisions or later ones.
void tst_BalanceBsn::businessData() {
    auto c = m_fx.server->login("user");
    QVERIFY(c);
    const Value moment(DateTime{at(3, 5, 0)});
    const DataPacket d = open(*c, names::provider::dsBsnData, {{"@id_business", Trade}, {"@Date", moment}});
    QCOMPARE(d.rows.size(), 1);
    QCOMPARE(
        d.rows.row(0)[d.fieldIndex("Cnt")].toInt(),
        m_fx.server
            ->scalar(
                "SELECT COUNT(*) FROM op_Oper2 WHERE id_business = 1 AND CheckDate IS NULL AND Deleted = 0 "
                "AND HidedOper = 0 AND DateCreate <= ?",
                {at(3, 5, 0)})
            .toInt());
    QCOMPARE(d.rows.row(0)[d.fieldIndex("NAMEMain")].toString(), QStringLiteral("Российский рубль"));
}

RAVEL_TEST_GUILESS_MAIN(tst_BalanceBsn)

} // namespace tst_balancebsn

#include "tst_balancebsn.moc"
