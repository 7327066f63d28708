/*
 * Serves the ware catalog, a tree of categories for each business with wares in its leaves, as row
 * lists for reading and as methods for checking, adding, editing and deleting. The lists confine
 * their rows to businesses the user sees with one shared SQL fragment; the methods test this as
 * they look up a category or ware. Adding and editing go through common checks that keep names
 * unique and keep a category from holding both wares and child categories. Names are stored with a
 * folded key, on which search, sorting and uniqueness rest. An edit raises the row's version, and
 * a new row has no ID_Main until it is approved.
 */
#include "server/main/catalogs/WareCatalogFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/catalogs/WareFamily.h"
#include "server/main/service/References.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

#include <cmath>
#include <optional>

namespace ravel::server {

namespace {

// Needed for every write registered here, for wares and categories alike, in the business
// concerned.
constexpr int WareRight = func::WaresArchiving;
// Not required for any write here; it only decides whether a new ware or category counts as
// approved from the start.
constexpr int ApprovalRight = func::CatalogApproval;
// Stock below half a hundredth is rounding left over from many lines, not goods on a shelf.
constexpr double StockTolerance = 0.005;

// Follows directly after "IN " in the lists, brackets included. It needs :session_user to be
// bound, so statements with positional parameters cannot use it; CheckGoods spells out the same
// condition with its own parameter.
const QString Visible = QStringLiteral("(SELECT id_business FROM v_UserBsn WHERE id_User = :session_user)");

// Builds a list whose rows carry their version. verColumn is the zero-based place of "ver" in the
// SELECT and of "LastUpdated" in the fields; a column added before it shifts the number. Name,
// fields and statement are copied into the lambda, which outlives this call.
ProviderDef versionedProvider(const QString& name, const QVector<SqlField>& fields, const QString& sql,
                              int verColumn) {
    ProviderDef def;
    def.name = name;
    const QVector<FieldDef> defs = fieldDefs(fields);
    def.open = [defs, sql, verColumn](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        bindParams(s, st, params);
        streamRowsWithVersion(st, defs, verColumn, sink);
    };
    return def;
}

// --- reading ----------------------------------------------------------------------------------------------

ProviderDef ctgGoods() {
    // A Null :id_P gives the top categories, because IS compares Null as a value where "=" would
    // match nothing. Disabled categories appear only when :Disabled is 1; with 0 or Null the
    // second half of the condition decides. A node whose three children are all disabled still
    // reports CldCnt 3, though opening it without the flag shows none.
    return sqlProvider(
        names::provider::dsCtg_Goods,
        {{"id_Ctg_Goods", FieldType::Integer},
         {"id_BaseCtg_Goods", FieldType::Integer},
         {"id_business", FieldType::Integer},
         {"Name", FieldType::String, 255},
         {"ShortName", FieldType::String, 100},
         {"Disabled", FieldType::Boolean, 0, 0},
         {"Cnt", FieldType::Integer},
         {"CldCnt", FieldType::Integer}},
        // One level: the client reads children when a node opens. Counts are structural, whatever the filter
        // hides, because they decide what a category may hold.
        QStringLiteral(
            "SELECT c.id_Ctg_Goods, c.id_BaseCtg_Goods, c.id_business, c.Name, c.ShortName, c.Disabled, "
            "(SELECT COUNT(*) FROM PL_Goods g WHERE g.id_Ctg_Goods = c.id_Ctg_Goods), "
            "(SELECT COUNT(*) FROM PL_ctg_Goods k WHERE k.id_business = c.id_business "
            "AND k.id_BaseCtg_Goods = c.id_Ctg_Goods) "
            "FROM PL_ctg_Goods c WHERE c.id_business = :id_business AND c.id_business IN ") +
            Visible +
            QStringLiteral(" AND c.id_BaseCtg_Goods IS :id_P AND (:Disabled = 1 OR c.Disabled = 0) "
                           "ORDER BY c.NameKey, c.id_Ctg_Goods"));
}

// The path from the top of the tree down to one category, found by climbing from the category to
// its parents. For category 7 under 3 under 1 the depths are 0, 1, 2, and sorting by falling depth
// numbers them 1: category 1, 2: category 3, 3: category 7. The depth limit ends the climb even if
// stored parents form a loop. Only the starting category is tested for visibility, as parents
// belong to the same business.
ProviderDef unGoods() {
    return sqlProvider(
        names::provider::dsUnGoods,
        {{"ID", FieldType::AutoInc}, {"id_Ctg", FieldType::Integer}, {"Name", FieldType::String, 255}},
        QStringLiteral("WITH RECURSIVE path(id, pid, name, depth) AS ("
                       "SELECT id_Ctg_Goods, id_BaseCtg_Goods, Name, 0 FROM PL_ctg_Goods "
                       "WHERE id_Ctg_Goods = :ID AND id_business IN ") +
            Visible +
            QStringLiteral(" UNION ALL SELECT c.id_Ctg_Goods, c.id_BaseCtg_Goods, c.Name, p.depth + 1 "
                           "FROM PL_ctg_Goods c JOIN path p ON c.id_Ctg_Goods = p.pid "
                           "WHERE p.depth < 1000) "
                           "SELECT ROW_NUMBER() OVER (ORDER BY depth DESC), id, name FROM path "
                           "ORDER BY depth DESC"));
}

// The wares of a category, of a whole business, or those awaiting approval, each with its average
// cost. Sums are kept in ten-thousandths, hence the division by 10000: a total quantity of 4 with
// a total sum of 1000000 gives 1000000 / 4 / 10000 = 25. A quantity of zero, below zero or within
// rounding of zero gives a Null price instead of a meaningless quotient.
ProviderDef goods() {
    ProviderDef def;
    def.name = names::provider::dsGoods;
    const QVector<FieldDef> fields = fieldDefs({{"id_Goods", FieldType::AutoInc},
                                                {"id_Ctg_Goods", FieldType::Integer, 0, 0},
                                                {"Name", FieldType::String, 255, 0},
                                                {"ShortName", FieldType::String, 100, 0},
                                                {"BarCode", FieldType::String, 20, 0},
                                                {"Price", FieldType::Float, 0, 0},
                                                {"Disabled", FieldType::Boolean, 0, 0},
                                                {"LastUpdated", FieldType::Bytes, 8},
                                                {"ID_Main", FieldType::Integer, 0, 0}});
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        const Value ctg = paramValue(params, QStringLiteral("@id_Ctg_Goods"));
        // One statement per kind of node, so that each can use its own index.
        QString where;
        // No category means the whole business, and the special id UnverifiedWares means its wares
        // without ID_Main. Any other id is a real category; there the business is an optional
        // extra condition, since the category already settles it.
        if (ctg.isNull())
            where = QStringLiteral("g.id_business = :id_business");
        else if (ctg.toInt() == names::id::UnverifiedWares)
            where = QStringLiteral("g.id_business = :id_business AND g.ID_Main IS NULL");
        else
            where = QStringLiteral("g.id_Ctg_Goods = :id_Ctg_Goods "
                                   "AND (:id_business IS NULL OR g.id_business = :id_business)");
        // The average cost over every place.
        const QString price = QStringLiteral(
            "(SELECT CASE WHEN TOTAL(p.Qty) > 1e-9 THEN TOTAL(p.SummBsn_m4) / TOTAL(p.Qty) / 10000.0 END "
            "FROM v_PostWare p WHERE p.id_Goods = g.id_Goods)");
        Statement st = s.db().prepare(
            QStringLiteral("SELECT g.id_Goods, g.id_Ctg_Goods, g.Name, g.ShortName, g.BarCode, ") + price +
            QStringLiteral(", g.Disabled, g.ver, g.ID_Main FROM PL_Goods g WHERE ") + where +
            QStringLiteral(" AND g.id_business IN ") + Visible +
            QStringLiteral(" AND (:Disabled = 1 OR g.Disabled = 0) ORDER BY g.NameKey, g.id_Goods"));
        // Parameters are bound by name, so the three forms of the condition can share this call
        // although they mention different ones.
        bindParams(s, st, params);
        // The 7 is the zero-based place of g.ver: the computed price stands at 5 and Disabled at
        // 6.
        streamRowsWithVersion(st, fields, 7, sink);
    };
    return def;
}

// One row for each warehouse in which the ware has stock entries, with cost, quantity, value and
// reservations. The stock entries lead the join: a warehouse without reservations gets zeros,
// while one that has reservations but no stock entry is not listed. The ware's business supplies
// the currency and decides whether the user sees anything.
ProviderDef priceListG() {
    ProviderDef def;
    def.name = names::provider::dsPriceList_G;
    const QVector<FieldDef> fields = fieldDefs({{"ID_Warehouse", FieldType::AutoInc},
                                                {"MeasureName", FieldType::String, 50},
                                                {"WarehouseName", FieldType::String, 50},
                                                {"Price", FieldType::Float},
                                                {"TotalAmount", FieldType::Currency},
                                                {"TotalSum", FieldType::Currency},
                                                {"TotalAmountRez", FieldType::Currency},
                                                {"TotalSumRez", FieldType::Currency},
                                                {"TotalAmountSend", FieldType::Currency},
                                                {"Id_Currency", FieldType::Integer}});
    // With a quantity of 2.5 and a sum of 500000, Price is 500000 / 2.5 / 10000 = 20 and
    // TotalAmount is 25000. TotalSum stays 500000 because sums are already in ten-thousandths, so
    // only the quantities are multiplied.
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        // Quantities are floats; the fixed-point fields carry them in ten-thousandths like money. Reserved
        // and issued against reservations per warehouse; the issued amount also fills the "sum" of
        // reservations.
        Statement st = s.db().prepare(
            QStringLiteral(
                "SELECT w.id_Warehouse, m.Name, w.Name, "
                "CASE WHEN p.q > 1e-9 THEN p.s / p.q / 10000.0 END, p.q * 10000.0, p.s, "
                "COALESCE(z.rq, 0) * 10000.0, COALESCE(z.iq, 0) * 10000.0, COALESCE(z.iq, 0) * 10000.0, "
                "b.Id_Currency FROM (SELECT ObjId, TOTAL(Qty) AS q, TOTAL(SummBsn_m4) AS s FROM v_PostWare "
                "WHERE id_Goods = :id_Goods AND ObjKind = 'W' GROUP BY ObjId) p "
                "LEFT JOIN (SELECT id_Warehouse, TOTAL(AmountOperBaseMS) AS rq, TOTAL(AmountOperBaseMS_1) AS "
                "iq "
                "FROM v_Rez WHERE id_Goods = :id_Goods GROUP BY id_Warehouse) z ON z.id_Warehouse = p.ObjId "
                "JOIN WH_WareHouse w ON w.id_Warehouse = p.ObjId "
                "JOIN PL_Goods g ON g.id_Goods = :id_Goods "
                "JOIN Bsn_Business b ON b.id_business = g.id_business "
                "LEFT JOIN PL_Measure m ON m.id_Measure = g.id_Measure WHERE g.id_business IN ") +
            Visible + QStringLiteral(" ORDER BY w.NameKey, w.id_Warehouse"));
        bindParams(s, st, params);
        streamRows(st, fields, sink);
    };
    return def;
}

