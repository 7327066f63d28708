/*
 * Keeps units of measure, where a unit either stands alone with coefficient 1 or is counted in
 * another unit that stands alone. PL_Measure holds the units and PL_MeasureBsn ties them to
 * businesses; a unit without a tie belongs to no business and can be read by any user. Reads go
 * through providers that filter by the session user's businesses. Writes rely on the access
 * declared in registerIn plus the handler's own checks of base, name and coefficient, which come
 * before the first insert or update. An ordinary refusal returns Failed, while an unknown call
 * type or a missing business throws ServerFault.
 */
#include "server/main/catalogs/MeasureFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/References.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/IdList.h"
#include "server/main/service/packets/SentNumber.h"

#include <QStringList>

namespace ravel::server {

namespace {

// Used both by the access declarations in registerIn and by mayWriteIn, so the two layers ask for
// the same function.
constexpr int MeasureFunc = func::WaresArchiving;

// The numbers arrive from the caller as the first argument of setMeasureDetail, so they are part
// of the protocol and can't be renumbered here alone.
enum CallType { Add = 0, Edit = 1, Delete = 2 };

// With a null business the right is asked for without naming one. Otherwise the user must both see
// the business and hold the right in it. The declared access looks at businesses already tied to
// the measure, so the handlers call this for those that the call itself names.
bool mayWriteIn(Session& s, const Value& business) {
    if (business.isNull())
        return RightsGuard::requireRight(s, {MeasureFunc}, Value());
    return RightsGuard::seesBusiness(s, business) && RightsGuard::requireRight(s, {MeasureFunc}, business);
}

// A base measure has no base itself; a derived one counts in base units, so its base must be a base measure.
bool resolveBase(Session& s, const Value& requested, const Value& self, Value& base) {
    // The result has two parts: false refuses the call, while true with a null base means a base
    // measure. Null, non-numeric, zero and negative requests all end as a base measure and are not
    // errors.
    base = Value();
    if (requested.isNull() || !requested.isNumeric() || requested.toInt() <= 0)
        return true;
    // A measure can't be counted in itself; on Add there is normally no id yet, so self is null
    // and the test is skipped.
    if (!self.isNull() && requested.toInt() == self.toInt())
        return false;
    // Reads the base of the requested base. No row means the id doesn't exist, and a non-null
    // value means it is itself derived. With "piece" as a base measure and "box" derived from it,
    // "pallet" may be based on "piece" but not on "box", so one multiplication by Koef always
    // reaches the base.
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_BaseMeasure FROM PL_Measure WHERE id_Measure = ?"), {requested.toInt()});
    if (rows.size() != 1 || !rows.first()[0].isNull())
        return false;
    base = requested.toInt();
    return true;
}

// Names are compared through fold, the same function that fills NameKey on insert and update. The
// id in except is bound twice because comparing with NULL by <> is never true in SQL: without the
// IS NULL branch a new measure would match no row and duplicates would pass. With no business
// there is nothing to compare against, so the answer is false.
bool nameTakenIn(Session& s, const Value& business, const QString& name, const Value& except) {
    if (business.isNull() || business.toInt() <= 0)
        return false;
    return s.db()
               .scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM PL_Measure m JOIN PL_MeasureBsn mb ON mb.id_Measure = "
                           "m.id_Measure WHERE mb.id_business = ? AND m.NameKey = fold(?) "
                           "AND (? IS NULL OR m.id_Measure <> ?)"),
                       {business.toInt(), name, except, except})
               .toInt() > 0;
}

