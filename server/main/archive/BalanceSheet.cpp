/*
 * Turns a business's postings into the flat rows of a balance report. BalanceSheet::rows sums the
 * postings in one scan into hash tables, copies the sums into ordered maps so the output order is
 * stable, has BalBuilder shape them into BalNode trees of articles, groups, objects and wares, and
 * lets BalEmitter flatten the trees into numbered rows, parent before child. State articles show
 * balances up to the date, result articles the movement of the period, and both come from the same
 * scan, so they can be checked against each other. Amounts stay integers in ten-thousandths until
 * a row is written. The SQL expressions classify postings by the rules that BalancePostings
 * applies in C++, so the two must change together.
 */
#include "server/main/archive/BalanceSheet.h"

#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/archive/BalancePostings.h"
#include "server/main/service/FamilyCommon.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ravel::server {

// FromProduction is tested apart from the list because rows() walks ResultArticles for the
// articles above the period's result and adds FromProduction after it, as a second view of amounts
// already counted.
bool balart::isResult(int code) {
    return std::find(std::begin(ResultArticles), std::end(ResultArticles), code) !=
               std::end(ResultArticles) ||
           code == FromProduction;
}

// The five articles that rows() builds through stateArticle. Total, Separator, Result and Check
// are not among them.
bool balart::isState(int code) {
    return code == Money || code == Stock || code == Production || code == Debtors || code == Creditors;
}

namespace {

using namespace balart;

// The columns of a balance row, in the order they are sent.
enum BalCol {
    // The positions must match the list in fields() one for one: a column added here needs its
    // field at the same place there.
    cID,
    cParent,
    cLevel,
    cName,
    cOrd,
    cFig,
    cOld,
    cDelta,
    cVal1,
    // The two currency blocks take MaxCurrencies columns each, so everything from cAcc on shifts
    // with that constant. cVal1 is 8; with five currencies cDelta1 would be 13 and cAcc 18.
    cDelta1 = cVal1 + MaxCurrencies,
    cAcc = cDelta1 + MaxCurrencies,
    cAccGroup,
    cWH,
    cWHGroup,
    cMN,
    cMNGroup,
    cCA,
    cCAGroup,
    cGoods,
    cRepr,
    cOper,
    cIsDeb,
    cIsTotal,
    cHasChild,
    cOnTop,
    cRowOrd,
    cTek,
    cCount
};

// The kinds of object a row stands for, with the id columns of the object and of its group.
enum class BalObjKind { None, Account, Warehouse, Manufacture, Counterparty };

// Column positions in a row; -1 means the kind has no id column, which the emitter tests before it
// indexes the row.
struct BalKindCols {
    int own;
    int group;
};

BalKindCols colsOf(BalObjKind k) {
    switch (k) {
    case BalObjKind::Account:
        return {cAcc, cAccGroup};
    case BalObjKind::Warehouse:
        return {cWH, cWHGroup};
    case BalObjKind::Manufacture:
        return {cMN, cMNGroup};
    case BalObjKind::Counterparty:
        return {cCA, cCAGroup};
    case BalObjKind::None:
        break;
    }
    return {-1, -1};
}

BalObjKind kindOfPosting(char objKind) {
    switch (objKind) {
    case 'A':
        return BalObjKind::Account;
    case 'W':
        return BalObjKind::Warehouse;
    case 'M':
        return BalObjKind::Manufacture;
    // 'C' lands here together with any letter not named above.
    default:
        return BalObjKind::Counterparty;
    }
}

// A catalog object as the balance shows it.
struct BalCatalogObj {
    QString name;
    // A Null group in the database is read as 0 too.
    qint64 group = 0; // 0: none
    bool onTop = false;
};

using BalCurrencies = std::array<qint64, MaxCurrencies>;

// One row of the report before it is numbered. Which of id, group and goods is nonzero decides
// what ids the emitter writes: goods together with place for a ware, id for an object, group for a
// group.
struct BalNode {
    QString name;
    int level = 0;
    int ord = 0;
    qint64 fig = 0;
    // Empty means the row shows neither a start figure nor a delta, which differs from a start
    // figure of 0.
    std::optional<qint64> old;
    bool money = false;
    // Indexed by the currency's column position, not by its id.
    BalCurrencies val{};
    BalCurrencies dval{};
    BalObjKind kind = BalObjKind::None;
    qint64 id = 0;    // the object's id (kind) or 0
    qint64 group = 0; // a group row's id (kind's group column)
    qint64 goods = 0;
    qint64 place = 0; // a ware row's place (kind's own column)
    bool total = false;
    bool onTop = false;
    // Leaves the amount and the debit flag blank instead of showing 0.
    bool noAmount = false;
    std::vector<BalNode> children;
};

// Keys of the sums of the pass over the postings.
struct BalKey2 {
    qint64 a;
    qint64 b;
    bool operator==(const BalKey2&) const = default;
};

struct BalKey3 {
    qint64 a;
    qint64 b;
    qint64 c;
    bool operator==(const BalKey3&) const = default;
};

// FNV-1a constants, applied to a whole 64-bit field at a time instead of byte by byte. Multiplying
// after each field makes the order of the fields matter, so (1, 2) and (2, 1) do not collapse into
// one hash by design.
struct BalKeyHash {
    static size_t mix(size_t h, qint64 v) { return (h ^ static_cast<size_t>(v)) * 0x100000001b3ULL; }
    size_t operator()(const BalKey2& k) const { return mix(mix(0xcbf29ce484222325ULL, k.a), k.b); }
    size_t operator()(const BalKey3& k) const { return mix(mix(mix(0xcbf29ce484222325ULL, k.a), k.b), k.c); }
};

// An object's money in one currency: up to t and in the period.
struct BalMoney {
    qint64 now = 0;
    qint64 period = 0;
};

// What the pass gives per object (state) and per article row (the period).
struct BalObjFigures {
    // Includes the part before the period, so now - start is the movement of the period.
    qint64 now = 0;   // up to t
    qint64 start = 0; // before the period
    BalCurrencies val{};
    BalCurrencies dval{};
};

struct BalCatalog {
    // Indexed by the value of BalObjKind, so the size must grow with that enum. Lookups use
    // operator[], which adds a blank entry for an unknown id: such an object shows an empty name,
    // belongs to no group and is not lifted.
    std::map<qint64, BalCatalogObj> objects[5];
    std::map<qint64, BalCatalogObj> groups;
    QHash<qint64, QString> wares;

