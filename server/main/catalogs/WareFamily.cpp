#include "server/main/catalogs/WareFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/IdList.h"

#include <functional>
#include <optional>

namespace ravel::server {

namespace {

// (id_Goods, warehouse, var Price, var Extra, var Amount): 1 with the average cost of one base unit, the
// business currency and the stock in base units; -1 for a ware or warehouse the user cannot use.
Value defPriceGoods(Session& s, QVector<Value>& a) {
    const QVector<Row> ware = s.db().query(
        QStringLiteral("SELECT g.id_business, b.Id_Currency FROM PL_Goods g "
                       "JOIN Bsn_Business b ON b.id_business = g.id_business WHERE g.id_Goods = ?"),
        {a[0].toInt()});
    if (ware.size() != 1 || !RightsGuard::seesBusiness(s, ware.first()[0]))
        return Value(-1);
    const qint64 business = ware.first()[0].toInt();
    if (!a[1].isNull() &&
        RightsGuard::businessOf(s, QStringLiteral("WH_WareHouse"), QStringLiteral("id_Warehouse"), a[1])
                .toInt() != business)
        return Value(-1);
    const WareStock st = WareFamily::stockOf(s.db(), a[0].toInt(), a[1], business, DateTime::now().ms);
    a[2] = st.price;
    a[3] = ware.first()[1];
    a[4] = st.amount;
    return Value(1);
}

// (business): the business's base currency; -1 for a business the user does not see.
Value businessCurrency(Session& s, QVector<Value>& a) {
    if (a[0].isNull() || !RightsGuard::seesBusiness(s, Value(a[0].toInt())))
        return Value(-1);
    const Value cur = s.db().scalar(
        QStringLiteral("SELECT Id_Currency FROM Bsn_Business WHERE id_business = ?"), {Value(a[0].toInt())});
    return cur.isNull() ? Value(-1) : cur;
}

// The day and the operation left out when "@id_Oper" asks for the figure a line of that operation is costed
// at: a stored operation's own date, a new one's (-1) the day a new operation of the business takes.
struct DefPriceMoment {
    qint64 moment = 0;
    qint64 except = 0;
    bool refused = false;
};

DefPriceMoment defPriceMoment(Session& s, const Value& oper, const Value& business) {
    DefPriceMoment out;
    out.moment = DateTime::now().ms;
    if (oper.isNull())
        return out;
    if (oper.toInt() > 0) {
        const QVector<Row> op = s.db().query(
            QStringLiteral("SELECT DateCreate, id_business FROM op_Oper2 WHERE id_Oper = ?"), {oper.toInt()});
        out.refused = op.isEmpty() || op.first()[1].toInt() != business.toInt();
        if (!out.refused) {
            out.moment = op.first()[0].toInt();
            out.except = oper.toInt();
        }
        return out;
    }
    if (const std::optional<qint64> day = Figures::newOperationMoment(s.db(), business))
        out.moment = *day;
    return out;
}

// "@id_Warehouse" (or "@id_Manufact") and "@id_GoodsList": what "PL_GetDefPriceGoods" answers, for every
// listed ware at once (a thousand lines of an outgoing operation ask once). A ware the user cannot use at
// that place has no row, as the method answers -1 for it. With "@id_Oper" the figure is the one an outgoing
// line of that operation is costed at (OpDataFamily::lineCost): the average at the place on the operation's
// day, its own lines left out.
ProviderDef defPricesProvider() {
    ProviderDef def;
    def.name = names::provider::dsWareDefPrices;
    const QVector<FieldDef> fields = fieldDefs({{"id_Goods", FieldType::Integer},
                                                {"Price", FieldType::Float},
                                                {"Id_Currency", FieldType::Integer},
                                                {"Amount", FieldType::Float}});
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        sink.fields(fields);
        const QVector<qint64> goods = IdList::parse(paramValue(params, QStringLiteral("@id_GoodsList")));
        const Value warehouse = paramValue(params, QStringLiteral("@id_Warehouse"));
        const Value manufact = paramValue(params, QStringLiteral("@id_Manufact"));
        const Value oper = paramValue(params, QStringLiteral("@id_Oper"));
        if (goods.isEmpty())
            return;
        Value placeBusiness;
        if (!warehouse.isNull())
            placeBusiness = RightsGuard::businessOf(s, QStringLiteral("WH_WareHouse"),
                                                    QStringLiteral("id_Warehouse"), warehouse);
        else if (!manufact.isNull())
            placeBusiness = RightsGuard::businessOf(s, QStringLiteral("MN_Manufact"),
                                                    QStringLiteral("id_Manufact"), manufact);
        if ((!warehouse.isNull() || !manufact.isNull()) && placeBusiness.isNull())
            return;
        // A day asked for needs a place: the figure of an operation is that of its own warehouse or
        // manufacture.
        const bool atPlace = !placeBusiness.isNull();
        const DefPriceMoment day = atPlace ? defPriceMoment(s, oper, placeBusiness) : DefPriceMoment();
        if (day.refused)
            return;
        const char kind = warehouse.isNull() ? 'M' : 'W';
        const qint64 place = atPlace ? (warehouse.isNull() ? manufact : warehouse).toInt() : 0;
        const qint64 now = DateTime::now().ms;
        Statement ware = s.db().prepare(
            QStringLiteral("SELECT g.id_business, b.Id_Currency FROM PL_Goods g "
                           "JOIN Bsn_Business b ON b.id_business = g.id_business WHERE g.id_Goods = ?"));
        QHash<qint64, bool> seen;
        for (qint64 id : goods) {
            ware.reset();
            ware.bindAll({id});
            if (!ware.step())
                continue;
            const qint64 business = ware.columnInt(0);
            const Value currency = ware.column(1);
            if (!seen.contains(business))
                seen.insert(business, RightsGuard::seesBusiness(s, Value(business)));
            if (!seen.value(business) || (!placeBusiness.isNull() && placeBusiness.toInt() != business))
                continue;
            const WareStock st = atPlace
                                     ? WareFamily::stockAt(s.db(), id, kind, place, day.moment, day.except)
                                     : WareFamily::stockOf(s.db(), id, Value(), business, now);
            sink.row({Value(id), st.price, currency, Value(st.amount)});
        }
    };
    return def;
}

// Value / stock over the postings `where` selects (after "FROM v_PostWare WHERE"), else the last incoming.
WareStock averageOver(Database& db, const QString& where, const std::function<void(Statement&)>& bindAll) {
    WareStock out;
    const QString from = QStringLiteral(" FROM v_PostWare WHERE ") + where;
    Statement sum = db.prepare(QStringLiteral("SELECT TOTAL(Qty), TOTAL(SummBsn_m4)") + from);
    bindAll(sum);
    sum.step();
    out.amount = sum.columnDouble(0);
    const double value = sum.columnDouble(1);
    if (out.amount > StockEpsilon) {
        out.price = value / out.amount / 10000.0;
        return out;
    }
    Statement last =
        db.prepare(QStringLiteral("SELECT SummBsn_m4, Qty") + from +
                   QStringLiteral(" AND Qty > 0 ORDER BY DateCreate DESC, id_OperWare DESC LIMIT 1"));
    bindAll(last);
    if (last.step() && last.columnDouble(1) > StockEpsilon)
        out.price = last.columnDouble(0) / last.columnDouble(1) / 10000.0;
    return out;
}

} // namespace