// A derived measure counts in its base's units wherever it is used, so the base must be used there too
// (or be a measure of no business). Where: the new measure's business, else the businesses using it.
void checkBaseUsable(Session& s, qint64 base, const Value& self, const Value& business) {
    // Reads the ties directly, without the session user's filter, so businesses the user doesn't
    // see count as well.
    const auto businessesOf = [&](qint64 measure) {
        QVector<qint64> out;
        for (const Row& r : s.db().query(
                 QStringLiteral("SELECT id_business FROM PL_MeasureBsn WHERE id_Measure = ?"), {measure}))
            out.append(r[0].toInt());
        return out;
    };
    const QVector<qint64> baseIn = businessesOf(base);
    // A base tied to no business can be used anywhere, so there is nothing to compare.
    if (baseIn.isEmpty())
        return;
    // An existing measure is judged by its stored ties and the business argument is ignored; a new
    // one by the business it is made for. If the base is used in 1 and 2 and the measure in 1 and
    // 3, the loop below throws for 3. An empty list passes.
    const QVector<qint64> usedIn =
        !self.isNull() ? businessesOf(self.toInt())
                       : (business.isNull() ? QVector<qint64>() : QVector<qint64>{business.toInt()});
    for (qint64 b : usedIn)
        if (!baseIn.contains(b))
            throw ServerFault(QStringLiteral("Базовая единица измерения с кодом %1 не используется в бизнесе "
                                             "с кодом %2")
                                  .arg(base)
                                  .arg(b));
}

// Wares, derived measures, operation and document lines: a measure anything still uses stays.
Value removeMeasure(Session& s, qint64 id) {
    // Covers both deletions, so that the refusal below, which returns before commit, doesn't leave
    // the measure stripped of its businesses.
    Transaction tr(s.db());
    // The ties go first because they point at the measure themselves and are not a reason to keep
    // it; what References::to finds afterwards is real use.
    s.db().execute(QStringLiteral("DELETE FROM PL_MeasureBsn WHERE id_Measure = ?"), {id});
    if (!References::to(s.db(), QStringLiteral("PL_Measure"), id).isEmpty())
        return Failed;
    s.db().execute(QStringLiteral("DELETE FROM PL_Measure WHERE id_Measure = ?"), {id});
    tr.commit();
    return Value(id);
}