    std::map<qint64, BalCatalogObj>& of(BalObjKind k) { return objects[static_cast<int>(k)]; }

    // The four object queries must keep the same column order (id, name, group, ShowInRoot), since
    // one reader handles them.
    void load(Database& db, qint64 business) {
        const auto read = [&](BalObjKind k, const char* sql) {
            Statement st = db.prepare(QString::fromLatin1(sql));
            st.bind(1, Value(business));
            while (st.step())
                of(k)[st.columnInt(0)] = {st.columnText(1), st.isNull(2) ? 0 : st.columnInt(2),
                                          st.columnInt(3) != 0};
        };
        read(BalObjKind::Account,
             "SELECT id_Acc, Name, id_Acc_Group, ShowInRoot FROM Acc_Acc WHERE id_business = ?");
        read(BalObjKind::Warehouse,
             "SELECT id_Warehouse, Name, id_Warehouse_Group, ShowInRoot FROM WH_WareHouse "
             "WHERE id_business = ?");
        read(BalObjKind::Manufacture,
             "SELECT id_Manufact, Name, id_Manufact_Group, ShowInRoot FROM MN_Manufact "
             "WHERE id_business = ?");
        read(BalObjKind::Counterparty,
             "SELECT id_ContrAgent, Name, id_CAGroup, ShowInRoot FROM CA_ContrAgent "
             "WHERE id_business = ?");
        // Groups of the four kinds share one table and so one map here.
        Statement gr = db.prepare(
            QStringLiteral("SELECT id_Group, Name, ShowInRoot FROM Obj_Group WHERE id_business = ?"));
        gr.bind(1, Value(business));
        while (gr.step())
            groups[gr.columnInt(0)] = {gr.columnText(1), 0, gr.columnInt(2) != 0};
        Statement wr =
            db.prepare(QStringLiteral("SELECT id_Goods, Name FROM PL_Goods WHERE id_business = ?"));
        wr.bind(1, Value(business));
        while (wr.step())
            wares.insert(wr.columnInt(0), wr.columnText(1));
    }
};

// The leaves of an article: one per object, with what the rows below the article show of it.
struct BalLeaf {
    BalObjKind kind = BalObjKind::None;
    qint64 id = 0;
    BalObjFigures f;
    std::vector<std::pair<qint64, BalObjFigures>> wares; // (goods, figures) of a place
};

// Keeps a reference to the catalog, which must outlive it, and may add blank entries to it during
// lookups.
class BalBuilder {
public:
    BalBuilder(BalCatalog& catalog, bool changes) : m_catalog(catalog), m_changes(changes) {}

