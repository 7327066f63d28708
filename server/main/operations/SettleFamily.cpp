/*
 * Reports money by currency for an account or a counterparty, and mirrors a counterparty's
 * payments with offset operations. The providers check their id parameter, ask AccountFamily for
 * the figures and send a row per currency. offPayment inserts a child offset for a payment, and
 * followPayment later brings such children into line with the payment or marks them deleted. Both
 * recognise these children by parent id, kind and PaymentOffsetComment, and both copy the columns
 * listed in FollowedFields, so those two constants must keep their meaning for rows already
 * stored. registerIn publishes the providers and methods, while followPayment is to be called
 * after an operation is written.
 */
#include "server/main/operations/SettleFamily.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/catalogs/AccountFamily.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server {

namespace {

// The comment that marks an offset "OffPayment" made for a payment (its parent), so that a second run
// leaves that payment alone.
const QString PaymentOffsetComment = QStringLiteral("Зачет платежа - авт.");

// What an offset of a payment takes from it (p): the payment's settlement, the other way round.
struct Followed {
    const char* column;
    // An SQL expression, pasted into statements as text; it may name only alias p, which every
    // statement using it gives to the payment.
    const char* value;
};
// One table feeds the insert, the comparison and the update, so a column added here is copied and
// followed alike. With Id_CurrencySys null the offset takes the payment's own currency, sum and
// rate; with it set, all three come from the system side together. A payment of 1000000 in
// currency 1 with system currency 2 and SummSys_m4 900000 gives an offset of 900000 in currency 2.
const Followed FollowedFields[] = {
    {"OperTypeIn", "1 - p.OperTypeIn"},
    {"DateCreate", "p.DateCreate"},
    {"Id_CurrencyOper", "COALESCE(p.Id_CurrencySys, p.Id_CurrencyOper)"},
    {"PriceOper_m4", "CASE WHEN p.Id_CurrencySys IS NOT NULL THEN p.SummSys_m4 ELSE p.PriceOper_m4 END"},
    {"RateOper", "CASE WHEN p.Id_CurrencySys IS NOT NULL THEN p.RateSys ELSE p.RateOper END"},
    {"RateMain", "p.RateMain"},
    {"id_Repr", "p.id_Repr"},
    {"id_ContrAgent", "p.id_ContrAgent"},
    {"VatIn", "COALESCE(p.VatIn, 1)"},
};

// The prefix qualifies each column for a statement that has two op_Oper2 aliases; inserts and
// update targets need bare names.
QString followedColumns(const QString& prefix = QString()) {
    QStringList out;
    for (const Followed& f : FollowedFields)
        out << prefix + QLatin1String(f.column);
    return out.join(QStringLiteral(", "));
}

// Walks the table in the same order as followedColumns, which is what pairs each expression with
// its column.
QString followedValues() {
    QStringList out;
    for (const Followed& f : FollowedFields)
        out << QLatin1String(f.value);
    return out.join(QStringLiteral(", "));
}

// Folds a null, unassigned, zero or negative currency into one null Value, so the figures' callers
// pass a single form of "no currency given".
Value currencyParam(const Params& params) {
    const Value c = paramValue(params, QStringLiteral("@Id_Currency"));
    return c.isNull() || c.isUnassigned() || c.toInt() <= 0 ? Value() : Value(c.toInt());
}

// Reads all names in one query, so the callers look a name up per row without going back to the
// database. A currency missing from the table yields an empty string through value().
QHash<qint64, QString> currencyNames(Database& db) {
    QHash<qint64, QString> names;
    for (const Row& r : db.query(QStringLiteral("SELECT Id_Currency, ShortName FROM Crn_Currency")))
        names.insert(r[0].toInt(), r[1].toString());
    return names;
}

// "dsAccSumm": one row per currency the account holds money in; "Summ" positive is money on the account.
ProviderDef accSummProvider() {
    ProviderDef def;
    def.name = names::provider::dsAccSumm;
    const QVector<FieldDef> fields = fieldDefs({{"Id_CurrencyOper", FieldType::Integer, 0, 0},
                                                {"Summ", FieldType::Float},
                                                {"CrnName", FieldType::String, 10}});
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        // The fields go out before the account is checked, so a missing or non-positive id still
        // answers with a proper, empty set.
        sink.fields(fields);
        const Value acc = paramValue(params, QStringLiteral("@id_Acc"));
        if (acc.isNull() || acc.toInt() <= 0)
            return;
        const QHash<qint64, QString> crn = currencyNames(s.db());
        for (const auto& [currency, m4] : AccountFamily::accountBalances(
                 s.db(), acc.toInt(), currencyParam(params),
                 moment(paramValue(params, QStringLiteral("@Date")),
                        fault::parameter(QStringLiteral("@Date"), names::provider::dsAccSumm))))
            sink.row({Value(currency), money(m4), Value(crn.value(currency))});
    };
    def.openAccess = Access::read().withParamRef(QStringLiteral("@id_Acc"), QStringLiteral("Acc_Acc"),
                                                 QStringLiteral("id_Acc"), QStringLiteral("Счет"),
                                                 QStringLiteral("id_business"));
    return def;
}

