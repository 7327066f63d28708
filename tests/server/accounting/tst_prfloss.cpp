/*
 * Starts one server, seeds two small businesses and checks that the profit and loss reports, their
 * drill-down and the related shipment reports return figures known in advance. initTestCase writes
 * the operations, users and permits once; the cases after it add no data, so they share one set of
 * numbers, and a changed seed line shifts expected strings in several of them. Requests go through
 * open() over a socket, and small formatters turn the returned rows into text for comparison. Two
 * more cases check reports against each other and against a plain SQL grouping of the same lines.
 */
#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/main/costing/PrfRules.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <array>
#include <cmath>
#include <memory>

namespace tst_prfloss {

using namespace ravel;
using namespace ravel::server;

// The profit and loss providers over a real socket, in a business of their own, against figures worked out
// here by hand from operations of March: a purchase (earns nothing), a sale with margin, a sale at a loss, a
// write-off, finance profit and expense, two offsets, two rate differences, a sale settled in dollars (its
// margin and its rate gap), a deleted sale, a reservation and a move between own warehouses (nothing), a
// sale in February, and an operation of another business. Sums in roubles.

constexpr qint64 Bsn = 9500, Other = 2;
// The same numbers stand as literals in the SQL text of initTestCase, which is not built from
// these constants, so an id has to be changed in both places. Wholesale is a child of Buyers,
// which makes one operation of Bulk show up in three rows: its own, its group's and the parent
// group's.
constexpr qint64 Buyers = 9551, Wholesale = 9552;
// Silent gets no operation at all, so its row may appear only when rows without figures are asked
// for. Supplier and Silent belong to no group.
constexpr qint64 Supplier = 9561, Buyer = 9562, Bulk = 9563, Silent = 9564;
// Grocery lies under Food, while Drinks holds its ware directly, so the ware tree is tried at both
// depths.
constexpr qint64 Food = 9571, Grocery = 9572, Drinks = 9573;
// Salt is neither bought nor sold here: it is the ware whose row must vanish when only rows with
// figures are wanted.
constexpr qint64 Sugar = 9581, Juice = 9582, Salt = 9583;
constexpr qint64 WhA = 9591, WhB = 9592;
// The numbers do not follow the dates. FebSale has a higher number than Sale but an earlier day,
// so the drill-down for sugar, which expects FebSale, Sale, WriteOff, tells ordering by date from
// ordering by number.
constexpr qint64 Purchase = 95001, Sale = 95002, LossSale = 95003, WriteOff = 95004, FinProfit = 95005,
                 FinExpense = 95006, OffsetOut = 95007, OffsetIn = 95008, RateIn = 95009, RateOut = 95010,
                 DollarSale = 95011, DeletedSale = 95012, FebSale = 95013, Move = 95014, OtherOper = 95015,
                 Reserve = 95016;

// A second business whose kept lines are written as the reports read them, so that each figure is exact to
// the kopeck: lines at both ends of the period and just outside, a mirror side, sales with kopecks, a sale
// corrected by negative sums, a return, integer sums among real ones, Null Koeff and direction, settlements
// in other currencies and in the same, a figure below a hair, lines without a counterparty.
constexpr qint64 Kop = 9600;
constexpr qint64 Clients = 9651;
// Alpha and Beta are in the Clients group, the others stand alone. Epsilon has no line and Delta
// one too small to count: both must be missing from the short list and stand with zeros in the
// full one.
constexpr qint64 Alpha = 9661, Beta = 9662, Gamma = 9663, Delta = 9664, Epsilon = 9665;
constexpr qint64 Hardware = 9671, Chemicals = 9672;
// Nails and Screws share Hardware, so that category has to add up two wares, one of them with a
// negative cost. Glue is alone in Chemicals, whose row must repeat it.
constexpr qint64 Nails = 9681, Screws = 9682, Glue = 9683;

// Noon keeps an operation well inside its day, away from the period's ends; the ends themselves
// are tried in seedKopecks with exact milliseconds.
qint64 at(int month, int d) {
    return DateTime::fromDate(2024, month, d, 12).ms;
}

using ParamList = QVector<std::pair<QString, Value>>;

// Takes the list by value and returns it longer, so a case can write its own parameters inline.
// Both bounds belong to the period: the kopeck sale at dayEnd() is expected in the figures and the
// one a millisecond later is not.
ParamList march(ParamList p) {
    p.append({"@DateFrom", Value(DateTime::fromDate(2024, 3, 1).dayStart())});
    p.append({"@DateTo", Value(DateTime::fromDate(2024, 3, 31).dayEnd())});
    return p;
}

// The detail's period parameter is "@Date".
ParamList marchDetail(ParamList p) {
    p.append({"@DateFrom", Value(DateTime::fromDate(2024, 3, 1).dayStart())});
    // Just the upper bound is named differently; the start is still "@DateFrom". The two helpers
    // are therefore not interchangeable.
    p.append({"@Date", Value(DateTime::fromDate(2024, 3, 31).dayEnd())});
    return p;
}

// Turns one field into text that can be compared exactly: "?" when the packet has no such field,
// "-" for Null, otherwise the value rounded to two decimals. Rounding passes through an integer,
// so 0.00003 becomes a plain 0 and 0.1 + 0.2 loses its binary tail. QString::number() then keeps
// six significant digits: 1000.01 is printed in full, but 10000.01 would come out as 10000, so
// expected figures have to stay within that length.
QString fig(const DataPacket& d, const Row& r, const char* f) {
    const int i = d.fieldIndex(QLatin1String(f));
    if (i < 0)
        return QStringLiteral("?");
    const Value v = r[i];
    return v.isNull() ? QStringLiteral("-") : QString::number(qRound64(v.toDouble() * 100) / 100.0);
}

// A report row as the test reads it: name, the four pairs of profit/cost, then cost, margin and
// profitability.
QString caRow(const DataPacket& d, const Row& r) {
    // The first arg() call takes the ten values for %1 to %10; the second fills the lowest markers
    // still left, %11 and %12. A value added to the row has to keep the markers and both calls in
    // step.
    return QStringLiteral("%1: %2/%3 %4/%5 %6/%7 %8/%9 | %10 %11 %12")
        .arg(r[d.fieldIndex("Name")].toString(), fig(d, r, "WareProff"), fig(d, r, "WareLoss"),
             fig(d, r, "FinProff"), fig(d, r, "FinLoss"), fig(d, r, "OffProff"), fig(d, r, "OffLoss"),
             fig(d, r, "CurProff"), fig(d, r, "CurLoss"), fig(d, r, "InvSumm"))
        .arg(fig(d, r, "RealWareProff"), fig(d, r, "Rent"));
}

// The finance and offset pairs are left out, since those operations name no ware. A row reads like
// "Сок: 70/40 10/0 | 150 30 20".
QString wareRow(const DataPacket& d, const Row& r) {
    return QStringLiteral("%1: %2/%3 %4/%5 | %6 %7 %8")
        .arg(r[d.fieldIndex("Name")].toString(), fig(d, r, "WareProff"), fig(d, r, "WareLoss"),
             fig(d, r, "CurProff"), fig(d, r, "CurLoss"), fig(d, r, "InvSumm"), fig(d, r, "RealWareProff"),
             fig(d, r, "Rent"));
}

// QtTest runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last, and a slot ending in _data supplies the rows for the slot of the same name
// without the suffix. The cases share the server and its seed but do not depend on one another's
// results.
class tst_PrfLoss : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_server.reset(); }
    void byCounterparty_data();
    void byCounterparty();
    void treeKeys();
    void byWare_data();
    void byWare();
    void detailIsTheFigure_data();
    void detailIsTheFigure();
    void lastShipments_data();
    void lastShipments();
    void permitsKeepTheCounterparties();
    void shipmentReportsAgree_data();
    void shipmentReportsAgree();
    void refusals_data();
    void refusals();
    void kopecks_data();
    void kopecks();
    void kopecksByWare();
    void passIsTheGroupingStatement_data();
    void passIsTheGroupingStatement();

