/*
 * Keeps the list of replicators and the businesses each one receives, through two row lists and
 * two write methods. The lists test the replicator right themselves and answer a refused session
 * with columns but no rows, while the methods declare the right when they are registered. A
 * replicator row lives in Rpl_Replicator and its businesses in Rpl_ReplBusiness, so the two are
 * edited by separate calls, the record first because the link rows need its id. A password only
 * travels inward: it is stored as hash and salt and read back as an empty text.
 */
#include "server/main/catalogs/ReplicatorFamily.h"

#include "common/Names.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "server/main/service/AdminCommon.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/References.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/IdList.h"

#include <QSet>

namespace ravel::server {

using namespace admin;

namespace {

// Asks for the right with a Null business, which means holding it anywhere is enough. The lists
// use it to decide between rows and an empty table; the write methods have their own access
// declaration.
bool mayKeepReplicators(Session& s) {
    return RightsGuard::requireRight(s, {func::Replicators}, Value());
}

// The null and numeric tests come first, so a missing or textual id answers false without a query
// being run.
bool replicatorExists(Session& s, const Value& id) {
    return !id.isNull() && id.isNumeric() &&
           s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Rpl_Replicator WHERE id_Replicator = ?"),
                         {id.toInt()})
                   .toInt() == 1;
}

// "id_Business" (a text): "-1" every replicator, else those receiving that business.
ProviderDef replicatorList() {
    ProviderDef def;
    def.name = names::provider::dsReplicators;
    const QVector<FieldDef> fields = fieldDefs({{"id_Replicator", FieldType::AutoInc},
                                                {"Name", FieldType::String, 50},
                                                {"ShortName", FieldType::String, 5},
                                                {"Login", FieldType::String, 20},
                                                {"DelPeriod", FieldType::Float},
                                                {"Disabled", FieldType::Boolean}});
    // The field list is captured by value because the provider runs long after this function has
    // returned.
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        if (!mayKeepReplicators(s)) {
            sink.fields(fields);
            return;
        }
        // A missing parameter counts as -1, so it lists every replicator just as the text "-1"
        // does; "7" lists those linked to business 7.
        const Value raw = paramValue(params, "id_Business");
        const qint64 business = raw.isNull() ? -1 : raw.toInt();
        Statement st =
            s.db().prepare(QStringLiteral("SELECT r.id_Replicator, r.Name, r.ShortName, r.Login, "
                                          "r.DelPeriod, r.Disabled FROM Rpl_Replicator r "
                                          "WHERE ?1 = -1 OR EXISTS (SELECT 1 FROM Rpl_ReplBusiness rb WHERE "
                                          "rb.id_Replicator = r.id_Replicator "
                                          "AND rb.id_business = ?1) ORDER BY r.Name, r.id_Replicator"));
        // One value is enough although the statement uses it twice, because both places are
        // written as the numbered parameter ?1.
        st.bindAll({business});
        streamWithVersion(st, fields, sink);
    };
    return def;
}

