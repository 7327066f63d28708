/*
 * Answers the goods movement requests: trees of movement totals, and the archive operations of one
 * ware behind them. Each provider first builds a MovObjects, which reduces the requested
 * warehouses or counterparties to those the user may see, and only those ids reach WareMovement or
 * the archive query. Totals then pass through MovementTree::build and sendNodes, while operations
 * pass through sendArcWare with an SQL condition for the kind of place. A refused or empty choice
 * still sends the fields, with no rows.
 */
#include "server/main/costing/MovFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/MovObjects.h"
#include "server/main/costing/MovementTree.h"
#include "server/main/costing/WareMovement.h"
#include "server/main/costing/WareStateRows.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

// The one-warehouse window's right; the list windows ask for the right over accounts and warehouses.
constexpr int OneWarehouseFunc = func::WarehouseMovement;
constexpr int ListFunc = func::AccountsWarehouses;

// The right in some business lets the provider open; its rows keep to the businesses where the user
// holds it, so that another business's warehouse answers no rows rather than telling it exists.
Access movAccess(int f) {
    return Access::read({f}, BusinessOf::any());
}

// Both bounds are inclusive in the archive query. The defaults span the whole DateTime range, so a
// bound that is not sent does not limit the result.
struct MovPeriod {
    qint64 from = DateTime::MinMs;
    qint64 to = DateTime::MaxMs;
};

// Walks the two parameter names paired with pointers to their slots, so both bounds are read by
// the same rule. With only "@DateFrom" sent, from takes that date and to stays at DateTime::MaxMs.
// The provider name is used for the fault that goes with a bad parameter.
MovPeriod movPeriod(const Params& p, const QString& provider) {
    MovPeriod period;
    for (const auto& [name, slot] : {std::pair{QStringLiteral("@DateFrom"), &period.from},
                                     std::pair{QStringLiteral("@DateTo"), &period.to}}) {
        const Value v = arg::date(paramValue(p, name), fault::parameter(name, provider));
        if (!v.isNull())
            *slot = v.toInt();
    }
    return period;
}

// A flag that is Null or unassigned counts as false, and this is tested before the value is
// converted.
bool movFlag(const Params& p, const char* name) {
    const Value v = paramValue(p, QString::fromLatin1(name));
    return !v.isNull() && !v.isUnassigned() && v.toBool();
}

// A sent id; Null and the unassigned are none (0).
qint64 movWhole(const Params& p, const char* name) {
    const Value v = paramValue(p, QString::fromLatin1(name));
    return v.isNull() || v.isUnassigned() ? 0 : SentNumber::whole(v, QString::fromLatin1(name));
}

// The fields and the rows must be chosen by the same flag, because the two shapes differ in both
// the number and the order of their columns. An empty node list sends the fields alone.
void sendNodes(RowSink& sink, const QVector<MovNode>& nodes, bool oneWarehouse) {
    static const QVector<FieldDef> warehouse = fieldDefs(MovementTree::warehouseFields());
    static const QVector<FieldDef> list = fieldDefs(MovementTree::listFields());
    sink.fields(oneWarehouse ? warehouse : list);
    for (const MovNode& n : nodes)
        sink.row(oneWarehouse ? MovementTree::warehouseRow(n) : MovementTree::listRow(n));
}

// "dsMovGoods": one warehouse over the period, with what reservations hold there at its end.
ProviderDef movGoods() {
    ProviderDef def;
    def.name = names::provider::dsMovGoods;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const MovPeriod period = movPeriod(params, names::provider::dsMovGoods);
        const qint64 wh = movWhole(params, "@ID_Warehouse");
        const MovObjects objects(s, OneWarehouseFunc, Value());
        // A warehouse that is missing, unknown or outside the user's businesses gives the same
        // empty table.
        if (!objects.warehouseAllowed(wh))
            return sendNodes(sink, {}, true);
        WareMovement m(period.from, period.to);
        m.addWarehouses(s.db(), {wh});
        // Reservations are taken at the end of the period, the same moment as the closing stock,
        // so that build can set one against the other.
        const auto rez = WareMovement::reservations(s.db(), wh, period.to, nullptr);
        sendNodes(sink, MovementTree::build(s.db(), m.byWare(), rez, movFlag(params, "@ShowNull")), true);
    };
    def.openAccess = movAccess(OneWarehouseFunc);
    return def;
}