private:
    void seedKopecks() const;
    std::unique_ptr<SocketConnection> login(const QString& user) const;
    void addUser(const QString& login, const QVector<int>& funcs) const;
    DataPacket open(SocketConnection& c, const QString& provider, const ParamList& p) const;

    std::unique_ptr<test::TestServer> m_server;
    // Connection of the user "pl", opened once in initTestCase and reused by the cases that need
    // no other user; the rest log in for themselves.
    std::unique_ptr<SocketConnection> m_reporter;
};

std::unique_ptr<SocketConnection> tst_PrfLoss::login(const QString& user) const {
    return m_server->login(user);
}

// A user in a group of his own holding exactly funcs in the test's business.
void tst_PrfLoss::addUser(const QString& login, const QVector<int>& funcs) const {
    // The rights are given in Bsn alone, and refusals() counts on that when it asks for the
    // business Other.
    m_server->addUser(login, QStringLiteral("Проверка"), QStringLiteral("Результата"), {{Bsn, funcs}});
}

DataPacket tst_PrfLoss::open(SocketConnection& c, const QString& provider, const ParamList& p) const {
    // Names and values are passed on as they are, so a case can also send a malformed id. An Error
    // thrown by openProvider is left to the caller; refusals() is the one case that catches it.
    Params params;
    for (const auto& [name, v] : p)
        setParam(params, name, v);
    return c.openProvider(provider, params);
}

void tst_PrfLoss::initTestCase() {
    // The demo operations too, whose figures the reports must state alike.
    server::AppServer::Options o = test::TestServer::defaultOptions();
    o.demoExtras = true;
    m_server = std::make_unique<test::TestServer>(o);
    // Categories and counterparties are inserted out of alphabetical order, for instance Продукты
    // before Напитки, while the reports are expected to list Напитки first. The order in the
    // expected lists is thus the report's own and not that of insertion. Parents come before the
    // rows that refer to them.
    m_server->exec(QStringLiteral(
        "INSERT INTO Bsn_Business (id_business, Name, NameKey, Num, Id_Currency) VALUES "
        "(9500, 'Результат', 'РЕЗУЛЬТАТ', 'Р', 1);"
        "INSERT INTO Obj_Group (id_Group, GrpKind, id_business, Name, NameKey, PID) VALUES "
        "(9551, 5, 9500, 'Покупатели', 'ПОКУПАТЕЛИ', NULL), (9552, 5, 9500, 'Оптовые', 'ОПТОВЫЕ', 9551);"
        "INSERT INTO CA_ContrAgent (id_ContrAgent, id_business, Name, NameKey, id_CAGroup) VALUES "
        "(9561, 9500, 'Поставщик', 'ПОСТАВЩИК', NULL), (9562, 9500, 'Покупатель', 'ПОКУПАТЕЛЬ', 9551), "
        "(9563, 9500, 'Оптовик', 'ОПТОВИК', 9552), (9564, 9500, 'Молчун', 'МОЛЧУН', NULL);"
        "INSERT INTO PL_ctg_Goods (id_Ctg_Goods, id_business, id_BaseCtg_Goods, Name, NameKey) VALUES "
        "(9571, 9500, NULL, 'Продукты', 'ПРОДУКТЫ'), (9572, 9500, 9571, 'Бакалея', 'БАКАЛЕЯ'), "
        "(9573, 9500, NULL, 'Напитки', 'НАПИТКИ');"
        "INSERT INTO PL_Goods (id_Goods, id_business, id_Ctg_Goods, Name, NameKey) VALUES "
        "(9581, 9500, 9572, 'Сахар', 'САХАР'), (9582, 9500, 9573, 'Сок', 'СОК'), "
        "(9583, 9500, 9572, 'Соль', 'СОЛЬ');"
        "INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) VALUES "
        "(9591, 9500, 'Склад А', 'СКЛАД А'), (9592, 9500, 'Склад Б', 'СКЛАД Б');"));

    // kind, direction, counterparty, Koeff, day, header price; roubles at rate 1 unless changed after.
    const auto oper = [&](qint64 id, int kind, int in, const Value& ca, int koeff, qint64 when,
                          double price) {
        // Finance, offset and rate operations need just this header, whose price is their amount;
        // ware operations pass 0 here and take their amounts from line(). Columns ending in _m4
        // hold sums times 10000, so 15 roubles are stored as 150000, and rounding keeps a product
        // that lands a hair under a whole number from losing a unit. Kinds 1 and 201 get a
        // warehouse, the others Null.
        m_server->execute(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, id_ContrAgent, Koeff, "
            "DateCreate, "
            "PriceOper_m4, Id_CurrencyOper, Id_CurrencyInv, RateOper, RateInv, RateMain, id_Warehouse) "
            "VALUES (?, 9500, ?, ?, ?, ?, ?, ?, 1, 1, 1, 1, 1, ?)",
            {id, kind, in, ca, koeff, when, qRound64(price * 10000),
             kind == 1 || kind == 201 ? Value(WhA) : Value()});
    };
    const auto line = [&](qint64 id, qint64 goods, double amount, double price, double cost) {
        // Price and cost are per unit, so a line earns amount × (price − cost). RealKoef is 1,
        // which lets the same amount serve as the operation's quantity and as the quantity in base
        // units.
        m_server->execute(
            "INSERT INTO op_OperWare (id_Oper, id_Goods, RealKoef, AmountOper, AmountOperBaseMS, "
            "PriceOper_m4, PriceInv_m4) VALUES (?, ?, 1, ?, ?, ?, ?)",
            {id, goods, amount, amount, qRound64(price * 10000), qRound64(cost * 10000)});
    };
    oper(Purchase, 1, 1, Supplier, 0, at(3, 1), 0);
    line(Purchase, Sugar, 100, 50, 50);
    oper(Sale, 1, 0, Buyer, 0, at(3, 5), 0); // 10 × 80 at a cost of 50: margin 300
    line(Sale, Sugar, 10, 80, 50);
    oper(LossSale, 1, 0, Bulk, 0, at(3, 6), 0); // 4 × 20 at a cost of 30: 40 lost
    line(LossSale, Juice, 4, 20, 30);
    // The price is 0, so the whole cost, 2 × 50 = 100, becomes a ware loss in the row without a
    // counterparty. It is no sale, and therefore adds nothing to InvSumm or RealWareProff, which
    // take sales only.
    oper(WriteOff, 1, 0, Value(), -1, at(3, 7), 0); // 2 at 50 written off
    line(WriteOff, Sugar, 2, 0, 50);
    // For finance operations Koeff picks the side: 1 puts the 1000 into FinProff, −1 puts the 250
    // below into FinLoss.
    oper(FinProfit, 2, 1, Buyer, 1, at(3, 8), 1000);
    oper(FinExpense, 2, 0, Value(), -1, at(3, 9), 250);
    // Direction picks the side of the next four, and offsets run opposite to rate differences: the
    // outgoing offset of 70 is a profit and the incoming 30 a loss, while the incoming rate
    // difference of 15 is a profit and the outgoing 5 a loss.
    oper(OffsetOut, 4, 0, Supplier, 0, at(3, 10), 70);
    oper(OffsetIn, 4, 1, Buyer, 0, at(3, 11), 30);
    oper(RateIn, -1, 1, Supplier, 0, at(3, 12), 15);
    oper(RateOut, -1, 0, Value(), 0, at(3, 13), 5);
    // 1 × 100 roubles at a cost of 30, settled as 1.1 dollars at 100: margin 70, rate gap 10.
    oper(DollarSale, 1, 0, Buyer, 0, at(3, 14), 0);
    m_server->execute("UPDATE op_Oper2 SET Id_CurrencySys = 2, RateSys = 100 WHERE id_Oper = ?",
                      {DollarSale});
    line(DollarSale, Juice, 1, 100, 30);
    // 11000 is 1.1 in the settlement currency. At the header's rate of 100 that makes 110 roubles
    // against a price of 100, hence the gap of 10. The sum sits on the line and the rate on the
    // header, so both updates are needed, and this one has to follow line(), before which there is
    // no row to change.
    m_server->execute("UPDATE op_OperWare SET SummSys_m4 = 11000 WHERE id_Oper = ?", {DollarSale});
    oper(DeletedSale, 1, 0, Buyer, 0, at(3, 15), 0);
    // Were the Deleted mark overlooked, this line would add 950 to the profit, too much to be lost
    // in any expected figure.
    line(DeletedSale, Sugar, 1, 1000, 50);
    m_server->execute("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = ?", {DeletedSale});
    oper(FebSale, 1, 0, Buyer, 0, at(2, 20), 0);
    line(FebSale, Sugar, 1, 100, 50);
    oper(Move, 1, 0, Value(), 0, at(3, 16), 0);
    // The second warehouse marks a move between own stores. Its price equals its cost, so a move
    // taken for a sale would not show as margin but as 5 × 50 = 250 more in InvSumm.
    m_server->execute("UPDATE op_Oper2 SET id_Warehouse_Ext = ? WHERE id_Oper = ?", {WhB, Move});
    line(Move, Sugar, 5, 50, 50);
    oper(Reserve, 201, 0, Buyer, 0, at(3, 17), 0);
    line(Reserve, Sugar, 3, 90, 50);
    // Written out because oper() fixes the business to 9500. The amount is one rouble and no
    // expected figure contains it: the operation serves the cases where a number leads into
    // another business.
    m_server->execute(
        "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, Koeff, DateCreate, "
        "PriceOper_m4, Id_CurrencyOper, RateOper, RateMain) VALUES (?, ?, 2, 1, 1, ?, 10000, 1, 1, 1)",
        {OtherOper, Other, at(3, 5)});

    // The sets of rights differ on purpose: plca may open the counterparty report but not the ware
    // report, and plnone neither of them, while last shipments must still open for plnone.
    addUser("pl", {func::CounterpartyResult, func::WareResult, func::ShipmentReports});
    addUser("plca", {func::CounterpartyResult});
    addUser("plnone", {func::WareOps});
    // A user limited by permits, who may see the buyer only.
    addUser("plpermit", {func::CounterpartyResult, func::WareResult, func::ShipmentReports});
    // Must follow addUser: the INSERT finds the group by the user's login, and if no group had
    // that name, it would add no permit and raise no error.
    m_server->exec(QStringLiteral("UPDATE Usr_User SET isPPP = 1 WHERE Login = 'plpermit';"
                                  "INSERT INTO Usr_Permit (id_Group, id_business, id_ContrAgent) SELECT "
                                  "id_Group, 9500, 9562 FROM Usr_Group WHERE Name = 'plpermit';"));
    m_reporter = login("pl");
    QVERIFY(m_reporter);
    seedKopecks();
}

