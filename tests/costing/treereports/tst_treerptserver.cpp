#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace tst_treerptserver {

using namespace ravel;
using namespace ravel::server;

// The tree report providers over a real socket, against figures worked out here by hand. The trade business
// sells sugar at a margin to a buyer in a group (one sale before the period, one in March, one in April),
// juice at a loss and salt in dollars to a buyer without a group; a deleted sale and a write-off are no
// shipments. Sugar has a production order before the period, a later one and a disabled one. The costing
// business consumes glue and ink from its warehouse into its manufacture and makes two tonnes of board.

constexpr qint64 Trade = 1, Other = 2, Costing = 24;
constexpr qint64 Kg = 9501, Piece = 9502, Tonne = 9503;
constexpr qint64 Sugar = 9701, Juice = 9702, Salt = 9703, OtherWare = 9704, Glue = 9721, Ink = 9722,
                 Board = 9723;
constexpr qint64 WhA = 9801, OtherWh = 9803, CostWh = 9820;
constexpr qint64 Buyer = 9002, Buyer2 = 9003;
constexpr qint64 PrintShop = 3;

qint64 at(int year, int month, int d, int hour = 12) {
    return DateTime::fromDate(year, month, d, hour).ms;
}
Value dayStart(int year, int month, int d) {
    return Value(DateTime::fromDate(year, month, d).dayStart());
}
Value dayEnd(int year, int month, int d) {
    return Value(DateTime::fromDate(year, month, d).dayEnd());
}

using ParamList = QVector<std::pair<QString, Value>>;

// 1 March to 10 May 2024, as the windows send a period.
ParamList spring(ParamList p) {
    p.append({"@DateFrom", dayStart(2024, 3, 1)});
    p.append({"@DateTo", dayEnd(2024, 5, 10)});
    return p;
}

QString num(const Value& v) {
    return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'g', 10);
}

// A row as the test reads it: the name, then the fields asked for, "-" for Null.
QString rowText(const DataPacket& d, const Row& r, const QStringList& fields) {
    QStringList parts;
    for (const QString& f : fields) {
        const int i = d.fieldIndex(f);
        if (i < 0)
            return QStringLiteral("no field ") + f;
        parts << num(r[i]);
    }
    return r[d.fieldIndex("Name")].toString() + QStringLiteral(": ") + parts.join(QLatin1Char('/'));
}

class tst_TreeRptServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }
    void figures_data();
    void figures();
    void counterpartyTreeKeys();
    void monthFields();
    void averageStockIsDayWeighted();
    void refusals_data();
    void refusals();

private:
    std::unique_ptr<SocketConnection> login(const QString& user) const;
    void addUser(const QString& login, const QVector<std::pair<qint64, int>>& rights) const;
    void oper(qint64 id, const ParamList& columns) const;
    void line(qint64 oper, qint64 goods, double amount, double price, double cost) const;
    DataPacket open(SocketConnection& c, const QString& provider, const ParamList& p) const;

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_user;
};

std::unique_ptr<SocketConnection> tst_TreeRptServer::login(const QString& user) const {
    auto c = std::make_unique<SocketConnection>(QString(names::MainObject));
    m_server->configure(*c);
    c->open();
    if (c->call(names::method::DoLogin, {user, user}).toInt() != 1)
        return nullptr;
    return c;
}

void tst_TreeRptServer::addUser(const QString& login, const QVector<std::pair<qint64, int>>& rights) const {
    QVector<test::TestServer::Rights> held;
    for (const auto& [business, f] : rights)
        held.append(test::TestServer::Rights{business, QVector<int>{f}});
    m_server->addUser(login, QStringLiteral("Проверка"), QStringLiteral("Отчетов"), held);
}

// A visaed ware operation in roubles of the trade business unless the columns say otherwise.
void tst_TreeRptServer::oper(qint64 id, const ParamList& columns) const {
    m_server->insertWareOper(id, Trade, columns);
}

void tst_TreeRptServer::line(qint64 oper, qint64 goods, double amount, double price, double cost) const {
    const qint64 measure = goods == Juice ? Piece : goods == Board ? Tonne : Kg;
    m_server->execute(
        "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
        "AmountOperBaseMS, PriceOper_m4, PriceInv_m4) VALUES (?, ?, ?, 1, ?, ?, ?, ?)",
        {oper, goods, measure, amount, amount, qRound64(price * 10000), qRound64(cost * 10000)});
}

