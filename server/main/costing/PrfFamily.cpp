/*
 * Builds four result reports over a business's operation lines and hands their provider
 * definitions to the registry. An open call reads a PrfScope from the parameters, puts its filter
 * into a SELECT built with the PrfRules expressions, and binds the scope's values before stepping.
 * The two summaries add line figures per counterparty or ware in prfSumsBy and hang the totals
 * under a PrfTree, while the line list streams straight from SQL. The ten slots of PrfSums hold
 * profit and loss side by side for four kinds, then the cost and margin of sales. A scope without
 * any gives fields and no rows.
 */
#include "server/main/costing/PrfFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/PrfRules.h"
#include "server/main/costing/PrfTree.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"

#include <array>
#include <cmath>
#include <unordered_map>

namespace ravel::server {

namespace {

using Kind = PrfRules::Kind;

// The sums' columns as every report sends them.
const char* const PrfSumNames[] = {"WareProff", "WareLoss", "FinProff", "FinLoss", "OffProff",
                                   "OffLoss",   "CurProff", "CurLoss",  "InvSumm", "RealWareProff"};
// Slots 0 to 7 go in pairs, profit at 2 * kind and loss right after it, and these two follow. The
// numbers must agree with the order of PrfSumNames, because dsCAPrfLoss appends the slots to its
// rows in array order.
constexpr int PrfInvSumm = 8;
constexpr int PrfRealWareProff = 9;

// "Без контрагента": the lines without a counterparty, as a leaf of the counterparty tree.
constexpr qint64 PrfNoCounterparty = -1;

// No particular business is named at this point; PrfScope::read checks the rights on the business
// it settles on from the parameters.
Access prfAccess(std::initializer_list<int> funcs) {
    return Access::read(funcs, BusinessOf::any());
}

// Null and unassigned count as off, just like a sent false.
bool prfFlag(const Params& p, const char* name) {
    const Value v = paramValue(p, QString::fromLatin1(name));
    return !v.isNull() && !v.isUnassigned() && v.toBool();
}

// Each line's figures of the kinds asked, then the sale's cost and margin (0 on other lines).
QString prfLineFigures(const QString& a, std::initializer_list<Kind> kinds) {
    // prfSumsBy reads these columns back by position: the kinds in the order given, then cost,
    // then margin. A column added or moved here must be followed there.
    QStringList cols;
    for (Kind k : kinds)
        cols << PrfRules::figure(k, a);
    // A sale with sum 250 and cost 200 gives 200 and 50. Incoming lines and lines without a
    // counterparty give 0 twice, so the percentage in prfRent rests on sales alone.
    const QString sale = PrfRules::isSale(a);
    cols << QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(sale, PrfRules::cost(a))
         << QStringLiteral("CASE WHEN %1 THEN %2 - %3 ELSE 0 END")
                .arg(sale, PrfRules::sum(a), PrfRules::cost(a));
    return cols.join(QStringLiteral(", "));
}

// Looks at the eight profit and loss slots but not at cost and margin, so a key whose only sales
// went exactly at cost counts as zero although its InvSumm is not. Profit and loss are held apart,
// so 30 gained and 30 lost do not cancel out here.
bool prfNonZero(const PrfSums& s) {
    for (int i = 0; i < 8; ++i)
        if (std::fabs(s[i]) >= PrfRules::Hair)
            return true;
    return false;
}

// Margin as a percentage of cost: 50 on a cost of 200 gives 25. A cost under Hair gives Null
// instead of a division by zero or a meaninglessly large figure.
Value prfRent(const PrfSums& s) {
    if (std::fabs(s[PrfInvSumm]) < PrfRules::Hair)
        return Value();
    return Value(s[PrfRealWareProff] / s[PrfInvSumm] * 100.0);
}

// In the tree nodes 0 stands for no id and goes out as Null. Negative ids pass through, which the
// -1 of the lines without a counterparty relies on.
Value prfId(qint64 id) {
    return id == 0 ? Value() : Value(id);
}

// A sum added up with its rounding error carried (Neumaier), so that a key's figure does not hang on the
// order its lines come in.
struct PrfAcc {
    double sum = 0;
    double carry = 0;
    // The smaller operand is the one that loses digits, so the lost part is worked out starting
    // from the larger. Adding 1e16, 1 and -1e16 leaves sum at 0 and carry at 1, so value() gives 1
    // where plain addition gives 0. The carry must stay apart until the end, or it would be
    // rounded away again.
    void add(double v) {
        const double t = sum + v;
        carry += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
        sum = t;
    }
    double value() const { return sum + carry; }
};

// The sums of the lines in scope by a key column; the kinds the report shows fill their slots of the eight.
// One streamed scan, each line's figures added by key here: grouping a million lines in SQLite went through
// its sorter.
QHash<qint64, PrfSums> prfSumsBy(Session& s, const PrfScope& scope, const QString& key, const QString& extra,
                                 std::initializer_list<Kind> kinds) {
    QHash<qint64, PrfSums> out;
    if (!scope.any)
        return out;
    // key and extra are SQL text that must use the alias a, and extra has to bring its own leading
    // AND. Both callers keep the key from being NULL, one with COALESCE, the other with a
    // condition in extra.
    Statement st = s.db().prepare(
        QStringLiteral("SELECT %1, %2 FROM op_ArcLine a WHERE %3%4")
            .arg(key, prfLineFigures(QStringLiteral("a"), kinds), scope.where(QStringLiteral("a")), extra));
    scope.bind(st);
    std::unordered_map<qint64, std::array<PrfAcc, std::tuple_size_v<PrfSums>>> acc;
    while (st.step()) {
        // The entry is made before the figures are looked at, so a key whose lines all come to 0
        // still appears in the result. That is why the reports apply @OnlyNotZerro themselves.
        auto& sums = acc[st.columnInt(0)];
        int c = 1;
        for (Kind k : kinds) {
            const double f = st.columnDouble(c++);
            // Relies on the numeric order of Kind matching PrfSumNames. The sign picks the slot
            // and a loss is stored as a positive amount: Rate figures of 12 and -5 leave 12 in
            // slot 6 and 5 in slot 7, not a net 7.
            const size_t slot = 2 * static_cast<size_t>(k);
            if (f > 0)
                sums[slot].add(f);
            else if (f < 0)
                sums[slot + 1].add(-f);
        }
        // Cost and margin keep their sign, unlike the kinds above, so a sale below cost lowers
        // RealWareProff.
        sums[PrfInvSumm].add(st.columnDouble(c++));
        sums[PrfRealWareProff].add(st.columnDouble(c++));
    }
    out.reserve(static_cast<qsizetype>(acc.size()));
    for (const auto& [id, sums] : acc) {
        PrfSums& to = out[id];
        for (size_t i = 0; i < sums.size(); ++i)
            to[i] = sums[i].value();
    }
    return out;
}

// Rows are filled by position, so this order must match the row built in caPrfLoss. id_CAGroup
// carries the parent's row number there, id_CAGroup2 the real group id.
QVector<FieldDef> caFields() {
    QVector<SqlField> f{{"ID", FieldType::Integer},
                        {"Name", FieldType::String, 255},
                        {"id_ContrAgent", FieldType::Integer},
                        {"id_CAGroup", FieldType::Integer}};
    for (const char* n : PrfSumNames)
        f.append({QString::fromLatin1(n), FieldType::Float});
    f.append({QStringLiteral("id_CAGroup2"), FieldType::Integer});
    f.append({QStringLiteral("Rent"), FieldType::Float});
    return fieldDefs(f);
}

// "dsCAPrfLoss": the counterparties of the business under their groups, then the lines without one.
ProviderDef caPrfLoss() {
    ProviderDef def;
    def.name = names::provider::dsCAPrfLoss;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = caFields();
        sink.fields(fields);
        const PrfScope scope = PrfScope::read(s, params, names::provider::dsCAPrfLoss,
                                              {func::CounterpartyResult}, QStringLiteral("@DateTo"));
        if (!scope.any)
            return;
        // COALESCE gathers the lines without a counterparty under -1. The literal in the SQL and
        // PrfNoCounterparty must change together.
        const QHash<qint64, PrfSums> sums =
            prfSumsBy(s, scope, QStringLiteral("COALESCE(a.id_ContrAgent, -1)"), QString(),
                      {Kind::Ware, Kind::Finance, Kind::Offset, Kind::Rate});
        const bool onlyNotZero = prfFlag(params, "@OnlyNotZerro");
        QVector<PrfNode> tree = PrfTree::build(
            PrfTree::counterpartyGroups(s.db(), scope.business),
            PrfTree::counterparties(s.db(), scope.business, sums.keys(), scope.ppp ? scope.user : 0), sums,
            [&](qint64 id) { return !onlyNotZero || prfNonZero(sums.value(id, PrfSums{})); });
        // "Без контрагента" closes the list when some line has no counterparty.
        if (prfNonZero(sums.value(PrfNoCounterparty, PrfSums{}))) {
            // Appended after the build so that it comes last. Its cost and margin are 0, since a
            // sale requires a counterparty, and so its Rent is Null. The -1 it sends as
            // id_ContrAgent can be passed to dsPrfLoss to list the lines behind it.
            PrfNode none;
            none.leaf = PrfNoCounterparty;
            none.name = QStringLiteral("Без контрагента");
            none.sums = sums.value(PrfNoCounterparty);
            tree.append(none);
        }
        for (int i = 0; i < tree.size(); ++i) {
            const PrfNode& n = tree[i];
            // ID counts from 1 while parentRow counts from 0: a node whose parent is at index 0
            // sends 1, and a node without a parent row sends -1. Renumbering the rows or sorting
            // the tree here would break these links.
            Row r{Value(i + 1), Value(n.name), prfId(n.leaf), Value(n.parentRow < 0 ? -1 : n.parentRow + 1)};
            for (double v : n.sums)
                r.append(Value(v));
            // A counterparty names the group it lies in, a group row names itself.
            r.append(prfId(n.leaf != 0 ? n.parentGroup : n.group));
            r.append(prfRent(n.sums));
            sink.row(r);
        }
    };
    def.openAccess = prfAccess({func::CounterpartyResult});
    return def;
}

// "dsWarePrfLoss": the ware and rate figures of ware lines by ware under the category tree.
ProviderDef warePrfLoss() {
    ProviderDef def;
    def.name = names::provider::dsWarePrfLoss;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs({{"ID", FieldType::Integer},
                                                           {"id_Ctg_Goods", FieldType::Integer},
                                                           {"id_BaseCtg_Goods", FieldType::Integer},
                                                           {"id_Goods", FieldType::Integer},
                                                           {"Name", FieldType::String, 255},
                                                           {"WareProff", FieldType::Float},
                                                           {"WareLoss", FieldType::Float},
                                                           {"CurProff", FieldType::Float},
                                                           {"CurLoss", FieldType::Float},
                                                           {"InvSumm", FieldType::Float},
                                                           {"RealWareProff", FieldType::Float},
                                                           {"Rent", FieldType::Float}});
        sink.fields(fields);
        const PrfScope scope = PrfScope::read(s, params, names::provider::dsWarePrfLoss, {func::WareResult},
                                              QStringLiteral("@DateTo"));
        if (!scope.any)
            return;
        // Only Ware and Rate are asked for, so slots 2 to 5 stay 0 and are not sent. One ware line
        // can carry both figures: its margin and the gap of a settlement in another currency.
        const QHash<qint64, PrfSums> sums =
            prfSumsBy(s, scope, QStringLiteral("a.id_Goods"),
                      withKinds(QStringLiteral(" AND a.OperVid = {Ware} AND a.id_Goods IS NOT NULL")),
                      {Kind::Ware, Kind::Rate});
        const bool onlyNotZero = prfFlag(params, "@OnlyNotZerro");
        const QVector<PrfNode> tree = PrfTree::build(
            PrfTree::categories(s.db(), scope.business), PrfTree::wares(s.db(), scope.business, sums.keys()),
            sums, [&](qint64 id) { return !onlyNotZero || prfNonZero(sums.value(id, PrfSums{})); });
        for (int i = 0; i < tree.size(); ++i) {
            const PrfNode& n = tree[i];
            const PrfSums& f = n.sums;
            const bool ware = n.leaf != 0;
            // Wares and categories share the id_Ctg_Goods column, so a ware sends its id negated:
            // ware 42 goes out as -42 and does not collide with category 42. The parent is given
            // by category id, not by row number as in dsCAPrfLoss. Slots 6 and 7 are the Rate
            // pair.
            sink.row({Value(i + 1), Value(ware ? -n.leaf : n.group), prfId(n.parentGroup), prfId(n.leaf),
                      Value(n.name), Value(f[0]), Value(f[1]), Value(f[6]), Value(f[7]), Value(f[PrfInvSumm]),
                      Value(f[PrfRealWareProff]), prfRent(f)});
        }
    };
    def.openAccess = prfAccess({func::WareResult});
    return def;
}