    // An article over objects: groups, objects (wares below a place), "Незначительные суммы", and the rows
    // whose object or group stands on the first level, which go to `lifted`.
    BalNode article(int ord, const QString& name, const std::vector<BalLeaf>& leaves, bool state, bool money,
                    bool liftable, bool grouped, qint64 minCA, std::vector<BalNode>& lifted) {
        // Each leaf goes to exactly one place, the first that fits: the plain rows if it has no
        // object, the lifted rows, the small amounts, the plain rows again if it has no group,
        // else its group. The order of the tests below is therefore part of the result.
        BalNode art = node(name, 0, ord);
        art.money = money;
        std::map<qint64, BalNode> groups;
        std::optional<BalNode> small;
        std::vector<BalNode> plain;
        for (const BalLeaf& leaf : leaves) {
            BalNode row = leafNode(ord, leaf, state, money);
            // Added before the leaf is routed, so the article's figure also covers rows that leave
            // it for the first level. An article whose single account of 50 is lifted still shows
            // 50, with no children.
            addInto(art, row, state);
            // Must come before the catalog lookup, which would otherwise add an entry for id 0.
            if (leaf.kind == BalObjKind::None || leaf.id == 0) {
                plain.push_back(std::move(row));
                continue;
            }
            const BalCatalogObj& obj = m_catalog.of(leaf.kind)[leaf.id];
            // A lifted object skips its group and the small amounts, so neither of their sums
            // includes it.
            if (liftable && obj.onTop) {
                row.onTop = true;
                lifted.push_back(std::move(row));
                continue;
            }
            // Compares the size of the balance regardless of sign, in ten-thousandths: with minCA
            // 1000000 (100.0000) a balance of -500000 (-50.0000) is small, while one of exactly
            // 1000000 is not. A limit of 0 turns the collecting off.
            if (minCA > 0 && std::llabs(leaf.f.now) < minCA) {
                if (!small) {
                    small = node(QStringLiteral("Незначительные суммы"), 1, ord);
                    small->money = money;
                }
                addInto(*small, row, state);
                small->children.push_back(std::move(row));
                continue;
            }
            if (!grouped || obj.group == 0) {
                plain.push_back(std::move(row));
                continue;
            }
            // The group row is created on its first member and takes that member's kind, which
            // later selects the group id column.
            auto it = groups.find(obj.group);
            if (it == groups.end()) {
                BalNode g = node(m_catalog.groups[obj.group].name, 1, ord);
                g.kind = leaf.kind;
                g.group = obj.group;
                g.money = money;
                it = groups.emplace(obj.group, std::move(g)).first;
            }
            addInto(it->second, row, state);
            it->second.children.push_back(std::move(row));
        }
        // Groups are placed after the loop over the leaves, when their sums are complete. A lifted
        // group takes its rows along.
        for (auto& [id, g] : groups) {
            if (liftable && m_catalog.groups[id].onTop) {
                g.onTop = true;
                lifted.push_back(std::move(g));
            } else {
                art.children.push_back(std::move(g));
            }
        }
        // Groups come first, then ungrouped rows, then the small amounts.
        for (BalNode& row : plain)
            art.children.push_back(std::move(row));
        if (small)
            art.children.push_back(std::move(*small));
        if (!state)
            withoutOld(art);
        return art;
    }

    // Result rows have no figure at the start of the period.
    static void withoutOld(BalNode& n) {
        // Walks the whole subtree, because a start figure left on a child would be sent together
        // with a delta.
        n.old.reset();
        for (BalNode& c : n.children)
            withoutOld(c);
    }

    BalNode node(const QString& name, int level, int ord) const {
        BalNode n;
        n.name = name;
        n.level = level;
        n.ord = ord;
        // A sum must start from 0, not from empty, because addInto adds start figures only where
        // both sides have one. Nodes that must show no start figure reset it afterwards.
        if (m_changes)
            n.old = 0;
        return n;
    }

private:
    BalNode leafNode(int ord, const BalLeaf& leaf, bool state, bool money) {
        BalNode row = node(QString(), 2, ord);
        row.kind = leaf.kind;
        row.id = leaf.id;
        row.money = money;
        row.fig = leaf.f.now;
        // Result leaves get no start figure even when changes are asked for, since they hold
        // movement and not a balance.
        if (state && m_changes)
            row.old = leaf.f.start;
        else
            row.old.reset();
        row.val = leaf.f.val;
        row.dval = leaf.f.dval;
        // Tested before the catalog is touched; postings without an object are summed under id 0
        // and get a fixed caption here.
        if (leaf.kind == BalObjKind::None || leaf.id == 0)
            row.name = leaf.kind == BalObjKind::Counterparty ? QStringLiteral("Без контрагента")
                                                             : QStringLiteral("Без объекта");
        else
            row.name = m_catalog.of(leaf.kind)[leaf.id].name;
        for (const auto& [goods, f] : leaf.wares) {
            BalNode w = node(m_catalog.wares.value(goods), 3, ord);
            w.kind = leaf.kind;
            // The place goes to its own field and id stays 0, so that the emitter can write the
            // place and the ware side by side.
            w.place = leaf.id;
            w.goods = goods;
            w.fig = f.now;
            if (state && m_changes)
                w.old = f.start;
            else
                w.old.reset();
            row.children.push_back(std::move(w));
        }
        return row;
    }

