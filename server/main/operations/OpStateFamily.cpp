/*
 * Changes the state of a saved operation: visa, mark, deletion, day, and the acceptance or
 * rejection of a pending revision. A handler reads the row into a StateOper through loadOper,
 * which also applies the user's visibility, then checks the operation's condition and the right
 * for its kind, and only then writes. History is recorded ahead of the UPDATE; payments and line
 * costs are brought up to date after it, from the stored row. Revisions are rows of op_Oper2 as
 * well, marked by HidedOper and tied to their operation by id_OperEdit. Two read-only providers
 * serve the property row and the measures of a ware.
 */
#include "server/main/operations/OpStateFamily.h"

#include "common/Names.h"
#include "common/OperRights.h"
#include "server/db/Database.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/operations/LineMeasure.h"
#include "server/main/operations/OpDataFamily.h"
#include "server/main/operations/OperHeaderArgs.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/operations/SettleFamily.h"
#include "server/main/operations/VisaBatch.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

#include <optional>

namespace ravel::server {

namespace {

// What the state methods decide on, read from the stored row (revisions included).
struct StateOper {
    qint64 id = 0;
    qint64 business = 0;
    int kind = 0;
    bool typeIn = false;
    // Set when id_Repr is filled; with kind, typeIn and hasWarehouse it selects the visa right in
    // mayVisa.
    bool hasRepr = false;
    bool hasWarehouse = false;
    // Read from CheckDate alone, so clearing that column is enough to take a visa off.
    bool visaed = false;
    bool deleted = false;
    bool blocked = false; // its day is closed
    // The row holds proposed content for the operation in editOf and is not an operation in its
    // own right; the state methods refuse it.
    bool revision = false;
    // Milliseconds with the time of day included; the closed-day check and replaceDate both work
    // from it.
    qint64 dateCreate = 0;
    // The mark, which setState writes as 0 or -1.
    int state = 0;
    Value editOf; // the operation a revision belongs to
};

// The operation when it exists and the session user may see it; nothing otherwise (the caller answers its
// refusal, as for a right he lacks).
std::optional<StateOper> loadOper(Session& s, const Value& idArg) {
    // A null, zero or negative id names no row, so the query is spared and the caller gives its
    // ordinary refusal.
    if (idArg.isNull() || idArg.toInt() <= 0)
        return std::nullopt;
    // The visibility condition is part of the query, so a hidden operation and a missing one look
    // the same to the caller. Deleted rows and revisions are not filtered out: the handlers need
    // to tell them apart, for instance to answer 1 for a second deletion.
    Statement st = s.db().prepare(
        QStringLiteral("SELECT o.id_Oper, o.id_business, o.OperVid, o.OperTypeIn, o.id_Repr, o.id_Warehouse, "
                       "o.CheckDate, o.Deleted, o.HidedOper, o.DateCreate, o.OperState, o.id_OperEdit "
                       "FROM op_Oper2 o WHERE o.id_Oper = :op AND ") +
        ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":u")));
    st.bind(":op", Value(idArg.toInt()));
    st.bind(":u", Value(s.userId()));
    if (!st.step())
        return std::nullopt;
    StateOper o;
    // The column numbers follow the select list above; a column inserted in the middle shifts the
    // ones after it.
    o.id = st.columnInt(0);
    o.business = st.columnInt(1);
    o.kind = static_cast<int>(st.columnInt(2));
    o.typeIn = st.columnInt(3) != 0;
    o.hasRepr = !st.isNull(4);
    o.hasWarehouse = !st.isNull(5);
    o.visaed = !st.isNull(6);
    o.deleted = st.columnInt(7) != 0;
    o.revision = st.columnInt(8) != 0;
    o.dateCreate = st.columnInt(9);
    o.state = static_cast<int>(st.columnInt(10));
    o.editOf = st.column(11);
    // Not a column: whether the day is closed is asked for the operation's own business and
    // moment, so it holds for the stored date only. A move to another day has to ask again for the
    // new one.
    o.blocked = Figures::blocked(s.db(), Value(o.business), o.dateCreate);
    return o;
}