WareStock WareFamily::stockOf(Database& db, qint64 goods, const Value& warehouse, qint64 business,
                              qint64 moment) {
    const QString place = warehouse.isNull() ? QStringLiteral("ObjKind IN ('W', 'M') AND id_business = :bsn")
                                             : QStringLiteral("ObjKind = 'W' AND ObjId = :wh");
    return averageOver(db, QStringLiteral("id_Goods = :g AND DateCreate <= :t AND ") + place,
                       [&](Statement& st) {
                           st.bind(":g", Value(goods));
                           st.bind(":t", Value(moment));
                           if (warehouse.isNull())
                               st.bind(":bsn", Value(business));
                           else
                               st.bind(":wh", Value(warehouse.toInt()));
                       });
}

WareStock WareFamily::stockAt(Database& db, qint64 goods, char kind, qint64 place, qint64 moment,
                              qint64 except) {
    return averageOver(db,
                       QStringLiteral("id_Goods = :g AND DateCreate <= :t AND ObjKind = :k AND ObjId = :p "
                                      "AND id_Oper <> :x"),
                       [&](Statement& st) {
                           st.bind(":g", Value(goods));
                           st.bind(":t", Value(moment));
                           st.bind(":k", Value(QString(QLatin1Char(kind))));
                           st.bind(":p", Value(place));
                           st.bind(":x", Value(except));
                       });
}

void WareFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod({.name = names::method::PL_GetDefPriceGoods,
                   .minArgs = 5,
                   .maxArgs = 5,
                   .handler = defPriceGoods,
                   .access = Access::read()});
    reg.addProvider(defPricesProvider());
    reg.addMethod({.name = names::method::GetBsnCur,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = businessCurrency,
                   .access = Access::read()});
}

} // namespace ravel::server
