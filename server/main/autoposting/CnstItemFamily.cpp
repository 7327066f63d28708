/*
 * Lists, edits, deletes and reads rows of AP_CnstItem, the numbers that template sums take in by
 * id. Writes pass two gates: the access rule given at registration finds the business and checks
 * the right, then the handler checks the values against the stored rows. The list and the single
 * read do their own filtering, so a user without access gets no rows or a failure. Name and
 * NameKey are written together, because the duplicate check and the list order read only the
 * folded key.
 */
#include "server/main/autoposting/CnstItemFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <cmath>

namespace ravel::server {

namespace {

constexpr int CnstNameLength = 255;
const QString CnstTable = QStringLiteral("AP_CnstItem");
const QString CnstKey = QStringLiteral("id_CnstItem");
const QString CnstBusiness = QStringLiteral("id_Business");

// The number test comes first, so the right is asked only for a positive business id; -1 or Null
// ends here.
bool keepsConstants(Session& s, const Value& business) {
    return business.isNumeric() && business.toInt() > 0 &&
           RightsGuard::requireRight(s, {func::WaresArchiving}, business);
}

// "dsAPCnstItemGetList" (@id_Business): the live constants of a business the user keeps constants in;
// another business (none chosen: -1) lists nothing.
ProviderDef cnstList() {
    ProviderDef def;
    def.name = names::provider::dsAPCnstItemGetList;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        static const QVector<FieldDef> fields = fieldDefs({{"id_CnstItem", FieldType::AutoInc},
                                                           {"Name", FieldType::String, CnstNameLength},
                                                           {"Val", FieldType::Float},
                                                           {"DateCreate", FieldType::DateTime},
                                                           {"Disabled", FieldType::Boolean},
                                                           {"id_Business", FieldType::Integer}});
        const Value business = paramValue(params, QStringLiteral("@id_Business"));
        Statement st = s.db().prepare(QStringLiteral(
            "SELECT id_CnstItem, Name, Val, DateCreate, Disabled, id_Business FROM AP_CnstItem "
            "WHERE id_Business = ? AND Disabled = 0 ORDER BY NameKey, id_CnstItem"));
        // Without the right Null is bound, and since id_Business = NULL is never true, the query
        // gives no rows while the stream still runs with its field list.
        st.bindAll({keepsConstants(s, business) ? Value(business.toInt()) : Value()});
        streamRows(st, fields, sink);
    };
    return def;
}

// "AP_CnstItemEdit" (id, name, value, business): -1 creates. A blank name, a value that is no finite number,
// another business than the stored one's, or a name another live constant of the business has: -1.
Value cnstEdit(Session& s, QVector<Value>& a) {
    const QString name = arg::text(a[1], CnstNameLength);
    double value = 0;
    // The finite test is separate because a double can also hold infinity or NaN, which would
    // spoil each sum that uses the constant.
    if (name.isEmpty() || SentNumber::floatOf(a[2], &value) != SentNumber::Status::Number ||
        !std::isfinite(value))
        return Failed;
    // An id that does not read as a whole number fails here instead of falling through to the
    // insert; ids of 0 or below take the creating path.
    qint64 id = -1;
    if (SentNumber::wholeOf(a[0], &id) != SentNumber::Status::Number)
        return Failed;
    Database& db = s.db();
    qint64 business = a[3].toInt();
    if (id > 0) {
        // The stored row decides the business: a sent one may only agree with it or be Null. So an
        // edit cannot move a constant, and the duplicate check below looks in the right business.
        const Value stored =
            db.scalar(QStringLiteral("SELECT id_Business FROM AP_CnstItem WHERE id_CnstItem = ? "
                                     "AND Disabled = 0"),
                      {id});
        if (stored.isNull() || (!a[3].isNull() && stored.toInt() != business))
            return Failed;
        business = stored.toInt();
    }
    // Names are compared by folded key, so "Rate" and "RATE" collide within one business. The
    // row's own id is left out, so saving a constant under its present name passes; disabled rows
    // do not block a name.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AP_CnstItem WHERE id_Business = ? AND NameKey = ? "
                                  "AND Disabled = 0 AND id_CnstItem <> ?"),
                   {business, folded(name), id})
             .isNull())
        return Failed;
    if (id > 0) {
        db.execute(
            QStringLiteral("UPDATE AP_CnstItem SET Name = ?, NameKey = ?, Val = ? WHERE id_CnstItem = ?"),
            {name, folded(name), value, id});
        return id;
    }
    // Disabled is not set here, so the row relies on the column's default to show up in queries
    // that ask for Disabled = 0.
    db.execute(QStringLiteral("INSERT INTO AP_CnstItem (id_Business, Name, NameKey, Val, DateCreate) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {business, name, folded(name), value, now()});
    // Must directly follow the insert, since another insert on this connection would change the id
    // returned.
    return db.lastInsertId();
}

// "AP_CnstItemDel" (id): 1 when deleted; -1 while a template's sum uses the constant (its formula would lose
// its percentage) or when there is no such constant.
Value cnstDel(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const qint64 id = a[0].toInt();
    // One use in any template's sum is enough to refuse; templateSum in the filter run reads the
    // constant's value through this same id.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM AP_ObjItemSumm WHERE id_CnstItem = ? LIMIT 1"), {id})
             .isNull())
        return Failed;
    // The row is removed, not marked Disabled, so its name is free again; the change count tells a
    // real deletion from an unknown id.
    db.execute(QStringLiteral("DELETE FROM AP_CnstItem WHERE id_CnstItem = ?"), {id});
    return db.changes() > 0 ? Value(1) : Failed;
}

