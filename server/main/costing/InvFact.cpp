/*
 * Reports what an order really received and cost, read from the ware operations whose comment is
 * the order's number. Each provider puts its SQL together once, when it is created: the "ord_line"
 * clause first, then a SELECT narrowed by the materials or products condition. On open it works
 * out the number and passes it to runFact, which binds number and user as ?1 and ?2 and the
 * provider's own values from ?3 on. An order without a number still answers, with the field list
 * and no rows.
 */
#include "server/main/costing/InvFact.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/InvCommon.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <optional>

namespace ravel::server {

namespace {

using namespace inv;

// "@TM" of "dsBuh": the kinds of rows the accounting report asks for.
constexpr qint64 ProductsReport = 1;
constexpr qint64 MaterialsReport = 2;
constexpr qint64 PricesReport = 10;
constexpr qint64 UnitCostReport = 13;
constexpr qint64 PlatesRow = 110;
constexpr qint64 ProductsRow = 120;

const QString FinishedProductName = QStringLiteral("Готовая продукция");
const QString PlatesName = QStringLiteral("Клише");

QString reportMeasureName() {
    return QStringLiteral("COALESCE(m.ShortName, m.Name)");
}

// A whole parameter; none when Null, blank or not a whole number.
std::optional<qint64> wholeParam(const Params& params, const QString& name) {
    qint64 n = 0;
    // An absent, blank or malformed parameter ends up the same here, so callers treat bad input as
    // if nothing had been sent.
    if (SentNumber::wholeOf(paramValue(params, name), &n) != SentNumber::Status::Number)
        return std::nullopt;
    return n;
}

// Extra values take the places from ?3 on in the order they are listed, so a statement's numbering
// and its caller's list must change together. The column order of the SELECT must likewise follow
// the field list.
void runFact(Session& s, const QString& sql, const QVector<SqlField>& fields, const QString& number,
             std::initializer_list<Value> extra, RowSink& sink) {
    const QVector<FieldDef> defs = fieldDefs(fields);
    // This comes before the statement is prepared: callers that have nothing to run pass an empty
    // SQL text along with an empty number.
    if (number.isEmpty()) {
        sink.fields(defs);
        return;
    }
    Statement st = s.db().prepare(sql);
    Row binds{Value(number), Value(s.userId())};
    for (const Value& v : extra)
        binds.append(v);
    st.bindAll(binds);
    streamRows(st, defs, sink);
}

// Sums what each manufacture received, ware by ware, and closes with one row, ware -1, for the
// finished products of the whole order. That row comes only when no single manufacture is asked
// for. With manufacture 7, ?3 is 7, the first part keeps its lines alone and the second part
// matches nothing.
ProviderDef receivedByManufactures() {
    const QVector<SqlField> fields{{QStringLiteral("id_Goods"), FieldType::Integer},
                                   {QStringLiteral("id_Manufact_Ext"), FieldType::Integer},
                                   {QStringLiteral("AmountOper"), FieldType::Float},
                                   {QStringLiteral("Name"), FieldType::String, 255}};
    // An aggregate without GROUP BY gives a row even over no lines, so HAVING drops the products
    // row when there is nothing to sum. The column grp is there for sorting: 0 for wares, 1 to
    // hold the products row at the end.
    const QString sql =
        InvFact::linesCte() +
        QStringLiteral("SELECT * FROM (SELECT f.id_Goods, f.RecvMN, SUM(f.Qty), g.Name, 0 AS grp "
                       "FROM ord_line f JOIN PL_Goods g ON g.id_Goods = f.id_Goods "
                       "JOIN MN_Manufact mn ON mn.id_Manufact = f.RecvMN "
                       "WHERE (?3 IS NULL OR f.RecvMN = ?3) GROUP BY f.id_Goods, f.RecvMN "
                       "UNION ALL SELECT -1, NULL, SUM(f.Qty), ?4, 1 FROM ord_line f WHERE ?3 IS NULL AND ") +
        InvFact::productsOf() + QStringLiteral(" HAVING COUNT(*) > 0) ORDER BY grp, 2, 4, 1");
    ProviderDef def;
    def.name = names::provider::dsInvWare2;
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        const QString number = paramValue(params, QStringLiteral("@OPComment")).toString().trimmed();
        const std::optional<qint64> mn = wholeParam(params, QStringLiteral("@id_Manufact"));
        // A manufacture of zero or below binds Null, which the statement reads as every
        // manufacture.
        runFact(s, sql, fields, number, {mn && *mn > 0 ? Value(*mn) : Value(), Value(FinishedProductName)},
                sink);
    };
    return def;
}

// Prepares four statements over the same nine columns and lets "@TM" choose among them on open.
// Columns that a report has no figure for are filled with Null, so the client meets one record
// layout whichever report it asks for.
ProviderDef accountingReport() {
    const QVector<SqlField> fields{{QStringLiteral("id_Goods"), FieldType::Integer},
                                   {QStringLiteral("Id_Ctg_Goods"), FieldType::Integer},
                                   {QStringLiteral("id_Measure"), FieldType::Integer},
                                   {QStringLiteral("Amount"), FieldType::Float},
                                   {QStringLiteral("Summ"), FieldType::Float},
                                   {QStringLiteral("DateCreate"), FieldType::DateTime},
                                   {QStringLiteral("GName"), FieldType::String, 255},
                                   {QStringLiteral("MSName"), FieldType::String, 255},
                                   {QStringLiteral("S_ord"), FieldType::Integer}};
    const QString wares = QStringLiteral(" FROM ord_line f JOIN PL_Goods g ON g.id_Goods = f.id_Goods "
                                         "LEFT JOIN PL_Measure m ON m.id_Measure = g.id_Measure WHERE ");
    // The marker %1 stands for the date column, which is Null for materials and the day for
    // products. S_ord is Null in both, as only the prices report numbers its rows.
    const QString columns = QStringLiteral("SELECT f.id_Goods, g.id_Ctg_Goods, g.id_Measure, SUM(f.Qty), "
                                           "SUM(f.Cost), %1, g.Name, ") +
                            reportMeasureName() + QStringLiteral(", NULL");
    const QString materials = InvFact::linesCte() + columns.arg(QStringLiteral("NULL")) + wares +
                              InvFact::materialsOf() +
                              QStringLiteral(" GROUP BY f.id_Goods ORDER BY g.Name, f.id_Goods");
    // Products are grouped by ware and day, so a ware received on two days gives two rows. The day
    // number times 86400000 is the start of that day in milliseconds, and the 6 in ORDER BY is
    // this column.
    const QString products =
        InvFact::linesCte() + columns.arg(QStringLiteral("day_of(f.DateCreate) * 86400000")) + wares +
        InvFact::productsOf() +
        QStringLiteral(" GROUP BY f.id_Goods, day_of(f.DateCreate) ORDER BY g.Name, f.id_Goods, 6");
    // Gives two rows, plates (110) and finished products (120), told apart by S_ord. COALESCE
    // turns the sum over no lines into 0, so both rows come even for an order without operations.
    // The row names are bound as ?3 and ?4, plates first.
    const QString prices =
        InvFact::linesCte() +
        QStringLiteral(
            "SELECT NULL, NULL, NULL, COALESCE(SUM(f.Qty), 0), COALESCE(SUM(f.Cost), 0), NULL, ?3, "
            "NULL, %1 FROM ord_line f JOIN PL_Goods g ON g.id_Goods = f.id_Goods "
            "WHERE g.id_Ctg_Goods = %2 AND ")
            .arg(PlatesRow)
            .arg(SemiFinishedCategory) +
        InvFact::materialsOf() +
        QStringLiteral(
            " UNION ALL SELECT NULL, NULL, NULL, COALESCE(SUM(f.Qty), 0), COALESCE(SUM(f.Cost), 0), "
            "NULL, ?4, NULL, %1 FROM ord_line f WHERE ")
            .arg(ProductsRow) +
        InvFact::productsOf();
    // Sets the quantity of products beside the cost of materials in one row and leaves the
    // division to the reader. With 500 pieces received and materials of 1000, the row holds 500
    // and 1000, not 2. Two separate subqueries are needed because the figures come from different
    // lines.
    const QString unitCost =
        InvFact::linesCte() +
        QStringLiteral("SELECT NULL, NULL, NULL, (SELECT COALESCE(SUM(f.Qty), 0) FROM ord_line f WHERE ") +
        InvFact::productsOf() + QStringLiteral("), (SELECT COALESCE(SUM(f.Cost), 0) FROM ord_line f WHERE ") +
        InvFact::materialsOf() + QStringLiteral("), NULL, NULL, NULL, NULL");
    ProviderDef def;
    def.name = names::provider::dsBuh;
    def.open = [=](Session& s, Params& params, RowSink& sink) {
        const QString number = InvFact::orderNumber(s, params);
        // A missing or malformed "@TM" becomes 0 and takes the default branch, which sends the
        // fields alone.
        switch (wholeParam(params, QStringLiteral("@TM")).value_or(0)) {
        case MaterialsReport:
            return runFact(s, materials, fields, number, {}, sink);
        case ProductsReport:
            return runFact(s, products, fields, number, {}, sink);
        case PricesReport:
            return runFact(s, prices, fields, number, {Value(PlatesName), Value(FinishedProductName)}, sink);
        case UnitCostReport:
            return runFact(s, unitCost, fields, number, {}, sink);
        default:
            return runFact(s, QString(), fields, QString(), {}, sink);
        }
    };
    return def;
}

// The archive rows of the order's lines that a costing figure counts, each with the quantity and sum it
// counts (extra names the two columns); condition picks the lines of "ord_line" f (PL_Goods g joined). Binds
// ?1 the number, ?2 the user, ?3 a manufacture or Null.
QString arcRowsSql(const QString& condition, const QString& qty, const QString& sum) {
    // The archive columns come first and the two counted figures last, the order in which
    // arcRowFields lists them. The condition is added after arg() has run, so its text is not
    // searched for markers. A line shows only if the archive's own visibility rule also lets user
    // ?2 see it.
    return InvFact::linesCte() + QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
           QStringLiteral(
               ", f.Qty AS %1, f.Cost AS %2 FROM ord_line f JOIN PL_Goods g ON g.id_Goods = f.id_Goods "
               "JOIN v_ArcRow a ON a.id_Oper = f.id_Oper AND a.id_OperWare = f.id_OperWare "
               "AND a.is_Mirr = 0 WHERE ")
               .arg(qty, sum) +
           condition + QStringLiteral(" AND ") +
           ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral("?2")) +
           QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.id_OperWare");
}