// The eight columns follow the archive fields in slot order, and the SELECT in prfLoss must list
// its columns the same way.
QVector<SqlField> prfLossFields() {
    QVector<SqlField> f = ArcRowShape::fields();
    for (int i = 0; i < 8; ++i)
        f.append({QString::fromLatin1(PrfSumNames[i]), FieldType::Float});
    return f;
}

// "dsPrfLoss": the archive rows of the lines whose asked figures are not 0, each with its eight figures;
// the kinds not asked for are sent as 0, so that a column's footer is the report's figure.
ProviderDef prfLoss() {
    ProviderDef def;
    def.name = names::provider::dsPrfLoss;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<SqlField> sqlFields = prfLossFields();
        static const QVector<FieldDef> fields = fieldDefs(sqlFields);
        const PrfScope scope = PrfScope::read(
            s, params, names::provider::dsPrfLoss,
            {func::CounterpartyResult, func::WareResult, func::ShipmentReports}, QStringLiteral("@Date"));
        // The index ties the flag to its column name in PrfSumNames and to the kind at i / 2, with
        // profit at even places and loss at odd ones. "@CurLoss" is 7, so it takes the kind at 3,
        // negated.
        static const char* const Flags[] = {"@WareProff", "@WareLoss", "@FinProff", "@FinLoss",
                                            "@OffProff",  "@OffLoss",  "@CurProff", "@CurLoss"};
        QStringList cols = {ArcRowShape::columns(QStringLiteral("a"))};
        QStringList listed;
        for (int i = 0; i < 8; ++i) {
            if (!prfFlag(params, Flags[i])) {
                cols << QStringLiteral("0.0");
                continue;
            }
            const QString f = PrfRules::figure(PrfRules::Kinds[i / 2], QStringLiteral("a"));
            // MAX with two arguments works per row in SQLite and cuts off the other side: a figure
            // of -12.5 gives 12.5 in the loss column and 0 in the profit column.
            cols << QStringLiteral("MAX(%1%2, 0)").arg(i % 2 ? QStringLiteral("-") : QString(), f);
            // The conditions are joined by OR, so one asked figure above Hair is enough to list
            // the line.
            listed << QStringLiteral("%1%2 > %3")
                          .arg(i % 2 ? QStringLiteral("-") : QString(), f, QString::number(PrfRules::Hair));
        }
        // With no flag set the condition would be an empty pair of brackets, which is not valid
        // SQL.
        if (!scope.any || listed.isEmpty()) {
            sink.fields(fields);
            return;
        }
        QString sql = QStringLiteral("SELECT %1 FROM v_ArcRow a WHERE %2 AND (%3)")
                          .arg(cols.join(QStringLiteral(", ")), scope.where(QStringLiteral("a")),
                               listed.join(QStringLiteral(" OR ")));
        const Value ca = paramValue(params, QStringLiteral("@id_ContrAgent"));
        const Value goods = paramValue(params, QStringLiteral("@id_Goods"));
        const bool byCa = !ca.isNull() && !ca.isUnassigned();
        const bool byGoods = !goods.isNull() && !goods.isUnassigned();
        // NULL equals nothing in SQL, so -1 has to become IS NULL instead of a bound value. A Null
        // parameter is a different request: it sets no filter by counterparty.
        const qint64 caId = byCa ? SentNumber::whole(ca, QStringLiteral("@id_ContrAgent")) : 0;
        if (byCa)
            sql += caId == PrfNoCounterparty ? QStringLiteral(" AND a.id_ContrAgent IS NULL")
                                             : QStringLiteral(" AND a.id_ContrAgent = :ca");
        if (byGoods)
            sql += QStringLiteral(" AND a.id_Goods = :g");
        // Lines of the same moment are ordered by operation and line id, which keeps the list
        // steady between calls.
        sql += QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.id_OperWare");
        Statement st = s.db().prepare(sql);
        scope.bind(st);
        // These conditions repeat the ones that added :ca and :g, so that the bound names and the
        // SQL stay in step.
        if (byCa && caId != PrfNoCounterparty)
            st.bind(":ca", Value(caId));
        if (byGoods)
            st.bind(":g", Value(SentNumber::whole(goods, QStringLiteral("@id_Goods"))));
        streamRows(st, fields, sink);
    };
    def.openAccess = prfAccess({func::CounterpartyResult, func::WareResult, func::ShipmentReports});
    return def;
}