// "Id", "CallType": 1 the record (an empty "Password"), 2 its businesses, 3 every business.
ProviderDef replicatorRecord() {
    ProviderDef def;
    def.name = names::provider::dsGetReplicatorInfo;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        const qint64 type = paramValue(params, "CallType").toInt();
        const Value id = paramValue(params, "Id");
        // The columns are matched to the SELECT below by position, so the two must change
        // together: six for the record, two for either list of businesses.
        const QVector<FieldDef> fields =
            type == 1 ? fieldDefs({{"Name", FieldType::String, 50},
                                   {"ShortName", FieldType::String, 5},
                                   {"Login", FieldType::String, 20},
                                   {"Password", FieldType::String, 20},
                                   {"DelPeriod", FieldType::Float},
                                   {"Disabled", FieldType::Boolean}})
                      : fieldDefs({{"Id_Business", FieldType::Integer}, {"Name", FieldType::String, 50}});
        if (!mayKeepReplicators(s)) {
            sink.fields(fields);
            return;
        }
        // Each of the three statements takes exactly one parameter, so that the single bindAll
        // below serves them all. The list of every business has no use for the id; its condition
        // mentions the parameter and is made true by "OR 1". The '' in the record fills the place
        // of the Password column.
        const QString sql =
            type == 1
                ? QStringLiteral("SELECT Name, ShortName, Login, '', DelPeriod, Disabled FROM Rpl_Replicator "
                                 "WHERE id_Replicator = ?")
            : type == 2
                ? QStringLiteral(
                      "SELECT b.id_business, b.Name FROM Bsn_Business b JOIN Rpl_ReplBusiness rb "
                      "ON rb.id_business = b.id_business WHERE rb.id_Replicator = ? ORDER BY b.Name")
                : QStringLiteral("SELECT id_business, Name FROM Bsn_Business WHERE ? IS NOT NULL OR 1 "
                                 "ORDER BY Name");
        Statement st = s.db().prepare(sql);
        st.bindAll({id});
        streamWithVersion(st, fields, sink);
    };
    return def;
}