// "dsWare_Mov" and "dsCAWare_Mov": the movement summed over the chosen warehouses or counterparties.
ProviderDef listMovement(const QString& name, bool counterparties) {
    ProviderDef def;
    def.name = name;
    // The lambda is kept in the returned definition and runs after this function has ended, so it
    // captures the name and the flag by value.
    def.open = [name, counterparties](Session& s, Params& params, RowSink& sink) {
        const MovPeriod period = movPeriod(params, name);
        const MovObjects objects(s, ListFunc, paramValue(params, QStringLiteral("@id_business")));
        const QVector<qint64> places =
            counterparties ? objects.counterparties(params) : objects.warehouses(params);
        // An absent value means no ware filter was sent, and keepWares is skipped. A set that is
        // present but empty is a different case, reached when the listed categories hold no wares,
        // and is still passed on.
        const std::optional<QSet<qint64>> wares = objects.wares(params);
        WareMovement m(period.from, period.to);
        if (wares)
            m.keepWares(*wares);
        if (counterparties)
            m.addCounterparties(s.db(), places);
        else
            m.addWarehouses(s.db(), places);
        // No reservations are passed, since the list rows have no columns for them.
        sendNodes(sink, MovementTree::build(s.db(), m.byWare(), {}, movFlag(params, "@ShowNull")), false);
    };
    def.openAccess = movAccess(ListFunc);
    return def;
}

// The archive rows of the lower lists: live operations, not deleted, moving the ware over the period.
// "@HasViza" True keeps the visaed ones, False the others, Null both.
QVector<SqlField> arcWareFields(bool oneWarehouse) {
    // The one-warehouse shape is the archive row without four of its columns and with the ware's
    // category added at the end; the list shape is the archive row unchanged.
    QVector<SqlField> out;
    for (const SqlField& f : ArcRowShape::fields()) {
        static const QStringList Dropped{"id_Raw", "id_ExtRaw", "id_Service", "OperSum_Inv"};
        if (!oneWarehouse || !Dropped.contains(f.name))
            out.append(f);
    }
    if (oneWarehouse)
        out.append({QStringLiteral("id_Ctg_Goods_2"), FieldType::Integer});
    return out;
}