// The full record of one ware. Price is sent as Null here to fill its field. A ware without a
// measure still gives a row, through the LEFT JOIN, and a ware of a business the user does not see
// gives none. Version column 6 follows Disabled.
ProviderDef goodsProp() {
    return versionedProvider(
        names::provider::dsGoodsProp,
        {{"id_Goods", FieldType::AutoInc},
         {"id_Ctg_Goods", FieldType::Integer, 0, 0},
         {"Name", FieldType::String, 255, 0},
         {"ShortName", FieldType::String, 100, 0},
         {"BarCode", FieldType::String, 20, 0},
         {"Disabled", FieldType::Boolean, 0, 0},
         {"LastUpdated", FieldType::Bytes, 8},
         {"id_Measure", FieldType::Integer, 0, 0},
         {"MeasureName", FieldType::String, 50, 0},
         {"GTD", FieldType::String, 50, 0},
         {"Country", FieldType::String, 255, 0},
         {"DocNomCode", FieldType::String, 50, 0},
         {"DocPriceCode", FieldType::String, 50, 0},
         {"DocArt", FieldType::String, 50, 0},
         {"DocNumber", FieldType::String, 50, 0},
         {"Price", FieldType::Float, 0, 0}},
        QStringLiteral(
            "SELECT g.id_Goods, g.id_Ctg_Goods, g.Name, g.ShortName, g.BarCode, g.Disabled, g.ver, "
            "g.id_Measure, m.Name, g.GTD, g.Country, g.DocNomCode, g.DocPriceCode, g.DocArt, "
            "g.DocNumber, NULL FROM PL_Goods g LEFT JOIN PL_Measure m ON m.id_Measure = g.id_Measure "
            "WHERE g.id_Goods = :id_Goods AND g.id_business IN ") +
            Visible,
        6);
}