    // Currencies are added position by position and never across, so a group or article keeps a
    // separate sum per currency.
    static void addInto(BalNode& to, const BalNode& row, bool state) {
        to.fig += row.fig;
        if (state && to.old && row.old)
            *to.old += *row.old;
        for (int i = 0; i < MaxCurrencies; ++i) {
            to.val[i] += row.val[i];
            to.dval[i] += row.dval[i];
        }
    }

    BalCatalog& m_catalog;
    bool m_changes;
};

// The one point where amounts leave integer arithmetic: 12345 becomes 1.2345. Sums and differences
// are taken before it, so rounding in double does not build up.
Value m4Value(qint64 m4) {
    return Value(static_cast<double>(m4) / 10000.0);
}

// Numbers rows from 1 in the order they are written. The currency headers must be written before
// the money rows, because header() sets how many currency columns emit() fills.
class BalEmitter {
public:
    BalEmitter(bool perCurrency, bool changes) : m_perCurrency(perCurrency), m_changes(changes) {}

    void emit(const BalNode& n, const Value& parent) {
        Row row(cCount);
        // Taken before the children are visited, so a parent's id is smaller than those of its
        // descendants and RowOrd, which repeats it, keeps the tree order.
        const qint64 id = ++m_id;
        row[cID] = Value(id);
        // A Null parent puts the row on the first level.
        row[cParent] = n.onTop ? Value() : parent;
        row[cLevel] = Value(n.level);
        row[cName] = Value(n.name);
        row[cOrd] = Value(n.ord);
        if (!n.noAmount) {
            row[cFig] = m4Value(n.fig);
            // A figure of 0 counts as not debit.
            row[cIsDeb] = Value(n.fig > 0);
        }
        // With fig 1500000 and a start of 1000000 the row gets 150, 100 and a delta of 50.
        if (n.old) {
            row[cOld] = m4Value(*n.old);
            row[cDelta] = m4Value(n.fig - *n.old);
        }
        if (n.money) {
            // Stops at the number of headers written, so columns without a currency stay unset;
            // with no header at all, no currency column is filled.
            for (int i = 0; i < m_currencies; ++i) {
                if (m_perCurrency)
                    row[cVal1 + i] = m4Value(n.val[i]);
                if (m_changes)
                    row[cDelta1 + i] = m4Value(n.dval[i]);
            }
        }
        // The ware test comes first because a ware row has its place in a separate field; object
        // and group rows are told apart by id, which is 0 for a group.
        const BalKindCols cols = colsOf(n.kind);
        // A row of no object (an article, "Без контрагента") carries no id.
        if (cols.own >= 0 && n.goods != 0) {
            row[cols.own] = Value(n.place);
            row[cGoods] = Value(n.goods);
        } else if (cols.own >= 0 && n.id != 0) {
            row[cols.own] = Value(n.id);
        } else if (cols.own >= 0 && n.group != 0) {
            row[cols.group] = Value(n.group);
        }
        row[cIsTotal] = Value(n.total);
        row[cHasChild] = Value(!n.children.empty());
        row[cOnTop] = Value(n.onTop);
        row[cRowOrd] = Value(id);
        row[cTek] = Value(0);
        rows.append(row);
        // The parent's row is already appended, and its id is passed down as the link.
        for (const BalNode& c : n.children)
            emit(c, Value(id));
    }

    // Header rows share the columns of ordinary rows and are recognised by their level. The number
    // is 1-based: header 1 names the column cVal1.
    void header(int number, const QString& name) {
        Row row(cCount);
        const qint64 id = ++m_id;
        row[cID] = Value(id);
        row[cLevel] = Value(CurrencyHeaderLevel);
        row[cName] = Value(name);
        row[cOrd] = Value(number);
        row[cRowOrd] = Value(id);
        row[cTek] = Value(0);
        rows.append(row);
        // Relies on numbers coming in ascending order, so that the last one is the count.
        m_currencies = number;
    }

    QVector<Row> rows;

private:
    bool m_perCurrency;
    bool m_changes;
    int m_currencies = 0;
    qint64 m_id = 0;
};

} // namespace

qint64 BalanceSheet::periodStart(Database& db, qint64 business, const Value& at, const Value& from) {
    // A given start wins over the stored closings.
    if (!from.isNull())
        return from.toInt();
    // The latest Bal_Rez date not after `at`, or the latest of all when `at` is Null; `at` is
    // bound twice because the placeholders are positional.
    const Value last = db.scalar(QStringLiteral("SELECT MAX(DateCreate) FROM Bal_Rez WHERE id_business = ? "
                                                "AND (? IS NULL OR DateCreate <= ?)"),
                                 {Value(business), at, at});
    // The period begins on the day after: with a last date of 45000 it starts at 45001, and
    // postings dated 45000 belong to the opening figures.
    return last.isNull() ? NoStart : last.toInt() + 1;
}

