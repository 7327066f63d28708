/*
 * Provides the state of wares at a date as two sections of rows: cost by currency (0), and
 * quantity with average price by currency and measure (1). Postings are first summed by warehouse
 * and ware, then regrouped into two sorted maps whose keys put the rows in display order. Both
 * maps hold the totals and, on request, a set of rows for each warehouse. The field list goes to
 * the sink before the rows, and each row must follow its order.
 */
#include "server/main/costing/WareStateRows.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/MovObjects.h"
#include "server/main/costing/WareMovement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"

#include <QMap>
#include <cmath>
#include <tuple>

namespace ravel::server {

namespace {

// What a ware is grouped by. An id of 0 stands for none and is sent as null.
struct StateWare {
    qint64 measure = 0;
    QString measureName;
    qint64 currency = 0;
    QString currencyName;
};

// The cost is a whole number of ten-thousandths, so it adds up exactly; the quantity is a double
// and may keep a small remainder.
struct StateSum {
    double qty = 0;
    qint64 sum_m4 = 0;
};

// A row's key within its section: the warehouse (0 for the totals), then the names it is ordered by.
struct StateKey {
    // Names come first so that the map sorts as the user reads; the id after each name keeps two
    // warehouses, measures or currencies with the same name apart.
    QString whName;
    qint64 wh = 0;
    QString measureName;
    qint64 measure = 0;
    QString currencyName;
    qint64 currency = 0;
    bool operator<(const StateKey& o) const {
        return std::tie(whName, wh, measureName, measure, currencyName, currency) <
               std::tie(o.whName, o.wh, o.measureName, o.measure, o.currencyName, o.currency);
    }
};

// The order here is the order of the values passed to sink.row below, so a change in one needs the
// same change in the other.
const QVector<SqlField>& stateFields() {
    static const QVector<SqlField> fields{
        {"F", FieldType::Integer},
        {"Id_Currency", FieldType::Integer},
        {"ID_Measure", FieldType::Integer},
        {"MesName", FieldType::String, 50},
        {"Total", FieldType::Float},
        {"AvgPrice", FieldType::Float},
        {"CrnName", FieldType::String, 30},
        {"WHName", FieldType::String, 50},
        {"ID_Warehouse", FieldType::Integer},
    };
    return fields;
}

Value stateId(qint64 id) {
    return id == 0 ? Value() : Value(id);
}

} // namespace

ProviderDef WareStateRows::provider() {
    ProviderDef def;
    def.name = names::provider::dsWareState;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs(stateFields());
        sink.fields(fields);
        const Value toParam =
            arg::date(paramValue(params, QStringLiteral("@DateTo")),
                      fault::parameter(QStringLiteral("@DateTo"), names::provider::dsWareState));
        // Without a date the latest possible one is used, so the scan takes in every live posting.
        const qint64 to = toParam.isNull() ? DateTime::MaxMs : toParam.toInt();
        const Value byWH = paramValue(params, QStringLiteral("@ShowByWH"));
        const bool perWarehouse = !byWH.isNull() && !byWH.isUnassigned() && byWH.toBool();
        // No business is named here, so the wares are not assumed to share a currency; each takes
        // its own from its business through wareInfo.
        const MovObjects objects(s, func::AccountsWarehouses, Value());
        const QVector<qint64> warehouses = objects.warehouses(params);
        const std::optional<QSet<qint64>> wares = objects.wares(params);

        Statement whName =
            s.db().prepare(QStringLiteral("SELECT Name FROM WH_WareHouse WHERE id_Warehouse = ?"));
        // The left joins keep a ware that has no measure or currency, with nulls in those columns.
        // The short measure name is preferred to the full one.
        Statement wareInfo = s.db().prepare(QStringLiteral(
            "SELECT g.id_Measure, COALESCE(m.ShortName, m.Name), b.Id_Currency, c.Name FROM PL_Goods g "
            "JOIN Bsn_Business b ON b.id_business = g.id_business "
            "LEFT JOIN PL_Measure m ON m.id_Measure = g.id_Measure "
            "LEFT JOIN Crn_Currency c ON c.Id_Currency = b.Id_Currency WHERE g.id_Goods = ?"));
        // The closing state of each warehouse's wares: every posting up to the day's end.
        QHash<qint64, QHash<qint64, StateSum>> byPlace;
        WareMovement::scanWarehouses(s.db(), warehouses, to,
                                     [&](qint64 wh, qint64, qint64 goods, double qty, qint64 sum) {
                                         // An unset list lets every ware through; a list that is
                                         // set but empty lets none.
                                         if (wares && !wares->contains(goods))
                                             return;
                                         StateSum& w = byPlace[wh][goods];
                                         w.qty += qty;
                                         w.sum_m4 += sum;
                                     });
        QHash<qint64, StateWare> info;
        QMap<StateKey, StateSum> sums, quantities;
        for (auto place = byPlace.cbegin(); place != byPlace.cend(); ++place) {
            const qint64 wh = place.key();
            whName.reset();
            whName.bind(1, Value(wh));
            // A warehouse that is not found gets an empty name and its rows are still built, told
            // apart by their id.
            const QString name = whName.step() ? whName.column(0).toString() : QString();
            for (auto it = place->cbegin(); it != place->cend(); ++it) {
                // A ware's details are read once, even when it lies in several warehouses.
                if (!info.contains(it.key())) {
                    wareInfo.reset();
                    wareInfo.bind(1, Value(it.key()));
                    StateWare w;
                    // When no row is found, the defaults stay and are cached too: ids of 0 and
                    // empty names.
                    if (wareInfo.step())
                        w = {wareInfo.isNull(0) ? 0 : wareInfo.columnInt(0), wareInfo.column(1).toString(),
                             wareInfo.isNull(2) ? 0 : wareInfo.columnInt(2), wareInfo.column(3).toString()};
                    info.insert(it.key(), w);
                }
                const StateWare& w = info[it.key()];
                // The first pass adds to the warehouse's own row, the second to the totals under
                // warehouse 0. With 5 in one warehouse and 2 in another, the total is 7; without
                // "@ShowByWH" only the totals are built.
                for (bool whRow : {true, false}) {
                    if (whRow && !perWarehouse)
                        continue;
                    StateKey k{whRow ? name : QString(), whRow ? wh : 0, {}, 0, w.currencyName, w.currency};
                    // Uses the key before the measure is set, so costs of wares in different
                    // measures add up by currency. The quantity is left at 0 in this map.
                    sums[k].sum_m4 += it->sum_m4;
                    k.measureName = w.measureName;
                    k.measure = w.measure;
                    StateSum& q = quantities[k];
                    q.qty += it->qty;
                    // The cost is kept beside the quantity because the average price is worked out
                    // from both.
                    q.sum_m4 += it->sum_m4;
                }
            }
        }
        // A warehouse's rows before the totals (wh 0), as the grid lays out its titles.
        const auto send = [&](int section, const QMap<StateKey, StateSum>& rows, bool totals) {
            for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
                const StateKey& k = it.key();
                // The id and not the name separates the totals, since a warehouse without a name
                // also has an empty one and sorts among them.
                if ((k.wh == 0) != totals)
                    continue;
                // Skips a row only when both figures are nil. The tolerance absorbs what adding
                // doubles leaves behind, and a cost that remains without any quantity is still
                // shown. In the cost section the quantity is 0, so the sum alone decides.
                if (std::abs(it->qty) <= StockEpsilon && it->sum_m4 == 0)
                    continue;
                const bool quantity = section == 1;
                // A cost of 1250000 over a quantity of 50 gives 125 / 50 = 2.5. A quantity that is
                // negative or within the tolerance gets no price, which also avoids dividing by
                // zero.
                const Value avg = quantity && it->qty > StockEpsilon
                                      ? Value(static_cast<double>(it->sum_m4) / 10000.0 / it->qty)
                                      : Value();
                // "Total" holds money in section 0 and a quantity in section 1; the measure
                // columns are null in section 0.
                sink.row({Value(section), stateId(k.currency), quantity ? stateId(k.measure) : Value(),
                          quantity ? Value(k.measureName) : Value(),
                          quantity ? Value(it->qty) : Value(static_cast<double>(it->sum_m4) / 10000.0), avg,
                          Value(k.currencyName), totals ? Value() : Value(k.whName), stateId(k.wh)});
            }
        };
        // The calls fix the order of the output: section 0 before section 1. Without "@ShowByWH"
        // the calls for warehouse rows send nothing.
        send(0, sums, false);
        send(0, sums, true);
        send(1, quantities, false);
        send(1, quantities, true);
    };
    // Opening needs the right in any one business, as the request itself names none.
    def.openAccess = Access::read({func::AccountsWarehouses}, BusinessOf::any());
    return def;
}

} // namespace ravel::server