DataPacket tst_TreeRptServer::open(SocketConnection& c, const QString& provider, const ParamList& p) const {
    Params params;
    for (const auto& [name, v] : p)
        setParam(params, name, v);
    return c.openProvider(provider, params);
}

void tst_TreeRptServer::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    m_server->exec(QString::fromUtf8(
        "INSERT INTO PL_Measure (id_Measure, Name, NameKey, ShortName) VALUES (9501, 'Килограмм', "
        "'КИЛОГРАММ', "
        "'кг'), (9502, 'Штука', 'ШТУКА', 'шт'), (9503, 'Тонна', 'ТОННА', 'т');"
        "INSERT INTO PL_ctg_Goods (id_Ctg_Goods, id_business, id_BaseCtg_Goods, Name, NameKey) VALUES "
        "(9601, 1, NULL, 'Продукты', 'ПРОДУКТЫ'), (9602, 1, 9601, 'Бакалея', 'БАКАЛЕЯ'), "
        "(9603, 1, NULL, 'Напитки', 'НАПИТКИ'), (9604, 2, NULL, 'Сырьё', 'СЫРЬЁ'), "
        "(9621, 24, NULL, 'Расходные материалы', 'РАСХОДНЫЕ МАТЕРИАЛЫ'), "
        "(9622, 24, 9621, 'Клей', 'КЛЕЙ'), "
        "(9623, 24, NULL, 'Вспомогательные материалы', 'ВСПОМОГАТЕЛЬНЫЕ МАТЕРИАЛЫ'), "
        "(9624, 24, NULL, 'Продукция', 'ПРОДУКЦИЯ');"
        "INSERT INTO PL_Goods (id_Goods, id_business, id_Ctg_Goods, Name, NameKey, id_Measure) VALUES "
        "(9701, 1, 9602, 'Сахар-песок', 'САХАР-ПЕСОК', 9501), "
        "(9702, 1, 9603, 'Сок вишнёвый', 'СОК ВИШНЁВЫЙ', 9502), "
        "(9703, 1, 9602, 'Соль поваренная', 'СОЛЬ ПОВАРЕННАЯ', 9501), "
        "(9704, 2, 9604, 'Мука', 'МУКА', 9501), "
        "(9721, 24, 9622, 'Клей ПВА', 'КЛЕЙ ПВА', 9501), (9722, 24, 9623, 'Краска', 'КРАСКА', 9501), "
        "(9723, 24, 9624, 'Картон гофрированный', 'КАРТОН ГОФРИРОВАННЫЙ', 9503);"
        "INSERT INTO Obj_Group (id_Group, GrpKind, id_business, Name, NameKey) VALUES "
        "(9951, 5, 1, 'Покупатели', 'ПОКУПАТЕЛИ');"
        "INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) VALUES "
        "(9801, 1, 'Склад А', 'СКЛАД А'), (9803, 2, 'Склад цеха', 'СКЛАД ЦЕХА'), "
        "(9820, 24, 'Склад материалов', 'СКЛАД МАТЕРИАЛОВ');"
        "INSERT INTO CA_ContrAgent (id_ContrAgent, id_business, Name, NameKey, id_CAGroup) VALUES "
        "(9002, 1, 'Покупатель', 'ПОКУПАТЕЛЬ', 9951), (9003, 1, 'Магазин', 'МАГАЗИН', NULL);"));
    // Sugar's order unit cost: 45 planned before the period; a later fact and a disabled order do not
    // count.
    m_server->execute("INSERT INTO Inv_Project (id_business, id_Goods, PrjDate, Inv_Prev_m4, Inv_Real_m4, "
                      "Disabled) VALUES (1, 9701, ?, 450000, NULL, 0), (1, 9701, ?, 450000, 550000, 0), "
                      "(1, 9701, ?, 990000, NULL, 1)",
                      {at(2024, 2, 1), at(2024, 6, 1), at(2024, 2, 2)});
    const auto sale = [](qint64 ca, qint64 when) {
        return ParamList{
            {"OperTypeIn", 0}, {"id_Warehouse", WhA}, {"id_ContrAgent", ca}, {"DateCreate", when}};
    };
    oper(90001, {{"OperTypeIn", 1}, {"id_Warehouse", WhA}, {"DateCreate", at(2024, 1, 10)}});
    line(90001, Sugar, 100, 50, 50);
    oper(90002, sale(Buyer, at(2024, 3, 5)));
    line(90002, Sugar, 30, 75, 50);
    oper(90003, sale(Buyer2, at(2024, 3, 20)));
    line(90003, Juice, 10, 20, 30);
    oper(90004, sale(Buyer, at(2024, 4, 15)));
    line(90004, Sugar, 10, 60, 50);
    oper(90005, sale(Buyer, at(2023, 12, 10)));
    line(90005, Sugar, 5, 70, 50);
    ParamList deleted = sale(Buyer, at(2024, 3, 6));
    deleted.append({"Deleted", 1});
    oper(90006, deleted);
    line(90006, Sugar, 999, 70, 50);
    ParamList dollars = sale(Buyer2, at(2024, 5, 2));
    dollars.append({"RateOper", 2.0});
    oper(90007, dollars);
    line(90007, Salt, 4, 10, 5);
    ParamList writeOff{
        {"OperTypeIn", 0}, {"id_Warehouse", WhA}, {"DateCreate", at(2024, 3, 25)}, {"Koeff", -1}};
    oper(90008, writeOff);
    line(90008, Sugar, 1, 50, 50);
    // Mid-way through the first ten days of March, for the average stock.
    oper(90010, {{"OperTypeIn", 1}, {"id_Warehouse", WhA}, {"DateCreate", at(2024, 3, 6)}});
    line(90010, Salt, 20, 5, 5);
    oper(90011, {{"OperTypeIn", 0},
                 {"id_Warehouse", OtherWh},
                 {"id_business", Other},
                 {"id_ContrAgent", Value()},
                 {"DateCreate", at(2024, 3, 5)}});
    line(90011, OtherWare, 3, 10, 10);

    // The costing business: glue and ink bought in, consumed into the print shop (from the warehouse's side,
    // from the shop's side, and glue written off), and board made.
    const auto costing = [](ParamList p) {
        p.append({"id_business", Costing});
        return p;
    };
    oper(90101, costing({{"OperTypeIn", 1}, {"id_Warehouse", CostWh}, {"DateCreate", at(2024, 1, 5)}}));
    line(90101, Glue, 100, 2, 2);
    line(90101, Ink, 10, 4, 4);
    oper(90102, costing({{"OperTypeIn", 0},
                         {"id_Warehouse", CostWh},
                         {"id_Manufact_Ext", PrintShop},
                         {"DateCreate", at(2024, 3, 10)}}));
    line(90102, Glue, 20, 2, 2);
    oper(90103, costing({{"OperTypeIn", 1},
                         {"id_Manufact", PrintShop},
                         {"id_Warehouse_Ext", CostWh},
                         {"DateCreate", at(2024, 4, 10)}}));
    line(90103, Glue, 10, 2, 2);
    oper(90104,
         costing(
             {{"OperTypeIn", 0}, {"id_Warehouse", CostWh}, {"Koeff", -1}, {"DateCreate", at(2024, 4, 20)}}));
    line(90104, Glue, 5, 2, 2);
    oper(90105, costing({{"OperTypeIn", 0},
                         {"id_Warehouse", CostWh},
                         {"id_Manufact_Ext", PrintShop},
                         {"DateCreate", at(2024, 3, 15)}}));
    line(90105, Ink, 3, 4, 4);
    oper(90106, costing({{"OperTypeIn", 1},
                         {"id_Warehouse", CostWh},
                         {"id_Manufact_Ext", PrintShop},
                         {"DateCreate", at(2024, 3, 31)}}));
    line(90106, Board, 2, 100, 100);

    addUser(
        "reporter",
        {{Trade, func::ShipmentReports}, {Trade, func::WarehouseMovement}, {Costing, func::ShipmentReports}});
    addUser("noreports", {{Trade, func::WareOps}, {Costing, func::WareOps}});
    m_user = login("reporter");
    QVERIFY(m_user);
}