// (var call type, var id, name, short name, login, var password, cleaning period, blocked): the id, -1 when
// refused. An empty password keeps the stored one.
Value setReplicatorDetail(Session& s, QVector<Value>& a) {
    const int type = callTypeOf(a[0]);
    if (type < 0 || type == Restore)
        wrongCallType();
    // Every call type left at this point except Add works on a stored replicator, whose id must
    // exist before anything is written.
    const bool existing = type != Add;
    if (existing && !replicatorExists(s, a[1]))
        return Failed;
    const qint64 id = existing ? a[1].toInt() : 0;
    if (type == Remove) {
        // The links to businesses belong to the replicator and go first, so the reference check
        // that follows is about uses by other data and not about these rows.
        s.db().execute(QStringLiteral("DELETE FROM Rpl_ReplBusiness WHERE id_Replicator = ?"), {id});
        // Operations it brought keep naming it.
        References::refuseIfReferenced(s.db(), QStringLiteral("Rpl_Replicator"), id,
                                       QStringLiteral("Репликатор"));
        s.db().execute(QStringLiteral("DELETE FROM Rpl_Replicator WHERE id_Replicator = ?"), {id});
        return Value(id);
    }
    const QString name = arg::text(a[2], 50);
    // Name and login are both required, for a new replicator and for a changed one. Removal has
    // already returned above, so it needs only the id.
    if (name.isEmpty() || arg::text(a[4], 20).isEmpty())
        return Failed;
    // A cleaning period that was not given is stored as 0.0, not as Null.
    const Value period = a[6].isNull() ? Value(0.0) : Value(a[6].toDouble());
    if (existing) {
        s.db().execute(
            QStringLiteral("UPDATE Rpl_Replicator SET Name = ?, ShortName = ?, Login = ?, DelPeriod = ?, "
                           "Disabled = ? WHERE id_Replicator = ?"),
            {name, arg::textOrNull(a[3], 5), arg::text(a[4], 20), period, arg::flag(a[7]), id});
    } else {
        s.db().execute(
            QStringLiteral("INSERT INTO Rpl_Replicator (Name, ShortName, Login, DelPeriod, Disabled) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {name, arg::textOrNull(a[3], 5), arg::text(a[4], 20), period, arg::flag(a[7])});
    }
    // The password step below needs an id in both cases; for a new replicator it exists only after
    // the INSERT.
    const qint64 replicator = existing ? id : s.db().lastInsertId();
    const QString password = a[5].isNull() ? QString() : a[5].toString();
    // The password is written apart from the other columns, so that leaving it empty does not
    // touch the stored hash and salt. Only the first 20 characters count, the length of the
    // Password field: of a 25 character password the last five are dropped before hashing.
    if (!password.isEmpty()) {
        const PasswordHash h = PasswordHash::make(password.left(20), s.config().passwordIterations);
        s.db().execute(
            QStringLiteral("UPDATE Rpl_Replicator SET PwdHash = ?, PwdSalt = ? WHERE id_Replicator = ?"),
            {h.hash, h.salt, replicator});
    }
    // The id goes back through the var argument as well as the result, so the caller learns the
    // number of a replicator it has just added.
    a[1] = Value(replicator);
    return Value(replicator);
}

// (var replicator, var ",id,id,"): replaces its businesses; 1, or -1 when refused.
Value setReplicatorBusinesses(Session& s, QVector<Value>& a) {
    if (!replicatorExists(s, a[0]))
        return Failed;
    const QVector<qint64> businesses = IdList::parse(a[1]);
    // All ids are checked before the first write: one unknown business refuses the whole call and
    // leaves the stored links as they were.
    for (qint64 b : businesses)
        if (s.db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM Bsn_Business WHERE id_business = ?"), {b})
                .toInt() != 1)
            return Failed;
    // The old links are dropped and the list is written anew. With 1 and 2 stored and ",2,5,"
    // sent, both rows go and 2 and 5 are inserted; a list without ids leaves the replicator with
    // no business.
    s.db().execute(QStringLiteral("DELETE FROM Rpl_ReplBusiness WHERE id_Replicator = ?"), {a[0].toInt()});
    for (qint64 b : businesses)
        s.db().execute(
            QStringLiteral("INSERT INTO Rpl_ReplBusiness (id_Replicator, id_business) VALUES (?, ?)"),
            {a[0].toInt(), b});
    return Value(1);
}

// A replicator carries the data of the businesses it is given to another base: adding or taking away a
// business needs the function in that business, not just anywhere.
QVector<Value> changedBusinesses(Session& s, const QVector<Value>& a) {
    QSet<qint64> before;
    // An id that is not numeric leaves the stored set empty; setReplicatorBusinesses refuses such
    // an id itself.
    if (a[0].isNumeric())
        for (const Row& r :
             s.db().query(QStringLiteral("SELECT id_business FROM Rpl_ReplBusiness WHERE id_Replicator = ?"),
                          {a[0].toInt()}))
            before.insert(r[0].toInt());
    const QVector<qint64> wanted = IdList::parse(a[1]);
    const QSet<qint64> after(wanted.begin(), wanted.end());
    QVector<Value> out;
    // The businesses found in just one of the two sets. With 1 and 2 stored and 2 and 5 sent, the
    // result is 1 (taken away) and 5 (added); 2 stays as it is and needs no right.
    for (qint64 b : (before - after) + (after - before))
        out.append(Value(b));
    if (out.isEmpty())
        out.append(Value()); // nothing changes hands: the function anywhere
    return out;
}

} // namespace

// The numbers given to withRef are argument positions: the replicator id is argument 1 of the
// record method and argument 0 of the business method. A refused right answers Failed, the same
// value the handlers return for bad input.
void ReplicatorFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(replicatorList());
    reg.addProvider(replicatorRecord());
    reg.addMethod({.name = names::method::SetReplicatorDetail,
                   .minArgs = 8,
                   .maxArgs = 8,
                   .handler = setReplicatorDetail,
                   .access = Access::write({func::Replicators})
                                 .refusedWith(Failed)
                                 .withRef(1, "Rpl_Replicator", "id_Replicator", "Репликатор")});
    // The businesses in which the right is needed are worked out from the arguments and the stored
    // links, since no single argument names them.
    reg.addMethod({.name = names::method::SetReplBusiness,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = setReplicatorBusinesses,
                   .access = Access::write({func::Replicators}, BusinessOf::computed(changedBusinesses))
                                 .refusedWith(Failed)
                                 .withRef(0, "Rpl_Replicator", "id_Replicator", "Репликатор")});
}

} // namespace ravel::server
