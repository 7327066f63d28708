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

// Source group -> target group. A group whose name the target already has is taken as it is: names are
// unique per business and kind.
IdMap copyGroups(Copy& c, int kind) {
    IdMap map;
    const QVector<Row> groups =
        c.db().query(QStringLiteral("SELECT id_Group, Name, NameKey, ShowInRoot FROM Obj_Group "
                                    "WHERE id_business = ? AND GrpKind = ? ORDER BY id_Group"),
                     {c.source, kind});
    for (const Row& g : groups) {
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
        map.insert(g[0].toInt(), id);
    }
    return map;
}

struct CopiedTable {
    QString table;
    QString key;
    QString group;
    QStringList columns; // copied as they are, besides the name
};

// The live objects of the source, in their target groups (none when groups are not copied). An object whose
// name the target already has stays the target's own.
void copyObjects(Copy& c, const CopiedTable& t, const IdMap* groups) {
    const QString cols = t.columns.join(QStringLiteral(", "));
    const QVector<Row> rows = c.db().query(
        QStringLiteral(
            "SELECT Name, NameKey, %1, %2 FROM %3 WHERE id_business = ? AND COALESCE(Disabled, 0) = 0 "
            "ORDER BY %4")
            .arg(cols, t.group, t.table, t.key),
        {c.source});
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

void copyCounterparties(Copy& c, const IdMap* groups) {
    const QVector<Row> parties = c.db().query(
        QStringLiteral("SELECT id_ContrAgent, Name, NameKey, Addr, Descr, ShowInRoot, id_CAGroup "
                       "FROM CA_ContrAgent WHERE id_business = ? AND COALESCE(Disabled, 0) = 0 "
                       "ORDER BY id_ContrAgent"),
        {c.source});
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
            Value id =
                c.db().scalar(QStringLiteral("SELECT MIN(id_Ctg_Goods) FROM PL_ctg_Goods WHERE "
                                             "id_business = ? AND id_BaseCtg_Goods IS ? AND NameKey = ?"),
                              {c.target, targetParent, g[3]});
            if (id.isNull()) {
                c.db().execute(
                    QStringLiteral("INSERT INTO PL_ctg_Goods (id_business, id_BaseCtg_Goods, Name, "
                                   "NameKey, ShortName, Disabled) VALUES (?, ?, ?, ?, ?, 0)"),
                    {c.target, targetParent, g[2], g[3], g[4]});
                id = c.made(QStringLiteral("PL_ctg_Goods"), QStringLiteral("id_Ctg_Goods"));
            }
            copyWaresOf(c, measures, g[0].toInt(), id.toInt());
            level.emplace_back(g[0].toInt(), id);
        }
    }
}

bool holdsRights(Session& s, std::initializer_list<int> funcs, qint64 business) {
    return RightsGuard::requireRight(s, funcs, Value(business));
}

// "Bsn_CopyCatalogs" (target, source, parts): the number of objects created, -1 when refused. The write is
// one transaction: a failure leaves the target as it was. The user must see the source and hold, in the
// target, the right each chosen catalog's own methods ask for.
Value copyCatalogs(Session& s, QVector<Value>& a) {
    if (!a[0].isNumeric() || !a[1].isNumeric() || !a[2].isNumeric())
        return Refused;
    Copy c{s, a[0].toInt(), a[1].toInt()};
    const qint64 parts = a[2].toInt();
    if (c.target <= 0 || c.source <= 0 || c.target == c.source || parts <= 0 ||
        !RightsGuard::seesBusiness(s, Value(c.source)) || !RightsGuard::seesBusiness(s, Value(c.target)))
        return Refused;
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
        const IdMap groups = (parts & groupPart) ? copyGroups(c, kind) : IdMap();
        copyObjects(c, t, (parts & groupPart) ? &groups : nullptr);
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
        const IdMap groups = (parts & P::CounterpartyGroups) ? copyGroups(c, CounterpartyKind) : IdMap();
        copyCounterparties(c, (parts & P::CounterpartyGroups) ? &groups : nullptr);
    }
    if (parts & P::Wares)
        copyWares(c);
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
                   .maxArgs = 3,
                   .handler = copyCatalogs,
                   .access = Access::write({}, BusinessOf::arg(0)).refusedWith(Refused)});
}

} // namespace ravel::server