// (var call type, var id, name, short name, var base, var business, coefficient, disabled, code): the
// measure's id, -1 when refused. Delete (2) takes the id alone and refuses a measure that wares or lines use.
Value setMeasureDetail(Session& s, QVector<Value>& a) {
    // A null call type becomes -1, which matches none of the three values and ends in the fault
    // below.
    const qint64 callType = a[0].isNull() ? -1 : a[0].toInt();
    // Only a positive number counts as an id. Anything else leaves self null, which makes Edit and
    // Delete return Failed.
    const bool existing = !a[1].isNull() && a[1].isNumeric() && a[1].toInt() > 0;
    const Value self = existing ? Value(a[1].toInt()) : Value();
    // Handled before the other arguments are read, so a deletion isn't refused for an empty name
    // or a bad coefficient.
    if (callType == Delete)
        return existing ? removeMeasure(s, a[1].toInt()) : Failed;
    if (callType != Add && callType != Edit)
        throw ServerFault(QStringLiteral("Неверный тип вызова: %1").arg(callType));
    // The existence test has to come before the update, since an UPDATE that matches no row would
    // still be answered with the id as if it had succeeded.
    if (callType == Edit &&
        (!existing || s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM PL_Measure WHERE "
                                                   "id_Measure = ?"),
                                    {a[1].toInt()})
                              .toInt() == 0))
        return Failed;
    // The limits of 50, 10 and 50 characters used for name, short name and code match the field
    // sizes declared by the providers below.
    const QString name = arg::text(a[2], 50);
    // Zero, negative and non-numeric values are folded into null, so the checks below have one
    // form of "no business" to deal with.
    const Value business =
        a[5].isNull() || !a[5].isNumeric() || a[5].toInt() <= 0 ? Value() : Value(a[5].toInt());
    if (name.isEmpty())
        return Failed;
    // A change of a measure in use is checked by the declaration in every business using it.
    if (callType == Add && !mayWriteIn(s, business))
        return Failed;
    Value base;
    if (!resolveBase(s, a[4], self, base))
        return Failed;
    // A base measure has nothing to compare; for a derived one this throws, so the caller learns
    // which business lacks the base.
    if (!base.isNull())
        checkBaseUsable(s, base.toInt(), self, business);
    if (nameTakenIn(s, business, name, self))
        return Failed;
    // A base measure is its own unit.
    const double koef = base.isNull() ? 1.0 : (a[6].isNull() ? 0.0 : a[6].toDouble());
    // The coefficient sent for a base measure is ignored: 12 without a base is stored as 1. With a
    // base, 12 is kept, while null becomes 0 and is refused here together with zero and negative
    // values.
    if (koef <= 0)
        return Failed;
    const Value shortName = arg::text(a[3], 10), okei = arg::text(a[8], 50);
    const bool disabled = a[7].isNull() ? false : a[7].toBool();
    if (callType == Add) {
        s.db().execute(
            QStringLiteral("INSERT INTO PL_Measure (Name, NameKey, ShortName, id_BaseMeasure, Koef, OKEI, "
                           "Disabled) VALUES (?, fold(?), ?, ?, ?, ?, ?)"),
            {name, name, shortName, base, koef, okei, disabled});
        const qint64 id = s.db().lastInsertId();
        // ID_Main points at the row itself, and the id is known only after the insert, hence the
        // second statement.
        s.db().execute(QStringLiteral("UPDATE PL_Measure SET ID_Main = id_Measure WHERE id_Measure = ?"),
                       {id});
        // A measure added without a business gets no tie, which is what makes it a measure of no
        // business in the lists.
        if (!business.isNull())
            s.db().execute(
                QStringLiteral("INSERT INTO PL_MeasureBsn (id_Measure, id_business) VALUES (?, ?)"),
                {id, business});
        return Value(id);
    }
    // Raises ver, which dsMeasures sends as LastUpdated, so a changed row can be told from the one
    // read earlier. The ties to businesses are not changed by an edit; setMeasureBusiness adds
    // those.
    s.db().execute(QStringLiteral("UPDATE PL_Measure SET Name = ?, NameKey = fold(?), ShortName = ?, "
                                  "id_BaseMeasure = ?, Koef = ?, OKEI = ?, Disabled = ?, ver = ver + 1 "
                                  "WHERE id_Measure = ?"),
                   {name, name, shortName, base, koef, okei, disabled, a[1].toInt()});
    return Value(a[1].toInt());
}

// (var id, var list "5,"): ties the measure to every business of the list. Links to other businesses stay:
// the dialog sends only the business it was opened in, and a measure is shared between businesses.
Value setMeasureBusiness(Session& s, QVector<Value>& a) {
    if (a[0].isNull() || !a[0].isNumeric())
        return Failed;
    const qint64 id = a[0].toInt();
    if (s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM PL_Measure WHERE id_Measure = ?"), {id}).toInt() ==
        0)
        return Failed;
    const QVector<qint64> businesses = IdList::parse(a[1]);
    // Checks the whole list before the second loop writes anything, so one unknown or forbidden
    // business leaves no part of the list tied. Ids of 0 or less are skipped in both loops.
    for (qint64 b : businesses) {
        if (b <= 0)
            continue;
        if (s.db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM Bsn_Business WHERE id_business = ?"), {b})
                .toInt() == 0)
            throw ServerFault(QStringLiteral("Бизнес с кодом %1 не существует").arg(b));
        if (!mayWriteIn(s, b))
            return Failed;
    }
    // OR IGNORE passes over a pair that a uniqueness constraint already holds, so sending a tied
    // business again is not an error. An empty list adds nothing and still returns 1.
    for (qint64 b : businesses)
        if (b > 0)
            s.db().execute(QStringLiteral("INSERT OR IGNORE INTO PL_MeasureBsn (id_Measure, id_business) "
                                          "VALUES (?, ?)"),
                           {id, b});
    return Value(1);
}