// A func of 0 means that no right exists for the combination asked about, and it is refused before
// the guard is consulted. Otherwise the right must be held in the operation's own business.
bool holdsFunc(Session& s, int func, qint64 business) {
    return func != 0 && RightsGuard::requireRight(s, {func}, Value(business));
}

// The visa right depends on more than the kind: direction, a filled id_Repr and a filled
// id_Warehouse take part, so two operations of one kind may need different rights.
bool mayVisa(Session& s, const StateOper& o) {
    return holdsFunc(s, opright::visaOperFunc(o.kind, o.typeIn, o.hasRepr, o.hasWarehouse), o.business);
}

// Changing, deleting and moving an operation, as well as deciding on its revision, ask for the
// same right as creating one of its kind.
bool mayChange(Session& s, const StateOper& o) {
    return holdsFunc(s, opright::newOperFunc(o.kind), o.business);
}

// A live operation whose day is open: the only kind a state method touches.
bool changeable(const StateOper& o) {
    return !o.revision && !o.deleted && !o.blocked;
}

// True when the operation carries a visa now (the first visa stands).
bool visa(Session& s, const Value& id, qint64 user, qint64 moment) {
    // The row is read afresh and the tests run in this order: existence and visibility, condition,
    // right. The later ones dereference what the first has found.
    const std::optional<StateOper> o = loadOper(s, id);
    if (!o || !changeable(*o) || !mayVisa(s, *o))
        return false;
    // Leaves the date and the checker of the first visa untouched and adds no history entry, so
    // repeating the call is harmless.
    if (o->visaed)
        return true;
    // Recorded while the row still holds its old values; the other state changes keep the same
    // order.
    OperRecord::record(s, o->id, QStringLiteral("visa"));
    s.db().execute(QStringLiteral("UPDATE op_Oper2 SET CheckDate = ?, id_UserChecker = ? WHERE id_Oper = ?"),
                   {moment, user, o->id});
    return true;
}

// The user argument goes through the session's check before the operation is read, and its result
// is what is stored as id_UserChecker. The moment is the server's, not the caller's.
Value setVisa(Session& s, QVector<Value>& a) {
    const qint64 user = s.checkUserArg(a[1]);
    return visa(s, a[0], user, now()) ? 1 : 0;
}

// Mirrors visa: the same conditions and the same right, and 1 means that the operation carries no
// visa now, whether or not this call removed it.
Value delVisa(Session& s, QVector<Value>& a) {
    const std::optional<StateOper> o = loadOper(s, a[0]);
    if (!o || !changeable(*o) || !mayVisa(s, *o))
        return 0;
    // Nothing to remove counts as success, without a history entry.
    if (!o->visaed)
        return 1;
    OperRecord::record(s, o->id, QStringLiteral("unvisa"));
    s.db().execute(QStringLiteral("UPDATE op_Oper2 SET CheckDate = NULL WHERE id_Oper = ?"), {o->id});
    return 1;
}

// The mark is the visa holder's: whoever may visa the operation may mark it.
Value setState(Session& s, QVector<Value>& a) {
    // Read before the null test, but used only after it: a null mark is a fault and is not taken
    // for 0.
    const qint64 state = a[1].toInt();
    // A wrong mark is an error of the caller and raises a fault, unlike a missing right or a
    // closed day, which answer 0 below.
    if (a[1].isNull() || (state != 0 && state != -1))
        throw ServerFault(QStringLiteral("Недопустимое состояние операции: %1").arg(a[1].toString()));
    const std::optional<StateOper> o = loadOper(s, a[0]);
    if (!o || !changeable(*o) || !mayVisa(s, *o))
        return 0;
    // The mark already has the wanted value, so neither the row nor the history is touched.
    if (o->state == state)
        return 1;
    OperRecord::record(s, o->id, QStringLiteral("state"));
    s.db().execute(QStringLiteral("UPDATE op_Oper2 SET OperState = ? WHERE id_Oper = ?"), {state, o->id});
    return 1;
}