void tst_TreeRptServer::figures_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("rows");
    const QStringList prft{"AmountOper2", "InvSumm",       "RealWareProff", "Rent",
                           "Prj_Inv",     "Prj_WareProff", "Prj_Rent"};
    // Sugar: 40 sold at 2850 for 2000 of cost; by its order 40 x 45. Juice at a loss; salt at 10 dollars.
    QTest::newRow("profitability") << QString(names::provider::dsWPrft) << spring({{"@id_business", Trade}})
                                   << prft
                                   << QStringList{"Напитки: 10/300/-100/-33.33333333/-/-/-",
                                                  "Сок вишнёвый: 10/300/-100/-33.33333333/-/-/-",
                                                  "Продукты: 44/2020/910/45.04950495/1800/1050/58.33333333",
                                                  "Бакалея: 44/2020/910/45.04950495/1800/1050/58.33333333",
                                                  "Сахар-песок: 40/2000/850/42.5/1800/1050/58.33333333",
                                                  "Соль поваренная: 4/20/60/300/-/-/-"};
    QTest::newRow("profitability of one category")
        << QString(names::provider::dsWPrft)
        << spring({{"@id_business", Trade}, {"@IDGoodsGroupList", "9603"}}) << prft
        << QStringList{"Напитки: 10/300/-100/-33.33333333/-/-/-",
                       "Сок вишнёвый: 10/300/-100/-33.33333333/-/-/-"};
    // The operation's own business is read when none is sent.
    QTest::newRow("profitability of one operation")
        << QString(names::provider::dsWPrft) << spring({{"@id_business", -1}, {"@id_Oper", 90002}}) << prft
        << QStringList{"Продукты: 30/1500/750/50/1350/900/66.66666667",
                       "Бакалея: 30/1500/750/50/1350/900/66.66666667",
                       "Сахар-песок: 30/1500/750/50/1350/900/66.66666667"};
    QTest::newRow("an operation of another business asked for in this one")
        << QString(names::provider::dsWPrft) << spring({{"@id_business", Trade}, {"@id_Oper", 90011}}) << prft
        << QStringList{};
    // Without "only not zero" every ware of the lists stands, an unsold one with zeros.
    QTest::newRow("profitability with zeros")
        << QString(names::provider::dsWPrft)
        << spring({{"@id_business", Trade}, {"@OnlyNotZerro", false}, {"@IDGoodsList", "9702,3"}}) << prft
        << QStringList{"Напитки: 10/300/-100/-33.33333333/-/-/-",
                       "Сок вишнёвый: 10/300/-100/-33.33333333/-/-/-", "Продукты: 0/0/0/-/-/-/-",
                       "Напитки: 0/0/0/-/-/-/-", "Сок яблочный: 0/0/0/-/-/-/-"};
    const QStringList monthly{"S_Total",   "S_ByPeriod",     "AvgTotal",  "AvgYear",
                              "M1_Amount", "M1_CRN_OperSum", "M2_Amount", "M2_WareProff",
                              "M3_Amount", "M3_CRN_OperSum", "M3_Rent"};
    // Sugar's all-time 45 since December: six months up to May. The period has three months.
    QTest::newRow("by counterparty") << QString(names::provider::dsCA_W) << spring({{"@id_business", Trade}})
                                     << (monthly + QStringList{"S_Year"})
                                     << QStringList{
                                            "Покупатели: 45/40/13.33333333/7.5/30/2250/10/100/-/-/-/45",
                                            "Покупатель: 45/40/13.33333333/7.5/30/2250/10/100/-/-/-/45",
                                            "Магазин: 14/14/4.666666667/4.666666667/10/200/-/-/4/80/300/14"};
    QTest::newRow("by counterparty, one listed")
        << QString(names::provider::dsCA_W) << spring({{"@id_business", Trade}, {"@IDCAList", "9003"}})
        << monthly << QStringList{"Магазин: 14/14/4.666666667/4.666666667/10/200/-/-/4/80/300"};
    QTest::newRow("by counterparty, a group listed")
        << QString(names::provider::dsCA_W) << spring({{"@id_business", Trade}, {"@IDCAGroupList", "9951"}})
        << monthly
        << QStringList{"Покупатели: 45/40/13.33333333/7.5/30/2250/10/100/-/-/-",
                       "Покупатель: 45/40/13.33333333/7.5/30/2250/10/100/-/-/-"};
    QTest::newRow("by ware") << QString(names::provider::dsPL_W) << spring({{"@id_business", Trade}})
                             << monthly
                             << QStringList{"Напитки: 10/10/3.333333333/3.333333333/10/200/-/-/-/-/-",
                                            "Сок вишнёвый: 10/10/3.333333333/3.333333333/10/200/-/-/-/-/-",
                                            "Продукты: 49/44/14.66666667/11.5/30/2250/10/100/4/80/300",
                                            "Бакалея: 49/44/14.66666667/11.5/30/2250/10/100/4/80/300",
                                            "Сахар-песок: 45/40/13.33333333/7.5/30/2250/10/100/-/-/-",
                                            "Соль поваренная: 4/4/1.333333333/4/-/-/-/-/4/80/300"};
    // Glue: 20 in March from the warehouse's side, 10 in April from the shop's and 5 written off; 65 left
    // at 2. Ink: 3 of 10 used, over two tonnes of board.
    const QStringList materials{"S_ByPeriod", "AvgTotal",   "M1_Amount", "M2_Amount",
                                "M3_Amount",  "Avg_Amount", "Avg_Price"};
    const ParamList marchApril{{"@DateFrom", dayStart(2024, 3, 1)},
                               {"@DateTo", dayEnd(2024, 4, 30)},
                               {"@DateWH", dayEnd(2024, 4, 30)}};
    QTest::newRow("consumable materials")
        << QString(names::provider::dsRPT_RR) << marchApril << materials
        << QStringList{"Расходные материалы: 35/17.5/20/15/-/65/2", "Клей: 35/17.5/20/15/-/65/2",
                       "Клей ПВА: 35/17.5/20/15/-/65/2"};
    QTest::newRow("auxiliary materials per tonne of product")
        << QString(names::provider::dsRPT_VSP) << marchApril << materials
        << QStringList{"Вспомогательные материалы: 3/1.5/3/-/-/7/4", "Краска: 3/1.5/3/-/-/7/4"};
    // A stock date before the period is read as sent: the stock before any consumption.
    QTest::newRow("stock date before the period")
        << QString(names::provider::dsRPT_RR)
        << ParamList{{"@DateFrom", dayStart(2024, 3, 1)},
                     {"@DateTo", dayEnd(2024, 4, 30)},
                     {"@DateWH", dayEnd(2024, 2, 1)}}
        << QStringList{"Avg_Amount"} << QStringList{"Расходные материалы: 100", "Клей: 100", "Клей ПВА: 100"};
}

