/*
 * Adds single pieces to operations that already exist: a ware line whose ware is given by name, or
 * one extra value in a numbered slot. Both handlers first pass the sent id through importedTarget
 * and answer -1 when it yields nothing, then convert their arguments, write, and enter the change
 * in the operation's history. Whole files of operations are handed to OperImportBatch instead. The
 * two reads, a ware's category and the list of replicators, limit themselves to the session user's
 * businesses by joining v_UserBsn.
 */
#include "server/main/archive/DChFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "common/OperRights.h"
#include "server/db/Database.h"
#include "server/main/archive/ImportNames.h"
#include "server/main/archive/ImportedOper.h"
#include "server/main/archive/OperImportBatch.h"
#include "server/main/operations/OpDataFamily.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

#include <cmath>

namespace ravel::server {

namespace {

// A Null or unassigned cell becomes an empty name. Other kinds throw instead of being converted,
// so a number is not silently searched for as text.
QString nameOf(const Value& v) {
    if (v.isNull() || v.isUnassigned())
        return QString();
    if (v.kind() != Value::Kind::String)
        throw ServerFault(QStringLiteral("Наименование объекта должно быть текстом"));
    return v.toString().trimmed();
}

// The operation an import call adds to: it exists, is of a kind the user writes and may be changed now.
std::optional<OperRecord::Head> importedTarget(Session& s, const Value& sent) {
    const Value id = ImportedOper::id(sent, QStringLiteral("id_Oper"));
    if (id.isNull())
        return std::nullopt;
    // writable() answers 0 when the change is allowed. A missing operation and one that may not be
    // changed both end as nullopt, so the caller cannot tell them apart.
    std::optional<OperRecord::Head> head = OperRecord::load(s.db(), id.toInt());
    if (!head || OperRecord::writable(s, *head) != 0)
        return std::nullopt;
    return head;
}

// A ware line by the names of the ware, its category and measure; the cost is the server's, as for a line
// sent without one.
Value importLine(Session& s, QVector<Value>& a) {
    const std::optional<OperRecord::Head> head = importedTarget(s, a[0]);
    if (!head)
        return Value(-1);
    Database& db = s.db();
    // The names are looked up in the business of the loaded operation, not in one named by the
    // caller.
    const ImportNames::Ware w =
        ImportNames(db, head->business).knownWare(nameOf(a[2]), nameOf(a[1]), nameOf(a[3]));
    const Value amount = ImportedOper::number(a[4], QStringLiteral("AmountOper"));
    const Value price = ImportedOper::number(a[5], QStringLiteral("PriceOper"));
    const Value summ = ImportedOper::number(a[6], QStringLiteral("SummSys"));
    const Row op = OpDataFamily::lineHeader(db, head->id);
    // A measure without a coefficient counts as 1. With a coefficient of 12, an amount of 3 is
    // stored with 36 in the base measure.
    const double k = w.koef.isNull() ? 1.0 : w.koef.toDouble();
    // The cost is worked out from the price as sent; conversion to stored units happens only when
    // the values are bound.
    const Value cost = OpDataFamily::lineCost(db, op, w.goods, w.koef, price, op[1].toInt() == 0);
    // Null stays Null instead of turning into zero; 2.5 becomes 25000.
    auto m4 = [](const Value& v) {
        return v.isNull() ? v : Value(static_cast<qint64>(std::llround(v.toDouble() * 10000)));
    };
    // The version first: a line written at a version belongs to that version's history row.
    OperRecord::record(s, head->id, QStringLiteral("lines"));
    // note() has to run before the insert and judge() after it, so anything that changes the lines
    // belongs between the two.
    WareStockRule::note(s, head->id);
    db.execute(QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                              "AmountOperBaseMS, PriceOper_m4, SummSys_m4, PriceInv_m4) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {Value(head->id), w.goods, w.measure, w.koef, amount,
                amount.isNull() ? Value() : Value(amount.toDouble() * k), m4(price), m4(summ), m4(cost)});
    // The id is taken before judge() runs, since an insert made there would replace it.
    const qint64 line = db.lastInsertId();
    WareStockRule::judge(s, head->id);
    return Value(line);
}

// One extra value of an operation (type 1 a number, 2 a text, 3 a date), as the business defines its slots.
Value putExtraValue(Session& s, QVector<Value>& a) {
    const std::optional<OperRecord::Head> head = importedTarget(s, a[0]);
    if (!head)
        return Value(-1);
    const Value type = ImportedOper::id(a[1], QStringLiteral("Type"));
    const Value slot = ImportedOper::id(a[2], QStringLiteral("NumPrm"));
    // The switch below treats whatever is not 1 or 2 as a date, so types beyond the limit must be
    // turned away here.
    if (type.isNull() || type.toInt() > operheader::ExtraTypes || slot.isNull() ||
        slot.toInt() > operheader::ExtraSlots)
        ImportedOper::wrongExtraSlot();
    // One of the three at most gets a value. The others stay Null, and the upsert writes them as
    // Null too, so a slot holds no leftovers of another kind.
    Value dig, str, date;
    switch (type.toInt()) {
    case 1:
        dig = ImportedOper::number(a[3], QStringLiteral("DigVal"));
        break;
    case 2:
        // The kind is checked before conversion so that a number or a date is reported as wrong
        // and not stored as its text.
        if (!a[4].isNull() && !a[4].isUnassigned() && a[4].kind() != Value::Kind::String)
            throw ServerFault(QStringLiteral("Неверное значение поля StrVal"));
        str = arg::textOrNull(a[4], ExtraTextLength);
        break;
    default:
        date = ImportedOper::date(a[3], QStringLiteral("DateVal"));
        break;
    }
    Database& db = s.db();
    // The snapshot must be read before the write, because changed() receives it as the former
    // state.
    const QString before = OperRecord::snapshot(db, head->id);
    // An empty value clears the slot by removing its row. Clearing a slot that has no row changes
    // nothing in the table and still answers 1.
    if (dig.isNull() && str.isNull() && date.isNull())
        db.execute(QStringLiteral("DELETE FROM op_OperExtData WHERE id_Oper = ? AND Type = ? AND NumPrm = ?"),
                   {Value(head->id), type, slot});
    else
        db.execute(
            QStringLiteral("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal, DateVal) "
                           "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (id_Oper, Type, NumPrm) DO UPDATE SET "
                           "DigVal = excluded.DigVal, StrVal = excluded.StrVal, DateVal = excluded.DateVal"),
            {Value(head->id), type, slot, dig, str, date});
    OperRecord::changed(s, head->id, QStringLiteral("edit"), before);
    return Value(1);
}

// An empty text answers several cases alike: no id, an unknown ware, a ware without a category,
// and a ware of a business the user does not belong to.
Value wareCategory(Session& s, QVector<Value>& a) {
    const Value goods = ImportedOper::id(a[0], QStringLiteral("id_Goods"));
    if (goods.isNull())
        return Value(QString());
    const Value name = s.db().scalar(
        QStringLiteral("SELECT c.Name FROM PL_Goods g JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
                       "JOIN v_UserBsn ub ON ub.id_business = g.id_business AND ub.id_User = ? "
                       "WHERE g.id_Goods = ?"),
        {Value(s.userId()), goods});
    return name.isNull() ? Value(QString()) : name;
}

// The user's membership is part of the join, so asking for another business gives an empty list
// and not an error. A Null in Disabled counts as enabled.
ProviderDef replicators() {
    const QVector<SqlField> fields = {{"id_Replicator", FieldType::Integer}, {"Name", FieldType::String, 50}};
    ProviderDef def = sqlProvider(
        names::provider::dsRPList, fields,
        QStringLiteral(
            "SELECT r.id_Replicator, r.Name FROM Rpl_Replicator r "
            "JOIN Rpl_ReplBusiness rb ON rb.id_Replicator = r.id_Replicator "
            "JOIN v_UserBsn ub ON ub.id_business = rb.id_business AND ub.id_User = :session_user "
            "WHERE rb.id_business = :id_Business AND COALESCE(r.Disabled, 0) = 0 ORDER BY r.Name"));
    return def;
}

// A refused caller gets OperRecord::Refused as the method's answer.
Access operationWrite(BusinessOf where) {
    return OperRecord::access(std::move(where)).refusedWith(Value(OperRecord::Refused));
}

} // namespace

void DChFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod({.name = names::method::DCh_Oper,
                   .minArgs = 6,
                   .maxArgs = 6,
                   .handler = OperImportBatch::import,
                   .access = operationWrite(BusinessOf::arg(0))});
    // The call carries only an operation id, so the business to judge the right by is read from
    // that row of op_Oper2.
    reg.addMethod({.name = names::method::DCh_OperWare,
                   .minArgs = 7,
                   .maxArgs = 7,
                   .handler = importLine,
                   .access = operationWrite(
                       BusinessOf::row(0, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))});
    reg.addMethod({.name = names::method::OP_OperExtDataEdit_v2,
                   .minArgs = 6,
                   .maxArgs = 6,
                   .handler = putExtraValue,
                   .access = operationWrite(
                       BusinessOf::row(0, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))});
    // Plain read access is enough here because the query itself filters by the session user.
    reg.addMethod({.name = names::method::GetWateCtg,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = wareCategory,
                   .access = Access::read()});
    reg.addProvider(replicators());
}

} // namespace ravel::server