// "dsCASumm": one row per currency of the counterparty's settlement; "Summ" positive: the counterparty
// owes the business; "OperSumm" the same negated, the sign an offset's sum and direction read.
ProviderDef caSummProvider() {
    ProviderDef def;
    def.name = names::provider::dsCASumm;
    const QVector<FieldDef> fields = fieldDefs({{"Id_CurrencyOper", FieldType::Integer, 0, 0},
                                                {"Summ", FieldType::Float},
                                                {"CrnName", FieldType::String, 10},
                                                {"id_ContrAgent", FieldType::Integer, 0, 0},
                                                {"OperSumm", FieldType::Float}});
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        // Sent ahead of the id check for the same reason as in dsAccSumm: no counterparty means no
        // rows, but the columns are there.
        sink.fields(fields);
        const Value ca = paramValue(params, QStringLiteral("@id_ContrAgent"));
        if (ca.isNull() || ca.toInt() <= 0)
            return;
        const QHash<qint64, QString> crn = currencyNames(s.db());
        // counterpartyDebts has the sign of OperSumm, and Summ is its negation: a figure of -50000
        // is sent as money(50000) in Summ and money(-50000) in OperSumm.
        for (const auto& [currency, m4] : AccountFamily::counterpartyDebts(
                 s.db(), ca.toInt(), currencyParam(params),
                 moment(paramValue(params, QStringLiteral("@Date")),
                        fault::parameter(QStringLiteral("@Date"), names::provider::dsCASumm))))
            sink.row({Value(currency), money(-m4), Value(crn.value(currency)), Value(ca.toInt()), money(m4)});
    };
    def.openAccess = Access::read().withParamRef(
        QStringLiteral("@id_ContrAgent"), QStringLiteral("CA_ContrAgent"), QStringLiteral("id_ContrAgent"),
        QStringLiteral("Контрагент"), QStringLiteral("id_business"));
    return def;
}

// "GetFirstRepr" (counterparty): its first representative in use, -1 when it has none.
Value firstRepr(Session& s, QVector<Value>& a) {
    // MIN over no rows still returns one row holding NULL, which is how "none" is told below. A
    // NULL in Disabled counts as in use.
    const Value id = s.db().scalar(QStringLiteral("SELECT MIN(id_Repr) FROM CA_Repr WHERE id_ContrAgent = ? "
                                                  "AND COALESCE(Disabled, 0) = 0"),
                                   {a[0]});
    return id.isNull() ? Value(-1) : Value(id.toInt());
}

// "OffPayment" (counterparty): every live payment of the counterparty (a settlement, not between own
// accounts) gets an offset of the same moment, currency and settlement sum in the other direction, its
// child, unless it has one already; payments in a closed day are left alone. Answers how many offsets it
// made, -1 without the right to create offsets in the counterparty's business.
Value offPayment(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const qint64 ca = a[0].toInt();
    const Value business =
        db.scalar(QStringLiteral("SELECT id_business FROM CA_ContrAgent WHERE id_ContrAgent = ?"), {ca});
    // A counterparty that is not found and one without a business both give null here, and get the
    // same answer as a missing right.
    if (business.isNull() || !OperRecord::mayWrite(s, ravel::operkind::Offset, business.toInt()))
        return OperRecord::Refused;
    // Read once, ahead of the loop; when it holds no value, no payment is skipped for its day.
    const std::optional<qint64> closedDay = Figures::lastClosedDay(db, business);
    // The rows are fetched in full before the first insert, so the offsets added to the same table
    // cannot disturb the selection. The NOT EXISTS part makes a second run harmless: it looks for
    // a live offset carrying the automatic comment, so an offset entered with another comment does
    // not count, and a payment whose automatic offset was deleted gets a new one.
    const QVector<Row> payments = db.query(
        withKinds(QStringLiteral(
            "SELECT p.id_Oper, p.DateCreate FROM op_Oper2 p WHERE p.id_ContrAgent = ? "
            "AND p.OperVid = {Finance} AND COALESCE(p.Koeff, 0) = 0 AND p.id_Acc_Ext IS NULL "
            "AND p.Deleted = 0 AND p.HidedOper = 0 AND p.id_Arc IS NULL "
            "AND NOT EXISTS (SELECT 1 FROM op_Oper2 c WHERE c.id_OperParent = p.id_Oper "
            "AND c.OperVid = {Offset} AND c.Deleted = 0 AND c.OpComment = ?) ORDER BY p.DateCreate")),
        {ca, PaymentOffsetComment});
    // The offset is built from the payment's own row inside the database, so only four values are
    // bound, in this order: the local moment, the creating user, the comment and the payment's id.
    // The fixed columns stand before %1 in the column list and before %2 in the select; a new one
    // must be added at the same place in both.
    Statement insert = db.prepare(withKinds(
        QStringLiteral("INSERT INTO op_Oper2 (id_business, OperVid, Correct, DateLocal, RealDataCreate, "
                       "id_UserCreator, Koeff, id_OperParent, OperState, OpComment, AutoGen, %1) "
                       "SELECT p.id_business, {Offset}, 0, ?, p.DateCreate, ?, 0, p.id_Oper, 0, ?, 0, %2 "
                       "FROM op_Oper2 p WHERE p.id_Oper = ?")
            .arg(followedColumns(), followedValues())));
    int made = 0;
    for (const Row& p : payments) {
        // Dividing milliseconds by 86400000 gives the day number. A payment at 1728000000000 falls
        // on day 20000 and is skipped when the last closed day is 20000 or later; with 19999 it
        // gets its offset.
        if (closedDay && p[1].toInt() / 86400000 <= *closedDay)
            continue;
        // A prepared statement that has run must be reset before new values can be bound to it.
        insert.reset();
        insert.bindAll({Value(DateTime::now().ms), Value(s.userId()), Value(PaymentOffsetComment), p[0]});
        insert.exec();
        // The id has to be taken right after the insert, since the next insert on this connection
        // replaces it.
        OperRecord::created(s, db.lastInsertId());
        ++made;
    }
    return made;
}

} // namespace