// The record of one category with the names of its business, currency and parent. The parent and
// the currency are joined with LEFT JOIN, so a top category, or one in a business without a
// currency, still yields its row. Version column 4 follows Disabled.
ProviderDef ctgGoodsProp() {
    return versionedProvider(
        names::provider::dsCtgGoodsProp,
        {{"id_Ctg_Goods", FieldType::AutoInc},
         {"id_business", FieldType::Integer, 0, 0},
         {"id_BaseCtg_Goods", FieldType::Integer, 0, 0},
         {"Disabled", FieldType::Boolean, 0, 0},
         {"LastUpdated", FieldType::Bytes, 8},
         {"BusinessName", FieldType::String, 50, 0},
         {"CurrencyName", FieldType::String, 30, 0},
         {"ParentName", FieldType::String, 50, 0},
         {"Name", FieldType::String, 255, 0},
         {"ShortName", FieldType::String, 100, 0},
         {"ID_Main", FieldType::Integer, 0, 0}},
        QStringLiteral("SELECT c.id_Ctg_Goods, c.id_business, c.id_BaseCtg_Goods, c.Disabled, c.ver, b.Name, "
                       "cur.Name, p.Name, c.Name, c.ShortName, c.ID_Main FROM PL_ctg_Goods c "
                       "JOIN Bsn_Business b ON b.id_business = c.id_business "
                       "LEFT JOIN Crn_Currency cur ON cur.Id_Currency = b.Id_Currency "
                       "LEFT JOIN PL_ctg_Goods p ON p.id_Ctg_Goods = c.id_BaseCtg_Goods "
                       "WHERE c.id_Ctg_Goods = :id_Ctg AND c.id_business IN ") +
            Visible,
        4);
}

// A Null :id_Ctg searches the whole business; a given one matches only wares directly in that
// category, not those further down. Disabled wares are found too, as nothing filters them out.
ProviderDef findGoodsProvider() {
    // A piece of the name anywhere, without regard to case; the business index carries the folded names,
    // so the scan never reads a table row that does not match.
    return sqlProvider(
        names::provider::dsFindGoods,
        {{"ID", FieldType::AutoInc},
         {"Name", FieldType::String, 255},
         {"ShortName", FieldType::String, 100},
         {"BarCode", FieldType::String, 20},
         {"CatName", FieldType::String, 255}},
        QStringLiteral("SELECT g.id_Goods, g.Name, g.ShortName, g.BarCode, c.Name FROM PL_Goods g "
                       "LEFT JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
                       "WHERE g.id_business = :id_business AND g.id_business IN ") +
            Visible +
            QStringLiteral(" AND (:id_Ctg IS NULL OR g.id_Ctg_Goods = :id_Ctg) "
                           "AND instr(g.NameKey, fold(:Name)) > 0 ORDER BY g.NameKey, g.id_Goods"));
}

// Searches all levels of the business's tree at once, disabled categories included, and returns a
// flat list without parents.
ProviderDef findCtgWare() {
    return sqlProvider(
        names::provider::dsFind_Ctg_Ware,
        {{"ID", FieldType::Integer}, {"Name", FieldType::String, 255}, {"ShortName", FieldType::String, 100}},
        QStringLiteral("SELECT c.id_Ctg_Goods, c.Name, c.ShortName FROM PL_ctg_Goods c "
                       "WHERE c.id_business = :id_business AND c.id_business IN ") +
            Visible +
            QStringLiteral(" AND instr(c.NameKey, fold(:Name)) > 0 ORDER BY c.NameKey, c.id_Ctg_Goods"));
}