// The first matching branch wins, so the order is part of the rule. A Ware operation with Koeff -1
// and a warehouse gives 60 even if it has a counterparty, because the Koeff branches stand before
// the one that gives 150. A Null Koeff counts as 0, and whatever matches nothing falls to 98.
QString BalanceSheet::articleSql() {
    return withKinds(QStringLiteral(
        "(CASE WHEN OperVid = {RateDifference} THEN CASE WHEN OpAcc IS NOT NULL THEN 80 ELSE 115 END "
        "WHEN OperVid IN ({WareOpening}, {FinanceOpening}) THEN 45 "
        "WHEN COALESCE(Koeff, 0) = 1 THEN 163 "
        "WHEN COALESCE(Koeff, 0) = -1 AND OperVid = {Ware} THEN CASE WHEN OpWH IS NOT NULL THEN 60 ELSE 91 "
        "END "
        "WHEN COALESCE(Koeff, 0) = -1 THEN 90 "
        "WHEN OperVid = {Ware} AND OpCA IS NOT NULL THEN 150 "
        "WHEN OperVid IN ({Service}, {Offset}) AND OpCA IS NOT NULL THEN 160 "
        "WHEN OperVid = {Finance} AND (OpCA IS NOT NULL OR OpAccExt IS NOT NULL) THEN 95 "
        "ELSE 98 END)"));
}

// Follows the branches of articleSql, so that the object fits the article chosen for the same
// posting. Openings take the posting's own object instead of one of the operation's. With no ELSE
// the expression is Null where no object applies.
QString BalanceSheet::resultObjectSql() {
    return withKinds(QStringLiteral(
        "(CASE WHEN OperVid = {RateDifference} THEN COALESCE(OpAcc, OpCA) "
        "WHEN OperVid IN ({WareOpening}, {FinanceOpening}) THEN ObjId "
        "WHEN COALESCE(Koeff, 0) = -1 AND OperVid = {Ware} THEN COALESCE(OpWH, OpMN) "
        "WHEN COALESCE(Koeff, 0) IN (1, -1) THEN OpCA "
        "WHEN OperVid IN ({Ware}, {Service}, {Offset}) THEN OpCA "
        "WHEN OperVid = {Finance} AND (OpCA IS NOT NULL OR OpAccExt IS NOT NULL) THEN OpAcc END)"));
}

// The same move can be stored from either side: as an incoming operation of the warehouse naming
// the manufacture, or as an outgoing operation of the manufacture naming the warehouse. Testing
// ObjKind = 'W' takes the receiving side alone, so the goods given up by the manufacture are not
// counted as well.
QString BalanceSheet::fromProductionSql() {
    return withKinds(
        QStringLiteral("(ObjKind = 'W' AND OperVid = {Ware} AND COALESCE(Koeff, 0) = 0 AND OpCA IS NULL AND "
                       "((OpWH IS NOT NULL AND OpMNExt IS NOT NULL AND OperTypeIn = 1) OR "
                       "(OpMN IS NOT NULL AND OpWHExt IS NOT NULL AND OperTypeIn = 0)))"));
}

// Built once, on the first call, and returned by reference. The order must follow BalCol, since
// rows are filled by position.
const QVector<SqlField>& BalanceSheet::fields() {
    static const QVector<SqlField> list = [] {
        QVector<SqlField> f{{QStringLiteral("ID"), FieldType::AutoInc},
                            {QStringLiteral("id_Rr"), FieldType::Integer},
                            {QStringLiteral("RowLevel"), FieldType::Integer},
                            {QStringLiteral("RowName"), FieldType::String, 255},
                            {QStringLiteral("OrdNum"), FieldType::Integer},
                            {QStringLiteral("OperSummSysCur"), FieldType::Float},
                            {QStringLiteral("OperSummSysCurOLD"), FieldType::Float},
                            {QStringLiteral("Delta"), FieldType::Float}};
        // Val1, Val2 and so on, then Delta1, Delta2 and so on as a second block; these are
        // separate from the plain Delta of the business currency.
        for (int i = 1; i <= MaxCurrencies; ++i)
            f.append({QStringLiteral("Val") + QString::number(i), FieldType::Float});
        for (int i = 1; i <= MaxCurrencies; ++i)
            f.append({QStringLiteral("Delta") + QString::number(i), FieldType::Float});
        for (const char* id :
             {"id_Acc", "id_Acc_Group", "id_Warehouse", "id_Warehouse_Group", "id_Manufact",
              "id_Manufact_Group", "id_ContrAgent", "id_CAGroup", "id_Goods", "id_repr", "ID_Oper"})
            f.append({QString::fromLatin1(id), FieldType::Integer});
        for (const char* flag : {"IsDeb", "isTotal", "HasChld", "OnTop"})
            f.append({QString::fromLatin1(flag), FieldType::Boolean});
        f.append({QStringLiteral("RowOrd"), FieldType::Integer});
        f.append({QStringLiteral("Tek"), FieldType::Integer});
        return f;
    }();
    return list;
}

