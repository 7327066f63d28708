/*
 * Checks what the server's goods movement, ware operation and warehouse state providers answer to
 * a logged-in client. initTestCase starts one test server, seeds a fixed set of operations through
 * oper and line, adds users with different rights and keeps one connection open for the user
 * "mover". The test functions share that database: they send parameters through open, flatten the
 * returned rows to strings and compare them with literal figures, or with the posting view in
 * closingIsTheStock. Because the figures are literals, changing one seeded operation can move the
 * expected rows of several tests. Seeding has to finish before the tests run; they seed nothing
 * further, so they do not depend on one another's order.
 */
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

namespace tst_movgoods {

using namespace ravel;
using namespace ravel::server;

// The goods movement providers over a real socket, against figures summed here by hand from operations
// seeded around a March period: a receipt before it, a sale and a transfer between two warehouses in it, a
// deleted and an unvisaed receipt, a reservation shipped in part, a receipt after it, an opening at the
// second warehouse, a ware that came and went before it, and a warehouse of another business. Wares sit in a
// nested category (Продукты / Бакалея) and a plain one (Напитки). Sums are at cost in roubles.

constexpr qint64 Trade = 1;
// The users below get their rights in Trade alone, so whatever belongs to this business must come
// back to them empty.
constexpr qint64 Other = 2;
// The seeding SQL in initTestCase repeats these ids as plain numbers, so a constant changed here
// has to be changed there too.
constexpr qint64 Kg = 9501, Piece = 9502;
constexpr qint64 Food = 9601, Grocery = 9602, Drinks = 9603, OtherCtg = 9604;
constexpr qint64 Sugar = 9701, Juice = 9702, Salt = 9703, OtherWare = 9704, Pepper = 9705;
constexpr qint64 WhA = 9801, WhB = 9802, OtherWh = 9803;
// Each group has a single seeded member, warehouse B in the first and the buyer in the second, so
// a group filter must give the same figures as naming that member.
constexpr qint64 WhGroup = 9901, CaGroup = 9951;
constexpr qint64 Supplier = 9001, Buyer = 9002;

// Noon keeps an operation clear of both ends of its day. The cases about period bounds pass an
// hour of their own: 0 for the receipts of 10 February and 1 April, 23 for the sale of 5 March.
qint64 day(int month, int d, int hour = 12) {
    return DateTime::fromDate(2024, month, d, hour).ms;
}
Value dayStart(int month, int d) {
    return Value(DateTime::fromDate(2024, month, d).dayStart());
}
// The bound has to reach past 23:00 for the sale of 5 March to fall in a period ending that day,
// yet stop short of the next midnight, where the April receipt stands.
Value dayEnd(int month, int d) {
    return Value(DateTime::fromDate(2024, month, d).dayEnd());
}

using ParamList = QVector<std::pair<QString, Value>>;

// March, as the frames send a period: the first day's start, the last day's end.
ParamList march(ParamList p) {
    // The list is taken by value, so the caller's own copy stays as it was. A case with another
    // period builds its ParamList directly, since passing through here would give it both bounds a
    // second time.
    p.append({"@DateFrom", dayStart(3, 1)});
    p.append({"@DateTo", dayEnd(3, 31)});
    return p;
}

// A tree row as the test reads it: name, then opening, in, out and closing as quantity/sum.
QString treeRow(const DataPacket& d, const Row& r) {
    // QString::number keeps six significant digits: 5100 prints as is, but 1234567 would print as
    // 1.23457e+06. Seeded figures should stay below that, or the expected strings lose precision.
    const auto v = [&](const char* f) {
        return QString::number(r[d.fieldIndex(QLatin1String(f))].toDouble());
    };
    // Filling all nine places in one arg call keeps a percent sign inside a ware's name from being
    // taken for a placeholder.
    return QStringLiteral("%1: %2/%3 %4/%5 %6/%7 %8/%9")
        .arg(r[d.fieldIndex("Name")].toString(), v("TotalAmountOld"), v("TotalSumOld"), v("TotalAmountIn"),
             v("TotalSumIn"), v("TotalAmountOut"), v("TotalSumOut"), v("TotalAmount"), v("TotalSum"));
}

// Qt Test runs initTestCase first, cleanupTestCase last and the other slots in between, in the
// order declared. A slot with the _data suffix fills the table for its namesake, which then runs
// once per row, so the two names must stay paired.
class tst_MovGoods : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }
    void treeFigures_data();
    void treeFigures();
    void oneWarehouseRowsCarryKeysAndReservations();
    void operationsOfTheWare_data();
    void operationsOfTheWare();
    void stateAtTheDayEnd_data();
    void stateAtTheDayEnd();
    void closingIsTheStock();
    void permitsKeepTheCounterparties();
    void warehouseWithItsBusiness();
    void refusals_data();
    void refusals();

private:
    std::unique_ptr<SocketConnection> login(const QString& user) const;
    void addUser(const QString& login, const QVector<int>& funcs) const;
    void oper(qint64 id, const ParamList& columns) const;
    void line(qint64 oper, qint64 goods, double amount, double cost) const;
    DataPacket open(SocketConnection& c, const QString& provider, const ParamList& p) const;

    std::unique_ptr<test::TestServer> m_server;
    // The connection of the user "mover", opened once at the end of initTestCase and reused by the
    // tests; those that need other rights log in separately.
    std::unique_ptr<SocketConnection> m_mover;
};

std::unique_ptr<SocketConnection> tst_MovGoods::login(const QString& user) const {
    return m_server->login(user);
}

// A user in a group of his own holding exactly funcs in the trade business.
void tst_MovGoods::addUser(const QString& login, const QVector<int>& funcs) const {
    m_server->addUser(login, QStringLiteral("Проверка"), QStringLiteral("Движения"), {{Trade, funcs}});
}