// "dsCAByDateLastBay": the last sale to each counterparty in the period, under the counterparty groups.
ProviderDef lastShipments() {
    ProviderDef def;
    def.name = names::provider::dsCAByDateLastBay;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs({{"id_ContrAgent", FieldType::Integer},
                                                           {"id_CAGroup", FieldType::Integer},
                                                           {"Name", FieldType::String, 255},
                                                           {"LastDate", FieldType::DateTime},
                                                           {"ID", FieldType::Integer}});
        sink.fields(fields);
        // The empty list skips the check on rights, but the business must still be one the user
        // sees.
        const PrfScope scope =
            PrfScope::read(s, params, names::provider::dsCAByDateLastBay, {}, QStringLiteral("@DateTo"));
        if (!scope.any)
            return;
        // isSale demands a counterparty, so the group key cannot be NULL and needs no COALESCE.
        Statement st = s.db().prepare(
            QStringLiteral(
                "SELECT a.id_ContrAgent, MAX(a.DateCreate) FROM op_ArcLine a WHERE %1 AND %2 GROUP BY 1")
                .arg(scope.where(QStringLiteral("a")), PrfRules::isSale(QStringLiteral("a"))));
        scope.bind(st);
        QHash<qint64, qint64> last;
        while (st.step())
            last.insert(st.columnInt(0), st.columnInt(1));
        // No sums go in, as only dates are shown; the predicate accepts the counterparties that
        // have a sale in last.
        const QVector<PrfNode> tree =
            PrfTree::build(PrfTree::counterpartyGroups(s.db(), scope.business),
                           PrfTree::counterparties(s.db(), scope.business, last.keys()), {},
                           [&](qint64 id) { return last.contains(id); });
        for (int i = 0; i < tree.size(); ++i) {
            const PrfNode& n = tree[i];
            // Group rows have no date of their own and send Null. id_CAGroup refers to the ID in
            // the last column, so both must keep counting from 1 in tree order.
            sink.row({prfId(n.leaf), Value(n.parentRow < 0 ? -1 : n.parentRow + 1), Value(n.name),
                      n.leaf != 0 ? wireValue(Value(last.value(n.leaf)), FieldType::DateTime) : Value(),
                      Value(i + 1)});
        }
    };
    def.openAccess = Access::read();
    return def;
}

} // namespace

void PrfFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(prfLoss());
    reg.addProvider(caPrfLoss());
    reg.addProvider(warePrfLoss());
    reg.addProvider(lastShipments());
}

} // namespace ravel::server