// The parameter :ID is the category, while the "Id" sent back is the ware. Only wares directly in
// that category are listed, disabled ones as well.
ProviderDef ctgGetGoods() {
    return sqlProvider(names::provider::dsCtg_GetGoods,
                       {{"Id", FieldType::AutoInc}, {"Name", FieldType::String, 255}},
                       QStringLiteral("SELECT g.id_Goods, g.Name FROM PL_Goods g WHERE g.id_Ctg_Goods = :ID "
                                      "AND g.id_business IN ") +
                           Visible + QStringLiteral(" ORDER BY g.NameKey, g.id_Goods"));
}

// --- checks shared by the writes ---------------------------------------------------------------------------

struct CategoryRow {
    qint64 id = 0;
    qint64 business = 0;
    // Null for a category at the top of the tree.
    Value parent;
};

// The common entry for a category id sent by a client. A Null id, an unknown id and a category of
// a business the user does not see all give an empty result, so callers treat the three alike. The
// business in the result comes from the stored row and not from the client.
std::optional<CategoryRow> categoryOf(Session& s, const Value& id) {
    if (id.isNull())
        return std::nullopt;
    const QVector<Row> rows = s.db().query(
        QStringLiteral(
            "SELECT id_Ctg_Goods, id_business, id_BaseCtg_Goods FROM PL_ctg_Goods WHERE id_Ctg_Goods = ?"),
        {id.toInt()});
    if (rows.isEmpty() || !RightsGuard::seesBusiness(s, rows.first()[1]))
        return std::nullopt;
    return CategoryRow{rows.first()[0].toInt(), rows.first()[1].toInt(), rows.first()[2]};
}

// Together with hasWares this keeps the rule that a category holds either wares or child
// categories: checkWare refuses a category with children, and validParent refuses a parent with
// wares. Disabled children count as well.
bool hasChildCategories(Database& db, qint64 category) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_BaseCtg_Goods = ?"),
                     {category})
               .toInt() > 0;
}

// Counts disabled wares too, so hiding a category's wares does not turn it into a possible parent.
bool hasWares(Database& db, qint64 category) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PL_Goods WHERE id_Ctg_Goods = ?"), {category})
               .toInt() > 0;
}

// Ware names are unique in the whole business, whatever the category, and are compared by folded
// key. self is the ware being edited, which must not clash with itself. For a new ware it is Null,
// and "id_Goods IS NOT NULL" then holds for every row; with "<>" a Null would match no row and let
// each duplicate through.
bool wareNameTaken(Database& db, qint64 business, const QString& name, const Value& self) {
    return db.scalar(
                 QStringLiteral("SELECT COUNT(*) FROM PL_Goods WHERE id_business = ? AND NameKey = fold(?) "
                                "AND id_Goods IS NOT ?"),
                 {business, name, self.isNull() ? Value() : Value(self.toInt())})
               .toInt() > 0;
}

// Category names need to be unique only among siblings, so "Other" may stand under two different
// parents. IS lets a Null parent match the top categories, which are siblings of each other. self
// works as in wareNameTaken.
bool ctgNameTaken(Database& db, qint64 business, const Value& parent, const QString& name,
                  const Value& self) {
    return db.scalar(
                 QStringLiteral("SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_business = ? "
                                "AND id_BaseCtg_Goods IS ? AND NameKey = fold(?) AND id_Ctg_Goods IS NOT ?"),
                 {business, parent.isNull() ? Value() : Value(parent.toInt()), name,
                  self.isNull() ? Value() : Value(self.toInt())})
               .toInt() > 0;
}

// The values of "WareAdd" after its first argument (category .. "DocNumber"), checked and ready to store.
struct WareValues {
    qint64 category = 0;
    qint64 business = 0;
    // After checkWare only name is sure to have a value among the texts; measure is Null when the
    // ware has none.
    Value name, shortName, code, disabled, measure, gtd, country, nomCode, priceCode, art, number;
};