// Catches a figure summed from the wrong lines (a deleted sale, a write-off, a sale before the period, an
// order after it), a margin or cost in the operation's currency instead of the business's, a category that
// misses a ware beneath it, and a month filled from the wrong calendar month.
void tst_TreeRptServer::figures() {
    QFETCH(QString, provider);
    QFETCH(ParamList, params);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, rows);
    const DataPacket d = open(*m_user, provider, params);
    QStringList got;
    for (const Row& r : d.rows)
        got << rowText(d, r, fields);
    QCOMPARE(got, rows);
}

// The windows hang counterparties below their group by "ID" and "id_CAGroup", and wares below their category
// by "id_Ctg_Goods" and "id_BaseCtg_Goods", with -1 in "id_Ctg_Goods" on ware rows.
void tst_TreeRptServer::counterpartyTreeKeys() {
    const DataPacket ca = open(*m_user, names::provider::dsCA_W, spring({{"@id_business", Trade}}));
    QCOMPARE(ca.rows.size(), 3);
    const auto v = [](const DataPacket& d, int r, const char* f) { return d.rows[r][d.fieldIndex(f)]; };
    QCOMPARE(v(ca, 0, "ID").toInt(), 1);
    QVERIFY(v(ca, 0, "id_ContrAgent").isNull());
    QVERIFY(v(ca, 0, "id_CAGroup").isNull());
    QCOMPARE(v(ca, 0, "id_CAGroup2").toInt(), 9951);
    QCOMPARE(v(ca, 1, "id_ContrAgent").toInt(), Buyer);
    QCOMPARE(v(ca, 1, "id_CAGroup").toInt(), 1);
    QCOMPARE(v(ca, 1, "DateFirstOper").toDateTime().date(), QDate(2023, 12, 10));
    QCOMPARE(v(ca, 2, "id_ContrAgent").toInt(), Buyer2);
    QVERIFY(v(ca, 2, "id_CAGroup").isNull());

    const DataPacket wp = open(*m_user, names::provider::dsWPrft, spring({{"@id_business", Trade}}));
    QCOMPARE(v(wp, 2, "id_Ctg_Goods").toInt(), 9601);
    QVERIFY(v(wp, 2, "id_BaseCtg_Goods").isNull());
    QCOMPARE(v(wp, 3, "id_Ctg_Goods").toInt(), 9602);
    QCOMPARE(v(wp, 3, "id_BaseCtg_Goods").toInt(), 9601);
    QCOMPARE(v(wp, 4, "id_Ctg_Goods").toInt(), -1);
    QCOMPARE(v(wp, 4, "id_BaseCtg_Goods").toInt(), 9602);
    QCOMPARE(v(wp, 4, "id_Goods").toInt(), Sugar);
    const DataPacket pl = open(*m_user, names::provider::dsPL_W, spring({{"@id_business", Trade}}));
    QCOMPARE(v(pl, 4, "ALEVEL").toInt(), 2);
}

