/*
 * Saves the header of an operation and reads it back for the editor. Add and edit both take the
 * packet's arguments through OperHeaderArgs, let it fill the rates, derive the counterparty and
 * invoice-side rate here, and write one row of op_Oper2 plus its extra values. An add inserts a
 * complete row; an edit first asks the database which columns differ, updates those, and then
 * brings line costs, payment and stock into step with the stored row. The provider at the end
 * joins that row with its names and can show it from the opposite side. Registration ties the
 * packets to their access rules, while the handlers still make the checks that depend on the
 * header's content.
 */
#include "server/main/operations/OpSaveFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperHeaderFields.h"
#include "server/db/Database.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/operations/OpDataFamily.h"
#include "server/main/operations/OperHeaderArgs.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/operations/SettleFamily.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

#include <algorithm>

namespace ravel::server {

namespace {

// The counterparty is never taken from the client: it follows from the representative, so an edit
// that changes id_Repr also changes id_ContrAgent. A Null representative gives a Null counterparty
// without a query.
Value counterpartyOf(Database& db, const Value& repr) {
    if (repr.isNull())
        return Value();
    return db.scalar(QStringLiteral("SELECT id_ContrAgent FROM CA_Repr WHERE id_Repr = ?"), {repr});
}

// Generated operations come from the auto-posting and accrual runs, whose rights they need besides: one
// generated from a source operation (its parent, which the user must see) needs an auto-posting right, one
// without a parent is an accrual.
bool mayGenerate(Session& s, const OperHeaderArgs& h) {
    const Value parent = h.value(operheader::field::id_OperParent);
    if (parent.isNull())
        return RightsGuard::requireRight(s, {func::InterestAccrual}, Value(h.business()));
    // The parent's visibility is asked only once the right is granted; false from either makes
    // addSavedOper answer Refused before anything is written.
    return RightsGuard::requireRight(s, {func::AutoPosting, func::OperationGeneration},
                                     Value(h.business())) &&
           OperRecord::sees(s, parent.toInt());
}

// Answers the new id_Oper, or OperRecord::Refused when the rights or the business's moment do not
// allow the operation. The header arguments start at index 0 here, while editOper has the id in
// front of them.
Value addSavedOper(Session& s, QVector<Value>& a) {
    OperHeaderArgs h(s, a, 0);
    // A generated operation needs both the ordinary right to write its kind in this business and
    // the extra rights of mayGenerate; an ordinary one stops at the first check.
    if (!OperRecord::mayWrite(s, h.kind(), h.business()) || (h.generated() && !mayGenerate(s, h)))
        return OperRecord::Refused;
    Database& db = s.db();
    // This one moment serves the rates, DateCreate and RealDataCreate, so that the stored rates
    // belong to the stored date. Without a moment there is nothing to date the operation by, and
    // it is refused.
    const std::optional<qint64> moment = Figures::newOperationMoment(db, h.business());
    if (!moment)
        return OperRecord::Refused;
    // Must come before h.values() is copied below, or the row would be inserted without the rates
    // filled in here.
    h.fillRates(db, *moment);
    const Value bsn(h.business());
    QStringList columns = OperHeaderArgs::columns();
    Row values = h.values();
    // These seven names and the seven values below are matched by position; a column added to one
    // list needs its value at the same place in the other.
    columns << QStringLiteral("DateCreate") << QStringLiteral("DateLocal") << QStringLiteral("RealDataCreate")
            << QStringLiteral("RateInv") << QStringLiteral("RateMain") << QStringLiteral("id_ContrAgent")
            << QStringLiteral("AutoGen");
    // DateLocal takes the server's clock, unlike the two dates around it, which take the
    // business's moment. RateInv and RateMain are looked up for that same moment, the latter in
    // the business's own currency.
    values << Value(*moment) << Value(DateTime::now().ms) << Value(*moment)
           << Figures::rateAt(db, h.value(operheader::field::Id_CurrencyInv), bsn, *moment)
           << Figures::rateAt(db, Figures::businessCurrency(db, bsn), bsn, *moment)
           << counterpartyOf(db, h.value(operheader::field::id_Repr)) << Value(h.generated() ? 1 : 0);
    // The header goes in first because its id is the key under which the extra values are stored;
    // the creation is reported once both are written.
    const qint64 id = OperRecord::insertHeader(db, columns, values);
    h.writeExtra(db, id);
    OperRecord::created(s, id);
    return id;
}

// What an edit compares and writes, the same on every call. The creator, dates, visa and the main rate stay
// as stored; the visa date argument is the visa methods' business. Only what differs from the row is
// written: an unchanged column rebuilds nothing that is kept from it.
struct EditShape {
    // Positions in the full argument list, with the creator's left out, so they are indexes into
    // h.values() and not into sets.
    QVector<int> columns; // of OperHeaderArgs::columns(), in the order of sets
    QStringList sets;     // "column = ?" each, then RateInv's and id_ContrAgent's
    // 1 for a plain column, 2 for RateInv, whose CASE has two placeholders. The sum over all sets
    // is the number of values editOper must supply before the id.
    QVector<int> taken;   // values each set takes
    // Its result columns stand in the order of sets, and one more placeholder at the end takes the
    // id_Oper.
    QString compare;      // one "IS" per set: 1 where the row holds the value already
};

// Built on the first call and kept for the life of the process, since it depends on nothing but
// the fixed column list. Callers share the one object by reference.
const EditShape& editShape() {
    static const EditShape shape = [] {
        EditShape e;
        QStringList same;
        const QStringList& columns = OperHeaderArgs::columns();
        for (int i = 0; i < columns.size(); ++i) {
            if (i == operheader::arg::id_UserCreator)
                continue;
            e.columns << i;
            e.sets << columns[i] + QStringLiteral(" = ?");
            same << columns[i] + QStringLiteral(" IS ?");
            e.taken << 1;
        }
        // Id_CurrencyInv is compared before the SET list assigns it: SQLite reads the old row.
        const QString rateInv =
            QStringLiteral("CASE WHEN Id_CurrencyInv IS ? AND RateInv IS NOT NULL THEN RateInv ELSE ? END");
        // A stored rate survives as long as the invoice currency stays the same. With currency 2
        // and rate 1.5 stored, sending currency 2 yields 1.5 again, which compares equal and is
        // not written; sending currency 3, or having no stored rate, takes the freshly looked-up
        // one.
        e.sets << QStringLiteral("RateInv = ") + rateInv << QStringLiteral("id_ContrAgent = ?");
        same << QStringLiteral("RateInv IS ") + rateInv << QStringLiteral("id_ContrAgent IS ?");
        // The order matches the tail of the values in editOper: currency and rate for RateInv,
        // then the counterparty.
        e.taken << 2 << 1;
        e.compare =
            QStringLiteral("SELECT %1 FROM op_Oper2 WHERE id_Oper = ?").arg(same.join(QStringLiteral(", ")));
        return e;
    }();
    return shape;
}

// Answers 1 on success, otherwise the refusal code. The stored head is the basis for the checks,
// and the order matters: everything that describes the old state is read before the UPDATE
// replaces it.
Value editOper(Session& s, QVector<Value>& a) {
    const std::optional<OperRecord::Head> head = OperRecord::load(s.db(), a[0].toInt());
    if (!head)
        return OperRecord::Refused;
    OperHeaderArgs h(s, a, 1);
    if (h.business() != head->business)
        OperRecord::businessUnchangeable();
    // Zero means the session may change the operation; another value is the reason and goes back
    // to the client as it is.
    if (const int refused = OperRecord::writable(s, *head))
        return refused;
    // Moving an operation to another kind also needs the right to write that new kind; an
    // unchanged kind skips this check.
    if (h.kind() != head->kind && !OperRecord::mayWrite(s, h.kind(), h.business()))
        return OperRecord::Refused;
    Database& db = s.db();
    // Taken before the first write, because OperRecord::changed receives it at the end as the
    // state before the edit.
    const QString before = OperRecord::snapshot(db, head->id);
    // Dropping comes before filling, and both before the UPDATE, while the row still holds the old
    // currencies to compare with. The filling uses the operation's own moment, not the present, so
    // a late edit keeps to the rates of its date.
    h.dropRatesOfChangedCurrencies(db, head->id);
    h.fillRates(db, head->moment);
    const EditShape& shape = editShape();
    Row values;
    const QVector<Value>& given = h.values();
    for (int i : shape.columns)
        values << given[i];
    const Value inv = h.value(operheader::field::Id_CurrencyInv);
    // Two values for RateInv's CASE and one for id_ContrAgent, after one for each plain column.
    // This order is what the placeholders of shape.compare and the walk below rely on.
    values << inv << Figures::rateAt(db, inv, Value(head->business), head->moment)
           << counterpartyOf(db, h.value(operheader::field::id_Repr));
    Statement cmp = db.prepare(shape.compare);
    Row cmpArgs = values;
    // The id is added to a copy, since values is still cut up by position below and must hold
    // nothing but the values of the sets.
    cmpArgs << head->id;
    cmp.bindAll(cmpArgs);
    QStringList changedSets;
    Row changedValues;
    if (cmp.step()) {
        // i counts sets and v counts values, and they part at RateInv. With three plain columns,
        // RateInv is set 3 and takes values 3 and 4, and id_ContrAgent is set 4 and takes value 5.
        for (int i = 0, v = 0; i < shape.sets.size(); ++i) {
            // IS answers 0 or 1 even when a side is NULL, so a column going from NULL to a value,
            // or back, is seen as changed; "=" would yield NULL there.
            if (cmp.column(i).toInt() == 0) {
                changedSets << shape.sets[i];
                for (int k = 0; k < shape.taken[i]; ++k)
                    changedValues << values[v + k];
            }
            // Moves on for unchanged sets too, otherwise the next changed column would be given
            // its neighbour's value.
            v += shape.taken[i];
        }
    }
    // Ends the read of op_Oper2 before the UPDATE below writes to the same table.
    cmp.reset();
    // An edit that changes no column leaves the row alone, yet the steps after this block still
    // run, as the extra values are not part of the comparison.
    if (!changedSets.isEmpty()) {
        // Stock can move only with a changed column (direction, place, kind, deletion).
        WareStockRule::note(s, head->id);
        const bool lines = OpDataFamily::hasLines(head->kind);
        // Must be read before the UPDATE: it is compared with the basis read after it, and only a
        // difference causes the lines to be costed again. Kinds without lines skip both reads.
        const Row basis = lines ? OpDataFamily::costBasis(db, head->id) : Row();
        // Bound last, for the WHERE, after the values of the changed sets.
        changedValues << head->id;
        Statement st = db.prepare(QStringLiteral("UPDATE op_Oper2 SET %1 WHERE id_Oper = ?")
                                      .arg(changedSets.join(QStringLiteral(", "))));
        st.bindAll(changedValues);
        st.exec();
        // A header saved alone still re-costs the lines it moved or repriced.
        if (lines &&
            !std::ranges::equal(basis, OpDataFamily::costBasis(db, head->id),
                                [](const Value& a, const Value& b) { return Value::sameValue(a, b); }))
            OpDataFamily::recostLines(db, head->id);
    }
    h.writeExtra(db, head->id);
    SettleFamily::followPayment(s, head->id);
    // A changed direction or place moves the stored lines with it; the lines saved along with the header
    // are judged with it.
    WareStockRule::settle(s, head->id);
    // Reported on every accepted edit, even one where no header column differed, and only after
    // all the writes above.
    OperRecord::changed(s, head->id, QStringLiteral("edit"), before);
    return 1;
}

// Gives twice ExtraSlots columns, first all numbers (Type 1, DigVal), then all texts (Type 2,
// StrVal), the order in which operHeaderFields appends Dig and Str. Type 1 with number 3, for
// instance, fills Dig3. A slot without a row reads as NULL, and the alias p must be the header in
// the enclosing query.
QString extraDataColumns() {
    QStringList out;
    for (int type : {1, 2})
        for (int n = 1; n <= operheader::ExtraSlots; ++n)
            out << QStringLiteral(
                       "(SELECT e.%1 FROM op_OperExtData e WHERE e.id_Oper = p.id_Oper AND e.Type = %2 "
                       "AND e.NumPrm = %3)")
                       .arg(type == 1 ? QStringLiteral("DigVal") : QStringLiteral("StrVal"))
                       .arg(type)
                       .arg(n);
    return out.join(QStringLiteral(", "));
}

QVector<SqlField> operHeaderFields() {
    using T = FieldType;
    // The SELECT in headerSql gives its columns no matching aliases, so fields and columns are
    // paired by position. A field inserted here needs its column at the same place there, or each
    // later value shifts into the wrong field.
    QVector<SqlField> f = {
        {"id_Oper", T::Integer},
        {"id_OperParent", T::Integer},
        {"id_Replicator", T::Integer},
        {"id_old_Oper", T::Integer},
        {"DateCreate", T::DateTime},
        {"id_LC_Oper", T::Integer},
        {"OperVid", T::Integer},
        {"id_UserCreator", T::Integer},
        {"CreatorFIO", T::String, 152},
        {"id_business", T::Integer},
        {"Id_CurrencyBsn", T::Integer},
        {"BusinessName", T::String, 50},
        {"BusinessNum", T::String, 5},
        {"DateLocal", T::DateTime},
        {"Correct", T::Boolean},
        {"OperTypeIn", T::Boolean},
        {"Id_CurrencyOper", T::Integer},
        {"CurrencyOperName", T::String, 30},
        {"CurrencyOperShortName", T::String, 10},
        {"PriceOper", T::Float},
        {"RateOper", T::Float},
        {"Id_CurrencySys", T::Integer},
        {"CurrencySysName", T::String, 30},
        {"CurrencySysShortName", T::String, 10},
        {"SummSys", T::Float},
        {"RateSys", T::Float},
        {"id_Acc", T::Integer},
        {"id_Warehouse", T::Integer},
        {"id_Manufact", T::Integer},
        {"SrcName", T::String, 50},
        {"SrcID_Main", T::Integer},
        {"id_Repr", T::Integer},
        {"id_Acc_Ext", T::Integer},
        {"id_Warehouse_Ext", T::Integer},
        {"id_Manufact_Ext", T::Integer},
        {"ReprName", T::String, 255},
        {"ReprID_Main", T::Integer},
        {"Id_CurrencyInv", T::Integer},
        {"RateInv", T::Float},
        {"CurrencyInvName", T::String, 30},
        {"CurrencyInvShortName", T::String, 10},
        {"Koeff", T::Integer},
        {"KoeffName", T::String, 50},
        {"CheckDate", T::DateTime},
        {"CheckerFIO", T::String, 152},
        {"id_FormalDistrib", T::Integer},
        {"FormalDistribName", T::String, 50},
        {"id_FuncDistrib", T::Integer},
        {"FuncDistribName", T::String, 50},
        {"Deleted", T::Boolean},
        {"id_ContrAgent", T::Integer},
        {"ContrAgentName", T::String, 50},
        {"id_CAGroup", T::Integer},
        {"SummOper", T::Float},
        {"TypeName", T::String, 30},
        {"HasViza", T::Boolean},
        {"OperState", T::Integer},
        {"HidedOper", T::Boolean},
        {"RateMain", T::Float},
        {"id_Repr_Ex", T::Integer},
        {"id_DocType", T::Integer},
        {"Imp_PayBasic", T::String, 1000},
        {"AccInv_PayAssignment", T::String, 1000},
        {"Contract", T::String, 1000},
        {"OperCrnName", T::String, 10},
        {"Blocked", T::Boolean},
        {"CurrencyBsnName", T::String, 10},
        {"OpComment", T::String, 1000},
        {"RealDataCreate", T::DateTime},
        {"OperTypeSIGN", T::Integer},
        {"HasChild", T::Integer},
    };
    // The extra fields stand between HasChild and OperVidName, just where headerSql puts the text
    // of extraDataColumns.
    for (int n = 1; n <= operheader::ExtraSlots; ++n)
        f.append({QStringLiteral("Dig%1").arg(n), T::Float});
    for (int n = 1; n <= operheader::ExtraSlots; ++n)
        f.append({QStringLiteral("Str%1").arg(n), T::String, operheader::ExtraTextLength});
    f.append({{"OperVidName", T::String, 50},
              {"is_Mirr", T::Boolean},
              {"id_Acc_Group", T::Integer},
              {"id_Warehouse_Group", T::Integer},
              {"id_Manufact_Group", T::Integer},
              {"OperNum", T::String, 255},
              {"VatIn", T::Boolean}});
    // The editors fill every field of a new header themselves; nothing of it returns as a packet.
    for (SqlField& field : f)
        field.flags = 0;
    return f;
}

// The header from either side: the mirrored side exists only with a complete own pair and is the stored
// row with its direction inverted and the three pairs exchanged, so that the client's swap on saving
// gives back the row as stored. Without a pair the stored side is answered.
QString headerSql() {
    // A pair is complete when both the own and the opposite place of the same sort are set; one
    // complete pair is enough for mirroring.
    const QString pair = QStringLiteral(
        "((o.id_Acc IS NOT NULL AND o.id_Acc_Ext IS NOT NULL) OR (o.id_Warehouse IS NOT NULL AND "
        "o.id_Warehouse_Ext IS NOT NULL) OR (o.id_Manufact IS NOT NULL AND o.id_Manufact_Ext IS NOT NULL))");
    // Stored with OperTypeIn 1, id_Acc 5 and id_Acc_Ext 8, the mirrored side reads s_In 0, s_Acc 8
    // and s_AccExt 5. q.* still carries the unswapped columns, so the outer query must take
    // direction and places from the s_ names. An operation the session user may not see gives no
    // row, and a Null is_Mirr counts as not mirrored.
    const QString sides =
        QStringLiteral("SELECT q.*, CASE WHEN q.m = 1 THEN 1 - q.OperTypeIn ELSE q.OperTypeIn END AS s_In, "
                       "CASE WHEN q.m = 1 THEN q.id_Acc_Ext ELSE q.id_Acc END AS s_Acc, "
                       "CASE WHEN q.m = 1 THEN q.id_Acc ELSE q.id_Acc_Ext END AS s_AccExt, "
                       "CASE WHEN q.m = 1 THEN q.id_Warehouse_Ext ELSE q.id_Warehouse END AS s_WH, "
                       "CASE WHEN q.m = 1 THEN q.id_Warehouse ELSE q.id_Warehouse_Ext END AS s_WHExt, "
                       "CASE WHEN q.m = 1 THEN q.id_Manufact_Ext ELSE q.id_Manufact END AS s_MN, "
                       "CASE WHEN q.m = 1 THEN q.id_Manufact ELSE q.id_Manufact_Ext END AS s_MNExt "
                       "FROM (SELECT o.*, CASE WHEN COALESCE(:is_Mirr, 0) <> 0 AND %1 THEN 1 ELSE 0 END AS m "
                       "FROM op_Oper2 o WHERE o.id_Oper = :id_Oper AND %2) q")
            .arg(pair, ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":session_user")));
    // Amounts are stored as integers in ten-thousandths: 125000 reads as 12.5. SummOper adds up
    // the lines if there are any, else it takes the header's price; a line without an amount
    // counts its price as its total, so an amount of 3 at 25000 gives 7.5 and an amount of 0 gives
    // 2.5. Business and kind are inner joins, so a header lacking either is not returned; the
    // other joins leave NULLs.
    return QStringLiteral(
               "SELECT p.id_Oper, p.id_OperParent, p.id_Replicator, p.id_old_Oper, p.DateCreate, "
               "p.id_LC_Oper, "
               "p.OperVid, p.id_UserCreator, uc.FIO, p.id_business, b.Id_Currency, b.Name, b.Num, "
               "p.DateLocal, "
               "p.Correct, p.s_In, p.Id_CurrencyOper, co.Name, co.ShortName, p.PriceOper_m4 / 10000.0, "
               "p.RateOper, p.Id_CurrencySys, cs.Name, cs.ShortName, p.SummSys_m4 / 10000.0, p.RateSys, "
               "p.s_Acc, p.s_WH, p.s_MN, COALESCE(a1.Name, w1.Name, m1.Name), "
               "CASE WHEN p.s_Acc IS NOT NULL THEN a1.ID_Main WHEN p.s_WH IS NOT NULL THEN w1.ID_Main "
               "ELSE m1.ID_Main END, "
               "p.id_Repr, p.s_AccExt, p.s_WHExt, p.s_MNExt, COALESCE(r.Name, a2.Name, w2.Name, m2.Name), "
               "CASE WHEN p.id_Repr IS NOT NULL THEN r.ID_Main WHEN p.s_AccExt IS NOT NULL THEN a2.ID_Main "
               "WHEN p.s_WHExt IS NOT NULL THEN w2.ID_Main ELSE m2.ID_Main END, "
               "p.Id_CurrencyInv, p.RateInv, ci.Name, ci.ShortName, p.Koeff, "
               "CASE p.Koeff WHEN 0 THEN 'Расчет с контрагентом' WHEN 1 THEN 'Прибыль' WHEN -1 THEN "
               "'Затрата' "
               "END, p.CheckDate, uk.FIO, p.id_FormalDistrib, fd.Name, p.id_FuncDistrib, fu.Name, p.Deleted, "
               "p.id_ContrAgent, ca.Name, ca.id_CAGroup, "
               "CASE WHEN EXISTS (SELECT 1 FROM op_OperWare w WHERE w.id_Oper = p.id_Oper) THEN "
               "(SELECT TOTAL(CASE WHEN COALESCE(w.AmountOper, 0) = 0 THEN w.PriceOper_m4 "
               "ELSE ROUND(w.AmountOper * w.PriceOper_m4) END) FROM op_OperWare w WHERE w.id_Oper = "
               "p.id_Oper) "
               "ELSE p.PriceOper_m4 END / 10000.0, "
               "CASE WHEN p.s_In = 1 THEN v.TypeNameIn ELSE v.TypeNameOut END, p.CheckDate IS NOT NULL, "
               "p.OperState, p.HidedOper, p.RateMain, p.id_Repr_Ex, p.id_DocType, p.Imp_PayBasic, "
               "p.AccInv_PayAssignment, p.Contract, cb.ShortName, "
               "CASE WHEN day_of(p.DateCreate) <= day_of((SELECT MAX(d.DayDate) FROM DD_Day d "
               "WHERE d.id_business = p.id_business AND d.State = 2)) THEN 1 ELSE 0 END, "
               "cb.ShortName, p.OpComment, p.RealDataCreate, CASE WHEN p.s_In = 1 THEN 1 ELSE -1 END, "
               "(SELECT COUNT(*) FROM v_Op ch WHERE ch.id_OperParent = p.id_Oper AND ch.Deleted = 0), %1, "
               "v.OperVidName, p.m, a1.id_Acc_Group, w1.id_Warehouse_Group, m1.id_Manufact_Group, "
               "COALESCE(b.Num, '') || '-' || p.id_Oper, p.VatIn "
               "FROM (%2) p "
               "JOIN Bsn_Business b ON b.id_business = p.id_business "
               "JOIN op_Vid v ON v.OperVid = p.OperVid "
               "LEFT JOIN Crn_Currency co ON co.Id_Currency = p.Id_CurrencyOper "
               "LEFT JOIN Crn_Currency cs ON cs.Id_Currency = p.Id_CurrencySys "
               "LEFT JOIN Crn_Currency ci ON ci.Id_Currency = p.Id_CurrencyInv "
               "LEFT JOIN Crn_Currency cb ON cb.Id_Currency = b.Id_Currency "
               "LEFT JOIN Acc_Acc a1 ON a1.id_Acc = p.s_Acc "
               "LEFT JOIN WH_WareHouse w1 ON w1.id_Warehouse = p.s_WH "
               "LEFT JOIN MN_Manufact m1 ON m1.id_Manufact = p.s_MN "
               "LEFT JOIN CA_Repr r ON r.id_Repr = p.id_Repr "
               "LEFT JOIN Acc_Acc a2 ON a2.id_Acc = p.s_AccExt "
               "LEFT JOIN WH_WareHouse w2 ON w2.id_Warehouse = p.s_WHExt "
               "LEFT JOIN MN_Manufact m2 ON m2.id_Manufact = p.s_MNExt "
               "LEFT JOIN CA_ContrAgent ca ON ca.id_ContrAgent = p.id_ContrAgent "
               "LEFT JOIN OP_FormalDistrib fd ON fd.id_FormalDistrib = p.id_FormalDistrib "
               "LEFT JOIN OP_FuncDistrib fu ON fu.id_FuncDistrib = p.id_FuncDistrib "
               "LEFT JOIN v_UserName uc ON uc.id_User = p.id_UserCreator "
               "LEFT JOIN v_UserName uk ON uk.id_User = p.id_UserChecker")
        .arg(extraDataColumns(), sides);
}