// Reads twelve values from v[0] to v[11], so the caller must pass a pointer with that many behind
// it; the fixed argument counts of WareAdd and WareEdit see to that. self is the ware being
// edited, or Null for a new one, and is left out of the uniqueness checks. An empty result means
// refused, which both callers turn into -1.
std::optional<WareValues> checkWare(Session& s, const Value* v, const Value& self) {
    // The category column is NOT NULL: a ware without a category cannot be stored.
    const std::optional<CategoryRow> ctg = categoryOf(s, v[0]);
    if (!ctg)
        return std::nullopt;
    Database& db = s.db();
    // Wares go into leaf categories only; validParent guards the same rule from the other side.
    if (hasChildCategories(db, ctg->id))
        return std::nullopt;
    WareValues w;
    w.category = ctg->id;
    // The ware's business is taken from its category, so the checks below and the INSERT cannot
    // disagree about it.
    w.business = ctg->business;
    w.name = arg::textOrNull(v[1], 255);
    if (w.name.isNull() || wareNameTaken(db, w.business, w.name.toString(), self))
        return std::nullopt;
    w.shortName = arg::textOrNull(v[2], 100);
    w.code = arg::textOrNull(v[3], 20);
    // A code may occur once in a business, but the same code in another business is no clash.
    // Unlike the name it is compared as written, without folding. Any number of wares may have no
    // code.
    if (!w.code.isNull() &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM PL_Goods WHERE id_business = ? AND BarCode = ? "
                                 "AND id_Goods IS NOT ?"),
                  {w.business, w.code, self.isNull() ? Value() : Value(self.toInt())})
                .toInt() > 0)
        return std::nullopt;
    w.disabled = Value(v[4].toBool());
    if (!v[5].isNull() &&
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM PL_Measure WHERE id_Measure = ?"), {v[5].toInt()})
                .toInt() == 0)
        return std::nullopt;
    // A measure with no business links is open to all. One linked to businesses 2 and 3 is fine
    // for a ware of business 2, but for a ware of business 5 the next check throws a message for
    // the user, where the other refusals just give an empty result.
    w.measure = v[5].isNull() ? Value() : Value(v[5].toInt());
    // The picker offers the measures of the ware's business and those of no business, nothing else.
    if (!w.measure.isNull() &&
        db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM PL_MeasureBsn WHERE id_Measure = ?1) AND NOT "
                                 "EXISTS (SELECT 1 FROM PL_MeasureBsn WHERE id_Measure = ?1 AND "
                                 "id_business = ?2)"),
                  {w.measure, w.business})
                .toInt() != 0)
        throw ServerFault(QStringLiteral("Единица измерения с кодом %1 не используется в бизнесе товара")
                              .arg(w.measure.toInt()));
    w.gtd = arg::textOrNull(v[6], 50);
    w.country = arg::textOrNull(v[7], 255);
    w.nomCode = arg::textOrNull(v[8], 50);
    w.priceCode = arg::textOrNull(v[9], 50);
    w.art = arg::textOrNull(v[10], 50);
    w.number = arg::textOrNull(v[11], 50);
    return w;
}

// (var 0, var category, var name, var short name, var code, var disabled, var measure, var "GTD", var
// "Country", var "DocNomCode", var "DocPriceCode", var "DocArt", var "DocNumber"): the new id, -1 when
// refused.
Value wareAdd(Session& s, QVector<Value>& a) {
    // The offset of 1 skips the unused first argument, so v[0] in checkWare is the category. The
    // Null self says that there is no stored ware to leave out of the comparisons.
    const std::optional<WareValues> w = checkWare(s, a.constData() + 1, Value());
    if (!w)
        return Value(-1);
    Database& db = s.db();
    // The name is bound twice, once as written and once through fold for NameKey. The two columns
    // must be written together, or search and the uniqueness check would work on an outdated name.
    db.execute(
        QStringLiteral("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, ShortName, BarCode, "
                       "id_Measure, GTD, Country, DocNomCode, DocPriceCode, DocArt, DocNumber, Disabled) "
                       "VALUES (?, ?, ?, fold(?), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {w->business, w->category, w->name, w->name, w->shortName, w->code, w->measure, w->gtd, w->country,
         w->nomCode, w->priceCode, w->art, w->number, w->disabled});
    // Until ID_Main is set, the ware shows up in the dsGoods list under UnverifiedWares. Setting
    // it to the ware's own id is what marks it approved, and that needs the id the INSERT has just
    // given.
    const qint64 id = db.lastInsertId();
    // A holder of the approval right needs no one to approve his wares.
    if (RightsGuard::requireRight(s, {ApprovalRight}, w->business))
        db.execute(QStringLiteral("UPDATE PL_Goods SET ID_Main = id_Goods WHERE id_Goods = ?"), {id});
    return Value(id);
}

// (var 0, var ware id, then the twelve values of "WareAdd"): 1 when stored, -1 when refused.
Value wareEdit(Session& s, QVector<Value>& a) {
    // The business of the ware as stored, to be compared with that of the requested category
    // below.
    const Value bsn =
        RightsGuard::businessOf(s, QStringLiteral("PL_Goods"), QStringLiteral("id_Goods"), a[1]);
    if (bsn.isNull())
        return Value(-1);
    // Here two arguments come before the twelve values. Passing the ware's own id as self lets it
    // keep its name and code without clashing with itself.
    const std::optional<WareValues> w = checkWare(s, a.constData() + 2, a[1]);
    // A ware moves between categories of its own business only.
    if (!w || w->business != bsn.toInt())
        return Value(-1);
    // Neither id_business nor ID_Main is written, so an edit leaves the ware in its business and
    // its approval state unchanged. Raising ver gives the lists a new LastUpdated value for the
    // row.
    s.db().execute(
        QStringLiteral("UPDATE PL_Goods SET id_Ctg_Goods = ?, Name = ?, NameKey = fold(?), ShortName = ?, "
                       "BarCode = ?, id_Measure = ?, GTD = ?, Country = ?, DocNomCode = ?, "
                       "DocPriceCode = ?, DocArt = ?, DocNumber = ?, Disabled = ?, ver = ver + 1 "
                       "WHERE id_Goods = ?"),
        {w->category, w->name, w->name, w->shortName, w->code, w->measure, w->gtd, w->country, w->nomCode,
         w->priceCode, w->art, w->number, w->disabled, a[1].toInt()});
    return Value(1);
}