// A ware operation in roubles of the trade business unless the columns say otherwise.
void tst_MovGoods::oper(qint64 id, const ParamList& columns) const {
    // Trade is the default business; a column list with its own id_business, as for operation
    // 90012, must take precedence over it.
    m_server->insertWareOper(id, Trade, columns);
}

void tst_MovGoods::line(qint64 oper, qint64 goods, double amount, double cost) const {
    // Prices are stored in ten-thousandths. The operation price is set to one and a half times the
    // cost, so sugar at 50 gets PriceInv_m4 500000 and PriceOper_m4 750000; a provider that summed
    // the wrong column would show 7500 instead of 5000 for 100 kg. The factor is 1, hence the same
    // amount in the operation's measure and the base one. Juice is the one ware counted in pieces.
    m_server->execute(
        "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
        "PriceOper_m4, PriceInv_m4) VALUES (?, ?, ?, 1, ?, ?, ?, ?)",
        {oper, goods, goods == Juice ? Piece : Kg, amount, amount, qRound64(cost * 15000),
         qRound64(cost * 10000)});
}

DataPacket tst_MovGoods::open(SocketConnection& c, const QString& provider, const ParamList& p) const {
    // A refusal by the server leaves here as a thrown Error. Only refusals catches it; in the
    // other tests it is a failure.
    Params params;
    for (const auto& [name, v] : p)
        setParam(params, name, v);
    return c.openProvider(provider, params);
}

