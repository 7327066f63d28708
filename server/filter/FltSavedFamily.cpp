#include "server/filter/FltSavedFamily.h"

#include "common/Names.h"
#include "platform/data/Value.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/filter/FltSearchFamily.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/SentNumber.h"

#include <functional>
#include <optional>

namespace ravel::server {

namespace {

static_assert(FltSavedFamily::LastSet + 1 == FltSearchFamily::MaxSets);

// A filter of the user in a business he sees (or in none).
bool savedFilterIsOwn(Session& s, qint64 id) {
    if (id <= 0)
        return false;
    return !s.db()
                .scalar(
                    QStringLiteral("SELECT 1 FROM FLT_Filter f WHERE f.id_Filter = ? AND f.id_User = ? AND "
                                   "(f.id_business IS NULL OR EXISTS (SELECT 1 FROM v_UserBsn ub WHERE "
                                   "ub.id_User = f.id_User AND ub.id_business = f.id_business))"),
                    {id, s.userId()})
                .isNull();
}

// The filter id of a method's first argument when it is the user's own filter.
std::optional<qint64> savedOwnArg(Session& s, const Value& v) {
    qint64 id = 0;
    if (SentNumber::wholeOf(v, &id) != SentNumber::Status::Number || !savedFilterIsOwn(s, id))
        return std::nullopt;
    return id;
}

// An id of the universe a condition, grouping row or aggregate names: Null, or a whole number kept as sent
// (the universe may change under a saved filter; its loader skips what no longer matches).
std::optional<Value> savedIdOrNull(const Value& v) {
    if (v.isNull() || v.isUnassigned())
        return Value();
    qint64 n = 0;
    if (SentNumber::wholeOf(v, &n) != SentNumber::Status::Number)
        return std::nullopt;
    return Value(n);
}

std::optional<Value> savedWhole(const Value& v) {
    qint64 n = 0;
    if (SentNumber::wholeOf(v, &n) != SentNumber::Status::Number)
        return std::nullopt;
    return Value(n);
}

// A condition value: the text as typed, cut to its column.
Value savedText(const Value& v) {
    if (v.isNull() || v.isUnassigned())
        return Value();
    return Value(arg::cut(v.toString(), FltSavedFamily::ValueLength));
}

// A provider of one filter's rows: "@id_Filter" of no filter yet (-1) reads no rows, any other id must be
// the user's own filter.
ProviderDef savedFilterRows(const QString& name, const QVector<SqlField>& columns, const QString& sql) {
    const QVector<FieldDef> fields = fieldDefs(columns);
    ProviderDef def;
    def.name = name;
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        const qint64 id =
            SentNumber::whole(paramValue(params, QStringLiteral("@id_Filter")), QStringLiteral("@id_Filter"));
        if (id > 0 && !savedFilterIsOwn(s, id))
            throw ServerFault(QStringLiteral("Фильтр %1 не найден").arg(id));
        Statement st = s.db().prepare(sql);
        st.bind(":id_Filter", Value(id));
        streamRows(st, fields, sink);
    };
    return def;
}

ProviderDef savedFilterList() {
    const QVector<FieldDef> fields = fieldDefs({{"id_Filter", FieldType::AutoInc},
                                                {"Name", FieldType::String, 255},
                                                {"UnivName", FieldType::String, 50},
                                                {"BsnName", FieldType::String, 50},
                                                {"id_business", FieldType::Integer},
                                                {"LastModified", FieldType::DateTime}});
    ProviderDef def;
    def.name = names::provider::dsFltList;
    // "@id_User" names the session's user (the session refuses another); only his own filters are listed.
    def.open = [fields](Session& s, Params&, RowSink& sink) {
        Statement st = s.db().prepare(QStringLiteral(
            "SELECT f.id_Filter, f.Name, u.UnivName, b.Name, f.id_business, f.LastModified FROM FLT_Filter f "
            "LEFT JOIN FLT_Univ u ON u.id_univ = f.id_univ "
            "LEFT JOIN Bsn_Business b ON b.id_business = f.id_business "
            "WHERE f.id_User = :u AND (f.id_business IS NULL OR EXISTS (SELECT 1 FROM v_UserBsn ub "
            "WHERE ub.id_User = f.id_User AND ub.id_business = f.id_business)) ORDER BY f.Name, "
            "f.id_Filter"));
        st.bind(":u", Value(s.userId()));
        streamRows(st, fields, sink);
    };
    return def;
}

void addSavedProviders(ServiceRegistry& reg) {
    reg.addProvider(savedFilterList());
    reg.addProvider(
        savedFilterRows(names::provider::dsFltProp,
                        {{"Name", FieldType::String, 255},
                         {"id_business", FieldType::Integer},
                         {"id_univ", FieldType::Integer},
                         {"LastModified", FieldType::DateTime}},
                        QStringLiteral("SELECT Name, id_business, id_univ, LastModified FROM FLT_Filter "
                                       "WHERE id_Filter = :id_Filter")));
    reg.addProvider(savedFilterRows(names::provider::dsCondList, {{"CondNum", FieldType::Integer}},
                                    QStringLiteral("SELECT DISTINCT CondNum FROM FLT_Cond WHERE id_Filter = "
                                                   ":id_Filter ORDER BY CondNum")));
    reg.addProvider(savedFilterRows(
        names::provider::dsCond,
        {{"id_Cond", FieldType::AutoInc},
         {"id_Filter", FieldType::Integer},
         {"id_Prop", FieldType::Integer},
         {"id_Rel", FieldType::Integer},
         {"CondCode", FieldType::Integer},
         {"id_Obj", FieldType::Integer},
         {"CondNum", FieldType::Integer},
         {"Par1", FieldType::String, FltSavedFamily::ValueLength},
         {"Par2", FieldType::String, FltSavedFamily::ValueLength}},
        QStringLiteral(
            "SELECT id_Cond, id_Filter, id_Prop, id_Rel, CondCode, id_Obj, CondNum, Par1, Par2 FROM "
            "FLT_Cond WHERE id_Filter = :id_Filter ORDER BY CondNum, id_Cond")));
    reg.addProvider(
        savedFilterRows(names::provider::dsGrp,
                        {{"id_Filter", FieldType::Integer},
                         {"id_Prop", FieldType::Integer},
                         {"id_Obj", FieldType::Integer},
                         {"id_Rel", FieldType::Integer}},
                        QStringLiteral("SELECT id_Filter, id_Prop, id_Obj, id_Rel FROM FLT_Grp WHERE "
                                       "id_Filter = :id_Filter ORDER BY OrdNum, id_Grp")));
    reg.addProvider(
        savedFilterRows(names::provider::dsAggs,
                        {{"id_Aggs", FieldType::AutoInc},
                         {"id_Filter", FieldType::Integer},
                         {"id_Prop", FieldType::Integer},
                         {"AggCode", FieldType::Integer},
                         {"id_Rel", FieldType::Integer}},
                        QStringLiteral("SELECT id_Aggs, id_Filter, id_Prop, AggCode, id_Rel FROM "
                                       "FLT_Aggs WHERE id_Filter = :id_Filter ORDER BY id_Aggs")));
}

void clearSavedFilter(Session& s, qint64 id) {
    s.db().execute(QStringLiteral("DELETE FROM FLT_Cond WHERE id_Filter = ?"), {id});
    s.db().execute(QStringLiteral("DELETE FROM FLT_Grp WHERE id_Filter = ?"), {id});
    s.db().execute(QStringLiteral("DELETE FROM FLT_Aggs WHERE id_Filter = ?"), {id});
}

// (name, universe, business): the new filter's id; -1 for a blank name or an unknown universe.
Value addSavedFilter(Session& s, QVector<Value>& a) {
    const QString name = arg::text(a[0], 255);
    const std::optional<Value> univ = savedWhole(a[1]);
    if (name.isEmpty() || !univ ||
        s.db().scalar(QStringLiteral("SELECT 1 FROM FLT_Univ WHERE id_univ = ?"), {*univ}).isNull())
        return Failed;
    s.db().execute(
        QStringLiteral("INSERT INTO FLT_Filter (Name, id_univ, id_business, id_User, LastModified) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {name, *univ, arg::idOrNull(a[2]), s.userId(), DateTime::now().ms});
    return Value(s.db().lastInsertId());
}

// (filter, name, business): 1.
Value editSavedFilter(Session& s, QVector<Value>& a) {
    const std::optional<qint64> id = savedOwnArg(s, a[0]);
    const QString name = arg::text(a[1], 255);
    if (!id || name.isEmpty())
        return Failed;
    s.db().execute(QStringLiteral("UPDATE FLT_Filter SET Name = ?, id_business = ?, LastModified = ? WHERE "
                                  "id_Filter = ?"),
                   {name, arg::idOrNull(a[2]), DateTime::now().ms, *id});
    return Value(1);
}

// A row of (own filter, three ids or Null) as the statement's (filter, a[1], a[2], a[3]); -1 when one is
// refused.
Value insertSavedRow(Session& s, const QVector<Value>& a, const QString& sql) {
    const std::optional<qint64> id = savedOwnArg(s, a[0]);
    const std::optional<Value> first = savedIdOrNull(a[1]);
    const std::optional<Value> second = savedIdOrNull(a[2]);
    const std::optional<Value> third = savedIdOrNull(a[3]);
    if (!id || !first || !second || !third)
        return Failed;
    s.db().execute(sql, {*id, *first, *second, *third});
    return Value(1);
}

// (filter, id_Rel, id_Obj, id_Prop): 1; the rows keep the order they were added in.
Value addSavedGroup(Session& s, QVector<Value>& a) {
    return insertSavedRow(
        s, a,
        QStringLiteral("INSERT INTO FLT_Grp (id_Filter, OrdNum, id_Rel, id_Obj, id_Prop) VALUES "
                       "(?1, (SELECT COALESCE(MAX(OrdNum), 0) + 1 FROM FLT_Grp WHERE id_Filter = "
                       "?1), ?2, ?3, ?4)"));
}

// (filter, id_Rel, id_Prop, AggCode): 1.
Value addSavedAggregate(Session& s, QVector<Value>& a) {
    return insertSavedRow(
        s, a,
        QStringLiteral("INSERT INTO FLT_Aggs (id_Filter, id_Rel, id_Prop, AggCode) VALUES (?, ?, ?, ?)"));
}

// Empties the caller's own filter (argument 0) and, where `drop` is set, deletes it: 1, or -1 for another's.
Value clearSavedFilterArg(Session& s, const QVector<Value>& a, bool drop) {
    const std::optional<qint64> id = savedOwnArg(s, a[0]);
    if (!id)
        return Failed;
    clearSavedFilter(s, *id);
    if (drop)
        s.db().execute(QStringLiteral("DELETE FROM FLT_Filter WHERE id_Filter = ?"), {*id});
    return Value(1);
}

// A method of a fixed number of arguments.
void addSavedMethod(ServiceRegistry& reg, const QString& name, int args,
                    std::function<Value(Session&, QVector<Value>&)> handler, const Access& access) {
    reg.addMethod(
        {.name = name, .minArgs = args, .maxArgs = args, .handler = std::move(handler), .access = access});
}

// (filter, id_Obj, id_Prop, id_Rel, CondCode, Par1, Par2, set): 1. The set is -1 (the general conditions)
// or an additional set a search can take.
Value addSavedCondition(Session& s, QVector<Value>& a) {
    const std::optional<qint64> id = savedOwnArg(s, a[0]);
    const std::optional<Value> obj = savedIdOrNull(a[1]);
    const std::optional<Value> prop = savedIdOrNull(a[2]);
    const std::optional<Value> rel = savedIdOrNull(a[3]);
    const std::optional<Value> code = savedWhole(a[4]);
    const std::optional<Value> set = savedWhole(a[7]);
    if (!id || !obj || !prop || !rel || !code || !set || set->toInt() < -1 ||
        set->toInt() > FltSavedFamily::LastSet)
        return Failed;
    s.db().execute(
        QStringLiteral("INSERT INTO FLT_Cond (id_Filter, CondNum, id_Obj, id_Prop, id_Rel, CondCode, "
                       "Par1, Par2) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {*id, *set, *obj, *prop, *rel, *code, savedText(a[5]), savedText(a[6])});
    return Value(1);
}

void addSavedMethods(ServiceRegistry& reg) {
    // The business a filter is saved for must be one the user sees; any refusal answers -1.
    // A filter of no business (Null) passes; a text that is no id is refused as a business not seen.
    Access inBusiness = Access::own().refusedWith(Failed);
    inBusiness.business = BusinessOf::computed([](Session&, const QVector<Value>& a) {
        qint64 id = 0;
        if (a[2].isNull() || a[2].isUnassigned())
            return QVector<Value>{Value()};
        return QVector<Value>{
            Value(SentNumber::wholeOf(a[2], &id) == SentNumber::Status::Number ? id : qint64(0))};
    });
    const Access own = Access::own().refusedWith(Failed);
    addSavedMethod(reg, names::method::FLT_FilterAdd, 3, addSavedFilter, inBusiness);
    addSavedMethod(reg, names::method::FLT_FilterEdit, 3, editSavedFilter, inBusiness);
    addSavedMethod(
        reg, names::method::FilterClear, 1,
        [](Session& s, QVector<Value>& a) { return clearSavedFilterArg(s, a, false); }, own);
    addSavedMethod(
        reg, names::method::FilterDel, 1,
        [](Session& s, QVector<Value>& a) { return clearSavedFilterArg(s, a, true); }, own);
    addSavedMethod(reg, names::method::FLT_GroupAdd, 4, addSavedGroup, own);
    addSavedMethod(reg, names::method::FLT_AggAdd, 4, addSavedAggregate, own);
    addSavedMethod(reg, names::method::FLT_CondAdd2, 8, addSavedCondition, own);
}

} // namespace

void FltSavedFamily::registerIn(ServiceRegistry& reg) {
    addSavedProviders(reg);
    addSavedMethods(reg);
}

} // namespace ravel::server