// (var 1 or 0, var category, name, var ware id): -1 when another ware of the business has the name, else 1.
Value checkWareName(Session& s, QVector<Value>& a) {
    // The business comes from the category if the user can see one with that id, otherwise from
    // the ware being edited. The first argument is not read.
    Value bsn;
    if (const std::optional<CategoryRow> ctg = categoryOf(s, a[1]))
        bsn = ctg->business;
    else if (!a[3].isNull())
        bsn = RightsGuard::businessOf(s, QStringLiteral("PL_Goods"), QStringLiteral("id_Goods"), a[3]);
    // With no business to search, the name is reported as free. The answer is only a hint: wareAdd
    // and wareEdit repeat the test before they store anything.
    if (bsn.isNull() || !RightsGuard::seesBusiness(s, bsn))
        return Value(1);
    return Value(wareNameTaken(s.db(), bsn.toInt(), a[2].toString(), a[3]) ? -1 : 1);
}

// The "/" separates categories in paths shown elsewhere.
bool validCategoryName(const Value& name) {
    // A name of blanks alone is refused as empty, and a "/" is refused wherever it stands, since
    // "A/B" in a path would read as two categories.
    const QString t = name.toString().trimmed();
    return !t.isEmpty() && !t.contains(QLatin1Char('/'));
}

// A parent must be a category of the business that holds no wares, and not the category itself or one
// below it.
bool validParent(Session& s, qint64 business, const Value& parent, const Value& self) {
    // A Null parent puts the category at the top of the tree, which is always allowed.
    if (parent.isNull())
        return true;
    const std::optional<CategoryRow> p = categoryOf(s, parent);
    if (!p || p->business != business || hasWares(s.db(), p->id))
        return false;
    // A category that does not exist yet has nothing below it, so it cannot close a loop and the
    // climb is skipped.
    if (self.isNull())
        return true;
    // Climbs from the wanted parent to the top, looking for the category itself. With 7 under 3
    // under 1, moving 1 under 7 visits 7, 3 and then 1, which is the category being moved, and is
    // refused. The first step already catches a category named as its own parent. The depth limit
    // ends the climb should the stored parents form a loop.
    Value up = parent;
    for (int depth = 0; !up.isNull() && depth < 1000; ++depth) {
        if (up.toInt() == self.toInt())
            return false;
        up = s.db().scalar(QStringLiteral("SELECT id_BaseCtg_Goods FROM PL_ctg_Goods WHERE id_Ctg_Goods = ?"),
                           {up.toInt()});
    }
    return true;
}

// (business, parent id, name, short name, disabled): the new category id, -1 when refused.
Value ctgAdd(Session& s, QVector<Value>& a) {
    if (a[0].isNull())
        return Value(-1);
    const qint64 business = a[0].toInt();
    // Brought to Null or a plain number once, so that the parent check, the name check and the
    // INSERT all work on the same value.
    const Value parent = a[1].isNull() ? Value() : Value(a[1].toInt());
    if (!validCategoryName(a[2]) || !validParent(s, business, parent, Value()))
        return Value(-1);
    const Value name = arg::textOrNull(a[2], 255);
    // Has to follow the parent check, since the name is compared only with the children of that
    // parent.
    if (ctgNameTaken(s.db(), business, parent, name.toString(), Value()))
        return Value(-1);
    Database& db = s.db();
    db.execute(
        QStringLiteral("INSERT INTO PL_ctg_Goods (id_business, id_BaseCtg_Goods, Name, NameKey, ShortName, "
                       "Disabled) VALUES (?, ?, ?, fold(?), ?, ?)"),
        {business, parent, name, name, arg::textOrNull(a[3], 100), Value(a[4].toBool())});
    const qint64 id = db.lastInsertId();
    // As with a new ware, the category is approved at once by pointing ID_Main at itself if the
    // user holds the approval right in this business; otherwise it stays Null.
    if (RightsGuard::requireRight(s, {ApprovalRight}, business))
        db.execute(QStringLiteral("UPDATE PL_ctg_Goods SET ID_Main = id_Ctg_Goods WHERE id_Ctg_Goods = ?"),
                   {id});
    return Value(id);
}

// (category id, business, parent id, name, short name, disabled): 1 when stored, -1 when refused.
Value ctgEdit(Session& s, QVector<Value>& a) {
    const std::optional<CategoryRow> ctg = categoryOf(s, a[0]);
    // The business is sent along but cannot be changed: it must equal the stored one. Moving a
    // category elsewhere would leave its wares and children behind in the old business.
    if (!ctg || a[1].isNull() || a[1].toInt() != ctg->business)
        return Value(-1);
    const Value parent = a[2].isNull() ? Value() : Value(a[2].toInt());
    // Passing the category's own id makes validParent look for loops, which ctgAdd does not need.
    if (!validCategoryName(a[3]) || !validParent(s, ctg->business, parent, Value(ctg->id)))
        return Value(-1);
    const Value name = arg::textOrNull(a[3], 255);
    if (ctgNameTaken(s.db(), ctg->business, parent, name.toString(), Value(ctg->id)))
        return Value(-1);
    // Only the link to the parent changes when a category is moved; its wares and children refer
    // to it by id and come along without being touched. ID_Main is left alone, so the approval
    // state stays.
    s.db().execute(
        QStringLiteral("UPDATE PL_ctg_Goods SET id_BaseCtg_Goods = ?, Name = ?, NameKey = fold(?), "
                       "ShortName = ?, Disabled = ?, ver = ver + 1 WHERE id_Ctg_Goods = ?"),
        {parent, name, name, arg::textOrNull(a[4], 100), Value(a[5].toBool()), ctg->id});
    return Value(1);
}