// The order of fields must follow the SELECT columns. The id_business column returns the requested
// value, not a stored one, because a measure may be tied to several businesses. For a real
// business the join with v_UserBsn yields rows only if it is one of the user's.
ProviderDef measureList() {
    ProviderDef def;
    def.name = names::provider::dsMeasures;
    const QVector<FieldDef> fields{{"id_Measure", FieldType::AutoInc, 0, FieldReadOnly},
                                   {"id_business", FieldType::Integer, 0, 0},
                                   {"Name", FieldType::String, 50, 0},
                                   {"ShortName", FieldType::String, 10, 0},
                                   {"id_BaseMeasure", FieldType::Integer, 0, 0},
                                   {"Koef", FieldType::Float, 0, 0},
                                   {"Disabled", FieldType::Boolean, 0, 0},
                                   {"LastUpdated", FieldType::Bytes, 8, FieldReadOnly},
                                   {"ID_Main", FieldType::Integer, 0, 0},
                                   {"OKEI", FieldType::String, 50, 0}};
    // "id_Business" is a text parameter holding a number; "id_Base" -1 lists the base measures.
    const QString sql =
        QStringLiteral(
            "SELECT m.id_Measure, :bsn, m.Name, m.ShortName, m.id_BaseMeasure, m.Koef, m.Disabled, m.ver, "
            "m.ID_Main, "
            "m.OKEI FROM PL_Measure m WHERE "
            "((:bsn = %1 AND NOT EXISTS (SELECT 1 FROM PL_MeasureBsn x WHERE x.id_Measure = m.id_Measure)) "
            " OR EXISTS (SELECT 1 FROM PL_MeasureBsn x JOIN v_UserBsn ub ON ub.id_business = x.id_business "
            "            AND ub.id_User = :u WHERE x.id_Measure = m.id_Measure AND x.id_business = :bsn)) "
            "AND ((:base = %2 AND m.id_BaseMeasure IS NULL) OR (:base > 0 AND m.id_BaseMeasure = :base)) "
            "ORDER BY m.Name, m.id_Measure")
            .arg(names::id::MeasuresOfNoBusiness)
            .arg(names::id::BaseMeasures);
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        // A missing parameter takes the given default, while a value that isn't a whole number is
        // a fault. Without "id_Business" the list is therefore that of measures of no business.
        auto number = [&](const QString& name, qint64 missing) {
            const Value v = paramValue(params, name);
            if (v.isNull())
                return missing;
            qint64 n = 0;
            if (SentNumber::wholeOf(v, &n) != SentNumber::Status::Number)
                throw ServerFault(QStringLiteral("Неверное значение параметра %1").arg(name));
            return n;
        };
        Statement st = s.db().prepare(sql);
        st.bind(":bsn", Value(number(QStringLiteral("id_Business"), names::id::MeasuresOfNoBusiness)));
        st.bind(":base", Value(number(QStringLiteral("id_Base"), names::id::NoBaseMeasure)));
        st.bind(":u", Value(s.userId()));
        // Zero-based position of m.ver in the SELECT, matching LastUpdated in fields; adding a
        // column before it means changing this number too.
        constexpr int verColumn = 7;
        streamRowsWithVersion(st, fields, verColumn, sink);
    };
    return def;
}