void tst_MovGoods::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    // Parents are inserted before the rows that point at them: measures and categories before
    // wares, groups before warehouses and counterparties. NameKey holds the name in capitals and
    // has to follow it when a name is changed.
    m_server->exec(QStringLiteral(
        "INSERT INTO PL_Measure (id_Measure, Name, NameKey, ShortName) VALUES (9501, 'Килограмм', "
        "'КИЛОГРАММ', "
        "'кг'), (9502, 'Штука', 'ШТУКА', 'шт');"
        "INSERT INTO PL_ctg_Goods (id_Ctg_Goods, id_business, id_BaseCtg_Goods, Name, NameKey) VALUES "
        "(9601, 1, NULL, 'Продукты', 'ПРОДУКТЫ'), (9602, 1, 9601, 'Бакалея', 'БАКАЛЕЯ'), "
        "(9603, 1, NULL, 'Напитки', 'НАПИТКИ'), (9604, 2, NULL, 'Сырьё', 'СЫРЬЁ');"
        "INSERT INTO PL_Goods (id_Goods, id_business, id_Ctg_Goods, Name, NameKey, id_Measure) VALUES "
        "(9701, 1, 9602, 'Сахар-песок', 'САХАР-ПЕСОК', 9501), (9702, 1, 9603, 'Сок вишнёвый', 'СОК "
        "ВИШНЁВЫЙ', "
        "9502), (9703, 1, 9602, 'Соль поваренная', 'СОЛЬ ПОВАРЕННАЯ', 9501), (9704, 2, 9604, 'Мука', 'МУКА', "
        "9501), (9705, 1, 9602, 'Перец чёрный', 'ПЕРЕЦ ЧЁРНЫЙ', 9501);"
        "INSERT INTO Obj_Group (id_Group, GrpKind, id_business, Name, NameKey) VALUES "
        "(9901, 3, 1, 'Дальние склады', 'ДАЛЬНИЕ СКЛАДЫ'), (9951, 5, 1, 'Покупатели', 'ПОКУПАТЕЛИ');"
        "INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey, id_Warehouse_Group) VALUES "
        "(9801, 1, 'Склад А', 'СКЛАД А', NULL), (9802, 1, 'Склад Б', 'СКЛАД Б', 9901), "
        "(9803, 2, 'Склад цеха', 'СКЛАД ЦЕХА', NULL);"
        "INSERT INTO CA_ContrAgent (id_ContrAgent, id_business, Name, NameKey, id_CAGroup) VALUES "
        "(9001, 1, 'Поставщик', 'ПОСТАВЩИК', NULL), (9002, 1, 'Покупатель', 'ПОКУПАТЕЛЬ', 9951);"
        // Places without operations, so that two of them are read one by one and all of them in one pass.
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6) "
        "INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) "
        "SELECT 9810 + i, 1, 'Пустой склад ' || i, 'ПУСТОЙ СКЛАД ' || i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6) "
        "INSERT INTO CA_ContrAgent (id_ContrAgent, id_business, Name, NameKey) "
        "SELECT 9010 + i, 1, 'Клиент ' || i, 'КЛИЕНТ ' || i FROM n;"));
    // Creation and visa dates are the same, so an operation made here counts as visaed unless a
    // later column takes the visa away.
    const auto in = [](qint64 wh, const Value& ca, qint64 at) {
        return ParamList{{"OperTypeIn", 1},
                         {"id_Warehouse", wh},
                         {"id_ContrAgent", ca},
                         {"DateCreate", at},
                         {"CheckDate", at}};
    };
    // Direction lies in OperTypeIn, not in the sign of the amount: the lines of issues are seeded
    // with positive quantities, like those of receipts.
    const auto out = [](qint64 wh, const Value& ca, qint64 at) {
        return ParamList{{"OperTypeIn", 0},
                         {"id_Warehouse", wh},
                         {"id_ContrAgent", ca},
                         {"DateCreate", at},
                         {"CheckDate", at}};
    };
    // Midnight puts this receipt exactly on the first moment of the period that starts on 10
    // February. For March it is the opening: 100 × 50 + 10 × 10 = 5100 over 110 kg.
    oper(90001, in(WhA, Supplier, day(2, 10, 0)));
    line(90001, Sugar, 100, 50);
    line(90001, Salt, 10, 10);
    // 23:00 on 5 March is late enough to be lost if a period's last day were cut at its start or
    // at noon.
    oper(90002, out(WhA, Buyer, day(3, 5, 23)));
    line(90002, Sugar, 30, 50);
    // One operation serves both warehouses: it issues 20 kg from A and, through id_Warehouse_Ext,
    // brings them into B. It has no counterparty, so the counterparty figures must leave it out.
    ParamList transfer = out(WhA, Value(), day(3, 10));
    transfer.append({"id_Warehouse_Ext", WhB});
    oper(90003, transfer);
    line(90003, Sugar, 20, 50);
    // Were this line counted, receipts at A in March would grow by 999 kg and 49950 roubles.
    ParamList deleted = in(WhA, Supplier, day(3, 12));
    deleted.append({"Deleted", 1});
    oper(90004, deleted);
    line(90004, Sugar, 999, 50);
    ParamList unvisaed = in(WhA, Supplier, day(3, 15));
    // The lambda has already put a CheckDate in the list, so this second entry has to win over the
    // first for the receipt to be unvisaed.
    unvisaed.append({"CheckDate", Value()});
    oper(90005, unvisaed);
    line(90005, Juice, 12, 30);
    ParamList reservation = out(WhA, Buyer, day(3, 20));
    // OperVid 201 marks a reservation: its 40 kg belong in the reservation columns and must not
    // appear in the period's issues.
    reservation.append({"OperVid", 201});
    oper(90006, reservation);
    line(90006, Sugar, 40, 50);
    ParamList shipment = out(WhA, Buyer, day(3, 22));
    // The parent link ties this issue to the reservation. Its 15 kg therefore count twice over in
    // different columns: as goods issued in March, and as the part of the 40 already shipped.
    shipment.append({"id_OperParent", 90006});
    oper(90007, shipment);
    line(90007, Sugar, 15, 50);
    // The first moment after March. Counted in the period by mistake, it would raise the closing
    // sugar at A from 35 to 42.
    oper(90008, in(WhA, Supplier, day(4, 1, 0)));
    line(90008, Sugar, 7, 50);
    // Dated before March, so its 5 pieces stand in the opening column and not among the period's
    // receipts.
    ParamList opening = in(WhB, Value(), day(2, 1));
    opening.append({"OperVid", 101});
    oper(90009, opening);
    line(90009, Juice, 5, 30);
    oper(90010, in(WhA, Value(), day(2, 1)));
    line(90010, Pepper, 5, 20);
    // Takes back all 5 kg of pepper the day after they came, leaving A with a ware that has
    // operations but zeros in all columns for March. It is what tells the two settings of
    // @ShowNull apart.
    ParamList writeOff = out(WhA, Value(), day(2, 2));
    writeOff.append({"Koeff", -1});
    oper(90011, writeOff);
    line(90011, Pepper, 5, 20);
    // The foreign warehouse holds real stock, so an empty answer about it comes from the access
    // check and not from a lack of data.
    ParamList other = in(OtherWh, Value(), day(3, 5));
    other.append({"id_business", Other});
    oper(90012, other);
    line(90012, OtherWare, 3, 10);

    // After March at B: a line in boxes of ten without its base quantity, its cost in another currency
    // at a rate of 2, the main rate left 0.
    oper(90013, ParamList{{"OperTypeIn", 1},
                          {"id_Warehouse", WhB},
                          {"DateCreate", day(4, 5)},
                          {"RateInv", 2.0},
                          {"RateMain", 0.0}});
    // Written directly because line always fills the base quantity and a factor of 1. The quantity
    // has to be worked out as 3 × 10 = 30 kg, while the price is for a box, not a kilogram: 3 ×
    // 1.5 × 2 = 9 roubles. Multiplying the price by the 30 would give 90.
    m_server->execute(
        "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
        "AmountOperBaseMS, PriceOper_m4, PriceInv_m4) VALUES (90013, ?, ?, 10, 3, NULL, 20000, 15000)",
        {Salt, Kg});

    // Both rights are needed here: the movement of a single warehouse asks for the first, the
    // providers over lists of warehouses or counterparties for the second.
    addUser("mover", {func::WarehouseMovement, func::AccountsWarehouses});
    // A user limited by permits, who may see the buyer only.
    addUser("permitted", {func::WarehouseMovement, func::AccountsWarehouses});
    // The permit finds its group by the user's login, the name addUser gives it, so these
    // statements must come after the user is added. Without that group the INSERT would select
    // nothing and raise no error.
    m_server->exec(QStringLiteral("UPDATE Usr_User SET isPPP = 1 WHERE Login = 'permitted';"
                                  "INSERT INTO Usr_Permit (id_Group, id_business, id_ContrAgent) SELECT "
                                  "id_Group, 1, 9002 FROM Usr_Group "
                                  "WHERE Name = 'permitted';"));
    // This user and the next each lack a right that refusals then expects to be named in the
    // error: one has movement without accounts and warehouses, the other has neither.
    addUser("onewh", {func::WarehouseMovement});
    addUser("nomove", {func::WareOps});
    m_mover = login("mover");
    QVERIFY(m_mover);
}