// (var 1, business, parent id, name, var category id): -1 when a sibling has the name, else 1.
Value checkCtgName(Session& s, QVector<Value>& a) {
    // A missing business or one the user does not see answers "free" and so tells nothing about
    // the names there. ctgAdd and ctgEdit make the same comparison again when storing.
    if (a[1].isNull() || !RightsGuard::seesBusiness(s, a[1]))
        return Value(1);
    return Value(ctgNameTaken(s.db(), a[1].toInt(), a[2], a[3].toString(), a[4]) ? -1 : 1);
}

// (var ware id): 1 when deleted; -1 while it has stock anywhere or anything still refers to it.
Value goodsDel(Session& s, QVector<Value>& a) {
    const Value bsn =
        RightsGuard::businessOf(s, QStringLiteral("PL_Goods"), QStringLiteral("id_Goods"), a[0]);
    if (bsn.isNull())
        return Value(-1);
    Database& db = s.db();
    const qint64 id = a[0].toInt();
    const WareStock stock = WareFamily::stockOf(db, id, Value(), bsn.toInt(), DateTime::now().ms);
    // The absolute value makes a negative stock block the deletion as well: 0.004 passes as
    // rounding, while 0.01 and -2 are both refused.
    if (std::abs(stock.amount) > StockTolerance)
        return Value(-1);
    // Every table of every subsystem that names a ware, read from the schema.
    if (!References::to(db, QStringLiteral("PL_Goods"), id).isEmpty())
        return Value(-1);
    db.execute(QStringLiteral("DELETE FROM PL_Goods WHERE id_Goods = ?"), {id});
    return Value(1);
}

// (var category id): 1 when deleted; -1 while it holds wares or child categories or anything refers to it.
Value ctgDel(Session& s, QVector<Value>& a) {
    const std::optional<CategoryRow> ctg = categoryOf(s, a[0]);
    // Neither hasWares nor hasChildCategories is called here. Wares and child categories are rows
    // that refer to the category, so the refusal for them rests on the reference check reporting
    // them.
    if (!ctg || !References::to(s.db(), QStringLiteral("PL_ctg_Goods"), ctg->id).isEmpty())
        return Value(-1);
    s.db().execute(QStringLiteral("DELETE FROM PL_ctg_Goods WHERE id_Ctg_Goods = ?"), {ctg->id});
    return Value(1);
}

// A ware's column when its business is open to the user; Null otherwise.
QVector<Row> visibleWare(Session& s, const Value& id, const QString& columns) {
    // Returns no rows for a Null id, an unknown ware or a business the user does not see. In the
    // row found, index 0 is the business needed for that test, and the requested columns start at
    // index 1. The text in columns becomes part of the statement, so it must be a constant from
    // this code and not a client value. The joined PL_Measure is there for callers that ask for
    // m.Name.
    if (id.isNull())
        return {};
    QVector<Row> rows = s.db().query(QStringLiteral("SELECT g.id_business, %1 FROM PL_Goods g "
                                                    "LEFT JOIN PL_Measure m ON m.id_Measure = g.id_Measure "
                                                    "WHERE g.id_Goods = ?")
                                         .arg(columns),
                                     {id.toInt()});
    if (rows.isEmpty() || !RightsGuard::seesBusiness(s, rows.first()[0]))
        return {};
    return rows;
}

} // namespace