QVector<SqlField> arcRowFields(const QString& qty, const QString& sum) {
    QVector<SqlField> fields = ArcRowShape::fields();
    fields.append({qty, FieldType::Float});
    fields.append({sum, FieldType::Float});
    return fields;
}

} // namespace

// Wraps the provider it is given: its open is replaced by one that looks at "@Mode" first, and the
// rest of the definition is handed back unchanged.
ProviderDef InvFact::sectionOperations(ProviderDef lines) {
    const QVector<SqlField> fields =
        arcRowFields(QStringLiteral("AmountOper126"), QStringLiteral("SummOper126"));
    const QString materials = arcRowsSql(materialsOf() + QStringLiteral(" AND (?3 IS NULL OR f.RecvMN = ?3)"),
                                         QStringLiteral("AmountOper126"), QStringLiteral("SummOper126"));
    // Takes a line when it is a product, or when it is a material of the semi-finished category.
    // The outer brackets matter, since arcRowsSql adds its visibility rule with AND, which would
    // otherwise bind to the second half alone.
    const QString products = arcRowsSql(QStringLiteral("(%1 OR (%2 AND g.id_Ctg_Goods = %3))")
                                            .arg(productsOf(), materialsOf())
                                            .arg(SemiFinishedCategory),
                                        QStringLiteral("AmountOper126"), QStringLiteral("SummOper126"));
    // The former open has to be copied before the assignment below, because the new one calls it
    // for the other modes.
    auto openLines = lines.open;
    lines.open = [=](Session& s, Params& params, RowSink& sink) {
        const std::optional<qint64> mode = wholeParam(params, QStringLiteral("@Mode"));
        if (!mode || (*mode != SectionMaterialsMode && *mode != -SectionMaterialsMode))
            return openLines(s, params, sink);
        const std::optional<qint64> mn = wholeParam(params, QStringLiteral("@id_Manufact"));
        if (*mode > 0)
            runFact(s, materials, fields, orderNumber(s, params), {mn && *mn > 0 ? Value(*mn) : Value()},
                    sink);
        else
            runFact(s, products, fields, orderNumber(s, params), {}, sink);
    };
    return lines;
}