void tst_MovGoods::treeFigures_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QStringList>("rows");
    const QString one = names::provider::dsMovGoods, whs = names::provider::dsWare_Mov,
                  cas = names::provider::dsCAWare_Mov;
    // The unvisaed receipt, 12 pieces at 30, is all that moved in this category at A, so the
    // category row and its ware carry equal figures.
    const QString drinks12 = "Напитки: 0/0 12/360 0/0 12/360",
                  juice12 = "Сок вишнёвый: 0/0 12/360 0/0 12/360";
    // This ware only came in before March, so its opening of 10 for 100 is also its closing.
    const QString salt = "Соль поваренная: 10/100 0/0 0/0 10/100";
    // The sale on the period's last evening and the receipt on its first midnight are in it; the receipt on
    // the next midnight is not; the deleted receipt and the reservation never count; the unvisaed one does.
    QTest::newRow("warehouse A in March") << one << march({{"@ID_Warehouse", WhA}, {"@ShowNull", true}})
                                          << QStringList{drinks12,
                                                         juice12,
                                                         "Продукты: 110/5100 0/0 65/3250 45/1850",
                                                         "Бакалея: 110/5100 0/0 65/3250 45/1850",
                                                         "Перец чёрный: 0/0 0/0 0/0 0/0",
                                                         "Сахар-песок: 100/5000 0/0 65/3250 35/1750",
                                                         salt};
    // Only pepper goes. Salt stays although nothing moved in March, because its opening and
    // closing are not zero.
    QTest::newRow("without empty rows") << one << march({{"@ID_Warehouse", WhA}, {"@ShowNull", false}})
                                        << QStringList{drinks12,
                                                       juice12,
                                                       "Продукты: 110/5100 0/0 65/3250 45/1850",
                                                       "Бакалея: 110/5100 0/0 65/3250 45/1850",
                                                       "Сахар-песок: 100/5000 0/0 65/3250 35/1750",
                                                       salt};
    // Opening is zero since the receipt falls on the first moment of the period and counts as
    // incoming. Closing is 110 - 30 = 80 kg and 5100 - 1500 = 3600 roubles. Juice came on 15
    // March, after the end, so drinks have no rows.
    QTest::newRow("period bounded by the receipt's and the sale's days")
        << one
        << ParamList{{"@ID_Warehouse", WhA},
                     {"@ShowNull", false},
                     {"@DateFrom", dayStart(2, 10)},
                     {"@DateTo", dayEnd(3, 5)}}
        << QStringList{"Продукты: 0/0 110/5100 30/1500 80/3600", "Бакалея: 0/0 110/5100 30/1500 80/3600",
                       "Сахар-песок: 0/0 100/5000 30/1500 70/3500", "Соль поваренная: 0/0 10/100 0/0 10/100"};
    // Salt reaches B only on 5 April and pepper was not there at all. Neither gets a row, even
    // with @ShowNull on: the flag keeps zero rows for wares that had operations there by the end
    // of the period.
    QTest::newRow("warehouse B: the transfer's other side and an opening")
        << one << march({{"@ID_Warehouse", WhB}, {"@ShowNull", true}})
        << QStringList{"Напитки: 5/150 0/0 0/0 5/150", "Сок вишнёвый: 5/150 0/0 0/0 5/150",
                       "Продукты: 0/0 20/1000 0/0 20/1000", "Бакалея: 0/0 20/1000 0/0 20/1000",
                       "Сахар-песок: 0/0 20/1000 0/0 20/1000"};
    // This provider answers a missing warehouse with no rows, unlike the list provider below,
    // where an empty choice means the whole business.
    QTest::newRow("no warehouse") << one << march({{"@ShowNull", true}}) << QStringList{};

    // Over both warehouses the transfer counts out of A and into B.
    QTest::newRow("both warehouses")
        << whs
        << march({{"@ID", 1}, {"@id_business", Trade}, {"@IDWHList", "9801, 9802"}, {"@ShowNull", true}})
        << QStringList{"Напитки: 5/150 12/360 0/0 17/510",
                       "Сок вишнёвый: 5/150 12/360 0/0 17/510",
                       "Продукты: 110/5100 20/1000 65/3250 65/2850",
                       "Бакалея: 110/5100 20/1000 65/3250 65/2850",
                       "Перец чёрный: 0/0 0/0 0/0 0/0",
                       "Сахар-песок: 100/5000 20/1000 65/3250 55/2750",
                       salt};
    // Nothing listed is every warehouse of the business, read in one pass over its operations.
    QTest::newRow("every warehouse") << whs
                                     << march({{"@ID", 1}, {"@id_business", Trade}, {"@ShowNull", true}})
                                     << QStringList{"Напитки: 5/150 12/360 0/0 17/510",
                                                    "Сок вишнёвый: 5/150 12/360 0/0 17/510",
                                                    "Продукты: 110/5100 20/1000 65/3250 65/2850",
                                                    "Бакалея: 110/5100 20/1000 65/3250 65/2850",
                                                    "Перец чёрный: 0/0 0/0 0/0 0/0",
                                                    "Сахар-песок: 100/5000 20/1000 65/3250 55/2750",
                                                    salt};
    // Must match the figures for warehouse B alone, the group's single member.
    QTest::newRow("a warehouse group")
        << whs
        << march({{"@ID", 1}, {"@id_business", Trade}, {"@IDWHGroupList", "9901"}, {"@ShowNull", true}})
        << QStringList{"Напитки: 5/150 0/0 0/0 5/150", "Сок вишнёвый: 5/150 0/0 0/0 5/150",
                       "Продукты: 0/0 20/1000 0/0 20/1000", "Бакалея: 0/0 20/1000 0/0 20/1000",
                       "Сахар-песок: 0/0 20/1000 0/0 20/1000"};
    // Wares sit in the subcategory, not directly in the category asked for, so without going down
    // the tree the answer would be empty. Drinks fall away.
    QTest::newRow("a category with its subcategory")
        << whs
        << march({{"@ID", 1},
                  {"@id_business", Trade},
                  {"@IDWHList", "9801"},
                  {"@IDGoodsGroupList", QString::number(Food)},
                  {"@ShowNull", false}})
        << QStringList{"Продукты: 110/5100 0/0 65/3250 45/1850", "Бакалея: 110/5100 0/0 65/3250 45/1850",
                       "Сахар-песок: 100/5000 0/0 65/3250 35/1750", salt};
    // The categories above the chosen ware stay in the tree, summing that ware alone.
    QTest::newRow("one ware")
        << whs
        << march({{"@ID", 1}, {"@id_business", Trade}, {"@IDWHList", "9801"}, {"@IDGoodsList", "9702"}})
        << QStringList{drinks12, juice12};

    // With counterparties only the ware lines settled with them count, as the business's place sees them.
    QTest::newRow("counterparty list (101)") << cas
                                             << march({{"@ID", 101},
                                                       {"@id_business", Trade},
                                                       {"@IDContrAgentList", "9001,9002"},
                                                       {"@ShowNull", true}})
                                             << QStringList{drinks12,
                                                            juice12,
                                                            "Продукты: 110/5100 0/0 45/2250 65/2850",
                                                            "Бакалея: 110/5100 0/0 45/2250 65/2850",
                                                            "Сахар-песок: 100/5000 0/0 45/2250 55/2750",
                                                            salt};
    // Issues are 30 + 15 = 45 kg, without the 20 transferred, so closing is 110 - 45 = 65. Pepper
    // and the opening at B have no counterparty either: pepper gets no row despite @ShowNull, and
    // juice has no opening. The figures equal those of the list above because the other seeded
    // clients have no operations.
    QTest::newRow("every counterparty (101)")
        << cas << march({{"@ID", 101}, {"@id_business", Trade}, {"@ShowNull", true}})
        << QStringList{drinks12,
                       juice12,
                       "Продукты: 110/5100 0/0 45/2250 65/2850",
                       "Бакалея: 110/5100 0/0 45/2250 65/2850",
                       "Сахар-песок: 100/5000 0/0 45/2250 55/2750",
                       salt};
    // The buyer only took goods, 45 kg for 2250 roubles, so the closing is negative. That is the
    // expected answer here and must not be cut to zero.
    QTest::newRow("counterparty group (101)")
        << cas << march({{"@ID", 101}, {"@id_business", Trade}, {"@IDContrAgentGroupList", "9951"}})
        << QStringList{"Продукты: 0/0 0/0 45/2250 -45/-2250", "Бакалея: 0/0 0/0 45/2250 -45/-2250",
                       "Сахар-песок: 0/0 0/0 45/2250 -45/-2250"};
    QTest::newRow("one counterparty (201)")
        << cas
        << march({{"@ID", 201}, {"@id_business", Trade}, {"@IDContrAgentList", "9002"}, {"@ShowNull", true}})
        << QStringList{"Продукты: 0/0 0/0 45/2250 -45/-2250", "Бакалея: 0/0 0/0 45/2250 -45/-2250",
                       "Сахар-песок: 0/0 0/0 45/2250 -45/-2250"};
}

