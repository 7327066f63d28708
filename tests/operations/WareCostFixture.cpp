/*
 * Prepares stock movements for cost tests along two paths. Operations go through OperWareModel and
 * the global data module, as an editor would save them, while the extra warehouse and the
 * operating day are written straight into the server's database. A logged-in DM must therefore
 * exist before storeWater or dateBack is called.
 */
#include "tests/operations/WareCostFixture.h"

#include "core/TDM.h"
#include "operations/ware/model/OperWareLines.h"
#include "operations/ware/model/OperWareModel.h"
#include "platform/net/ServerConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestServer.h"

namespace ravel::test::warecost {

namespace {

constexpr qint64 Buyer = 1;
constexpr qint64 Supplier = 2;

} // namespace

TSelectedObj representative(qint64 id) {
    TSelectedObj s;
    s.ID = Value(id);
    s.ObjType = 7;
    // Any id other than Supplier gets the buyer's name.
    s.Name = id == Supplier ? QStringLiteral("ЗАО «Поставщик»") : QStringLiteral("ООО «Ромашка»");
    s.CAName = Value(s.Name);
    return s;
}

TSelectedObj warehouse(qint64 id) {
    TSelectedObj s;
    s.id_Bsn = Value(server::DemoSeed::TradeBusinessId);
    s.BsnName = QStringLiteral("Торговый дом");
    s.ID = Value(id);
    s.ObjType = 3;
    s.Name = id == Riverside ? QStringLiteral("Склад на Заречной") : QStringLiteral("Основной склад");
    return s;
}

void addRiverside(TestServer& server) {
    server.execute("INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) "
                   "VALUES (9801, 1, 'Склад на Заречной', 'СКЛАД НА ЗАРЕЧНОЙ')");
}

bool dateBack(qint64 id, int days) {
    // Counts from today's midnight and adds one hour: with days = 2 the result is 01:00 on the day
    // before yesterday.
    const qint64 today = DateTime::now().dayStart().ms;
    return DM->rsCA->call("OP_ReplaceDate_CH", {Value(id), Value(DateTime{today - days * DayMs + 3600000})})
               .toInt() == 1;
}

// The type, both parties and the currency are set before the line is added, and the date is moved
// only after StoreOper, because dateBack needs the stored id.
qint64 storeWater(bool incoming, qint64 warehouseId, double amount, double price, int daysBack) {
    OperWareModel m(*DM);
    m.LoadOper(TOperParamz());
    m.setType(incoming ? 0 : 1);
    m.setOwnObject(warehouse(warehouseId));
    bool ask = false;
    m.setOtherObject(representative(incoming ? Supplier : Buyer), ask);
    m.setOperCurrency(Value(server::DemoSeed::BaseCurrencyId), QStringLiteral("RUB"));
    OperWareLines rules(m);
    rules.putWare(Value(Water), QStringLiteral("Вода минеральная"), false);
    rules.setCell(QStringLiteral("AmountOper"), Value(amount));
    rules.setCell(QStringLiteral("PriceOper"), Value(price));
    if (!m.StoreOper())
        return -1;
    // When the move is refused the result is -1, although the operation itself is already stored.
    // With daysBack 0 no move is tried.
    return daysBack > 0 && !dateBack(m.GetOperID(), daysBack) ? -1 : m.GetOperID();
}

void openDayBack(TestServer& server, int days) {
    // Removes the business's existing rows in this state first, so the inserted day is the only
    // one.
    server.execute("DELETE FROM DD_Day WHERE id_business = 1 AND State = 1");
    server.execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 1)",
                   {Value(DateTime{DateTime::now().dayStart().ms - days * DayMs})});
}

QString cents(const Value& v) {
    // Rounds to two decimals and drops trailing zeros: 66.666 becomes "66.67" and 60.0 becomes
    // "60".
    return v.isNull() ? QStringLiteral("Null") : QString::number(qRound64(v.toDouble() * 100) / 100.0);
}

QString archivedCost(TestServer& server, qint64 id) {
    return cents(server.scalar("SELECT PriceInv FROM v_ArcRow WHERE id_Oper = ?", {Value(id)}));
}

} // namespace ravel::test::warecost