// Yields a row only for CallType 1, the Edit value; any other value, or null, gives an empty
// result. A measure tied to businesses is returned only if the user has one of them. The LEFT JOIN
// keeps base measures, whose BaseName is then null.
ProviderDef measureRecord() {
    ProviderDef def;
    def.name = names::provider::dsGetMeasure;
    const QVector<FieldDef> fields = fieldDefs({{"Name", FieldType::String, 50},
                                                {"ShortName", FieldType::String, 10},
                                                {"BaseName", FieldType::String, 50},
                                                {"id_BaseMeasure", FieldType::Integer},
                                                {"Koef", FieldType::Float},
                                                {"Disabled", FieldType::Boolean},
                                                {"OKEI", FieldType::String, 50},
                                                {"id_Business", FieldType::Integer}});
    // The business is the first one of the user that uses the measure, 0 for a measure of no business.
    const QString sql = QStringLiteral(
        "SELECT m.Name, m.ShortName, b.Name, m.id_BaseMeasure, m.Koef, m.Disabled, m.OKEI, "
        "COALESCE((SELECT MIN(x.id_business) FROM PL_MeasureBsn x JOIN v_UserBsn ub ON ub.id_business = "
        "x.id_business AND ub.id_User = :u WHERE x.id_Measure = m.id_Measure), 0) "
        "FROM PL_Measure m LEFT JOIN PL_Measure b ON b.id_Measure = m.id_BaseMeasure "
        "WHERE m.id_Measure = :id AND :callType = 1 AND (NOT EXISTS (SELECT 1 FROM PL_MeasureBsn x WHERE "
        "x.id_Measure = m.id_Measure) OR EXISTS (SELECT 1 FROM PL_MeasureBsn x JOIN v_UserBsn ub ON "
        "ub.id_business = x.id_business AND ub.id_User = :u WHERE x.id_Measure = m.id_Measure))");
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        st.bind(":id", paramValue(params, QStringLiteral("Id")));
        st.bind(":callType", paramValue(params, QStringLiteral("CallType")));
        st.bind(":u", Value(s.userId()));
        streamRows(st, fields, sink);
    };
    return def;
}

} // namespace

void MeasureFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(measureList());
    reg.addProvider(measureRecord());
    // Returns enabled measures of one business. The inner joins leave out measures of no business
    // and businesses that aren't the user's.
    reg.addProvider(sqlProvider(names::provider::dsMeasureGetList,
                                {{"id_Measure", FieldType::AutoInc},
                                 {"Name", FieldType::String, 50},
                                 {"ShortName", FieldType::String, 10}},
                                QStringLiteral("SELECT m.id_Measure, m.Name, m.ShortName FROM PL_Measure m "
                                               "JOIN PL_MeasureBsn x ON x.id_Measure = m.id_Measure "
                                               "JOIN v_UserBsn ub ON ub.id_business = x.id_business "
                                               "AND ub.id_User = :session_user "
                                               "WHERE x.id_business = :id_Business AND m.Disabled = 0 "
                                               "ORDER BY m.Name, m.id_Measure")));
    // A measure is shared: it changes only for a user who may write in every business using it. A new one
    // (no id) needs the right somewhere; the handler checks it in the business it is made for.
    const BusinessOf everyUser =
        BusinessOf::row(1, QStringLiteral("PL_MeasureBsn"), QStringLiteral("id_Measure")).everyRow();
    // Both references are declared on the argument positions the handler reads: 1 is the measure
    // itself, 4 its base.
    reg.addMethod({.name = names::method::SetMeasureDetail,
                   .minArgs = 9,
                   .maxArgs = 9,
                   .handler = setMeasureDetail,
                   .access = Access::write({MeasureFunc}, everyUser)
                                 .refusedWith(Failed)
                                 .withRef(1, QStringLiteral("PL_Measure"), QStringLiteral("id_Measure"),
                                          QStringLiteral("Единица измерения"))
                                 .withRef(4, QStringLiteral("PL_Measure"), QStringLiteral("id_Measure"),
                                          QStringLiteral("Базовая единица измерения"))});
    // The handler also needs the right in each business the list adds.
    reg.addMethod({.name = names::method::SetMeasureBusiness,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = setMeasureBusiness,
                   .access = Access::write({MeasureFunc}, BusinessOf::row(0, QStringLiteral("PL_MeasureBsn"),
                                                                          QStringLiteral("id_Measure"))
                                                              .everyRow())
                                 .refusedWith(Failed)
                                 .withRef(0, QStringLiteral("PL_Measure"), QStringLiteral("id_Measure"),
                                          QStringLiteral("Единица измерения"))});
}

} // namespace ravel::server