// Marks the row as deleted and keeps it in the table. It does not use changeable, because an
// operation already deleted must answer 1 here, even when its day has been closed since.
Value deleteOper(Session& s, QVector<Value>& a) {
    const std::optional<StateOper> o = loadOper(s, a[0]);
    if (!o || o->revision || !mayChange(s, *o))
        return 0;
    // Tested before visa and closed day, so a repeated deletion succeeds whatever those say; the
    // right has been checked by then.
    if (o->deleted)
        return 1;
    // A visa protects from deletion: delVisa has to come first. A closed day protects as well.
    if (o->visaed || o->blocked)
        return 0;
    OperRecord::record(s, o->id, QStringLiteral("delete"));
    // Opens a pair with settle below: note has to see the operation before it is marked deleted,
    // settle after. Both must stay around the UPDATE.
    WareStockRule::note(s, o->id);
    s.db().execute(
        QStringLiteral(
            "UPDATE op_Oper2 SET Deleted = 1, DateDeleted = ?, id_UserDeleted = ? WHERE id_Oper = ?"),
        {now(), s.userId(), o->id});
    // Called once the deletion is stored, since it is given just the id and not what has changed.
    SettleFamily::followPayment(s, o->id);
    // A receipt whose wares were issued since may not go.
    WareStockRule::settle(s, o->id);
    return 1;
}

// The operation keeps its time of day on the new date; the new day must still be open.
Value replaceDate(Session& s, QVector<Value>& a) {
    // The null date is tested here so that the conversion below never meets it; a missing date is
    // a refusal with 0, not a fault.
    const std::optional<StateOper> o = loadOper(s, a[0]);
    if (!o || !changeable(*o) || !mayChange(s, *o) || a[1].isNull())
        return 0;
    // The 2 is the argument's position counted from one, for the text of the fault, while a[1]
    // counts from zero.
    const DateTime target{arg::date(a[1], fault::argument(2, names::method::OP_ReplaceDate_CH)).toInt()};
    // Example: an operation of 3 March 14:30 has a timeOfDay of 52,200,000 ms. Given 10 March
    // 09:00, the target is cut back to its day start and the offset added, so the operation lands
    // on 10 March 14:30; the 09:00 is dropped.
    const qint64 timeOfDay = o->dateCreate - DateTime{o->dateCreate}.dayStart().ms;
    const qint64 moved = target.dayStart().ms + timeOfDay;
    // changeable has vouched for the old day only. Without this test an operation could be moved
    // from an open day into a closed one.
    if (Figures::blocked(s.db(), Value(o->business), moved))
        return 0;
    // The same day gives the same moment, because the time of day is kept; rates and costs are
    // then left as they are.
    if (moved == o->dateCreate)
        return 1;
    // From here on the order matters: history, the new date, the rates of that date, the payment,
    // and last the lines, which are costed at the rates just stored.
    OperRecord::record(s, o->id, QStringLiteral("move"));
    s.db().execute(QStringLiteral("UPDATE op_Oper2 SET DateCreate = ? WHERE id_Oper = ?"), {moved, o->id});
    // Rates are those of the operation's moment: a new offset given its source's day takes that day's.
    OperHeaderArgs::rateAtMoment(s.db(), o->id, moved);
    SettleFamily::followPayment(s, o->id);
    // Its lines are costed at those rates, an outgoing one at the average on its new day.
    if (OpDataFamily::hasLines(o->kind))
        OpDataFamily::recostLines(s.db(), o->id);
    return 1;
}

// Answers the id of the operation's pending revision, or -1 when there is none, when the operation
// is not visible or when the id is itself a revision. It asks for no right to change, and a
// deleted operation or a closed day does not stop it.
Value editId(Session& s, QVector<Value>& a) {
    const std::optional<StateOper> o = loadOper(s, a[0]);
    if (!o || o->revision)
        return -1;
    // With several revisions the highest id is answered. MAX over no rows still yields one row
    // holding null, which becomes -1 below.
    const Value rev = s.db().scalar(
        QStringLiteral("SELECT MAX(id_Oper) FROM op_Oper2 WHERE id_OperEdit = ? AND HidedOper = 1"), {o->id});
    return rev.isNull() ? Value(-1) : rev;
}