// "AP_CnstGetProp" (id, out name, out value): 1 with the constant of a business the user sees; -1 with both
// Null otherwise.
Value cnstGetProp(Session& s, QVector<Value>& a) {
    // Both outputs are cleared before the lookup, so a failure never hands back what the caller
    // sent in them.
    a[1] = Value();
    a[2] = Value();
    // The join on v_UserBsn is the visibility check, so an unknown id and a constant of an unseen
    // business give the same answer. An id that is no number is bound as Null and matches nothing.
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT c.Name, c.Val FROM AP_CnstItem c JOIN v_UserBsn ub ON ub.id_business = "
                       "c.id_Business AND ub.id_User = ? WHERE c.id_CnstItem = ?"),
        {s.userId(), a[0].isNumeric() ? Value(a[0].toInt()) : Value()});
    if (rows.isEmpty())
        return Failed;
    a[1] = rows.first()[0];
    a[2] = rows.first()[1];
    return Value(1);
}

} // namespace

void CnstItemFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(cnstList());
    // The right is checked in the business of the row named by argument 0, or in argument 3. A
    // refusal returns Failed, the same value the handler gives for bad input.
    reg.addMethod({.name = names::method::AP_CnstItemEdit,
                   .minArgs = 4,
                   .maxArgs = 4,
                   .handler = cnstEdit,
                   .access = Access::write({func::WaresArchiving},
                                           BusinessOf::row(0, CnstTable, CnstKey, CnstBusiness).orArg(3))
                                 .refusedWith(Failed)
                                 .withRef(3, QStringLiteral("Bsn_Business"), QStringLiteral("id_business"),
                                          QStringLiteral("Бизнес"), QStringLiteral("id_business"))});
    reg.addMethod(
        {.name = names::method::AP_CnstItemDel,
         .minArgs = 1,
         .maxArgs = 1,
         .handler = cnstDel,
         .access = Access::write({func::WaresArchiving}, BusinessOf::row(0, CnstTable, CnstKey, CnstBusiness))
                       .refusedWith(Failed)});
    // Plain read access is enough here because cnstGetProp limits the rows to the user's
    // businesses itself.
    reg.addMethod({.name = names::method::AP_CnstGetProp,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = cnstGetProp,
                   .access = Access::read()});
}

} // namespace ravel::server