void tst_PrfLoss::seedKopecks() const {
    m_server->exec(QStringLiteral(
        "INSERT INTO Bsn_Business (id_business, Name, NameKey, Num, Id_Currency) VALUES "
        "(9600, 'Копейки', 'КОПЕЙКИ', 'К', 1);"
        "INSERT INTO Obj_Group (id_Group, GrpKind, id_business, Name, NameKey, PID) VALUES "
        "(9651, 5, 9600, 'Клиенты', 'КЛИЕНТЫ', NULL);"
        "INSERT INTO CA_ContrAgent (id_ContrAgent, id_business, Name, NameKey, id_CAGroup) VALUES "
        "(9661, 9600, 'Альфа', 'АЛЬФА', 9651), (9662, 9600, 'Бета', 'БЕТА', 9651), "
        "(9663, 9600, 'Гамма', 'ГАММА', NULL), (9664, 9600, 'Дельта', 'ДЕЛЬТА', NULL), "
        "(9665, 9600, 'Эпсилон', 'ЭПСИЛОН', NULL);"
        "INSERT INTO PL_ctg_Goods (id_Ctg_Goods, id_business, id_BaseCtg_Goods, Name, NameKey) VALUES "
        "(9671, 9600, NULL, 'Метизы', 'МЕТИЗЫ'), (9672, 9600, NULL, 'Химия', 'ХИМИЯ');"
        "INSERT INTO PL_Goods (id_Goods, id_business, id_Ctg_Goods, Name, NameKey) VALUES "
        "(9681, 9600, 9671, 'Гвозди', 'ГВОЗДИ'), (9682, 9600, 9671, 'Шурупы', 'ШУРУПЫ'), "
        "(9683, 9600, 9672, 'Клей', 'КЛЕЙ');"));
    // The bounds as bare milliseconds, so that a line can be put on the first or last moment, or
    // just outside by taking 1 away or adding 1. They must stay equal to the bounds march()
    // builds.
    const qint64 from = DateTime::fromDate(2024, 3, 1).dayStart().ms;
    const qint64 to = DateTime::fromDate(2024, 3, 31).dayEnd().ms;
    int lineNo = 0;
    // A kept line of side 0: an outgoing sale line in roubles of 10 March unless the columns say otherwise.
    const auto kept = [&](qint64 oper, const test::TestServer::Columns& columns) {
        // The defaults and the differing columns are handed over separately, and the seed relies
        // on the second list winning where both name a column. Each call takes the next
        // id_OperWare, the mirror side included. The lines go straight into op_ArcLine, without
        // headers in op_Oper2, so the sums are stored exactly as written here.
        m_server->insertRow(QStringLiteral("op_ArcLine"),
                            {{"id_Oper", oper},
                             {"id_business", Kop},
                             {"OperVid", 1},
                             {"OperTypeIn", 0},
                             {"Koeff", 0},
                             {"DateCreate", at(3, 10)},
                             {"is_Mirr", 0},
                             {"Deleted", 0},
                             {"Id_CurrencyOper", 1},
                             {"id_OperWare", ++lineNo},
                             {"OperSumCalced", 0.0},
                             {"CRN_OperSum_Inv", 0.0},
                             {"OperSum_OfferCalced", 0.0}},
                            columns);
    };
    const auto sale = [](qint64 ca, qint64 goods, const Value& sum, const Value& cost) {
        // Sum and cost are for the whole line, so its figure is sum − cost, as in 133.33 − 100 =
        // 33.33. They are passed as Value, so a caller can give integers too, as the sale of 10 at
        // a cost of 4 does.
        return test::TestServer::Columns{
            {"id_ContrAgent", ca}, {"id_Goods", goods}, {"OperSumCalced", sum}, {"CRN_OperSum_Inv", cost}};
    };
    const auto money = [](int kind, int in, const Value& ca, const Value& koeff, double sum) {
        // No ware line stands behind such an operation: id_OperWare goes back to Null over the
        // running number from kept(), and no id_Goods is set, which keeps these sums out of the
        // ware report.
        return test::TestServer::Columns{{"OperVid", kind}, {"OperTypeIn", in},       {"id_ContrAgent", ca},
                                         {"Koeff", koeff},  {"id_OperWare", Value()}, {"OperSumCalced", sum}};
    };
    const auto with = [](test::TestServer::Columns c, const test::TestServer::Columns& more) {
        // The later entry for a column is the one meant to hold. The write-off starts as sale(0,
        // …) and gets a Null id_ContrAgent this way; it must end up without a counterparty, not
        // with number 0.
        c += more;
        return c;
    };
    // Alpha: three sales with kopecks, the first at the period's first moment (and its mirror side), the
    // last at its last moment in integers and settled in dollars (0.50 lost on the rate); a sale corrected
    // by negative sums; a return (earns nothing); a sale a moment after the period and one a moment
    // before; a deleted sale and a reservation.
    kept(96001, with(sale(Alpha, Nails, 133.33, 100.0), {{"DateCreate", from}}));
    kept(96001, with(sale(Alpha, Nails, 133.33, 100.0), {{"DateCreate", from}, {"is_Mirr", 1}}));
    // Alpha's profit is 33.33 + 33.33 + 0.03 + 6 = 72.69, the terms being the first sale, the two
    // lines of this one and the sale in integers. Cost is 100 + 0.01 + 0.07 − 20.20 + 4 = 83.88.
    kept(96002, sale(Alpha, Nails, 33.34, 0.01));
    kept(96002, sale(Alpha, Screws, 0.1, 0.07));
    // The figure is −30.30 − (−20.20) = −10.10, a loss although the cost is negative too. It
    // brings Alpha's margin to 72.69 − 10.10 = 62.59, and 62.59 / 83.88 is 74.62 per cent.
    kept(96003, sale(Alpha, Screws, -30.30, -20.20));
    kept(96004, with(sale(Alpha, Nails, 50.0, 40.0), {{"OperTypeIn", 1}}));
    kept(96005, with(sale(Alpha, Nails, 10, 4),
                     {{"DateCreate", to}, {"Id_CurrencySys", 2}, {"OperSum_OfferCalced", 9.5}}));
    kept(96006, with(sale(Alpha, Nails, 1000.0, 1.0), {{"DateCreate", to + 1}}));
    // Left out of March, but counted once the period has no start: profit then grows by 400 to
    // 472.69 and cost by 100 to 183.88.
    kept(96007, with(sale(Alpha, Nails, 500.0, 100.0), {{"DateCreate", from - 1}}));
    kept(96008, with(sale(Alpha, Nails, 999.0, 1.0), {{"Deleted", 1}}));
    kept(96009, with(sale(Alpha, Nails, 90.0, 50.0), {{"OperVid", 201}}));
    // Beta earns only: finance profit, a rate difference, an offset.
    kept(96010, money(2, 1, Beta, 1, 1000.01));
    kept(96011, money(-1, 1, Beta, 0, 0.05));
    kept(96012, money(4, 0, Beta, 0, 70.5));
    // Gamma only loses: a sale below cost, a payment in euros short of its settlement; a payment in
    // roubles has no rate gap whatever its settlement sum.
    kept(96013, sale(Gamma, Glue, 50.0, 70.25));
    // The sign of the gap turns with the direction. This incoming payment gives 200 − 209.75 =
    // −9.75, a loss, while the outgoing transfer further down gives 310 − 300 = 10, a profit.
    // Koeff 0 keeps the 200 itself out of the finance pair.
    kept(96014, with(money(2, 1, Gamma, 0, 200.0), {{"Id_CurrencySys", 3}, {"OperSum_OfferCalced", 209.75}}));
    kept(96015, with(money(2, 1, Gamma, 0, 100.0), {{"Id_CurrencySys", 1}, {"OperSum_OfferCalced", 90.0}}));
    // Delta's only figure is below a hair.
    kept(96016, money(2, 1, Delta, 1, 0.00003));
    // Without a counterparty: a write-off, two expenses of 0.10 and 0.20, a rate difference, a transfer in
    // dollars between own accounts (10 earned on the rate), a line with Null Koeff and direction (counted
    // as Koeff 0, outgoing: its stock change), a move between own warehouses (nothing).
    kept(96017, with(sale(0, Nails, 0.0, 12.34), {{"id_ContrAgent", Value()}, {"Koeff", -1}}));
    // 0.1 and 0.2 have no exact binary form and their sum is not quite 0.3, yet the report has to
    // show 0.3 after rounding.
    kept(96018, money(2, 0, Value(), -1, 0.1));
    kept(96019, money(2, 0, Value(), -1, 0.2));
    kept(96020, money(-1, 1, Value(), 0, 0.07));
    kept(96021, with(money(2, 0, Value(), 0, 300.0),
                     {{"id_Acc_Ext", 1}, {"Id_CurrencySys", 2}, {"OperSum_OfferCalced", 310.0}}));
    // The figure is 0 − 1.5, a ware loss of 1.5. With the write-off's 12.34 it makes the 13.84
    // expected in the row without a counterparty, and neither line counts as a sale.
    kept(96022, with(sale(0, Screws, 0.0, 1.5),
                     {{"id_ContrAgent", Value()}, {"Koeff", Value()}, {"OperTypeIn", Value()}}));
    kept(96023, with(sale(0, Nails, 55.0, 55.0), {{"id_ContrAgent", Value()}, {"id_Warehouse_Ext", WhA}}));
    m_server->addUser(QStringLiteral("plkop"), QStringLiteral("Проверка"), QStringLiteral("Копеек"),
                      {{Kop, {func::CounterpartyResult, func::WareResult}}});
}