// Tries "@PrjNum" first. A whole number is written back in plain digits, and other text, such as
// 12/a, is used as sent apart from outer blanks. The stored number is looked up only when
// "@PrjNum" is empty.
QString InvFact::orderNumber(Session& s, const Params& params) {
    const Value sent = paramValue(params, QStringLiteral("@PrjNum"));
    qint64 n = 0;
    switch (SentNumber::wholeOf(sent, &n)) {
    case SentNumber::Status::Number:
        return QString::number(n);
    case SentNumber::Status::Empty:
        break;
    default:
        return sent.toString().trimmed();
    }
    const std::optional<qint64> order = wholeParam(params, QStringLiteral("@id_Project"));
    // A new order has no positive id yet, so its number is empty and runFact sends the fields
    // alone.
    if (!order || *order <= 0)
        return QString();
    const Value stored = s.db().scalar(
        QStringLiteral("SELECT PrjNum FROM Inv_Project WHERE id_Project = ? AND id_business = ?"),
        {*order, CostingBusiness});
    return stored.isNull() ? QString() : QString::number(stored.toInt());
}

// Cost is amount times price times RateInv over RateMain. With amount 10, PriceInv_m4 25000, and
// rates 3 and 2, that is 10 * 2.5 * 3 / 2 = 37.5. A missing RateInv counts as 1, as does a missing
// or zero RateMain. Qty is in the base measure, yet Cost uses AmountOper, the amount the price is
// multiplied by. A user who does not see the costing business gets no lines.
QString InvFact::linesCte() {
    // Incoming, the own place receives and the second one gives; outgoing, the other way round.
    return QStringLiteral(
               "WITH ord_line AS (SELECT o.id_Oper, w.id_OperWare, w.id_Goods, COALESCE(w.AmountOperBaseMS, "
               "w.AmountOper) AS Qty, "
               "w.AmountOper * w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1) / "
               "COALESCE(NULLIF(o.RateMain, 0), 1) AS Cost, "
               "CASE WHEN o.OperTypeIn <> 0 THEN o.id_Manufact ELSE o.id_Manufact_Ext END AS RecvMN, "
               "CASE WHEN o.OperTypeIn <> 0 THEN o.id_Warehouse ELSE o.id_Warehouse_Ext END AS RecvWH, "
               "CASE WHEN o.OperTypeIn <> 0 THEN o.id_Manufact_Ext ELSE o.id_Manufact END AS GiveMN, "
               "CASE WHEN o.OperTypeIn <> 0 THEN o.id_Warehouse_Ext ELSE o.id_Warehouse END AS GiveWH, "
               "o.id_ContrAgent, o.DateCreate "
               "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
               "WHERE o.id_business = %1 AND trim(o.OpComment) = ?1 AND o.OperVid = 1 AND o.Deleted = 0 "
               "AND o.HidedOper = 0 AND EXISTS (SELECT 1 FROM v_UserBsn ub WHERE ub.id_business = "
               "o.id_business "
               "AND ub.id_User = ?2)) ")
        .arg(CostingBusiness);
}