// A pending revision and the live operation it belongs to, or nothing.
std::optional<std::pair<StateOper, StateOper>> loadRevision(Session& s, const Value& revArg) {
    // Both rows pass through loadOper, so the user must be able to see the revision and the
    // operation alike.
    const std::optional<StateOper> rev = loadOper(s, revArg);
    if (!rev || !rev->revision || rev->editOf.isNull())
        return std::nullopt;
    // The operation found must not be a revision itself and must share business and kind with the
    // revision. The callers rely on this: they check the right against the operation alone.
    const std::optional<StateOper> o = loadOper(s, rev->editOf);
    if (!o || o->revision || o->business != rev->business || o->kind != rev->kind)
        return std::nullopt;
    return std::make_pair(*rev, *o);
}

// Removes a revision with what hangs on its id. It checks nothing itself, so callers must pass an
// id that came from loadRevision; the id of a live operation would be wiped out just the same.
void dropRevision(Session& s, qint64 rev) {
    // The history first: lines deleted after it leave no history of theirs behind.
    for (const char* table : {"op_OperHist", "op_OperWare", "op_OperExtData", "OP_BuffItem", "BJ_OperRel"})
        s.db().execute(QStringLiteral("DELETE FROM %1 WHERE id_Oper = ?").arg(QLatin1String(table)), {rev});
    // The header goes last, when the rows of the five tables above no longer refer to it.
    s.db().execute(QStringLiteral("DELETE FROM op_Oper2 WHERE id_Oper = ?"), {rev});
}

// What a revision brings: the operation's content. Identity, creator, visa, mark, deletion, origin and
// version stay the operation's.
const char* const RevisedColumns[] = {"OperTypeIn",
                                      "Correct",
                                      "DateCreate",
                                      "DateLocal",
                                      "Id_CurrencyOper",
                                      "PriceOper_m4",
                                      "RateOper",
                                      "Id_CurrencySys",
                                      "SummSys_m4",
                                      "RateSys",
                                      "Id_CurrencyInv",
                                      "RateInv",
                                      "RateMain",
                                      "id_Acc",
                                      "id_Acc_Ext",
                                      "id_Warehouse",
                                      "id_Warehouse_Ext",
                                      "id_Manufact",
                                      "id_Manufact_Ext",
                                      "id_Repr",
                                      "id_Repr_Ex",
                                      "id_ContrAgent",
                                      "Koeff",
                                      "id_FormalDistrib",
                                      "id_FuncDistrib",
                                      "id_OperParent",
                                      "id_DocType",
                                      "Imp_PayBasic",
                                      "AccInv_PayAssignment",
                                      "Contract",
                                      "OpComment",
                                      "VatIn",
                                      "AutoGen"};

// Copies the revision's content over the operation, which keeps its id, then removes the revision.
// The answer is 1, or -1 for a refusal. The operation's deletion, closed day and right are what
// count here, not those of the revision row.
Value acceptRevision(Session& s, QVector<Value>& a) {
    const auto pair = loadRevision(s, a[0]);
    if (!pair)
        return -1;
    const auto& [rev, o] = *pair;
    if (o.deleted || o.blocked || !mayChange(s, o))
        return -1;
    // Must precede the UPDATE and the replacement of the lines, after which the former content is
    // gone.
    OperRecord::record(s, o.id, QStringLiteral("revision"));
    QStringList columns;
    QStringList revised;
    // Both lists grow in one loop, so the target and source columns stay paired by position:
    // "OperTypeIn, Correct" on the left meets "r.OperTypeIn, r.Correct" on the right. A new
    // content column needs just an entry in RevisedColumns.
    for (const char* c : RevisedColumns) {
        columns << QLatin1String(c);
        revised << QStringLiteral("r.") + QLatin1String(c);
    }
    // The first parameter is the revision that is read, the second the operation that is written;
    // swapped, the old content would overwrite the revision.
    s.db().execute(
        QStringLiteral("UPDATE op_Oper2 SET (%1) = (SELECT %2 FROM op_Oper2 r WHERE r.id_Oper = ?) "
                       "WHERE id_Oper = ?")
            .arg(columns.join(QStringLiteral(", ")), revised.join(QStringLiteral(", "))),
        {rev.id, o.id});
    // The operation's own lines and extra data go first, then the revision's rows are given the
    // operation's id. In the other order the DELETE would take the new rows too.
    for (const char* table : {"op_OperWare", "op_OperExtData"}) {
        s.db().execute(QStringLiteral("DELETE FROM %1 WHERE id_Oper = ?").arg(QLatin1String(table)), {o.id});
        s.db().execute(
            QStringLiteral("UPDATE %1 SET id_Oper = ? WHERE id_Oper = ?").arg(QLatin1String(table)),
            {o.id, rev.id});
    }
    // Safe for the lines only after the loop above has moved them, as it deletes whatever still
    // bears the revision's id. Budget lines (BJ_OperRel) are not moved: those of the revision go,
    // those of the operation stay.
    dropRevision(s, rev.id);
    // Payment and costs come last, when header and lines are both in their final state.
    SettleFamily::followPayment(s, o.id);
    // The revision's lines were costed beside the operation's own, which they now replace.
    if (OpDataFamily::hasLines(o.kind))
        OpDataFamily::recostLines(s.db(), o.id);
    return 1;
}