void tst_PrfLoss::byCounterparty_data() {
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QStringList>("rows");
    // Profitability is margin over cost in per cent: 330 / 650 = 50.77. A group adds up all that
    // lies below it, nested groups included, here the buyer (370 at a cost of 530) and the
    // wholesale customer (40 lost at a cost of 120). Profit and loss are not netted against each
    // other, hence 370/40 beside a margin of 330.
    const QString buyers = "Покупатели: 370/40 1000/0 0/30 10/0 | 650 330 50.77";
    const QString wholesale = "Оптовые: 0/40 0/0 0/0 0/0 | 120 -40 -33.33";
    const QString bulk = "Оптовик: 0/40 0/0 0/0 0/0 | 120 -40 -33.33";
    const QString buyer = "Покупатель: 370/0 1000/0 0/30 10/0 | 530 370 69.81";
    const QString supplier = "Поставщик: 0/0 0/0 70/0 15/0 | 0 0 -";
    // With no sale in the row the cost is 0, so profitability has nothing to be measured against
    // and must be Null, printed as "-".
    const QString none = "Без контрагента: 0/100 0/250 0/0 0/5 | 0 0 -";
    // The deleted sale, the reservation, the move and the purchase earn nothing; the February sale is out of
    // the period.
    QTest::newRow("March, only rows with figures")
        << march({{"@id_business", Bsn}, {"@OnlyNotZerro", true}})
        << QStringList{buyers, wholesale, bulk, buyer, supplier, none};
    QTest::newRow("March, every counterparty")
        << march({{"@id_business", Bsn}, {"@OnlyNotZerro", false}})
        << QStringList{buyers, wholesale, bulk, buyer, "Молчун: 0/0 0/0 0/0 0/0 | 0 0 -", supplier, none};
    // FebSale adds 100 − 50 = 50 to the profit and 50 to the cost, so the buyer's 420 / 580 gives
    // 72.41.
    QTest::newRow("no start: the February sale counts")
        << ParamList{{"@id_business", Bsn},
                     {"@DateFrom", Value()},
                     {"@DateTo", Value(DateTime::fromDate(2024, 3, 31).dayEnd())},
                     {"@OnlyNotZerro", true}}
        << QStringList{"Покупатели: 420/40 1000/0 0/30 10/0 | 700 380 54.29", wholesale, bulk,
                       "Покупатель: 420/0 1000/0 0/30 10/0 | 580 420 72.41",  supplier,  none};
    // With −1 for the business, the operation's number alone decides what is read. The group above
    // the counterparty is still listed, and both rows show 300 / 500 = 60.
    QTest::newRow("one operation, by its number, without a business")
        << march({{"@id_business", -1}, {"@id_Oper", Sale}, {"@OnlyNotZerro", true}})
        << QStringList{"Покупатели: 300/0 0/0 0/0 0/0 | 500 300 60",
                       "Покупатель: 300/0 0/0 0/0 0/0 | 500 300 60"};
    // An operation number that finds nothing must give no rows at all, not fall back to the full
    // list, even with zero rows asked for.
    QTest::newRow("an operation number that names nothing")
        << march({{"@id_business", -1}, {"@id_Oper", -1}, {"@OnlyNotZerro", false}}) << QStringList{};
    // The business asked for is one the user sees, so the answer is merely empty. The same
    // operation with business −1 is refused, as refusals() checks.
    QTest::newRow("an operation of another business than the one asked")
        << march({{"@id_business", Bsn}, {"@id_Oper", OtherOper}, {"@OnlyNotZerro", false}}) << QStringList{};
    QTest::newRow("no business and no operation")
        << march({{"@id_business", -1}, {"@OnlyNotZerro", false}}) << QStringList{};
}

void tst_PrfLoss::byCounterparty() {
    QFETCH(ParamList, params);
    QFETCH(QStringList, rows);
    // A Null user id is accepted as if none were given; another user's id is refused, which
    // refusals() covers.
    params.append({"@id_User", Value()});
    const DataPacket d = open(*m_reporter, names::provider::dsCAPrfLoss, params);
    QStringList got;
    for (const Row& r : d.rows)
        got << caRow(d, r);
    QCOMPARE(got, rows);
}