// Builds and streams the archive query shared by the four lower lists. The place text is joined to
// the WHERE clause as it stands, so it must be a constant that uses the alias a and the parameter
// :ids; the ids themselves are bound. The caller has already reduced them to what the user may
// see.
void sendArcWare(Session& s, const Params& params, const QString& provider, const QString& place,
                 const QVector<qint64>& ids, bool oneWarehouse, RowSink& sink) {
    static const QVector<SqlField> oneFields = arcWareFields(true);
    static const QVector<SqlField> listFields = arcWareFields(false);
    static const QVector<FieldDef> oneDefs = fieldDefs(oneFields);
    static const QVector<FieldDef> listDefs = fieldDefs(listFields);
    const MovPeriod period = movPeriod(params, provider);
    const qint64 goods = movWhole(params, "@id_Goods");
    // Without a place or a ware there is nothing to search for, so the fields go out and no query
    // is run.
    if (ids.isEmpty() || goods == 0) {
        sink.fields(oneWarehouse ? oneDefs : listDefs);
        return;
    }
    // The selected columns follow the same list as the field definitions, which keeps the values
    // in step with them. id_Ctg_Goods_2 is the one column taken from the ware and not from the
    // archive row.
    QStringList cols;
    for (const SqlField& f : oneWarehouse ? oneFields : listFields)
        cols << (f.name == QLatin1String("id_Ctg_Goods_2") ? QStringLiteral("g.id_Ctg_Goods")
                                                           : QStringLiteral("a.") + f.name);
    // The join with v_OpLive limits the result to live operations. PL_Goods is joined on the left
    // because it only supplies the category, so a missing ware row does not remove the operation.
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM v_ArcRow a JOIN v_OpLive l ON l.id_Oper = a.id_Oper "
                                 "LEFT JOIN PL_Goods g ON g.id_Goods = a.id_Goods WHERE ") +
                  ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
                  QStringLiteral(" AND a.id_Goods = :g AND a.DateCreate >= :from AND a.DateCreate <= :to "
                                 "AND a.Deleted = 0 AND ") +
                  place;
    // The condition is added only when a value was sent, and the binding below repeats the same
    // test, so that :viza is bound exactly when the text contains it.
    const Value viza = paramValue(params, QStringLiteral("@HasViza"));
    if (!viza.isNull() && !viza.isUnassigned())
        sql += QStringLiteral(" AND a.HasViza = :viza");
    // Rows of one date stay grouped by operation, with unmirrored rows before mirrored ones, and
    // the last key makes the order repeatable.
    sql += QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare");
    // The place conditions contain kind names in braces, which are not SQL, so the whole text goes
    // through withKinds before it is prepared.
    Statement st = s.db().prepare(withKinds(sql));
    st.bind(":u", Value(s.userId()));
    st.bind(":g", Value(goods));
    st.bind(":from", Value(period.from));
    st.bind(":to", Value(period.to));
    // All the ids travel as one JSON array, so one binding serves both uses of :ids in the
    // warehouse condition.
    st.bind(":ids", Value(MovObjects::jsonIds(ids)));
    if (!viza.isNull() && !viza.isUnassigned())
        st.bind(":viza", Value(viza.toBool() ? 1 : 0));
    streamRows(st, oneWarehouse ? oneDefs : listDefs, sink);
}

// A warehouse's rows are those of its side: its own, or the second place of a transfer into it from a
// manufacture, which has no mirrored row.
const char* const WarehouseRows =
    "a.OperVid IN ({Ware}, {WareOpening}) AND (a.id_Warehouse IN (SELECT value FROM json_each(:ids)) OR "
    "(a.id_Warehouse IS NULL AND a.id_Warehouse_Ext IN (SELECT value FROM json_each(:ids))))";
// Counterparty rows are of the Ware kind alone, without openings, and have a Koeff of zero or
// Null. Requiring is_Mirr = 0 keeps an operation from being listed a second time through its
// mirrored row.
const char* const CounterpartyRows = "a.OperVid = {Ware} AND COALESCE(a.Koeff, 0) = 0 AND a.is_Mirr = 0 AND "
                                     "a.id_ContrAgent IN (SELECT value FROM json_each(:ids))";

// The operations of a ware in one warehouse. A warehouse the user may not see becomes an empty id
// list, which sendArcWare answers with the fields alone.
ProviderDef arcWare() {
    ProviderDef def;
    def.name = names::provider::dsArcWare;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const qint64 wh = movWhole(params, "@ID_Warehouse");
        const MovObjects objects(s, OneWarehouseFunc, Value());
        const QVector<qint64> ids = objects.warehouseAllowed(wh) ? QVector<qint64>{wh} : QVector<qint64>{};
        sendArcWare(s, params, names::provider::dsArcWare, QLatin1String(WarehouseRows), ids, true, sink);
    };
    def.openAccess = movAccess(OneWarehouseFunc);
    return def;
}

