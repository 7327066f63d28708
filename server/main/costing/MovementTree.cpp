/*
 * Arranges per-ware movement figures into a tree of categories and turns its nodes into rows.
 * build selects the wares, loads the categories of their businesses, adds each ware's figures to
 * the categories above it and then writes the tree out depth first, sorted by name. The row
 * functions work on one finished node at a time and depend on the column order of their field
 * lists. A node with a ware of 0 is a category, which decides the columns left Null.
 */
#include "server/main/costing/MovementTree.h"

#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"

#include <algorithm>
#include <functional>

namespace ravel::server {

namespace {

// A category while the tree is being built. fig and rez cover the wares here and in all
// subcategories, while wares holds just the direct ones. shown is set when a ware lies somewhere
// below, so categories without one are left out.
struct MovCategory {
    qint64 parent = 0;
    QString name;
    qint64 business = 0;
    MovFigures fig;
    RezFigures rez;
    bool hasRez = false;
    bool shown = false;
    QVector<qint64> subcategories;
    QVector<MovNode> wares;
};

Value movFloat(double v) {
    return Value(v);
}

// Sums are kept as whole ten-thousandths and become fractional only in the row: 125000 gives 12.5.
Value movSum(qint64 m4) {
    return Value(static_cast<double>(m4) / 10000.0);
}

// An id of 0 means none inside the tree and is sent as Null.
Value movId(qint64 id) {
    return id == 0 ? Value() : Value(id);
}

// The closing average cost of one base unit; none without stock.
Value movAvgPrice(const MovNode& n) {
    if (n.ware == 0 || n.fig.qty() <= StockEpsilon)
        return Value();
    // A closing sum of 1250000 is 125 in money; over a quantity of 50 that is an average of 2.5.
    return Value(static_cast<double>(n.fig.sum_m4()) / 10000.0 / n.fig.qty());
}

// Free stock after what reservations still hold: closing less (reserved - issued). Only for a ware with
// reservations, so that the warning colour never marks a ware that has none.
Value movAmountDelta(const MovNode& n) {
    if (n.ware == 0 || !n.hasRez)
        return Value();
    // With a closing stock of 10, 6 reserved and 2 of them issued, 4 are still held and the result
    // is 6.
    return Value(n.fig.qty() - (n.rez.reserved - n.rez.issued));
}

// Letter case counts only between names that are otherwise equal, so "Bolt" and "bolt" stand
// together but still have a fixed order.
bool movNameLess(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

} // namespace

QVector<MovNode> MovementTree::build(Database& db, const QHash<qint64, MovFigures>& byWare,
                                     const QHash<qint64, RezFigures>& rez, bool showNull) {
    // A ware is listed if it has figures other than zero, if it has a reservation, or if showNull
    // asks for the idle ones too. The second loop adds reserved wares that had no movement entry
    // at all.
    QSet<qint64> goods;
    for (auto it = byWare.cbegin(); it != byWare.cend(); ++it)
        if (showNull || !it.value().isZero() || rez.contains(it.key()))
            goods.insert(it.key());
    for (auto it = rez.cbegin(); it != rez.cend(); ++it)
        goods.insert(it.key());

    // The wares with their business's currency, then the categories of those businesses.
    Statement ware = db.prepare(QStringLiteral(
        "SELECT g.id_business, g.id_Ctg_Goods, g.Name, g.id_Measure, COALESCE(m.ShortName, m.Name), "
        "b.Id_Currency, c.Name FROM PL_Goods g JOIN Bsn_Business b ON b.id_business = g.id_business "
        "LEFT JOIN PL_Measure m ON m.id_Measure = g.id_Measure "
        "LEFT JOIN Crn_Currency c ON c.Id_Currency = b.Id_Currency WHERE g.id_Goods = ?"));
    QHash<qint64, MovCategory> categories;
    QHash<qint64, QPair<qint64, QString>> currencies; // business -> its currency
    QVector<MovNode> loose;                           // wares of no known category
    QSet<qint64> businesses;
    for (qint64 id : goods) {
        ware.reset();
        ware.bind(1, Value(id));
        // A ware without its own row or its business's row is left out, since the query joins
        // both.
        if (!ware.step())
            continue;
        MovNode n;
        n.ware = id;
        // A ware known only from reservations has no entry here and receives default figures.
        n.fig = byWare.value(id);
        n.name = ware.column(2).toString();
        n.measure = ware.isNull(3) ? 0 : ware.columnInt(3);
        n.measureName = ware.column(4).toString();
        n.currency = ware.isNull(5) ? 0 : ware.columnInt(5);
        n.currencyName = ware.column(6).toString();
        const auto r = rez.constFind(id);
        n.hasRez = r != rez.cend();
        if (n.hasRez)
            n.rez = *r;
        const qint64 business = ware.columnInt(0);
        currencies.insert(business, {n.currency, n.currencyName});
        n.parent = ware.isNull(1) ? 0 : ware.columnInt(1);
        // The categories of a business are loaded once, when its first ware turns up. This must
        // happen before the ware is placed below, or its category would not be found.
        if (!businesses.contains(business)) {
            businesses.insert(business);
            Statement ctg = db.prepare(QStringLiteral(
                "SELECT id_Ctg_Goods, id_BaseCtg_Goods, Name FROM PL_ctg_Goods WHERE id_business = ?"));
            ctg.bind(1, Value(business));
            while (ctg.step()) {
                MovCategory& c = categories[ctg.columnInt(0)];
                c.parent = ctg.isNull(1) ? 0 : ctg.columnInt(1);
                c.name = ctg.column(2).toString();
                c.business = business;
            }
        }
        if (categories.contains(n.parent))
            categories[n.parent].wares.append(n);
        else {
            // The parent is cleared because that category will get no row, and the ware would
            // otherwise point to a missing one.
            n.parent = 0;
            loose.append(n);
        }
    }

    // Each ware's figures go up its category's ancestors; a cycle in a damaged tree stops at its start.
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        for (const MovNode& n : it->wares) {
            QSet<qint64> seen;
            // Starts at the ware's own category, so a quantity of 5 in C, under B, under A, adds 5
            // to each of the three. The contains test also ensures that the indexing finds an
            // existing key; inserting a new one could invalidate the iterator of the outer loop.
            for (qint64 c = it.key(); c != 0 && categories.contains(c) && !seen.contains(c);
                 c = categories[c].parent) {
                seen.insert(c);
                MovCategory& up = categories[c];
                up.fig += n.fig;
                up.shown = true;
                if (n.hasRez) {
                    up.hasRez = true;
                    up.rez.reserved += n.rez.reserved;
                    up.rez.issued += n.rez.issued;
                }
            }
        }
    }
    QVector<qint64> roots;
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        if (!it->shown)
            continue;
        // A category becomes a root if it has no parent, names a parent that was not loaded, or
        // names itself.
        if (it->parent != 0 && categories.contains(it->parent) && it->parent != it.key())
            categories[it->parent].subcategories.append(it.key());
        else
            roots.append(it.key());
    }
    const auto byName = [&](qint64 a, qint64 b) {
        return movNameLess(categories[a].name, categories[b].name);
    };
    const auto wareByName = [](const MovNode& a, const MovNode& b) { return movNameLess(a.name, b.name); };