// Catches a posting counted on the wrong side of a period bound, a deleted or reserved line counted, a
// transfer counted once or with the wrong sign, categories not summed up the tree, lists or groups ignored.
void tst_MovGoods::treeFigures() {
    QFETCH(QString, provider);
    QFETCH(ParamList, params);
    QFETCH(QStringList, rows);
    const DataPacket d = open(*m_mover, provider, params);
    QStringList got;
    for (const Row& r : d.rows)
        got << treeRow(d, r);
    // Comparing whole lists checks the order too: categories by name, each followed by its
    // subcategories and wares.
    QCOMPARE(got, rows);
}

// Catches tree keys the frame cannot hang rows by, and a reservation band that counts the wrong lines.
void tst_MovGoods::oneWarehouseRowsCarryKeysAndReservations() {
    // @ShowNull is not sent, and pepper is missing from the rows expected below: leaving the flag
    // out acts like false.
    const DataPacket d = open(*m_mover, names::provider::dsMovGoods, march({{"@ID_Warehouse", WhA}}));
    QStringList got;
    for (const Row& r : d.rows) {
        // Null is shown as a dash so that it cannot pass for a zero: a ware without reservations
        // must have empty cells, not 0.
        const auto v = [&](const char* f) {
            const Value x = r[d.fieldIndex(QLatin1String(f))];
            if (x.isNull())
                return QStringLiteral("-");
            return x.kind() == Value::Kind::Float ? QString::number(x.toDouble()) : x.toString();
        };
        // A category row carries its own id and its parent's. A ware row carries -1 in place of
        // the category id and its category in id_BaseCtg_Goods, which is what it hangs by.
        // Reservations are summed up the tree, but the free amount, average price and measure
        // belong to wares alone. The average is closing sum over closing quantity: 1750 / 35 = 50
        // for sugar.
        got << QStringList{v("Name"),           v("id_Ctg_Goods"), v("id_BaseCtg_Goods"), v("id_Goods"),
                           v("TotalAmountRez"), v("TotalSumRez"),  v("AmountDelta"),      v("AvgPrice"),
                           v("MeasureName"),    v("CurrencyName")}
                   .join('|');
    }
    // Sugar: 40 reserved, 15 issued by the visaed shipment, so 25 still held of the 35 left: 10 free.
    QCOMPARE(got, (QStringList{"Напитки|9603|-|-|-|-|-|-|-|Российский рубль",
                               "Сок вишнёвый|-1|9603|9702|-|-|-|30|шт|Российский рубль",
                               "Продукты|9601|-|-|40|15|-|-|-|Российский рубль",
                               "Бакалея|9602|9601|-|40|15|-|-|-|Российский рубль",
                               "Сахар-песок|-1|9602|9701|40|15|10|50|кг|Российский рубль",
                               "Соль поваренная|-1|9602|9703|-|-|-|10|кг|Российский рубль"}));
}