// The operations of a ware over the chosen warehouses. No business is passed to MovObjects, so the
// choice spans every business where the user holds the list right, and empty lists mean all
// warehouses there.
ProviderDef unArcWare() {
    ProviderDef def;
    def.name = names::provider::dsUnArcWare;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const MovObjects objects(s, ListFunc, Value());
        sendArcWare(s, params, names::provider::dsUnArcWare, QLatin1String(WarehouseRows),
                    objects.warehouses(params), false, sink);
    };
    def.openAccess = movAccess(ListFunc);
    return def;
}

// The same for the chosen counterparties, with the counterparty condition in place of the
// warehouse one; for an isPPP user the ids are already narrowed by permits.
ProviderDef unArcWareCA() {
    ProviderDef def;
    def.name = names::provider::dsUnArcWare_CA;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const MovObjects objects(s, ListFunc, Value());
        sendArcWare(s, params, names::provider::dsUnArcWare_CA, QLatin1String(CounterpartyRows),
                    objects.counterparties(params), false, sink);
    };
    def.openAccess = movAccess(ListFunc);
    return def;
}

// The operations of a ware with a single counterparty. Its id is sent directly and not in a list,
// so it is checked with counterpartyAllowed before it is used.
ProviderDef wareCASmp() {
    ProviderDef def;
    def.name = names::provider::dsWareCASmp;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const MovObjects objects(s, ListFunc, Value());
        const qint64 ca = movWhole(params, "@ID_ContrAgent");
        const QVector<qint64> ids = objects.counterpartyAllowed(ca) ? QVector<qint64>{ca} : QVector<qint64>{};
        sendArcWare(s, params, names::provider::dsWareCASmp, QLatin1String(CounterpartyRows), ids, false,
                    sink);
    };
    def.openAccess = movAccess(ListFunc);
    return def;
}

// "GetWH"(warehouse, var name, var business name, var business): 1 for a warehouse in a business where the
// user may open its movement, else -1 with the arguments as sent.
Value getWarehouse(Session& s, QVector<Value>& a) {
    // The arguments are overwritten only at the end, after every check has passed, which is what
    // leaves them as sent on failure.
    qint64 wh = 0;
    // wholeOf reports a status, so a value that is not a whole number is answered with Failed like
    // any other refusal.
    if (SentNumber::wholeOf(a[0], &wh) != SentNumber::Status::Number)
        return Failed;
    const MovObjects objects(s, OneWarehouseFunc, Value());
    if (!objects.warehouseAllowed(wh))
        return Failed;
    const QVector<Row> rows =
        s.db().query(QStringLiteral("SELECT w.Name, b.Name, b.id_business FROM "
                                    "WH_WareHouse w JOIN Bsn_Business b ON "
                                    "b.id_business = w.id_business WHERE w.id_Warehouse = ?"),
                     {wh});
    // The join needs the business row as well, so a warehouse whose business cannot be found ends
    // here.
    if (rows.isEmpty())
        return Failed;
    // The values go back in the order warehouse name, business name, business id, matching the
    // columns of the query.
    a[1] = rows.first()[0];
    a[2] = rows.first()[1];
    a[3] = rows.first()[2];
    return Value(1);
}

} // namespace

void MovFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(movGoods());
    reg.addProvider(arcWare());
    reg.addProvider(listMovement(names::provider::dsWare_Mov, false));
    reg.addProvider(listMovement(names::provider::dsCAWare_Mov, true));
    reg.addProvider(unArcWare());
    reg.addProvider(unArcWareCA());
    reg.addProvider(wareCASmp());
    reg.addProvider(WareStateRows::provider());
    // Exactly four arguments are required because the handler indexes a[0] to a[3] without
    // checking the size. A refusal by access returns the same Failed as the handler, so the caller
    // handles one kind of failure.
    reg.addMethod({.name = names::method::GetWH,
                   .minArgs = 4,
                   .maxArgs = 4,
                   .handler = getWarehouse,
                   .access = Access::read({OneWarehouseFunc}, BusinessOf::any()).refusedWith(Failed)});
}

} // namespace ravel::server