    QVector<MovNode> out;
    QSet<qint64> emitted;
    // Writes a category, then its subcategories with their contents, then its own wares, so a
    // parent row always precedes its children. The parent is passed in and not read from the
    // category, which gives a root 0 even if it names a parent that was not loaded. std::function
    // is needed because the lambda calls itself.
    std::function<void(qint64, qint64)> emitCategory = [&](qint64 id, qint64 parent) {
        if (emitted.contains(id))
            return;
        emitted.insert(id);
        // This reference is held across the recursive calls; it stays valid because they look up
        // existing keys and insert none.
        MovCategory& c = categories[id];
        MovNode n;
        n.category = id;
        n.parent = parent;
        n.name = c.name;
        n.fig = c.fig;
        n.hasRez = c.hasRez;
        n.rez = c.rez;
        // A category has no currency of its own and takes that of its business, stored when a ware
        // of that business was read.
        const auto cur = currencies.value(c.business);
        n.currency = cur.first;
        n.currencyName = cur.second;
        out.append(n);
        std::sort(c.subcategories.begin(), c.subcategories.end(), byName);
        for (qint64 sub : c.subcategories)
            emitCategory(sub, id);
        std::sort(c.wares.begin(), c.wares.end(), wareByName);
        for (const MovNode& w : c.wares)
            out.append(w);
    };
    std::sort(roots.begin(), roots.end(), byName);
    for (qint64 r : roots)
        emitCategory(r, 0);
    // Wares without a known category follow after the whole tree, at the top level.
    std::sort(loose.begin(), loose.end(), wareByName);
    out += loose;
    return out;
}