// Drops the revision and leaves the operation as it is, so no history is recorded. Unlike
// acceptance it works for a deleted operation or a closed day too, since nothing of the operation
// changes.
Value rejectRevision(Session& s, QVector<Value>& a) {
    const auto pair = loadRevision(s, a[0]);
    if (!pair || !mayChange(s, pair->second))
        return -1;
    dropRevision(s, pair->first.id);
    return 1;
}

// Amounts in the _m4 columns are ten-thousandths, hence the division by 10000.0. The sum adds up
// the lines: 3 pieces at 25000 give 75000, a line without an amount counts its price, say 125000,
// as its sum, and together they show 20.0. An operation without lines shows the header's figures
// instead.
ProviderDef operProp() {
    // The select list below follows this order column by column, so a field added, removed or
    // moved here needs the same change there. ReprWHName and its id are filled only when id_Repr
    // is set; otherwise the second warehouse itself may stand as the other party in ReprName.
    const QVector<SqlField> fields{
        {"id_Oper", FieldType::Integer},
        {"id_business", FieldType::Integer},
        {"BusinessName", FieldType::String, 50},
        {"OperVid", FieldType::Integer},
        {"DateLocal", FieldType::DateTime},
        {"TypeName", FieldType::String, 30},
        {"Correct", FieldType::Boolean},
        {"SrcName", FieldType::String, 50},
        {"SrcID_Main", FieldType::Integer},
        {"ReprName", FieldType::String, 255},
        {"ReprID_Main", FieldType::Integer},
        {"ReprWHName", FieldType::String, 50},
        {"ReprWHID_Main", FieldType::Integer},
        {"WareName", FieldType::String, 255},
        {"WareID_Main", FieldType::Integer},
        {"AmountOper", FieldType::Float},
        {"MeasureName", FieldType::String, 50},
        {"PriceOper", FieldType::Float},
        {"CurrencyOperShortName", FieldType::String, 10},
        {"PriceInv", FieldType::Float},
        {"CurrencyInvShortName", FieldType::String, 10},
        {"SummOper", FieldType::Float},
        {"SummSys", FieldType::Float},
        {"CurrencySysShortName", FieldType::String, 10},
        {"CreatorFIO", FieldType::String, 152},
        {"Imp_PayBasic", FieldType::String, 1000},
        {"AccInv_PayAssignment", FieldType::String, 1000},
        {"Contract", FieldType::String, 1000},
        {"HidedOper", FieldType::Boolean},
    };
    // One row per operation, revisions included: the first ware line stands for the lines, the sums are
    // the operation's.
    const QString sql =
        QStringLiteral(
            "SELECT o.id_Oper, o.id_business, b.Name, o.OperVid, o.DateLocal, "
            "CASE WHEN o.OperTypeIn = 1 THEN v.TypeNameIn ELSE v.TypeNameOut END, o.Correct, "
            "COALESCE(a1.Name, w1.Name, m1.Name), "
            "CASE WHEN o.id_Acc IS NOT NULL THEN a1.ID_Main WHEN o.id_Warehouse IS NOT NULL THEN w1.ID_Main "
            "     ELSE m1.ID_Main END, "
            "COALESCE(r.Name, a2.Name, w2.Name, m2.Name), "
            "CASE WHEN o.id_Repr IS NOT NULL THEN r.ID_Main WHEN o.id_Acc_Ext IS NOT NULL THEN a2.ID_Main "
            "     WHEN o.id_Warehouse_Ext IS NOT NULL THEN w2.ID_Main ELSE m2.ID_Main END, "
            "CASE WHEN o.id_Repr IS NOT NULL THEN w2.Name END, CASE WHEN o.id_Repr IS NOT NULL THEN "
            "w2.ID_Main END, "
            "g.Name, g.ID_Main, w.AmountOper, COALESCE(m.ShortName, m.Name), "
            "COALESCE(w.PriceOper_m4, o.PriceOper_m4) / 10000.0, co.ShortName, w.PriceInv_m4 / 10000.0, "
            "ci.ShortName, "
            "CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4 / 10000.0 ELSE "
            "    (SELECT TOTAL(CASE WHEN COALESCE(x.AmountOper, 0) = 0 THEN x.PriceOper_m4 "
            "                  ELSE ROUND(x.AmountOper * x.PriceOper_m4) END) / 10000.0 "
            "     FROM op_OperWare x WHERE x.id_Oper = o.id_Oper) END, "
            "CASE WHEN w.id_OperWare IS NULL THEN o.SummSys_m4 / 10000.0 ELSE "
            "    (SELECT SUM(x.SummSys_m4) / 10000.0 FROM op_OperWare x WHERE x.id_Oper = o.id_Oper) END, "
            "cs.ShortName, uc.FIO, o.Imp_PayBasic, o.AccInv_PayAssignment, o.Contract, o.HidedOper "
            "FROM op_Oper2 o "
            "JOIN Bsn_Business b ON b.id_business = o.id_business "
            "JOIN op_Vid v ON v.OperVid = o.OperVid "
            "LEFT JOIN op_OperWare w ON w.id_OperWare = "
            "    (SELECT MIN(x.id_OperWare) FROM op_OperWare x WHERE x.id_Oper = o.id_Oper) "
            "LEFT JOIN PL_Goods g ON g.id_Goods = w.id_Goods "
            "LEFT JOIN PL_Measure m ON m.id_Measure = w.id_Measure "
            "LEFT JOIN Crn_Currency co ON co.Id_Currency = o.Id_CurrencyOper "
            "LEFT JOIN Crn_Currency cs ON cs.Id_Currency = o.Id_CurrencySys "
            "LEFT JOIN Crn_Currency ci ON ci.Id_Currency = o.Id_CurrencyInv "
            "LEFT JOIN Acc_Acc a1 ON a1.id_Acc = o.id_Acc "
            "LEFT JOIN WH_WareHouse w1 ON w1.id_Warehouse = o.id_Warehouse "
            "LEFT JOIN MN_Manufact m1 ON m1.id_Manufact = o.id_Manufact "
            "LEFT JOIN CA_Repr r ON r.id_Repr = o.id_Repr "
            "LEFT JOIN Acc_Acc a2 ON a2.id_Acc = o.id_Acc_Ext "
            "LEFT JOIN WH_WareHouse w2 ON w2.id_Warehouse = o.id_Warehouse_Ext "
            "LEFT JOIN MN_Manufact m2 ON m2.id_Manufact = o.id_Manufact_Ext "
            "LEFT JOIN v_UserName uc ON uc.id_User = o.id_UserCreator "
            "WHERE o.id_Oper = :id_Oper AND ") +
        ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":session_user"));
    // The visibility condition is the one loadOper applies, so the property row is available for
    // the operations the state methods can find.
    return sqlProvider(QString(names::provider::dsOperProp), fields, sql);
}