// A counterparty's month names its measure while one measure moved, and counts two when several did.
void tst_TreeRptServer::monthFields() {
    const DataPacket d = open(*m_user, names::provider::dsCA_W,
                              ParamList{{"@id_business", Trade},
                                        {"@DateFrom", dayStart(2024, 3, 1)},
                                        {"@DateTo", dayEnd(2025, 8, 31)}});
    const auto v = [&](int r, const QString& f) { return d.rows[r][d.fieldIndex(f)]; };
    QCOMPARE(v(2, "M1_MSName").toString(), QStringLiteral("шт"));
    QCOMPARE(v(2, "M1_MSCNT").toInt(), 1);
    QCOMPARE(v(2, "M3_MSName").toString(), QStringLiteral("кг"));
    QCOMPARE(v(2, "M3_id_Measure").toInt(), Kg);
    QVERIFY(v(2, "M2_MSName").isNull());
    QCOMPARE(v(2, "M2_MSCNT").toInt(), 0);
    // Eighteen months are kept whatever the period; the nineteenth has no field.
    QVERIFY(d.fieldIndex("M18_Amount") >= 0);
    QCOMPARE(d.fieldIndex("M19_Amount"), -1);
    // A period of one month counts the month once.
    const DataPacket april = open(*m_user, names::provider::dsPL_W,
                                  ParamList{{"@id_business", Trade},
                                            {"@DateFrom", dayStart(2024, 4, 1)},
                                            {"@DateTo", dayEnd(2024, 4, 30)},
                                            {"@IDGoodsList", "9701"}});
    QCOMPARE(april.rows.last()[april.fieldIndex("AvgTotal")].toDouble(), 10.0);
    QCOMPARE(april.rows.last()[april.fieldIndex("M1_Amount")].toDouble(), 10.0);
}