// The tree hangs by "ID" and "id_CAGroup"; a row's own group is "id_CAGroup2".
void tst_PrfLoss::treeKeys() {
    // IDs are expected to count from 1 in row order, a parent being the ID of an earlier row, or
    // −1 at the top. Group rows have a Null id_ContrAgent, while the row without a counterparty
    // carries −1; salesBy and passIsTheGroupingStatement tell leaves from groups by that.
    const DataPacket d = open(*m_reporter, names::provider::dsCAPrfLoss,
                              march({{"@id_business", Bsn}, {"@OnlyNotZerro", true}}));
    QStringList got;
    for (const Row& r : d.rows)
        got << QStringLiteral("%1 %2 ca=%3 parent=%4 group=%5")
                   .arg(r[d.fieldIndex("ID")].toInt())
                   .arg(r[d.fieldIndex("Name")].toString(), fig(d, r, "id_ContrAgent"),
                        fig(d, r, "id_CAGroup"), fig(d, r, "id_CAGroup2"));
    QCOMPARE(got, (QStringList{
                      "1 Покупатели ca=- parent=-1 group=9551", "2 Оптовые ca=- parent=1 group=9552",
                      "3 Оптовик ca=9563 parent=2 group=9552", "4 Покупатель ca=9562 parent=1 group=9551",
                      "5 Поставщик ca=9561 parent=-1 group=-", "6 Без контрагента ca=-1 parent=-1 group=-"}));
}

void tst_PrfLoss::byWare_data() {
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QStringList>("rows");
    // Juice earns 70 in the dollar sale and loses 40 in the sale to the wholesale customer: cost
    // 30 + 120 = 150, margin 30, that is 20 per cent. Sugar's loss of 100 is the write-off, which
    // stays out of the margin, so the row says 300 on a cost of 500 and not 200.
    const QStringList nonZero{"Напитки: 70/40 10/0 | 150 30 20", "Сок: 70/40 10/0 | 150 30 20",
                              "Продукты: 300/100 0/0 | 500 300 60", "Бакалея: 300/100 0/0 | 500 300 60",
                              "Сахар: 300/100 0/0 | 500 300 60"};
    QTest::newRow("March, only rows with figures")
        << march({{"@id_business", Bsn}, {"@OnlyNotZerro", true}}) << nonZero;
    QStringList all = nonZero;
    // Appending is enough because Соль follows Сахар by name and their category is the last one
    // listed. A new ware or category could need a place in the middle.
    all << "Соль: 0/0 0/0 | 0 0 -";
    QTest::newRow("March, every ware") << march({{"@id_business", Bsn}, {"@OnlyNotZerro", false}}) << all;
    QTest::newRow("the dollar sale alone")
        << march({{"@id_business", -1}, {"@id_Oper", DollarSale}, {"@OnlyNotZerro", true}})
        << QStringList{"Напитки: 70/0 10/0 | 30 70 233.33", "Сок: 70/0 10/0 | 30 70 233.33"};
}

void tst_PrfLoss::byWare() {
    QFETCH(ParamList, params);
    QFETCH(QStringList, rows);
    const DataPacket d = open(*m_reporter, names::provider::dsWarePrfLoss, params);
    QStringList got;
    for (const Row& r : d.rows)
        got << wareRow(d, r);
    QCOMPARE(got, rows);
    // A ware row's key is minus the ware, under its category; a category row is keyed by itself.
    for (const Row& r : d.rows) {
        const Value ware = r[d.fieldIndex("id_Goods")];
        if (!ware.isNull())
            QCOMPARE(r[d.fieldIndex("id_Ctg_Goods")].toInt(), -ware.toInt());
    }
}

// Each drill-down lists exactly the operations whose figures make the report's, and its columns sum to them.
void tst_PrfLoss::detailIsTheFigure_data() {
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QList<qint64>>("opers");
    QTest::addColumn<QString>("sums");
    // Sends all eight flags, each plainly true or false, so that these cases do not hang on what a
    // missing flag means. The names are compared with qstrcmp because equal literals need not
    // share an address.
    const auto kinds = [](ParamList p, std::initializer_list<const char*> on) {
        for (const char* f : {"@WareProff", "@WareLoss", "@FinProff", "@FinLoss", "@OffProff", "@OffLoss",
                              "@CurProff", "@CurLoss"}) {
            bool set = false;
            for (const char* o : on)
                set = set || qstrcmp(o, f) == 0;
            p.append({f, set});
        }
        p.append({"@NeedOperData", true});
        return p;
    };
    const std::initializer_list<const char*> every{"@WareProff", "@WareLoss", "@FinProff", "@FinLoss",
                                                   "@OffProff",  "@OffLoss",  "@CurProff", "@CurLoss"};
    QTest::newRow("the buyer, every kind")
        << kinds(marchDetail({{"@id_business", Bsn}, {"@id_ContrAgent", Buyer}}), every)
        << QList<qint64>{Sale, FinProfit, OffsetIn, DollarSale} << "370/0 1000/0 0/30 10/0";
    QTest::newRow("the buyer, ware profit only")
        << kinds(marchDetail({{"@id_business", Bsn}, {"@id_ContrAgent", Buyer}}), {"@WareProff"})
        << QList<qint64>{Sale, DollarSale} << "370/0 0/0 0/0 0/0";
    // DollarSale has figures of two kinds. Asked for rate differences it must show the 10 and
    // leave its ware profit of 70 at zero; the case above expects the opposite, so a row carries
    // just the kinds asked for.
    QTest::newRow("the buyer, rate differences only")
        << kinds(marchDetail({{"@id_business", Bsn}, {"@id_ContrAgent", Buyer}}), {"@CurProff", "@CurLoss"})
        << QList<qint64>{DollarSale} << "0/0 0/0 0/0 10/0";
    QTest::newRow("the sale at a loss")
        << kinds(marchDetail({{"@id_business", Bsn}, {"@id_ContrAgent", Bulk}}), every)
        << QList<qint64>{LossSale} << "0/40 0/0 0/0 0/0";
    QTest::newRow("the supplier: an offset and a rate difference")
        << kinds(marchDetail({{"@id_business", Bsn}, {"@id_ContrAgent", Supplier}}), every)
        << QList<qint64>{OffsetOut, RateIn} << "0/0 0/0 70/0 15/0";
    // Here −1 selects operations that have no counterparty; it does not mean every counterparty.
    QTest::newRow("without a counterparty: write-off, expense, rate loss")
        << kinds(marchDetail({{"@id_business", Bsn}, {"@id_ContrAgent", -1}}), every)
        << QList<qint64>{WriteOff, FinExpense, RateOut} << "0/100 0/250 0/0 0/5";
    // Without dates FebSale joins in, and 300 + 50 = 350. The purchase, the deleted sale, the move
    // and the reservation concern sugar too and must not be listed.
    QTest::newRow("sugar, the two ware kinds, no period")
        << kinds({{"@id_business", Bsn}, {"@id_Goods", Sugar}}, {"@WareProff", "@WareLoss"})
        << QList<qint64>{FebSale, Sale, WriteOff} << "350/100 0/0 0/0 0/0";
    QTest::newRow("one operation by number without a business")
        << kinds({{"@id_business", -1}, {"@id_Oper", DollarSale}}, every) << QList<qint64>{DollarSale}
        << "70/0 0/0 0/0 10/0";
    QTest::newRow("no kind asked for")
        << kinds(marchDetail({{"@id_business", Bsn}}), {}) << QList<qint64>{} << "0/0 0/0 0/0 0/0";
}