// The measures a line of the ware may take: its own and those sharing its base, each with the
// coefficient a line in it is stored with.
ProviderDef wareMeasures() {
    // The user's businesses are joined in, so a ware of a business he does not belong to yields no
    // rows. Disabled measures are listed with their flag and not left out. The %1 becomes
    // RealKoef, worked out by LineMeasure from the measure (m) and the ware's own (gm).
    return sqlProvider(
        QString(names::provider::dsWMes),
        {{"id_Measure", FieldType::Integer},
         {"Name", FieldType::String, 50},
         {"ShortName", FieldType::String, 10},
         {"id_BaseMeasure", FieldType::Integer},
         {"Koef", FieldType::Float},
         {"Disabled", FieldType::Boolean},
         {"RealKoef", FieldType::Float}},
        QStringLiteral("SELECT m.id_Measure, m.Name, m.ShortName, m.id_BaseMeasure, m.Koef, m.Disabled, %1 "
                       "FROM v_WareMeasure wm JOIN PL_Measure m ON m.id_Measure = wm.id_Measure "
                       "JOIN PL_Goods g ON g.id_Goods = wm.id_Goods "
                       "JOIN PL_Measure gm ON gm.id_Measure = g.id_Measure "
                       "JOIN v_UserBsn ub ON ub.id_business = g.id_business AND ub.id_User = :session_user "
                       "WHERE wm.id_Goods = :id_Goods ORDER BY m.Name, m.id_Measure")
            .arg(LineMeasure::koefSql(QStringLiteral("m"), QStringLiteral("gm"))));
}