// 1 to 10 March: sugar holds 95 (100 in, 5 sold before) for four days and 65 after the sale of the 5th for
// six, so 77 on average at 50; salt comes in on the 6th, 20 held for five days of ten, so 10 at 5. Juice
// never held stock and stays out.
void tst_TreeRptServer::averageStockIsDayWeighted() {
    const DataPacket d = open(*m_user, names::provider::dsWHAvg,
                              ParamList{{"@id_business", Trade},
                                        {"@ShowNull", false},
                                        {"@DateFrom", dayStart(2024, 3, 1)},
                                        {"@DateTo", dayEnd(2024, 3, 10)}});
    QStringList got;
    for (const Row& r : d.rows)
        got << rowText(d, r, {"TotalAmountOld", "TotalSumOld"});
    QCOMPARE(got, (QStringList{"Продукты: 87/3900", "Бакалея: 87/3900", "Сахар-песок: 77/3850",
                               "Соль поваренная: 10/50"}));
    const Row& sugar = d.rows[2];
    QCOMPARE(sugar[d.fieldIndex("MeasureName")].toString(), QStringLiteral("кг"));
    QCOMPARE(sugar[d.fieldIndex("id_Ctg_Goods")].toInt(), -1);
    QVERIFY(!sugar[d.fieldIndex("CurrencyName")].toString().isEmpty());
    // One warehouse listed that holds nothing of the business: no rows.
    const DataPacket none = open(*m_user, names::provider::dsWHAvg,
                                 ParamList{{"@id_business", Trade},
                                           {"@IDWHList", "9803"},
                                           {"@DateFrom", dayStart(2024, 3, 1)},
                                           {"@DateTo", dayEnd(2024, 3, 10)}});
    QCOMPARE(none.rows.size(), 0);
}