ProviderDef headerProvider() {
    ProviderDef def;
    def.name = names::provider::dsOperProp_v2;
    const QVector<FieldDef> fields = fieldDefs(operHeaderFields());
    // The fields and the SQL text are built once at registration and copied into the closure, so
    // each open only prepares, binds and streams.
    const QString sql = headerSql();
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        bindParams(s, st, params);
        streamRows(st, fields, sink);
        // Noted after the rows have been streamed, for the operation the client asked for.
        OperRecord::recordRead(s, paramValue(params, QStringLiteral("@id_Oper")));
    };
    return def;
}

} // namespace

// Lets other server code add an operation the way the packet does. args must have the full layout
// of the add packet, since the argument count and the access rule belong to the registration below
// and not to this call.
Value OpSaveFamily::addOperation(Session& s, QVector<Value>& args) {
    return addSavedOper(s, args);
}

void OpSaveFamily::registerIn(ServiceRegistry& reg) {
    // Equal minimum and maximum make the argument count exact. The business is argument 1 of the
    // packet, and the 0 given to withRefs is where the header starts, the same offset addSavedOper
    // uses.
    reg.addMethod({.name = names::method::OP_OperAdd_v2,
                   .minArgs = operheader::arg::AddCount,
                   .maxArgs = operheader::arg::AddCount,
                   .handler = addSavedOper,
                   .access = OperHeaderArgs::withRefs(
                       OperRecord::access(BusinessOf::arg(1)).refusedWith(OperRecord::Refused), 0)});
    // The business is looked up from the stored row by the id in argument 0, so access is judged
    // by where the operation is and not by what the packet says. The header starts at 1 here, as
    // in editOper; the two offsets must change together.
    reg.addMethod(
        {.name = names::method::OP_OperEdit_v2,
         .minArgs = operheader::arg::EditCount,
         .maxArgs = operheader::arg::EditCount,
         .handler = editOper,
         .access = OperHeaderArgs::withRefs(
             OperRecord::access(BusinessOf::row(0, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))
                 .refusedWith(OperRecord::Refused),
             1)});
    reg.addProvider(headerProvider());
}

} // namespace ravel::server