QVector<Row> BalanceSheet::rows(Database& db, const BalanceSheetRequest& rq) {
    const qint64 start = periodStart(db, rq.business, rq.at, rq.from);
    // A period start given by the caller turns the start figures and deltas on, even if changes
    // were not asked for.
    const bool changes = rq.changes || !rq.from.isNull();

    // One pass over the postings, summed in hash tables: per object (a place's wares apart) and currency,
    // before the period and in it, and in the period per result article and the object its rows stand for.
    std::unordered_map<BalKey2, BalObjFigures, BalKeyHash> objectSums;
    std::unordered_map<BalKey3, BalObjFigures, BalKeyHash> wareSums; // (kind, place, goods)
    std::unordered_map<BalKey3, qint64, BalKeyHash> resultSums;      // (article, kind, object)
    std::unordered_map<BalKey3, BalMoney, BalKeyHash> moneySums;     // (kind, object, currency)
    // Ordered from the outset, so it needs no copy into a second map as the hash tables do.
    std::map<qint64, qint64> fromProduction;
    std::set<qint64> currenciesSeen;
    qint64 stateNow = 0;
    qint64 stateStart = 0;
    qint64 resultTotal = 0;
    BalancePostings::scan(db, rq.business, rq.at, [&](const BalOper& o, const BalPosting& p) {
        const int kind = static_cast<int>(kindOfPosting(p.kind));
        // The start date itself belongs to the period.
        const bool inPeriod = o.date >= start;
        const qint64 bsn = p.bsn_m4;
        BalObjFigures& f = objectSums[{kind, p.obj}];
        f.now += bsn;
        stateNow += bsn;
        // A posting of 100 before the period and one of 30 within it give now 130 and start 100.
        if (!inPeriod) {
            f.start += bsn;
            stateStart += bsn;
        }
        if (p.kind == 'W' || p.kind == 'M') {
            BalObjFigures& w = wareSums[{kind, p.obj, p.goods}];
            w.now += bsn;
            if (!inPeriod)
                w.start += bsn;
        }
        // Postings with currency 0, such as those of places, have no amount in a currency of their
        // own.
        if (p.currency != 0) {
            currenciesSeen.insert(p.currency);
            BalMoney& m = moneySums[{kind, p.obj, p.currency}];
            m.now += p.summ_m4;
            if (inPeriod)
                m.period += p.summ_m4;
        }
        // Balances need the whole history, but the result articles below count the period alone.
        if (!inPeriod)
            return;
        const int art = BalancePostings::article(o);
        int resKind = static_cast<int>(BalObjKind::None);
        // Names the kind of the object that resultObject returns for this article. The two must
        // agree, or the id would be looked up in the wrong catalog.
        switch (art) {
        case AccountRates:
        case PaymentRates:
            resKind = static_cast<int>(BalObjKind::Account);
            break;
        case RawCosts:
            resKind = static_cast<int>(BalObjKind::Warehouse);
            break;
        case ProductionCosts:
            resKind = static_cast<int>(BalObjKind::Manufacture);
            break;
        case Openings:
            // An opening is shown under the posting's own object, so its kind is the posting's
            // too.
            resKind = kind;
            break;
        // Stays without kind and object, so these postings gather under the single key
        // (OtherOperations, None, 0) that is looked up again when the article is built.
        case OtherOperations:
            break;
        default:
            resKind = static_cast<int>(BalObjKind::Counterparty);
            break;
        }
        resultSums[{art, resKind, art == OtherOperations ? 0 : BalancePostings::resultObject(o, p)}] += bsn;
        resultTotal += bsn;
        // A second count of amounts already in resultTotal; it feeds the article shown after the
        // result and must not be added to the total.
        if (const qint64 mn = BalancePostings::fromProduction(o, p))
            fromProduction[mn] += bsn;
    });
    // The tree is built in the order of ids.
    using ObjKey = std::tuple<int, qint64>; // (kind, id)
    std::map<ObjKey, BalObjFigures> objects;
    for (const auto& [key, f] : objectSums)
        objects[{key.a, key.b}] = f;
    std::map<std::tuple<int, qint64, qint64>, BalObjFigures> placeWares;
    for (const auto& [key, f] : wareSums)
        placeWares[{static_cast<int>(key.a), key.b, key.c}] = f;
    std::map<std::tuple<int, int, qint64>, qint64> results;
    for (const auto& [key, bsn] : resultSums)
        results[{static_cast<int>(key.a), static_cast<int>(key.b), key.c}] = bsn;
    std::map<qint64, qint64> currencyPos; // currency -> column, first five by id
    // The set runs in ascending id, so currencies 3, 7 and 9 get columns 0, 1 and 2. The header
    // loop at the end depends on this order.
    for (qint64 cur : currenciesSeen) {
        if (currencyPos.size() >= MaxCurrencies)
            break;
        const int pos = static_cast<int>(currencyPos.size());
        currencyPos[cur] = pos;
    }
    for (const auto& [key, m] : moneySums) {
        const auto it = currencyPos.find(key.c);
        // A currency beyond the last column is left out of the currency columns, but its amounts
        // still count in the business-currency figures, which are summed separately.
        if (it == currencyPos.end())
            continue;
        BalObjFigures& f = objects[{static_cast<int>(key.a), key.b}];
        f.val[it->second] += m.now;
        f.dval[it->second] += m.period;
    }

    BalCatalog catalog;
    catalog.load(db, rq.business);
    BalBuilder build(catalog, changes);
    std::vector<BalNode> top;
    // A sign of 0 takes every balance, a positive one those of 0 and above, a negative one those
    // below 0, so a counterparty appears as debtor or creditor but not as both.
    const auto leavesOf = [&](BalObjKind kind, int sign) {
        std::vector<BalLeaf> leaves;
        for (const auto& [key, f] : objects) {
            if (std::get<0>(key) != static_cast<int>(kind))
                continue;
            const bool anyMoney = std::any_of(f.val.begin(), f.val.end(), [](qint64 v) { return v != 0; });
            // A zero balance still gets a row if some currency is left on it, or, when changes are
            // shown, if it had a start figure: from 500 to 0 is a change of -500.
            if (f.now == 0 && !anyMoney && (!changes || f.start == 0))
                continue;
            // The side is chosen by the balance now, not at the start: a counterparty going from
            // -100 to 50 stands under the debtors with -100 as its start figure.
            if (sign > 0 && f.now < 0)
                continue;
            if (sign < 0 && f.now >= 0)
                continue;
            BalLeaf leaf{kind, std::get<1>(key), f, {}};
            if (kind == BalObjKind::Warehouse || kind == BalObjKind::Manufacture) {
                // The map is ordered by kind, place and goods, so the wares of a place lie
                // together; the loop starts at goods 0 and stops when the kind or the place
                // changes.
                for (auto it = placeWares.lower_bound({static_cast<int>(kind), leaf.id, 0});
                     it != placeWares.end() && std::get<0>(it->first) == static_cast<int>(kind) &&
                     std::get<1>(it->first) == leaf.id;
                     ++it)
                    if (it->second.now != 0 || (changes && it->second.start != 0))
                        leaf.wares.emplace_back(std::get<2>(it->first), it->second);
            }
            leaves.push_back(std::move(leaf));
        }
        return leaves;
    };
    // An article with its rows, and after it those of its rows that stand on the first level.
    const auto put = [&](BalNode art) { top.push_back(std::move(art)); };
    const auto stateArticle = [&](int ord, const QString& name, BalObjKind kind, int sign, bool isMoney,
                                  qint64 minCA) {
        // Lifted rows are put right after their article, so they follow it on the first level.
        std::vector<BalNode> lifted;
        put(build.article(ord, name, leavesOf(kind, sign), true, isMoney, true, true, minCA, lifted));
        for (BalNode& l : lifted)
            put(std::move(l));
    };
    // The full balance with results and check; the other modes show a selection of the state
    // articles.
    const bool whole = rq.techMode == 0 && !rq.counterparties;
    if (whole || rq.techMode == 4)
        stateArticle(Money, QStringLiteral("Денежные средства"), BalObjKind::Account, 0, true, 0);
    if (whole) {
        stateArticle(Stock, QStringLiteral("Товары на складах"), BalObjKind::Warehouse, 0, false, 0);
        stateArticle(Production, QStringLiteral("Товары в производстве"), BalObjKind::Manufacture, 0, false,
                     0);
    }
    if (whole || rq.counterparties || rq.techMode == 1)
        stateArticle(Debtors, QStringLiteral("Дебиторы"), BalObjKind::Counterparty, 1, true, rq.minCA_m4);
    if (whole || rq.counterparties || rq.techMode == 2)
        stateArticle(Creditors, QStringLiteral("Кредиторы"), BalObjKind::Counterparty, -1, true, rq.minCA_m4);

    if (whole) {
        BalNode total = build.node(QStringLiteral("Итого собственные средства"), 0, Total);
        // Taken from the scan and not from the rows above, so leaves dropped or collected as small
        // do not affect it.
        total.fig = stateNow;
        if (changes)
            total.old = stateStart;
        else
            total.old.reset();
        total.total = true;
        put(std::move(total));
        BalNode sep = build.node(QString(), 0, Separator);
        sep.noAmount = true;
        sep.old.reset();
        put(std::move(sep));

        const auto resultName = [](int art) -> QString {
            switch (art) {
            case Margin:
                return QStringLiteral("Торговая наценка");
            case ServicesOffsets:
                return QStringLiteral("Услуги и взаимозачеты");
            case Profit:
                return QStringLiteral("Прибыль");
            case OtherCosts:
                return QStringLiteral("Несырьевые затраты");
            case RawCosts:
                return QStringLiteral("Сырьевые затраты");
            case ProductionCosts:
                return QStringLiteral("Сырьевые затраты производства");
            case AccountRates:
                return QStringLiteral("Курсовые разницы по счетам");
            case SettlementRates:
                return QStringLiteral("Курсовые разницы по расчетам");
            case PaymentRates:
                return QStringLiteral("Курсовая разница платежей");
            case Openings:
                return QStringLiteral("Ввод остатков");
            case OtherOperations:
                return QStringLiteral("Прочие операции");
            case FromProduction:
                return QStringLiteral("Приход с производства");
            }
            return QString();
        };
        // The articles whose rows stand for places, or for the posting's own object, may have rows
        // on the first level.
        const auto liftableResult = [](int art) {
            return art == Openings || art == RawCosts || art == ProductionCosts || art == FromProduction;
        };
        const auto resultArticle = [&](int art, std::vector<BalLeaf> leaves) {
            std::vector<BalNode> lifted;
            // Openings are not grouped: their leaves can be of different kinds, while a group row
            // carries one kind. The limit of 0 keeps small amounts as separate rows.
            put(build.article(art, resultName(art), leaves, false, false, liftableResult(art),
                              art != Openings && art != OtherOperations, 0, lifted));
            for (BalNode& l : lifted)
                put(std::move(l));
        };
        for (int art : ResultArticles) {
            std::vector<BalLeaf> leaves;
            if (art != OtherOperations) {
                // Kind -1 sorts before None, so the search lands on the article's first entry
                // whatever its kind. An article without entries is still shown, with 0.
                for (auto it = results.lower_bound({art, -1, 0});
                     it != results.end() && std::get<0>(it->first) == art; ++it) {
                    BalLeaf leaf;
                    leaf.kind = static_cast<BalObjKind>(std::get<1>(it->first));
                    leaf.id = std::get<2>(it->first);
                    leaf.f.now = it->second;
                    leaves.push_back(std::move(leaf));
                }
            }
            // One row without children, as its postings were summed without an object.
            if (art == OtherOperations) {
                BalNode n = build.node(resultName(art), 0, art);
                const auto it = results.find({art, static_cast<int>(BalObjKind::None), 0});
                n.fig = it == results.end() ? 0 : it->second;
                n.old.reset();
                put(std::move(n));
                continue;
            }
            resultArticle(art, std::move(leaves));
        }
        BalNode result = build.node(QStringLiteral("Результат периода"), 0, Result);
        result.fig = resultTotal;
        result.old.reset();
        result.total = true;
        put(std::move(result));
        std::vector<BalLeaf> production;
        for (const auto& [mn, bsn] : fromProduction) {
            BalLeaf leaf;
            leaf.kind = BalObjKind::Manufacture;
            leaf.id = mn;
            leaf.f.now = bsn;
            production.push_back(std::move(leaf));
        }
        resultArticle(FromProduction, std::move(production));
        BalNode check = build.node(QStringLiteral("Проверка"), 0, Check);
        // Each posting of the scan adds its amount to stateNow and to either stateStart or
        // resultTotal, so the difference is 0: 130 - 100 - 30. A posting left out of one of these
        // sums would show here.
        check.fig = stateNow - stateStart - resultTotal;
        check.old.reset();
        check.total = true;
        put(std::move(check));
    }

    BalEmitter out(rq.perCurrency, changes);
    if (rq.techMode == 0) {
        int number = 0;
        // Runs in ascending currency id, the order in which positions were given, so header number
        // n belongs to position n - 1. These rows must come before the tree, as the emitter takes
        // its column count from them.
        for (const auto& [cur, pos] : currencyPos) {
            Q_UNUSED(pos);
            out.header(++number, db.scalar(QStringLiteral("SELECT ShortName FROM Crn_Currency WHERE "
                                                          "Id_Currency = ?"),
                                           {Value(cur)})
                                     .toString());
        }
    }
    for (const BalNode& n : top)
        out.emit(n, Value());
    return out.rows;
}

} // namespace ravel::server