// The business is taken from the op_Oper2 row named by argument 0. That serves the revision
// methods too: a revision is a row of the same table, and loadRevision makes sure it shares the
// operation's business. The refused value should match what the handler itself answers for a
// refusal.
Access operationAccess(const int* funcs, size_t count, const Value& refused) {
    Access a = Access::write({}, BusinessOf::row(0, QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")))
                   .refusedWith(refused);
    // Set afterwards because the declaration above starts with an empty list of rights.
    a.funcs = QVector<int>(funcs, funcs + count);
    return a;
}

Access visaAccess() {
    return operationAccess(std::begin(opright::AllVisaFuncs), std::size(opright::AllVisaFuncs), 0);
}

Access changeAccess(const Value& refused) {
    return operationAccess(std::begin(opright::AllNewFuncs), std::size(opright::AllNewFuncs), refused);
}

} // namespace

// The declarations let through whoever holds a right of the family in the operation's business; the
// handlers then ask for the very right of the operation's kind (common/OperRights.h).
void OpStateFamily::registerIn(ServiceRegistry& reg) {
    // The handlers index their arguments without checking the count, so minArgs has to cover the
    // highest index used: 2 here, as setVisa reads a[1].
    reg.addMethod({.name = names::method::OP_OperSetCheckDate_v2,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = setVisa,
                   .access = visaAccess()});
    reg.addMethod({.name = names::method::OP_OperDelCheckDate_v2,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = delVisa,
                   .access = visaAccess()});
    reg.addMethod({.name = names::method::OP_OperSetOperState_v2,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = setState,
                   .access = visaAccess()});
    // Refused with 0, the answer deleteOper gives for its own refusals.
    reg.addMethod({.name = names::method::OP_OperDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = deleteOper,
                   .access = changeAccess(0)});
    reg.addMethod({.name = names::method::OP_ReplaceDate_CH,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = replaceDate,
                   .access = changeAccess(0)});
    // Declared as a read with no right of the family; loadOper inside editId limits it to
    // operations the user may see.
    reg.addMethod({.name = names::method::OP_OperGetEditID,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = editId,
                   .access = Access::read()});
    // The revision methods refuse with -1 and not 0, both here and in their handlers.
    reg.addMethod({.name = names::method::OP_DoOk,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = acceptRevision,
                   .access = changeAccess(-1)});
    reg.addMethod({.name = names::method::OP_DoCancel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = rejectRevision,
                   .access = changeAccess(-1)});
    reg.addProvider(operProp());
    reg.addProvider(wareMeasures());
    VisaBatch::registerIn(reg);
}

} // namespace ravel::server