void tst_MovGoods::operationsOfTheWare_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QStringList>("rows"); // id_Oper/is_Mirr
    const QString arc = names::provider::dsArcWare;
    // Operation 90001 is missing because it precedes March, 90008 because it follows it, and 90006
    // because it is a reservation.
    QTest::newRow("visaed at A") << arc
                                 << march({{"@ID_Warehouse", WhA}, {"@id_Goods", Sugar}, {"@HasViza", true}})
                                 << QStringList{"90002/0", "90003/0", "90007/0"};
    // The same operation as in the row above, now marked as mirrored because B is its receiving
    // side.
    QTest::newRow("the transfer from B's side")
        << arc << march({{"@ID_Warehouse", WhB}, {"@id_Goods", Sugar}, {"@HasViza", true}})
        << QStringList{"90003/1"};
    QTest::newRow("unvisaed is not listed as visaed")
        << arc << march({{"@ID_Warehouse", WhA}, {"@id_Goods", Juice}, {"@HasViza", true}}) << QStringList{};
    QTest::newRow("unvisaed only") << arc
                                   << march(
                                          {{"@ID_Warehouse", WhA}, {"@id_Goods", Juice}, {"@HasViza", false}})
                                   << QStringList{"90005/0"};
    // With both warehouses chosen the transfer is listed twice, its own side before the mirrored
    // one.
    QTest::newRow("warehouse list, visa not sent")
        << QString(names::provider::dsUnArcWare)
        << march({{"@IDWHList", "9801,9802"}, {"@IDWHGroupList", ""}, {"@id_Goods", Sugar}})
        << QStringList{"90002/0", "90003/0", "90003/1", "90007/0"};
    // The transfer drops out for lack of a counterparty, and the supplier's sugar receipts both
    // lie outside March.
    QTest::newRow("counterparty list") << QString(names::provider::dsUnArcWare_CA)
                                       << march({{"@IDContrAgentList", "9001,9002"}, {"@id_Goods", Sugar}})
                                       << QStringList{"90002/0", "90007/0"};
    QTest::newRow("counterparty group") << QString(names::provider::dsUnArcWare_CA)
                                        << march({{"@IDContrAgentGroupList", "9951"}, {"@id_Goods", Sugar}})
                                        << QStringList{"90002/0", "90007/0"};
    // No visa flag is sent, and the unvisaed receipt is listed: leaving the flag out means no
    // filter, not false or true.
    QTest::newRow("one counterparty")
        << QString(names::provider::dsWareCASmp)
        << march({{"@ID_ContrAgent", Supplier}, {"@id_Goods", Juice}}) << QStringList{"90005/0"};
    QTest::newRow("another business's warehouse")
        << arc << march({{"@ID_Warehouse", OtherWh}, {"@id_Goods", OtherWare}, {"@HasViza", true}})
        << QStringList{};
}

// Catches a reservation, a deleted operation or the other side of a transfer listed, the visa ignored.
void tst_MovGoods::operationsOfTheWare() {
    QFETCH(QString, provider);
    QFETCH(ParamList, params);
    QFETCH(QStringList, rows);
    const DataPacket d = open(*m_mover, provider, params);
    QStringList got;
    for (const Row& r : d.rows)
        got << QStringLiteral("%1/%2")
                   .arg(r[d.fieldIndex("id_Oper")].toInt())
                   .arg(r[d.fieldIndex("is_Mirr")].toInt());
    QCOMPARE(got, rows);
    if (provider == names::provider::dsArcWare) {
        // Checked before looking at rows, so the columns must be right even where the answer is
        // empty.
        QVERIFY(d.fieldIndex("id_Ctg_Goods_2") >= 0);
        QCOMPARE(d.fieldIndex("OperSum_Inv"), -1);
        // The category expected is the one the ware sits in directly: sugar gives Grocery, not
        // Food above it.
        for (const Row& r : d.rows)
            QCOMPARE(r[d.fieldIndex("id_Ctg_Goods_2")].toInt(),
                     provider == names::provider::dsArcWare && r[d.fieldIndex("id_Goods")].toInt() == Juice
                         ? Drinks
                         : Grocery);
    }
}

void tst_MovGoods::stateAtTheDayEnd_data() {
    QTest::addColumn<bool>("byWarehouse");
    QTest::addColumn<QStringList>("rows"); // F|warehouse|measure|total|average|currency
    // Rows with F 0 are money, those with F 1 quantities by measure. Warehouse A holds 1850 of
    // food and 360 of juice, 2210 in all; B holds 1000 + 150 = 1150; together 3360. Averages
    // divide sum by quantity within one measure: 1850 / 45 = 41.11 at A and 2850 / 65 = 43.85
    // overall, not the mean of the two warehouses' averages.
    QTest::newRow("by warehouse") << true << QStringList{"0|Склад А||2210||Российский рубль",
                                                         "0|Склад Б||1150||Российский рубль",
                                                         "0|||3360||Российский рубль",
                                                         "1|Склад А|кг|45|41.11|Российский рубль",
                                                         "1|Склад А|шт|12|30|Российский рубль",
                                                         "1|Склад Б|кг|20|50|Российский рубль",
                                                         "1|Склад Б|шт|5|30|Российский рубль",
                                                         "1||кг|65|43.85|Российский рубль",
                                                         "1||шт|17|30|Российский рубль"};
    // The same totals as above with the warehouses' own rows left out.
    QTest::newRow("totals only") << false
                                 << QStringList{"0|||3360||Российский рубль",
                                                "1||кг|65|43.85|Российский рубль",
                                                "1||шт|17|30|Российский рубль"};
}

// Catches the state taken at the day's start, a warehouse's rows after the totals, measures mixed.
void tst_MovGoods::stateAtTheDayEnd() {
    QFETCH(bool, byWarehouse);
    QFETCH(QStringList, rows);
    const DataPacket d = open(*m_mover, names::provider::dsWareState,
                              {{"@ID", 1},
                               {"@IDWHList", "9801,9802"},
                               {"@IDWHGroupList", ""},
                               {"@IDGoodsList", ""},
                               {"@IDGoodsGroupList", ""},
                               {"@DateTo", dayEnd(3, 31)},
                               {"@ShowByWH", byWarehouse}});
    QStringList got;
    for (const Row& r : d.rows) {
        const auto v = [&](const char* f) { return r[d.fieldIndex(QLatin1String(f))]; };
        // Four significant digits make the endless fractions comparable: 43.846… becomes 43.85. A
        // null average becomes an empty string, as the money rows expect.
        got << QStringLiteral("%1|%2|%3|%4|%5|%6")
                   .arg(v("F").toInt())
                   .arg(v("WHName").toString(), v("MesName").toString(),
                        QString::number(v("Total").toDouble()),
                        v("AvgPrice").isNull() ? QString()
                                               : QString::number(v("AvgPrice").toDouble(), 'g', 4),
                        v("CrnName").toString());
        // A totals row must lack both the warehouse's id and its name; one without the other would
        // make it look like a warehouse.
        QCOMPARE(v("ID_Warehouse").isNull(), v("WHName").isNull());
    }
    QCOMPARE(got, rows);
}

