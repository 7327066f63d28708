#include "server/main/catalogs/BsnCopyFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <deque>

namespace ravel::server {

namespace {

using P = BsnCopyFamily;

constexpr int AccountKind = 0;
constexpr int ManufactureKind = 2;
constexpr int WarehouseKind = 3;
constexpr int CounterpartyKind = 5;

using IdMap = QHash<qint64, Value>;

// One copy in progress: the two businesses, whether new objects are approved at once, what was made.
struct Copy {
    Session& s;
    qint64 target = 0;
    qint64 source = 0;
    bool approved = false;
    qint64 created = 0;

    Database& db() { return s.db(); }
    // A new object of a holder of the approval right needs no one to approve it.
    qint64 made(const QString& table, const QString& key) {
        const qint64 id = db().lastInsertId();
        if (approved)
            db().execute(QStringLiteral("UPDATE %1 SET ID_Main = %2 WHERE %2 = ?").arg(table, key), {id});
        ++created;
        return id;
    }
    bool taken(const QString& table, const Value& nameKey) {
        return !db().scalar(QStringLiteral("SELECT 1 FROM %1 WHERE id_business = ? AND NameKey = ? LIMIT 1")
                                .arg(table),
                            {target, nameKey})
                    .isNull();
    }
};

// The target group of a source group (id, Name, NameKey, ShowInRoot). A group whose name the target already
// has is taken as it is: names are unique per business and kind.
Value copyGroup(Copy& c, int kind, const Row& g) {
    Value id = c.db().scalar(QStringLiteral("SELECT MIN(id_Group) FROM Obj_Group "
                                            "WHERE id_business = ? AND GrpKind = ? AND NameKey = ?"),
                             {c.target, kind, g[2]});
    if (id.isNull()) {
        c.db().execute(QStringLiteral("INSERT INTO Obj_Group (GrpKind, id_business, Name, NameKey, "
                                      "ShowInRoot) VALUES (?, ?, ?, ?, ?)"),
                       {kind, c.target, g[1], g[2], g[3]});
        id = c.db().lastInsertId();
        ++c.created;
    }
    return id;
}

// Source group -> target group; only the one group when scope is a group of the source (the objects of
// other groups are not asked for then).
IdMap copyGroups(Copy& c, int kind, qint64 scope = 0) {
    IdMap map;
    const QVector<Row> groups = c.db().query(
        QStringLiteral(
            "SELECT id_Group, Name, NameKey, ShowInRoot FROM Obj_Group "
            "WHERE id_business = ? AND GrpKind = ? AND (? <= 0 OR id_Group = ?) ORDER BY id_Group"),
        {c.source, kind, scope, scope});
    for (const Row& g : groups)
        map.insert(g[0].toInt(), copyGroup(c, kind, g));
    return map;
}

// The rows of a scoped step: scope 0 every object, -1 those outside groups, else those of that group.
QString scopeCondition(const QString& groupColumn, qint64 scope) {
    if (scope == 0)
        return QString();
    if (scope < 0)
        return QStringLiteral(" AND %1 IS NULL").arg(groupColumn);
    return QStringLiteral(" AND %1 = ?").arg(groupColumn);
}

// The source's live rows of a scoped step: the business bound first, a group's id after it.
QVector<Row> scopedRows(Copy& c, const QString& sql, qint64 scope) {
    Row binds{Value(c.source)};
    if (scope > 0)
        binds.append(Value(scope));
    Statement st = c.db().prepare(sql);
    st.bindAll(binds);
    return st.all();
}

struct CopiedTable {
    QString table;
    QString key;
    QString group;
    QStringList columns; // copied as they are, besides the name
};

// The live objects of the source, in their target groups (none when groups are not copied). An object whose
// name the target already has stays the target's own.
void copyObjects(Copy& c, const CopiedTable& t, const IdMap* groups, qint64 scope) {
    const QString cols = t.columns.join(QStringLiteral(", "));
    const QVector<Row> rows = scopedRows(
        c,
        QStringLiteral(
            "SELECT Name, NameKey, %1, %2 FROM %3 WHERE id_business = ? AND COALESCE(Disabled, 0) = 0%5 "
            "ORDER BY %4")
            .arg(cols, t.group, t.table, t.key, scopeCondition(t.group, scope)),
        scope);
    QString marks;
    for (int i = 0; i < t.columns.size(); ++i)
        marks += QStringLiteral(", ?");
    Statement insert = c.db().prepare(
        QStringLiteral("INSERT INTO %1 (id_business, Name, NameKey, %2, Disabled, NeedSend, %3) "
                       "VALUES (?, ?, ?%4, 0, 1, ?)")
            .arg(t.table, cols, t.group, marks));
    for (const Row& r : rows) {
        if (c.taken(t.table, r[1]))
            continue;
        Row values{Value(c.target), r[0], r[1]};
        for (int i = 0; i < t.columns.size(); ++i)
            values.append(r[2 + i]);
        const Value sourceGroup = r[2 + t.columns.size()];
        values.append(groups && !sourceGroup.isNull() ? groups->value(sourceGroup.toInt()) : Value());
        insert.reset();
        insert.bindAll(values);
        insert.exec();
        c.made(t.table, t.key);
    }
}

void copyCounterparties(Copy& c, const IdMap* groups, qint64 scope) {
    const QVector<Row> parties =
        scopedRows(c,
                   QStringLiteral("SELECT id_ContrAgent, Name, NameKey, Addr, Descr, ShowInRoot, id_CAGroup "
                                  "FROM CA_ContrAgent WHERE id_business = ? AND COALESCE(Disabled, 0) = 0%1 "
                                  "ORDER BY id_ContrAgent")
                       .arg(scopeCondition(QStringLiteral("id_CAGroup"), scope)),
                   scope);
    for (const Row& p : parties) {
        if (c.taken(QStringLiteral("CA_ContrAgent"), p[2]))
            continue;
        const Value group = groups && !p[6].isNull() ? groups->value(p[6].toInt()) : Value();
        c.db().execute(
            QStringLiteral("INSERT INTO CA_ContrAgent (id_business, Name, NameKey, id_CAGroup, isOwn, "
                           "Disabled, ShowInRoot, Addr, Descr) VALUES (?, ?, ?, ?, 0, 0, ?, ?, ?)"),
            {c.target, p[1], p[2], group, p[5], p[3], p[4]});
        const qint64 party = c.made(QStringLiteral("CA_ContrAgent"), QStringLiteral("id_ContrAgent"));
        c.db().execute(
            QStringLiteral(
                "INSERT INTO CA_Repr (id_ContrAgent, id_business, isJur, Name, NameKey, FirstName, "
                "MiddleName, LastName, Disabled, NeedSend, Addr, Descr, BIK, Bank, AccName, "
                "CorAccNAme, OKPO, INN, KPP) "
                "SELECT ?, ?, isJur, Name, NameKey, FirstName, MiddleName, LastName, 0, NeedSend, "
                "Addr, Descr, BIK, Bank, AccName, CorAccNAme, OKPO, INN, KPP FROM CA_Repr "
                "WHERE id_ContrAgent = ? AND COALESCE(Disabled, 0) = 0 ORDER BY id_Repr"),
            {party, c.target, p[0]});
        const int reprs = c.db().changes();
        if (c.approved)
            c.db().execute(QStringLiteral("UPDATE CA_Repr SET ID_Main = id_Repr WHERE id_ContrAgent = ?"),
                           {party});
        c.created += reprs;
    }
}

// The target's measure of a folded name, Null when it has none.
Value targetMeasure(Copy& c, const Value& nameKey) {
    return c.db().scalar(QStringLiteral("SELECT MIN(m.id_Measure) FROM PL_Measure m JOIN PL_MeasureBsn b "
                                        "ON b.id_Measure = m.id_Measure AND b.id_business = ? "
                                        "WHERE m.NameKey = ?"),
                         {c.target, nameKey});
}

qint64 addMeasure(Copy& c, const Row& m, const Value& base) {
    // A measure without a base is its own unit.
    const Value koef = base.isNull() ? Value(1.0) : m[5];
    c.db().execute(
        QStringLiteral("INSERT INTO PL_Measure (Name, NameKey, ShortName, id_BaseMeasure, Koef, OKEI, "
                       "Disabled) VALUES (?, ?, ?, ?, ?, ?, 0)"),
        {m[1], m[2], m[3], base, koef, m[6]});
    const qint64 id = c.db().lastInsertId();
    c.db().execute(QStringLiteral("UPDATE PL_Measure SET ID_Main = id_Measure WHERE id_Measure = ?"), {id});
    c.db().execute(QStringLiteral("INSERT INTO PL_MeasureBsn (id_Measure, id_business) VALUES (?, ?)"),
                   {id, c.target});
    ++c.created;
    return id;
}

// The source's live measure tree, from its top down; a measure whose name the target has maps to that one.
IdMap copyMeasures(Copy& c) {
    const QVector<Row> rows = c.db().query(
        QStringLiteral(
            "SELECT m.id_Measure, m.Name, m.NameKey, m.ShortName, m.id_BaseMeasure, m.Koef, m.OKEI "
            "FROM PL_Measure m JOIN PL_MeasureBsn b ON b.id_Measure = m.id_Measure "
            "AND b.id_business = ? WHERE COALESCE(m.Disabled, 0) = 0 ORDER BY m.id_Measure"),
        {c.source});
    QMultiHash<qint64, int> children; // base (0: none) -> row
    for (int i = 0; i < rows.size(); ++i)
        children.insert(rows[i][4].isNull() ? 0 : rows[i][4].toInt(), i);
    IdMap map;
    std::deque<std::pair<qint64, Value>> level{{0, Value()}};
    while (!level.empty()) {
        const auto [sourceBase, targetBase] = level.front();
        level.pop_front();
        QList<int> below = children.values(sourceBase);
        std::sort(below.begin(), below.end());
        for (int i : below) {
            const Row& m = rows[i];
            Value id = targetMeasure(c, m[2]);
            if (id.isNull())
                id = addMeasure(c, m, targetBase);
            map.insert(m[0].toInt(), id);
            level.emplace_back(m[0].toInt(), id);
        }
    }
    return map;
}

// The target measure of a ware's source measure: the copied one, else the target's of that name, else a new
// unit of that name.
Value measureFor(Copy& c, IdMap& measures, qint64 source) {
    if (measures.contains(source))
        return measures.value(source);
    const QVector<Row> m = c.db().query(
        QStringLiteral("SELECT id_Measure, Name, NameKey, ShortName, NULL, 1.0, OKEI FROM PL_Measure "
                       "WHERE id_Measure = ?"),
        {source});
    if (m.isEmpty())
        return Value();
    Value id = targetMeasure(c, m.first()[2]);
    if (id.isNull())
        id = addMeasure(c, m.first(), Value());
    measures.insert(source, id);
    return id;
}

void copyWaresOf(Copy& c, IdMap& measures, qint64 sourceCategory, qint64 targetCategory) {
    const QVector<Row> wares = c.db().query(
        QStringLiteral(
            "SELECT Name, NameKey, ShortName, BarCode, id_Measure, GTD, Country, DocNomCode, "
            "DocPriceCode, DocArt, DocNumber FROM PL_Goods WHERE id_Ctg_Goods = ? AND id_business = ? "
            "AND COALESCE(Disabled, 0) = 0 ORDER BY id_Goods"),
        {sourceCategory, c.source});
    for (const Row& w : wares) {
        // A ware without a measure cannot be used in an operation: it is not copied.
        if (w[4].isNull() || c.taken(QStringLiteral("PL_Goods"), w[1]))
            continue;
        const Value measure = measureFor(c, measures, w[4].toInt());
        if (measure.isNull())
            continue;
        c.db().execute(
            QStringLiteral(
                "INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, ShortName, BarCode, "
                "id_Measure, GTD, Country, DocNomCode, DocPriceCode, DocArt, DocNumber, Disabled) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {c.target, targetCategory, w[0], w[1], w[2], w[3], measure, w[5], w[6], w[7], w[8], w[9], w[10]});
        c.made(QStringLiteral("PL_Goods"), QStringLiteral("id_Goods"));
    }
}

// The target category of a source category under a target parent: the one of that name, else a new one.
Value copyCategory(Copy& c, const Row& g, const Value& targetParent) {
    Value id = c.db().scalar(QStringLiteral("SELECT MIN(id_Ctg_Goods) FROM PL_ctg_Goods WHERE "
                                            "id_business = ? AND id_BaseCtg_Goods IS ? AND NameKey = ?"),
                             {c.target, targetParent, g[3]});
    if (id.isNull()) {
        c.db().execute(QStringLiteral("INSERT INTO PL_ctg_Goods (id_business, id_BaseCtg_Goods, Name, "
                                      "NameKey, ShortName, Disabled) VALUES (?, ?, ?, ?, ?, 0)"),
                       {c.target, targetParent, g[2], g[3], g[4]});
        id = c.made(QStringLiteral("PL_ctg_Goods"), QStringLiteral("id_Ctg_Goods"));
    }
    return id;
}

// The target of a live source category, its parents mapped (made when missing) first; Null for a category
// not of the source or under a disabled parent.
Value mapCategory(Copy& c, qint64 source, int depth = 0) {
    const QVector<Row> g = c.db().query(
        QStringLiteral("SELECT id_Ctg_Goods, id_BaseCtg_Goods, Name, NameKey, ShortName FROM PL_ctg_Goods "
                       "WHERE id_Ctg_Goods = ? AND id_business = ? AND COALESCE(Disabled, 0) = 0"),
        {source, c.source});
    // A tree deeper than this is a loop in the data, not a catalog.
    constexpr int MaxCategoryDepth = 1000;
    if (g.isEmpty() || depth > MaxCategoryDepth)
        return Value();
    Value parent;
    if (!g.first()[1].isNull()) {
        parent = mapCategory(c, g.first()[1].toInt(), depth + 1);
        if (parent.isNull())
            return Value();
    }
    return copyCategory(c, g.first(), parent);
}

// The live category tree of the source with its wares, parents before children; a category whose name the
// target has under the same parent takes the wares.
void copyWares(Copy& c) {
    IdMap measures = copyMeasures(c);
    const QVector<Row> rows = c.db().query(
        QStringLiteral("SELECT id_Ctg_Goods, id_BaseCtg_Goods, Name, NameKey, ShortName FROM PL_ctg_Goods "
                       "WHERE id_business = ? AND COALESCE(Disabled, 0) = 0 ORDER BY id_Ctg_Goods"),
        {c.source});
    QMultiHash<qint64, int> children;
    for (int i = 0; i < rows.size(); ++i)
        children.insert(rows[i][1].isNull() ? 0 : rows[i][1].toInt(), i);
    std::deque<std::pair<qint64, Value>> level{{0, Value()}};
    while (!level.empty()) {
        const auto [sourceParent, targetParent] = level.front();
        level.pop_front();
        QList<int> below = children.values(sourceParent);
        std::sort(below.begin(), below.end());
        for (int i : below) {
            const Row& g = rows[i];
            const Value id = copyCategory(c, g, targetParent);
            copyWaresOf(c, measures, g[0].toInt(), id.toInt());
            level.emplace_back(g[0].toInt(), id);
        }
    }
}

bool holdsRights(Session& s, std::initializer_list<int> funcs, qint64 business) {
    return RightsGuard::requireRight(s, funcs, Value(business));
}

// "Bsn_CopyCatalogs" (target, source, parts[, scope]): the number of objects created, -1 when refused. The
// write is one transaction: a failure leaves the target as it was (a client that copies step by step holds
// one around its steps). The user must see the source and hold, in the target, the right each chosen
// catalog's own methods ask for. A scope narrows a copy of one catalog to one step of it: with its groups,
// -1 the objects outside groups and a source group id that group and its objects; for the wares, -1 the
// measures and a source category id that category (its parents first) and its wares.
Value copyCatalogs(Session& s, QVector<Value>& a) {
    if (!a[0].isNumeric() || !a[1].isNumeric() || !a[2].isNumeric())
        return Refused;
    Copy c{s, a[0].toInt(), a[1].toInt()};
    const qint64 parts = a[2].toInt();
    if (c.target <= 0 || c.source <= 0 || c.target == c.source || parts <= 0 ||
        !RightsGuard::seesBusiness(s, Value(c.source)) || !RightsGuard::seesBusiness(s, Value(c.target)))
        return Refused;
    const bool scoped = a.size() > 3 && !a[3].isNull();
    const qint64 scope = scoped ? a[3].toInt() : 0;
    if (scoped) {
        const int catalogs = std::popcount(static_cast<quint64>(
            parts & (P::Accounts | P::Warehouses | P::Counterparties | P::Manufactures | P::Wares)));
        const qint64 groupBits =
            P::AccountGroups | P::WarehouseGroups | P::CounterpartyGroups | P::ManufactureGroups;
        // One catalog a step; a group's step only where its groups are copied.
        if (!a[3].isNumeric() || scope == 0 || scope < -1 || catalogs != 1 ||
            (!(parts & P::Wares) && !(parts & groupBits)))
            return Refused;
    }
    const bool catalogs = parts & (P::Accounts | P::Warehouses | P::Manufactures | P::Wares);
    if ((catalogs && !holdsRights(s, CatalogFuncs, c.target)) ||
        ((parts & P::Counterparties) && !holdsRights(s, CounterpartyFuncs, c.target)))
        return Refused;
    // A user limited by permits keeps accounts and counterparties inside groups the permits name.
    if (s.db().scalar(QStringLiteral("SELECT isPPP FROM Usr_User WHERE id_User = ?"), {s.userId()}).toInt() !=
        0)
        return Refused;
    c.approved = holdsRights(s, {func::CatalogApproval}, c.target);

    const auto pass = [&](int part, int groupPart, int kind, const CopiedTable& t) {
        if (!(parts & part))
            return;
        const bool grouped = parts & groupPart;
        const IdMap groups = grouped && scope >= 0 ? copyGroups(c, kind, scope) : IdMap();
        copyObjects(c, t, grouped ? &groups : nullptr, scope);
    };
    pass(P::Accounts, P::AccountGroups, AccountKind,
         {QStringLiteral("Acc_Acc"),
          QStringLiteral("id_Acc"),
          QStringLiteral("id_Acc_Group"),
          {"Bank", "PrsnAccName", "CorrAccName", "INN", "BIK", "ShowInRoot"}});
    pass(P::Warehouses, P::WarehouseGroups, WarehouseKind,
         {QStringLiteral("WH_WareHouse"),
          QStringLiteral("id_Warehouse"),
          QStringLiteral("id_Warehouse_Group"),
          {"Addr", "ShowInRoot"}});
    if (parts & P::Counterparties) {
        const bool grouped = parts & P::CounterpartyGroups;
        const IdMap groups = grouped && scope >= 0 ? copyGroups(c, CounterpartyKind, scope) : IdMap();
        copyCounterparties(c, grouped ? &groups : nullptr, scope);
    }
    if ((parts & P::Wares) && !scoped) {
        copyWares(c);
    } else if ((parts & P::Wares) && scope < 0) {
        copyMeasures(c);
    } else if (parts & P::Wares) {
        // The measures' step went before: a ware's measure is the target's of its name.
        IdMap measures;
        const Value category = mapCategory(c, scope);
        if (category.isNull())
            return Refused;
        copyWaresOf(c, measures, scope, category.toInt());
    }
    pass(P::Manufactures, P::ManufactureGroups, ManufactureKind,
         {QStringLiteral("MN_Manufact"),
          QStringLiteral("id_Manufact"),
          QStringLiteral("id_Manufact_Group"),
          {"Addr", "ShowInRoot"}});
    return Value(c.created);
}

} // namespace

void BsnCopyFamily::registerIn(ServiceRegistry& reg) {
    // The target is the business written; the handler asks for each catalog's own right there.
    reg.addMethod({.name = names::method::Bsn_CopyCatalogs,
                   .minArgs = 3,
                   .maxArgs = 4,
                   .handler = copyCatalogs,
                   .access = Access::write({}, BusinessOf::arg(0)).refusedWith(Refused)});
}

} // namespace ravel::server