void tst_TreeRptServer::refusals_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QString>("error");
    const QString noRight = "Недостаточно прав для \"%1\": нужно право «%2»";
    const QString reports = "Отчеты по отгрузкам и остаткам";
    const QString movement = "Движение по складу";
    const QString badItem = "Неверный элемент списка идентификаторов \"%1\": нужно целое число";
    QTest::newRow("profitability without 2003")
        << "noreports" << QString(names::provider::dsWPrft) << spring({{"@id_business", Trade}})
        << noRight.arg(names::provider::dsWPrft, reports);
    QTest::newRow("monthly by ware without 2003")
        << "noreports" << QString(names::provider::dsPL_W) << spring({{"@id_business", Trade}})
        << noRight.arg(names::provider::dsPL_W, reports);
    QTest::newRow("materials without 2003 in the production business")
        << "noreports" << QString(names::provider::dsRPT_RR) << spring({})
        << noRight.arg(names::provider::dsRPT_RR, reports);
    QTest::newRow("average stock without 2010")
        << "noreports" << QString(names::provider::dsWHAvg) << spring({{"@id_business", Trade}})
        << noRight.arg(names::provider::dsWHAvg, movement);
    QTest::newRow("a business the user does not see")
        << "reporter" << QString(names::provider::dsCA_W) << spring({{"@id_business", Other}})
        << noRight.arg(names::provider::dsCA_W, reports);
    QTest::newRow("average stock of a business the user does not see")
        << "reporter" << QString(names::provider::dsWHAvg) << spring({{"@id_business", Other}})
        << noRight.arg(names::provider::dsWHAvg, movement);
    QTest::newRow("an operation of a business the user does not see")
        << "reporter" << QString(names::provider::dsWPrft)
        << spring({{"@id_business", -1}, {"@id_Oper", 90011}})
        << noRight.arg(names::provider::dsWPrft, reports);
    QTest::newRow("another user's id") << "reporter" << QString(names::provider::dsCA_W)
                                       << spring({{"@id_business", Trade}, {"@id_User", 1}})
                                       << "Доступ запрещен: указан другой пользователь";
    QTest::newRow("a ware list that is not all numbers")
        << "reporter" << QString(names::provider::dsWPrft)
        << spring({{"@id_business", Trade}, {"@IDGoodsList", "9701,1 or 1=1"}}) << badItem.arg("1 or 1=1");
    QTest::newRow("a counterparty list that is not all numbers")
        << "reporter" << QString(names::provider::dsCA_W)
        << spring({{"@id_business", Trade}, {"@IDCAList", "9002;9003"}}) << badItem.arg("9002;9003");
    QTest::newRow("a warehouse list that is not all numbers")
        << "reporter" << QString(names::provider::dsWHAvg)
        << spring({{"@id_business", Trade}, {"@IDWHList", "x"}}) << badItem.arg("x");
}

// Catches a report opened without its right or in a business the user does not see, an operation that
// carries the report into another business, a user id taken from the client, and a list item that is not
// a number read as 0 or skipped.
void tst_TreeRptServer::refusals() {
    QFETCH(QString, user);
    QFETCH(QString, provider);
    QFETCH(ParamList, params);
    QFETCH(QString, error);
    auto c = user == "reporter" ? nullptr : login(user);
    SocketConnection& conn = c ? *c : *m_user;
    QString message;
    try {
        open(conn, provider, params);
    } catch (const Error& e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith(error), qPrintable(message));
}

RAVEL_TEST_GUILESS_MAIN(tst_TreeRptServer)

} // namespace tst_treerptserver

#include "tst_treerptserver.moc"