void tst_PrfLoss::detailIsTheFigure() {
    QFETCH(ParamList, params);
    QFETCH(QList<qint64>, opers);
    QFETCH(QString, sums);
    const DataPacket d = open(*m_reporter, names::provider::dsPrfLoss, params);
    QList<qint64> got;
    double total[8] = {};
    // Each profit column is followed by its loss column, and the pairs below are built from
    // neighbouring indexes, so this order has to match the order of pairs in the expected text.
    const char* const cols[] = {"WareProff", "WareLoss", "FinProff", "FinLoss",
                                "OffProff",  "OffLoss",  "CurProff", "CurLoss"};
    for (const Row& r : d.rows) {
        got << r[d.fieldIndex("id_Oper")].toInt();
        for (int i = 0; i < 8; ++i)
            total[i] += r[d.fieldIndex(cols[i])].toDouble();
    }
    // The lists are compared in order and with repeats, so an operation returned twice or out of
    // turn fails here even where the sums would agree.
    QCOMPARE(got, opers);
    QStringList pairs;
    for (int i = 0; i < 8; i += 2)
        pairs << QStringLiteral("%1/%2")
                     .arg(qRound64(total[i] * 100) / 100.0)
                     .arg(qRound64(total[i + 1] * 100) / 100.0);
    QCOMPARE(pairs.join(' '), sums);
    QVERIFY(d.fieldIndex("OperVidName") >= 0 && d.fieldIndex("CheckDate") >= 0 &&
            d.fieldIndex("is_Mirr") >= 0);
}

void tst_PrfLoss::lastShipments_data() {
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QStringList>("rows");
    // The 14th is the dollar sale. The buyer's deleted sale of the 15th and reservation of the
    // 17th are later, so either would show at once if it counted as a shipment. Group rows carry
    // no date of their own.
    QTest::newRow("March: sales only, by their last day")
        << march({{"@id_business", Bsn}})
        << QStringList{"Покупатели -", "Оптовые -", "Оптовик 06.03.2024", "Покупатель 14.03.2024"};
    QTest::newRow("to the 10th: the earlier sale is the last")
        << ParamList{{"@id_business", Bsn},
                     {"@DateFrom", Value(DateTime::fromDate(2024, 3, 1).dayStart())},
                     {"@DateTo", Value(DateTime::fromDate(2024, 3, 10).dayEnd())}}
        << QStringList{"Покупатели -", "Оптовые -", "Оптовик 06.03.2024", "Покупатель 05.03.2024"};
    QTest::newRow("no business") << march({{"@id_business", -1}}) << QStringList{};
}

void tst_PrfLoss::lastShipments() {
    QFETCH(ParamList, params);
    QFETCH(QStringList, rows);
    // Seeing the business is enough: the report asks no right.
    auto c = login("plnone");
    QVERIFY(c);
    params.append({"@id_User", Value()});
    const DataPacket d = open(*c, names::provider::dsCAByDateLastBay, params);
    QStringList got;
    for (const Row& r : d.rows) {
        const Value last = r[d.fieldIndex("LastDate")];
        got << r[d.fieldIndex("Name")].toString() + ' ' +
                   (last.isNull() ? QStringLiteral("-") : last.toDateTime().date().toString("dd.MM.yyyy"));
    }
    QCOMPARE(got, rows);
}

// Would catch a user limited by permits summing the lines of counterparties he may not see.
void tst_PrfLoss::permitsKeepTheCounterparties() {
    auto c = login("plpermit");
    QVERIFY(c);
    const DataPacket d = open(*c, names::provider::dsCAPrfLoss,
                              march({{"@id_business", Bsn}, {"@OnlyNotZerro", true}, {"@id_User", Value()}}));
    QStringList got;
    for (const Row& r : d.rows)
        got << caRow(d, r);
    // Wholesale disappears together with its one counterparty, whose 40 of loss and 120 of cost
    // also leave the group above: 530 and 370 instead of 650 and 330. Lines without a counterparty
    // remain visible to this user.
    QCOMPARE(got, (QStringList{"Покупатели: 370/0 1000/0 0/30 10/0 | 530 370 69.81",
                               "Покупатель: 370/0 1000/0 0/30 10/0 | 530 370 69.81",
                               "Без контрагента: 0/100 0/250 0/0 0/5 | 0 0 -"}));
    // Every counterparty listed is still only the ones he sees.
    const DataPacket all =
        open(*c, names::provider::dsCAPrfLoss,
             march({{"@id_business", Bsn}, {"@OnlyNotZerro", false}, {"@id_User", Value()}}));
    QCOMPARE(all.rows.size(), d.rows.size());
    Params p;
    // In March the one offset on the profit side is the supplier's 70; the buyer's 30 is on the
    // loss side. A user who may not see the supplier must therefore get no row.
    for (const auto& [name, v] : marchDetail({{"@id_business", Bsn}, {"@OffProff", true}}))
        setParam(p, name, v);
    QCOMPARE(c->openProvider(names::provider::dsPrfLoss, p).rows.size(), 0); // the supplier's offset
}

// Each leaf's sales as "cost/margin" (cents), by the key field; keys without sales are left out. A monthly
// report sums its month bands.
QMap<qint64, QString> salesBy(const DataPacket& d, const char* key) {
    // The layout is recognised by the presence of the first month's column, so one function reads
    // all the reports compared below. Rows with a Null key, the groups and categories, are
    // skipped: counting them as well would count their leaves twice.
    const bool monthly = d.fieldIndex("M1_InvSumm") >= 0;
    QMap<qint64, QString> out;
    for (const Row& r : d.rows) {
        const Value k = r[d.fieldIndex(QLatin1String(key))];
        if (k.isNull())
            continue;
        double cost = 0, margin = 0;
        if (monthly) {
            // The sum runs over all 18 bands, so it does not matter which band a month falls into,
            // only that each sale is in exactly one.
            for (int m = 1; m <= 18; ++m) {
                cost += r[d.fieldIndex(QStringLiteral("M%1_InvSumm").arg(m))].toDouble();
                margin += r[d.fieldIndex(QStringLiteral("M%1_WareProff").arg(m))].toDouble();
            }
        } else {
            cost = r[d.fieldIndex("InvSumm")].toDouble();
            margin = r[d.fieldIndex("RealWareProff")].toDouble();
        }
        // The profit and loss report also lists rows that have no sales, such as the supplier with
        // an offset alone. A sales report need not have them, so they are dropped before the maps
        // are compared. The rest become whole hundredths, for example "53000/37000" for a cost of
        // 530 and a margin of 370.
        if (qRound64(cost * 100) != 0 || qRound64(margin * 100) != 0)
            out.insert(k.toInt(),
                       QStringLiteral("%1/%2").arg(qRound64(cost * 100)).arg(qRound64(margin * 100)));
    }
    return out;
}

void tst_PrfLoss::shipmentReportsAgree_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<qint64>("business");
    QTest::newRow("the report business") << "pl" << Bsn;
    QTest::newRow("a user limited by permits") << "plpermit" << Bsn;
    // No figures are written down for the demo data; here the reports are held against one another
    // only.
    QTest::newRow("the demo trade business") << "admin" << qint64(DemoSeed::TradeBusinessId);
}

// Would catch the shipment reports and the P&L counting other sales or pricing them apart (a sale in
// dollars, one before the period, a deleted one, a write-off; sales to counterparties a user limited by
// permits may not see): for every counterparty and every ware of February and March, the cost of the sales
// and their margin agree across "dsCAPrfLoss" and "dsCA_W", and across "dsWarePrfLoss", "dsWPrft" and
// "dsPL_W", whose quantities agree too.
void tst_PrfLoss::shipmentReportsAgree() {
    QFETCH(QString, user);
    QFETCH(qint64, business);
    auto c = login(user);
    QVERIFY(c);
    // The February start takes in FebSale, so there are sales in two months to spread over the
    // bands. Sugar then stands at a cost of 550 and a margin of 350.
    const ParamList p{{"@id_business", business},
                      {"@DateFrom", Value(DateTime::fromDate(2024, 2, 1).dayStart())},
                      {"@DateTo", Value(DateTime::fromDate(2024, 3, 31).dayEnd())},
                      {"@OnlyNotZerro", true},
                      {"@id_User", Value()}};
    const QMap<qint64, QString> byCa = salesBy(open(*c, names::provider::dsCAPrfLoss, p), "id_ContrAgent");
    // Two empty maps would compare as equal, so each reference map is first required to hold
    // something.
    QVERIFY(!byCa.isEmpty());
    QCOMPARE(salesBy(open(*c, names::provider::dsCA_W, p), "id_ContrAgent"), byCa);
    const QMap<qint64, QString> byWare = salesBy(open(*c, names::provider::dsWarePrfLoss, p), "id_Goods");
    QVERIFY(!byWare.isEmpty());
    const DataPacket prft = open(*c, names::provider::dsWPrft, p);
    QCOMPARE(salesBy(prft, "id_Goods"), byWare);
    const DataPacket monthly = open(*c, names::provider::dsPL_W, p);
    QCOMPARE(salesBy(monthly, "id_Goods"), byWare);
    // Zero quantities are kept, unlike in salesBy, so both reports must list the same wares. The
    // maps are compared with plain equality of doubles, without a tolerance.
    const auto quantities = [](const DataPacket& d, const char* field) {
        QMap<qint64, double> out;
        for (const Row& r : d.rows)
            if (!r[d.fieldIndex("id_Goods")].isNull())
                out.insert(r[d.fieldIndex("id_Goods")].toInt(),
                           r[d.fieldIndex(QLatin1String(field))].toDouble());
        return out;
    };
    QCOMPARE(quantities(monthly, "S_ByPeriod"), quantities(prft, "AmountOper2"));
}