// A line given by another manufacture, with no giving warehouse, does not match, so passing goods
// between manufactures does not count as new material. An incoming line with id_Manufact 5 and
// id_Warehouse_Ext 8 has RecvMN 5 and GiveWH 8, and matches.
QString InvFact::materialsOf() {
    return QStringLiteral("(f.RecvMN IS NOT NULL AND (f.GiveWH IS NOT NULL OR (f.GiveMN IS NULL AND "
                          "f.id_ContrAgent IS NOT NULL)))");
}

// An outgoing line with id_Manufact 5 and id_Warehouse_Ext 8 has GiveMN 5 and RecvWH 8, and
// matches. The brackets let callers join the text with AND or OR.
QString InvFact::productsOf() {
    return QStringLiteral("(f.RecvWH IS NOT NULL AND f.GiveMN IS NOT NULL)");
}

// The operations behind a section's costs in the budget detail window: "@Mode" the section (1 to 4), its
// manufactures' materials, "WORKSUM" the cost each line counts.
static ProviderDef sectionCosts() {
    const QVector<SqlField> fields =
        arcRowFields(QStringLiteral("AmountOperCalc"), QStringLiteral("WORKSUM"));
    // In this statement ?3 and ?4 are the section's two codes and the manufacture moves to ?5.
    // Section 2 binds 19 and 23, so materials received by a manufacture of either code count. A
    // section with one code binds it twice, which changes nothing inside IN.
    const QString sql =
        arcRowsSql(InvFact::materialsOf() + QStringLiteral(" AND f.RecvMN IN (SELECT m.id_Manufact "
                                                           "FROM Inv_MN m WHERE m.Code IN (?3, ?4)) "
                                                           "AND (?5 IS NULL OR f.RecvMN = ?5)"),
                   QStringLiteral("AmountOperCalc"), QStringLiteral("WORKSUM"));
    ProviderDef def;
    def.name = names::provider::dsInvCalc;
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        const qint64 section = wholeParam(params, QStringLiteral("@Mode")).value_or(0);
        const QString number = paramValue(params, QStringLiteral("@OPComment")).toString().trimmed();
        const std::optional<qint64> mn = wholeParam(params, QStringLiteral("@id_Manufact"));
        const SectionCodes codes = sectionCodes(static_cast<int>(section));
        // A section outside 1 to 4 gets the codes (0, 0), and the window receives its fields
        // without rows.
        if (codes.first == 0) {
            runFact(s, QString(), fields, QString(), {}, sink);
            return;
        }
        runFact(s, sql, fields, number,
                {Value(codes.first), Value(codes.second), mn && *mn > 0 ? Value(*mn) : Value()}, sink);
    };
    return def;
}

// The wrapper sectionOperations is not added here, since it needs a lines provider to work on,
// which its caller supplies.
void InvFact::registerIn(ServiceRegistry& reg) {
    reg.addProvider(receivedByManufactures());
    reg.addProvider(accountingReport());
    reg.addProvider(sectionCosts());
}

} // namespace ravel::server