// warehouseRow fills these columns by position. TotalAmountRez carries the reserved quantity and
// TotalSumRez the issued quantity of the reservations.
const QVector<SqlField>& MovementTree::warehouseFields() {
    static const QVector<SqlField> fields{
        {"id_Ctg_Goods", FieldType::Integer},   {"id_BaseCtg_Goods", FieldType::Integer},
        {"id_Goods", FieldType::Integer},       {"Name", FieldType::String, 255},
        {"TotalSumOld", FieldType::Float},      {"TotalSumIn", FieldType::Float},
        {"TotalSumOut", FieldType::Float},      {"TotalSum", FieldType::Float},
        {"Id_Currency", FieldType::Integer},    {"TotalAmountOld", FieldType::Float},
        {"TotalAmountIn", FieldType::Float},    {"TotalAmountOut", FieldType::Float},
        {"TotalAmount", FieldType::Float},      {"TotalAmountRez", FieldType::Float},
        {"TotalSumRez", FieldType::Float},      {"id_Measure", FieldType::Integer},
        {"MeasureName", FieldType::String, 50}, {"CurrencyName", FieldType::String, 30},
        {"AvgPrice", FieldType::Float},         {"AmountDelta", FieldType::Float},
    };
    return fields;
}

// The category is sent as a plain number, while the other ids pass through movId and become Null
// at 0. For a ware, id_BaseCtg_Goods is the category it lies in. Reservation columns are Null, not
// 0, where there are none.
Row MovementTree::warehouseRow(const MovNode& n) {
    const MovFigures& f = n.fig;
    return {Value(n.category),
            movId(n.parent),
            movId(n.ware),
            Value(n.name),
            movSum(f.sumOld_m4),
            movSum(f.sumIn_m4),
            movSum(f.sumOut_m4),
            movSum(f.sum_m4()),
            movId(n.currency),
            movFloat(f.qtyOld),
            movFloat(f.qtyIn),
            movFloat(f.qtyOut),
            movFloat(f.qty()),
            n.hasRez ? movFloat(n.rez.reserved) : Value(),
            n.hasRez ? movFloat(n.rez.issued) : Value(),
            movId(n.measure),
            n.ware == 0 ? Value() : Value(n.measureName),
            Value(n.currencyName),
            movAvgPrice(n),
            movAmountDelta(n)};
}

// The list shape has no reservation columns and keeps its category, parent and ware ids at the
// end, so its positions do not match those of warehouseFields.
const QVector<SqlField>& MovementTree::listFields() {
    static const QVector<SqlField> fields{
        {"Name", FieldType::String, 255},        {"TotalSumOld", FieldType::Float},
        {"TotalSumIn", FieldType::Float},        {"TotalSumOut", FieldType::Float},
        {"TotalSum", FieldType::Float},          {"Id_Currency", FieldType::Integer},
        {"TotalAmountOld", FieldType::Float},    {"TotalAmountIn", FieldType::Float},
        {"TotalAmountOut", FieldType::Float},    {"TotalAmount", FieldType::Float},
        {"id_Measure", FieldType::Integer},      {"MeasureName", FieldType::String, 50},
        {"CurrencyName", FieldType::String, 30}, {"AvgPrice", FieldType::Float},
        {"id_Ctg", FieldType::Integer},          {"id_BaseCtg", FieldType::Integer},
        {"id_Ware", FieldType::Integer},
    };
    return fields;
}

// Follows listFields position by position. Categories have no measure name and no average price,
// because their quantities may add up wares of different measures.
Row MovementTree::listRow(const MovNode& n) {
    const MovFigures& f = n.fig;
    return {Value(n.name),         movSum(f.sumOld_m4), movSum(f.sumIn_m4),
            movSum(f.sumOut_m4),   movSum(f.sum_m4()),  movId(n.currency),
            movFloat(f.qtyOld),    movFloat(f.qtyIn),   movFloat(f.qtyOut),
            movFloat(f.qty()),     movId(n.measure),    n.ware == 0 ? Value() : Value(n.measureName),
            Value(n.currencyName), movAvgPrice(n),      Value(n.category),
            movId(n.parent),       movId(n.ware)};
}

} // namespace ravel::server