void tst_PrfLoss::refusals_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QString>("error");
    const QString ca = names::provider::dsCAPrfLoss, ware = names::provider::dsWarePrfLoss,
                  det = names::provider::dsPrfLoss, last = names::provider::dsCAByDateLastBay;
    const QString noRight = "Недостаточно прав";
    // The 2 in this text is the value of Other; the two have to change together.
    const QString unseen = "Бизнес с кодом 2 недоступен пользователю";
    QTest::newRow("counterparty report without its right")
        << "plnone" << ca << march({{"@id_business", Bsn}}) << noRight;
    QTest::newRow("ware report with the counterparty report's right only")
        << "plca" << ware << march({{"@id_business", Bsn}}) << noRight;
    QTest::newRow("detail without a report's right")
        << "plnone" << det << marchDetail({{"@id_business", Bsn}, {"@WareProff", true}}) << noRight;
    QTest::newRow("a business the user does not see")
        << "pl" << ca << march({{"@id_business", Other}}) << unseen;
    QTest::newRow("last shipments of a business the user does not see")
        << "pl" << last << march({{"@id_business", Other}}) << unseen;
    // No business is named here, so the right to see it has to be checked against the business of
    // the operation itself.
    QTest::newRow("an operation of such a business")
        << "pl" << ware << march({{"@id_business", -1}, {"@id_Oper", OtherOper}}) << unseen;
    QTest::newRow("its detail") << "pl" << det
                                << ParamList{{"@id_business", -1},
                                             {"@id_Oper", OtherOper},
                                             {"@FinProff", true}}
                                << unseen;
    QTest::newRow("another user's id")
        << "pl" << ca << march({{"@id_business", Bsn}, {"@id_User", 1}}) << "указан другой пользователь";
    QTest::newRow("another user's id, last shipments")
        << "pl" << last << march({{"@id_business", Bsn}, {"@id_User", 1}}) << "указан другой пользователь";
    // The text begins with a valid number. It has to be refused as a whole and not cut down to
    // 95002; the list of two ids in the next case is the same matter.
    QTest::newRow("an operation id that is not a number")
        << "pl" << ca << march({{"@id_business", Bsn}, {"@id_Oper", "95002 OR 1=1"}}) << "нужно целое число";
    QTest::newRow("a counterparty id that is not a number")
        << "pl" << det
        << marchDetail({{"@id_business", Bsn}, {"@id_ContrAgent", "9562,9561"}, {"@WareProff", true}})
        << "нужно целое число";
}

void tst_PrfLoss::refusals() {
    QFETCH(QString, user);
    QFETCH(QString, provider);
    QFETCH(ParamList, params);
    QFETCH(QString, error);
    auto c = user == "pl" ? nullptr : login(user);
    // The rows for "pl" all run over the one shared connection, so it also has to keep working
    // after each refused request.
    SocketConnection& conn = c ? *c : *m_reporter;
    QString message;
    try {
        open(conn, provider, params);
    } catch (const Error& e) {
        message = e.message();
    }
    // If nothing was thrown the message is still empty and contains no expected text, so a request
    // that goes through fails here too.
    QVERIFY2(message.contains(error), qPrintable(message));
}

// Would catch a line counted twice or lost at the period's ends, a mirror side, deleted or reserved line
// counted, kopecks lost in the sums, a negative line's figure taken on the wrong side, Null Koeff or
// direction misread, a rate gap taken where the currencies agree, or a figure below a hair kept.
void tst_PrfLoss::kopecks_data() {
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QStringList>("rows");
    const QString clients = "Клиенты: 72.69/10.1 1000.01/0 70.5/0 0.05/0.5 | 83.88 62.59 74.62";
    const QString alpha = "Альфа: 72.69/10.1 0/0 0/0 0/0.5 | 83.88 62.59 74.62";
    const QString beta = "Бета: 0/0 1000.01/0 70.5/0 0.05/0 | 0 0 -";
    // The sale gives 50 − 70.25 = −20.25 and the payment in euros −9.75. The rouble payment of 100
    // settled at 90 must leave no trace in the rate pair.
    const QString gamma = "Гамма: 0/20.25 0/0 0/0 0/9.75 | 70.25 -20.25 -28.83";
    const QString none = "Без контрагента: 0/13.84 0/0.3 0/0 10.07/0 | 0 0 -";
    QTest::newRow("March, only rows with figures") << march({{"@id_business", Kop}, {"@OnlyNotZerro", true}})
                                                   << QStringList{clients, alpha, beta, gamma, none};
    QTest::newRow("March, every counterparty") << march({{"@id_business", Kop}, {"@OnlyNotZerro", false}})
                                               << QStringList{clients,
                                                              alpha,
                                                              beta,
                                                              gamma,
                                                              "Дельта: 0/0 0/0 0/0 0/0 | 0 0 -",
                                                              "Эпсилон: 0/0 0/0 0/0 0/0 | 0 0 -",
                                                              none};
    QTest::newRow("no start: the sale a moment before counts")
        << ParamList{{"@id_business", Kop},
                     {"@DateFrom", Value()},
                     {"@DateTo", Value(DateTime::fromDate(2024, 3, 31).dayEnd())},
                     {"@OnlyNotZerro", true}}
        << QStringList{"Клиенты: 472.69/10.1 1000.01/0 70.5/0 0.05/0.5 | 183.88 462.59 251.57",
                       "Альфа: 472.69/10.1 0/0 0/0 0/0.5 | 183.88 462.59 251.57", beta, gamma, none};
}

void tst_PrfLoss::kopecks() {
    QFETCH(ParamList, params);
    QFETCH(QStringList, rows);
    auto c = login("plkop");
    QVERIFY(c);
    params.append({"@id_User", Value()});
    const DataPacket d = open(*c, names::provider::dsCAPrfLoss, params);
    QStringList got;
    for (const Row& r : d.rows)
        got << caRow(d, r);
    QCOMPARE(got, rows);
}

void tst_PrfLoss::kopecksByWare() {
    auto c = login("plkop");
    QVERIFY(c);
    const DataPacket d =
        open(*c, names::provider::dsWarePrfLoss, march({{"@id_business", Kop}, {"@OnlyNotZerro", true}}));
    QStringList got;
    for (const Row& r : d.rows)
        got << wareRow(d, r);
    // Screws show that a negative cost is carried through: 0.07 − 20.20 = −20.13, margin 0.03 −
    // 10.10 = −10.07, and their quotient is a positive 50.02. Their loss of 11.6 is 10.10 from the
    // corrected sale and 1.50 from the line with Null Koeff. Rate gaps of payments and transfers
    // name no ware and are absent; the 0.5 is from a sale.
    QCOMPARE(got, (QStringList{"Метизы: 72.69/23.94 0/0.5 | 83.88 62.59 74.62",
                               "Гвозди: 72.66/12.34 0/0.5 | 104.01 72.66 69.86",
                               "Шурупы: 0.03/11.6 0/0 | -20.13 -10.07 50.02",
                               "Химия: 0/20.25 0/0 | 70.25 -20.25 -28.83",
                               "Клей: 0/20.25 0/0 | 70.25 -20.25 -28.83"}));
}