// Every method has equal minArgs and maxArgs, and the handlers rely on it: they index their
// arguments without testing the count. The positions given to BusinessOf and withRef refer to the
// same argument list, so adding or moving an argument means changing them along with the handler.
void WareCatalogFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(ctgGoods());
    reg.addProvider(unGoods());
    reg.addProvider(goods());
    reg.addProvider(priceListG());
    reg.addProvider(goodsProp());
    reg.addProvider(ctgGoodsProp());
    reg.addProvider(findGoodsProvider());
    reg.addProvider(findCtgWare());
    reg.addProvider(ctgGetGoods());

    const QString goodsTable = QStringLiteral("PL_Goods"), goodsKey = QStringLiteral("id_Goods");
    const QString ctgTable = QStringLiteral("PL_ctg_Goods"), ctgKey = QStringLiteral("id_Ctg_Goods");
    const QString bsn = QStringLiteral("id_business");
    const QString measureTable = QStringLiteral("PL_Measure"), measureKey = QStringLiteral("id_Measure");
    const QString measure = QStringLiteral("Единица измерения");
    const QString category = QStringLiteral("Категория товаров");
    // The same -1 that the write handlers return, so a missing right looks to the client like any
    // other refusal.
    const Value failed(-1);
    // A new ware belongs to its category's business.
    reg.addMethod({.name = names::method::WareAdd,
                   .minArgs = 13,
                   .maxArgs = 13,
                   .handler = wareAdd,
                   .access = Access::write({WareRight}, BusinessOf::row(1, ctgTable, ctgKey))
                                 .refusedWith(failed)
                                 .withRef(6, measureTable, measureKey, measure)});
    // The right is needed in the business where the ware is stored, found through argument 1, and
    // not in that of the category sent. Category and measure stand at 2 and 7, one place further
    // than in WareAdd, because the ware id comes before them.
    reg.addMethod({.name = names::method::WareEdit,
                   .minArgs = 14,
                   .maxArgs = 14,
                   .handler = wareEdit,
                   .access = Access::write({WareRight}, BusinessOf::row(1, goodsTable, goodsKey))
                                 .refusedWith(failed)
                                 .withRef(2, ctgTable, ctgKey, category, bsn, true)
                                 .withRef(7, measureTable, measureKey, measure)});
    // Open to readers, because it changes nothing; the handler itself tests that the user sees the
    // business.
    reg.addMethod({.name = names::method::UN_Check_Ware,
                   .minArgs = 4,
                   .maxArgs = 4,
                   .handler = checkWareName,
                   .access = Access::read()});
    // No category row exists yet that could name the business, so it is taken from argument 0;
    // validParent then insists that the parent belongs to it.
    reg.addMethod({.name = names::method::Ctg_GoodsAdd,
                   .minArgs = 5,
                   .maxArgs = 5,
                   .handler = ctgAdd,
                   .access = Access::write({WareRight}, BusinessOf::arg(0))
                                 .refusedWith(failed)
                                 .withRef(1, ctgTable, ctgKey, category, bsn, true)});
    // The business comes from the stored category and not from argument 1, which ctgEdit merely
    // compares with it.
    reg.addMethod({.name = names::method::Ctg_GoodsEdit,
                   .minArgs = 6,
                   .maxArgs = 6,
                   .handler = ctgEdit,
                   .access = Access::write({WareRight}, BusinessOf::row(0, ctgTable, ctgKey))
                                 .refusedWith(failed)
                                 .withRef(2, ctgTable, ctgKey, category, bsn, true)});
    reg.addMethod({.name = names::method::UN_Check_Ctg_Ware,
                   .minArgs = 5,
                   .maxArgs = 5,
                   .handler = checkCtgName,
                   .access = Access::read()});
    reg.addMethod(
        {.name = names::method::PL_GoodsDel,
         .minArgs = 1,
         .maxArgs = 1,
         .handler = goodsDel,
         .access = Access::write({WareRight}, BusinessOf::row(0, goodsTable, goodsKey)).refusedWith(failed)});
    reg.addMethod(
        {.name = names::method::PL_Ctg_GoodsDel,
         .minArgs = 1,
         .maxArgs = 1,
         .handler = ctgDel,
         .access = Access::write({WareRight}, BusinessOf::row(0, ctgTable, ctgKey)).refusedWith(failed)});

    // (var code): the id of the ware with that code in the user's businesses, -1 when none.
    reg.addMethod({.name = names::method::CheckGoods,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           const QString code = a[0].toString().trimmed();
                           // A blank code is answered before the query, so wares stored without a
                           // code cannot come into question.
                           if (code.isEmpty())
                               return Value(-1);
                           // Codes are unique only within a business, so a user of several
                           // businesses may have two wares with the same code; the lowest id wins,
                           // which keeps the answer the same from call to call. Disabled wares are
                           // found too.
                           const Value id =
                               s.db().scalar(QStringLiteral("SELECT id_Goods FROM PL_Goods WHERE BarCode = ? "
                                                            "AND id_business IN (SELECT id_business FROM "
                                                            "v_UserBsn WHERE id_User = ?) "
                                                            "ORDER BY id_Goods LIMIT 1"),
                                             {code, s.userId()});
                           return id.isNull() ? Value(-1) : Value(id.toInt());
                       },
                   .access = Access::read()});
    // (var ware id): its category, -1 when there is no such ware.
    reg.addMethod({.name = names::method::UN_Sel_PL_GoodsCtg,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           // The category is at index 1, behind the business that visibleWare puts
                           // first.
                           const QVector<Row> w = visibleWare(s, a[0], QStringLiteral("g.id_Ctg_Goods"));
                           return w.isEmpty() ? Value(-1) : Value(w.first()[1].toInt());
                       },
                   .access = Access::read()});
    // (var ware id): its business, -1 when there is no such ware.
    reg.addMethod({.name = names::method::UNSel_PL_GoodsInf,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           // The business is asked for a second time, so that the answer stands at
                           // index 1 as for any other column.
                           const QVector<Row> w = visibleWare(s, a[0], QStringLiteral("g.id_business"));
                           return w.isEmpty() ? Value(-1) : Value(w.first()[1].toInt());
                       },
                   .access = Access::read()});
    // (0, var category id, var name): True and the name when the category exists.
    reg.addMethod({.name = names::method::CtgByID,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           // categoryOf serves as the test for existence and visibility, so the
                           // name is read only for a category the user may see. On False the name
                           // argument stays as it was sent.
                           if (!categoryOf(s, a[1]))
                               return Value(false);
                           a[2] = s.db().scalar(
                               QStringLiteral("SELECT Name FROM PL_ctg_Goods WHERE id_Ctg_Goods = ?"),
                               {a[1].toInt()});
                           return Value(true);
                       },
                   .access = Access::read()});
    // (ware id, var measure id, var measure name): 1 when the ware has a measure.
    reg.addMethod({.name = names::method::PL_WareMeasureGet,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           const QVector<Row> w =
                               visibleWare(s, a[0], QStringLiteral("g.id_Measure, m.Name"));
                           // An unseen ware and a ware without a measure both answer 0, and the
                           // two var arguments then keep what the caller sent.
                           if (w.isEmpty() || w.first()[1].isNull())
                               return Value(0);
                           a[1] = w.first()[1];
                           a[2] = w.first()[2];
                           return Value(1);
                       },
                   .access = Access::read()});
    // (ware id, var name, var short name): 1 when found.
    reg.addMethod({.name = names::method::PL_WareNameGet,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           // The answer is 1 even when the ware has no short name; the third
                           // argument is then Null.
                           const QVector<Row> w = visibleWare(s, a[0], QStringLiteral("g.Name, g.ShortName"));
                           if (w.isEmpty())
                               return Value(0);
                           a[1] = w.first()[1];
                           a[2] = w.first()[2];
                           return Value(1);
                       },
                   .access = Access::read()});
}

} // namespace ravel::server