void SettleFamily::followPayment(Session& s, qint64 id) {
    Database& db = s.db();
    // Children first: most operations have none, and the statement below is the only cost for them.
    static const QString childrenSql = withKinds(
        QStringLiteral(
            "SELECT c.id_Oper, c.id_business, c.DateCreate, "
            "p.Deleted = 0 AND p.HidedOper = 0 AND p.OperVid = {Finance} AND COALESCE(p.Koeff, 0) = 0 "
            "AND p.id_Acc_Ext IS NULL AND p.id_ContrAgent IS NOT NULL, "
            "(%1) IS (%2) "
            "FROM op_Oper2 c JOIN op_Oper2 p ON p.id_Oper = c.id_OperParent "
            "WHERE c.id_OperParent = ? AND c.OperVid = {Offset} AND c.OpComment = ? AND c.Deleted = 0 "
            "AND c.HidedOper = 0 AND c.CheckDate IS NULL")
            .arg(followedColumns(QStringLiteral("c.")), followedValues()));
    // Column 3 tells whether the parent still meets the conditions offPayment selects payments by,
    // column 4 whether the child already equals what would be copied. The comparison uses IS on
    // whole rows, so two NULLs count as equal and an empty id_Repr does not force a rewrite.
    // Visaed children are left out by CheckDate.
    const QVector<Row> children = db.query(childrenSql, {Value(id), Value(PaymentOffsetComment)});
    for (const Row& c : children) {
        const qint64 child = c[0].toInt();
        const bool settles = c[3].toInt() != 0;
        const bool same = c[4].toInt() != 0;
        // An up-to-date child is dropped first, which saves asking about its day. The day tested
        // is the one stored in the offset itself, in the offset's own business.
        if ((settles && same) || Figures::blocked(db, c[1], c[2].toInt()))
            continue;
        // Tested before any copying: a parent that is no longer a settlement has nothing to
        // follow, even if the columns still match. The child is only marked deleted, and its row
        // stays.
        if (!settles) {
            OperRecord::record(s, child, QStringLiteral("delete"));
            db.execute(QStringLiteral("UPDATE op_Oper2 SET Deleted = 1, DateDeleted = ?, id_UserDeleted = ? "
                                      "WHERE id_Oper = ?"),
                       {Value(DateTime::now().ms), Value(s.userId()), Value(child)});
            continue;
        }
        OperRecord::record(s, child, QStringLiteral("edit"));
        // Copies all followed columns at once, whichever of them changed. If a payment without a
        // system currency goes from 1000000 to 1500000 with OperTypeIn 1, its offset gets
        // PriceOper_m4 1500000 and OperTypeIn 0.
        db.execute(QStringLiteral("UPDATE op_Oper2 SET (%1) = (SELECT %2 FROM op_Oper2 p WHERE p.id_Oper = "
                                  "op_Oper2.id_OperParent) WHERE id_Oper = ?")
                       .arg(followedColumns(), followedValues()),
                   {Value(child)});
    }
}

// Reads need the account or counterparty in a business the user sees; "OffPayment" writes operations of
// the counterparty's business (the offset right is the handler's).
void SettleFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(accSummProvider());
    reg.addProvider(caSummProvider());
    // Both methods take the counterparty as argument 0, so they share this reference check on top
    // of their differing base access.
    const auto counterparty = [](const Access& access) {
        return access.withRef(0, QStringLiteral("CA_ContrAgent"), QStringLiteral("id_ContrAgent"),
                              QStringLiteral("Контрагент"), QStringLiteral("id_business"));
    };
    reg.addMethod({.name = names::method::GetFirstRepr,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = firstRepr,
                   .access = counterparty(Access::read())});
    // A refusal by the access check answers the same value as the handler's own, so a caller has
    // one refusal to handle.
    reg.addMethod(
        {.name = names::method::OffPayment,
         .minArgs = 1,
         .maxArgs = 1,
         .handler = offPayment,
         .access = counterparty(OperRecord::access(BusinessOf::row(0, QStringLiteral("CA_ContrAgent"),
                                                                   QStringLiteral("id_ContrAgent")))
                                    .refusedWith(OperRecord::Refused))});
}

} // namespace ravel::server