using PrfSums = std::array<double, 10>;

// What the two reports summed before they added their lines up themselves: SQLite's GROUP BY over the
// same figures, by counterparty (-1 without one) or by ware.
QHash<qint64, PrfSums> groupedBy(Database& db, const PrfScope& scope, bool byWare) {
    using K = PrfRules::Kind;
    const QString a = QStringLiteral("a");
    const QVector<K> kinds =
        byWare ? QVector<K>{K::Ware, K::Rate} : QVector<K>{K::Ware, K::Finance, K::Offset, K::Rate};
    QStringList cols;
    // MAX with two arguments is SQLite's scalar function, so each line is split into a profit and
    // a loss part before summing: figures of 33.33 and −10.10 give 33.33 and 10.10, not 23.23. The
    // figure is pasted right after a minus sign, so it has to be one closed SQL term, or just its
    // first part would change sign.
    for (K k : kinds)
        cols << QStringLiteral("SUM(MAX(%1, 0)), SUM(MAX(-%1, 0))").arg(PrfRules::figure(k, a));
    const QString sale = PrfRules::isSale(a);
    cols << QStringLiteral("SUM(CASE WHEN %1 THEN %2 ELSE 0 END)").arg(sale, PrfRules::cost(a))
         << QStringLiteral("SUM(CASE WHEN %1 THEN %2 - %3 ELSE 0 END)")
                .arg(sale, PrfRules::sum(a), PrfRules::cost(a));
    // Column 0 is the key, then come two columns for each kind and last the cost and margin of
    // sales. The reading loop below walks the same order with a running index, so both must change
    // together.
    Statement st = db.prepare(
        QStringLiteral("SELECT %1, %2 FROM op_ArcLine a WHERE %3%4 GROUP BY 1")
            .arg(byWare ? QStringLiteral("a.id_Goods") : QStringLiteral("COALESCE(a.id_ContrAgent, -1)"),
                 cols.join(QStringLiteral(", ")), scope.where(a),
                 byWare ? QStringLiteral(" AND a.OperVid = 1 AND a.id_Goods IS NOT NULL") : QString()));
    // The same scope object supplies the condition's text and its values, and the values have to
    // be bound before the first step().
    scope.bind(st);
    QHash<qint64, PrfSums> out;
    while (st.step()) {
        // A new entry starts with all ten sums at zero. By ware just the ware and rate kinds are
        // read, so places 2 to 5 stay zero.
        PrfSums& sums = out[st.columnInt(0)];
        int c = 1;
        for (K k : kinds) {
            // The place follows from the kind's numeric value: profit at 2k, loss at 2k + 1. This
            // fits the column names in passIsTheGroupingStatement only while Ware, Finance, Offset
            // and Rate number 0 to 3 in that order.
            sums[2 * static_cast<size_t>(k)] = st.columnDouble(c++);
            sums[2 * static_cast<size_t>(k) + 1] = st.columnDouble(c++);
        }
        sums[8] = st.columnDouble(c++);
        sums[9] = st.columnDouble(c++);
    }
    return out;
}

void tst_PrfLoss::passIsTheGroupingStatement_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<qint64>("business");
    QTest::addColumn<bool>("period");
    QTest::newRow("kopecks, March") << "plkop" << Kop << true;
    QTest::newRow("kopecks, every line") << "plkop" << Kop << false;
    QTest::newRow("the report business, March") << "pl" << Bsn << true;
    QTest::newRow("a user limited by permits") << "plpermit" << Bsn << true;
    QTest::newRow("the demo trade business, every line")
        << "admin" << qint64(DemoSeed::TradeBusinessId) << false;
}

// Would catch the reports' own pass keying, signing or summing a line apart from the grouping statement it
// replaced: every leaf row's figures, by counterparty and by ware, are the statement's, and the rows with
// figures are the statement's keys with figures.
void tst_PrfLoss::passIsTheGroupingStatement() {
    QFETCH(QString, user);
    QFETCH(qint64, business);
    QFETCH(bool, period);
    auto c = login(user);
    QVERIFY(c);
    PrfScope scope;
    // The scope is filled by hand to say the same as the request parameters below: business,
    // period, user and whether permits limit him. A missing bound is Null in the request but the
    // smallest or largest moment here.
    scope.any = true;
    scope.business = business;
    scope.from = period ? DateTime::fromDate(2024, 3, 1).dayStart().ms : DateTime::MinMs;
    scope.to = period ? DateTime::fromDate(2024, 3, 31).dayEnd().ms : DateTime::MaxMs;
    scope.user = m_server->scalar("SELECT id_User FROM Usr_User WHERE Login = ?", {user}).toInt();
    scope.ppp = m_server->scalar("SELECT isPPP FROM Usr_User WHERE Login = ?", {user}).toInt() != 0;
    const ParamList params{{"@id_business", business},
                           {"@DateFrom", period ? Value(DateTime::fromDate(2024, 3, 1).dayStart()) : Value()},
                           {"@DateTo", period ? Value(DateTime::fromDate(2024, 3, 31).dayEnd()) : Value()},
                           {"@OnlyNotZerro", true},
                           {"@id_User", Value()}};
    Database db;
    // A second connection to the server's own database file, so the statement reads the very lines
    // the reports are made from.
    db.open(m_server->dbPath());
    for (const bool byWare : {false, true}) {
        const QHash<qint64, PrfSums> want = groupedBy(db, scope, byWare);
        const DataPacket d =
            open(*c, byWare ? names::provider::dsWarePrfLoss : names::provider::dsCAPrfLoss, params);
        const char* const cols[] = {"WareProff", "WareLoss", "FinProff", "FinLoss", "OffProff",
                                    "OffLoss",   "CurProff", "CurLoss",  "InvSumm", "RealWareProff"};
        const int key = d.fieldIndex(QLatin1String(byWare ? "id_Goods" : "id_ContrAgent"));
        QSet<qint64> listed;
        for (const Row& r : d.rows) {
            // Group and category rows have no key, and the statement has no counterpart for them;
            // just the leaves are compared.
            if (r[key].isNull())
                continue;
            const qint64 id = r[key].toInt();
            listed.insert(id);
            QVERIFY2(want.contains(id), qPrintable(QString::number(id)));
            for (int i = 0; i < 10; ++i) {
                const int at = d.fieldIndex(QLatin1String(cols[i]));
                // The ware report has no finance or offset columns, so a missing field is passed
                // over.
                if (at < 0)
                    continue;
                const double got = r[at].toDouble(), w = want.value(id)[static_cast<size_t>(i)];
                // Doubles added in a different order may differ in their last bits, so a small gap
                // is allowed: one part in 10^9 for large sums, and 1e-9 itself for sums below 1.
                // The message prints 17 digits, enough to show such a difference.
                QVERIFY2(std::fabs(got - w) <= 1e-9 * std::max(1.0, std::fabs(w)),
                         qPrintable(QStringLiteral("%1 of %2: %3, the statement %4")
                                        .arg(QLatin1String(cols[i]))
                                        .arg(id)
                                        .arg(got, 0, 'g', 17)
                                        .arg(w, 0, 'g', 17)));
            }
        }
        // The check in the other direction: the loop above proves that each listed row is in the
        // statement, this one that no key with figures is missing from the report. Just the eight
        // profit and loss sums decide, not the cost and margin of sales, and a sum under
        // PrfRules::Hair does not count.
        QSet<qint64> withFigures;
        for (auto it = want.begin(); it != want.end(); ++it)
            for (int i = 0; i < 8; ++i)
                if (std::fabs(it.value()[static_cast<size_t>(i)]) >= PrfRules::Hair)
                    withFigures.insert(it.key());
        QCOMPARE(listed, withFigures);
        QVERIFY(!listed.isEmpty());
    }
}

RAVEL_TEST_GUILESS_MAIN(tst_PrfLoss)

} // namespace tst_prfloss

#include "tst_prfloss.moc"