// Catches the movement's own arithmetic drifting from the posting view that the stock and the ware card
// read: a line without its base quantity, a rate, a zero main rate.
void tst_MovGoods::closingIsTheStock() {
    for (const qint64 wh : {WhA, WhB}) {
        // The end lies far beyond the last seeded operation, so closing covers all postings and
        // can be set against the view, which is read here without dates. @ShowNull keeps pepper in
        // the answer; without it the count of wares at the end of the loop would fall one short at
        // A.
        const DataPacket d = open(*m_mover, names::provider::dsMovGoods,
                                  {{"@ID_Warehouse", wh},
                                   {"@ShowNull", true},
                                   {"@DateFrom", dayStart(3, 1)},
                                   {"@DateTo", Value(DateTime::fromDate(2030, 12, 31).dayEnd())}});
        int wares = 0;
        for (const Row& r : d.rows) {
            const Value goods = r[d.fieldIndex("id_Goods")];
            // Category rows have no ware id and nothing to match in the view.
            if (goods.isNull())
                continue;
            ++wares;
            const QString where = "FROM v_PostWare WHERE ObjKind = 'W' AND ObjId = ? AND id_Goods = ?";
            QCOMPARE(r[d.fieldIndex("TotalAmount")].toDouble(),
                     m_server->scalar("SELECT TOTAL(Qty) " + where, {wh, goods}).toDouble());
            // Roubles are turned back into ten-thousandths and rounded, so that the comparison is
            // between whole numbers and floating-point residue does not matter.
            QCOMPARE(qRound64(r[d.fieldIndex("TotalSum")].toDouble() * 10000),
                     qRound64(m_server->scalar("SELECT TOTAL(SummBsn_m4) " + where, {wh, goods}).toDouble()));
        }
        // The loop checks only the wares that were returned; this count catches one that the
        // provider left out.
        QCOMPARE(wares, int(m_server
                                ->scalar("SELECT COUNT(DISTINCT id_Goods) FROM v_PostWare WHERE ObjKind = "
                                         "'W' AND ObjId = ?",
                                         {wh})
                                .toInt()));
    }
    // The boxes at B: 30 kilograms at 1.5 × 2 a box.
    QCOMPARE(m_server->scalar("SELECT TOTAL(SummBsn_m4) FROM v_PostWare WHERE id_Oper = 90013").toInt(),
             90000);
}

// Catches a counterparty outside a limited user's permits counted or listed because nothing was chosen or
// because its id was sent.
void tst_MovGoods::permitsKeepTheCounterparties() {
    auto c = login("permitted");
    QVERIFY(c);
    const DataPacket all =
        open(*c, names::provider::dsCAWare_Mov, march({{"@ID", 101}, {"@id_business", Trade}}));
    QStringList got;
    for (const Row& r : all.rows)
        got << treeRow(all, r);
    QCOMPARE(got, (QStringList{"Продукты: 0/0 0/0 45/2250 -45/-2250", "Бакалея: 0/0 0/0 45/2250 -45/-2250",
                               "Сахар-песок: 0/0 0/0 45/2250 -45/-2250"}));
    // The supplier does have operations in March, the unvisaed receipt of juice, so zero rows here
    // show that the permit holds when his id is sent outright.
    QCOMPARE(open(*c, names::provider::dsCAWare_Mov,
                  march({{"@ID", 201}, {"@id_business", Trade}, {"@IDContrAgentList", "9001"}}))
                 .rows.size(),
             0);
    QCOMPARE(
        open(*c, names::provider::dsWareCASmp, march({{"@ID_ContrAgent", Supplier}, {"@id_Goods", Juice}}))
            .rows.size(),
        0);
    // The permitted counterparty still answers, with operations 90002 and 90007. Without this
    // check a provider that returned nothing to limited users would pass.
    QCOMPARE(open(*c, names::provider::dsWareCASmp, march({{"@ID_ContrAgent", Buyer}, {"@id_Goods", Sugar}}))
                 .rows.size(),
             2);
}

// Catches a warehouse named to a user who may not open its movement, and the business not answered.
void tst_MovGoods::warehouseWithItsBusiness() {
    // The first element is the warehouse asked about; the call fills the rest in place with its
    // name, the business's name and the business's id, and returns 1.
    QVector<Value> a{WhA, Value(), Value(), Value()};
    QCOMPARE(m_mover->call(names::method::GetWH, a).toInt(), 1);
    QCOMPARE(a[1].toString(), QStringLiteral("Склад А"));
    QCOMPARE(a[2].toString(),
             m_server->scalar("SELECT Name FROM Bsn_Business WHERE id_business = 1").toString());
    QCOMPARE(a[3].toInt(), Trade);
    QVector<Value> other{OtherWh, Value(), Value(), Value()};
    QCOMPARE(m_mover->call(names::method::GetWH, other).toInt(), -1);
    // The refusal must leave the places for the answer untouched, since a name filled in beside
    // the -1 would still tell the caller of the warehouse.
    QVERIFY(other[1].isNull() && other[3].isNull());
    // Here the warehouse is in the user's own business and only the movement right is missing; the
    // answer is the same -1.
    auto nomove = login("nomove");
    QVector<Value> refused{WhA, Value(), Value(), Value()};
    QCOMPARE(nomove->call(names::method::GetWH, refused).toInt(), -1);
    // The several-warehouse window asks the business of a warehouse it is given alone.
    QVector<Value> b{WhB, Value(), Value()};
    QCOMPARE(m_mover->call(names::method::UNSel_WHBsn, b).toInt(), 1);
    QCOMPARE(b[1].toInt(), Trade);
    QCOMPARE(b[2].toInt(), WhGroup);
    QVector<Value> hidden{OtherWh, Value(), Value()};
    // This method reports a warehouse out of reach as 0, where the one above gives -1.
    QCOMPARE(m_mover->call(names::method::UNSel_WHBsn, hidden).toInt(), 0);
    QVERIFY(hidden[1].isNull());
}

void tst_MovGoods::refusals_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QString>("error"); // empty: opens with no rows
    // The provider and the right are filled in for each case, so a refusal that names the wrong
    // right fails the test as well.
    const QString noRight = "Недостаточно прав для \"%1\": нужно право «%2»";
    const QString moveRight = "Движение по складу";
    const QString badItem = "Неверный элемент списка идентификаторов \"%1\": нужно целое число";
    QTest::newRow("one warehouse without 2010")
        << "nomove" << QString(names::provider::dsMovGoods) << march({{"@ID_Warehouse", WhA}})
        << noRight.arg(names::provider::dsMovGoods, moveRight);
    QTest::newRow("its operations without 2010") << "nomove" << QString(names::provider::dsArcWare)
                                                 << march({{"@ID_Warehouse", WhA}, {"@id_Goods", Sugar}})
                                                 << noRight.arg(names::provider::dsArcWare, moveRight);
    // The single-warehouse right does not open the list provider, even for a list of one.
    QTest::newRow("warehouse lists without 6")
        << "onewh" << QString(names::provider::dsWare_Mov) << march({{"@IDWHList", "9801"}})
        << noRight.arg(names::provider::dsWare_Mov, "Счета и склады");
    QTest::newRow("state without 6") << "onewh" << QString(names::provider::dsWareState)
                                     << ParamList{{"@IDWHList", "9801"}}
                                     << noRight.arg(names::provider::dsWareState, "Счета и склады");
    QTest::newRow("counterparty's lines without 6")
        << "onewh" << QString(names::provider::dsWareCASmp)
        << march({{"@ID_ContrAgent", Buyer}, {"@id_Goods", Sugar}})
        << noRight.arg(names::provider::dsWareCASmp, "Счета и склады");
    QTest::newRow("a list that is not all numbers") << "mover" << QString(names::provider::dsWare_Mov)
                                                    << march({{"@IDWHList", "9801,x"}}) << badItem.arg("x");
    // The bad item stands in the category list behind a good one, so checking only the warehouse
    // list or only the first item would let it through.
    QTest::newRow("a ware list that is not all numbers")
        << "mover" << QString(names::provider::dsWareState)
        << ParamList{{"@IDWHList", "9801"}, {"@IDGoodsGroupList", "1,x"}} << badItem.arg("x");
    // The comma is the one separator these cases accept, so a semicolon leaves the whole text as a
    // single bad item, quoted back in full.
    QTest::newRow("a counterparty list that is not all numbers")
        << "mover" << QString(names::provider::dsUnArcWare_CA)
        << march({{"@IDContrAgentList", "9002;9001"}, {"@id_Goods", Sugar}}) << badItem.arg("9002;9001");
    // A warehouse of another business gives an empty answer rather than an error, even with
    // @ShowNull on.
    QTest::newRow("another business's warehouse")
        << "mover" << QString(names::provider::dsMovGoods)
        << march({{"@ID_Warehouse", OtherWh}, {"@ShowNull", true}}) << QString();
    QTest::newRow("another business's warehouse in a list")
        << "mover" << QString(names::provider::dsWare_Mov)
        << march({{"@IDWHList", "9803"}, {"@ShowNull", true}}) << QString();
    // Naming the other business is no way round either: the user holds no rights in it, and the
    // answer is empty.
    QTest::newRow("another business asked for")
        << "mover" << QString(names::provider::dsWare_Mov)
        << march({{"@id_business", Other}, {"@ShowNull", true}}) << QString();
    QTest::newRow("its state") << "mover" << QString(names::provider::dsWareState)
                               << ParamList{{"@IDWHList", "9803"}, {"@ShowByWH", true}} << QString();
}

// Catches a provider opened without its right, a list item that is not a number read as 0 or skipped, and
// another business's warehouse answered because its id was sent.
void tst_MovGoods::refusals() {
    QFETCH(QString, user);
    QFETCH(QString, provider);
    QFETCH(ParamList, params);
    QFETCH(QString, error);
    // c owns the connection of a user logged in for this case and has to outlive conn, which
    // refers to it; for the mover it stays null and the shared connection is used.
    auto c = user == "mover" ? nullptr : login(user);
    SocketConnection& conn = c ? *c : *m_mover;
    QString message;
    // Starting from -1 keeps a call that threw apart from one that opened with no rows.
    int rows = -1;
    try {
        rows = int(open(conn, provider, params).rows.size());
    } catch (const Error& e) {
        message = e.message();
    }
    if (error.isEmpty()) {
        // The message is compared before the count, so an unexpected refusal shows its text in the
        // failure rather than a bare -1.
        QCOMPARE(message, QString());
        QCOMPARE(rows, 0);
    } else {
        // Only part of the message is matched, which leaves the server free to put its own words
        // around it.
        QVERIFY2(message.contains(error), qPrintable(message));
    }
}

// The moc file included at the end of the file is needed because the Q_OBJECT class is declared in
// a source file, not a header; without it the class's meta-object code would be missing at link
// time.
RAVEL_TEST_GUILESS_MAIN(tst_MovGoods)

} // namespace tst_movgoods

#include "tst_movgoods.moc"
