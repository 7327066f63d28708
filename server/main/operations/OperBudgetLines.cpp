/*
 * Lists the budget lines of an operation and stores the changes made to them. Opening joins the
 * budgets of one business with the lines stored for an operation, so a budget without a line still
 * gives a row, with an empty id_OperRel. Applying first checks the operation and the right to
 * write it, then takes the changes in order, and applyChange updates, inserts or deletes the line
 * of each. The operation comes from the @id_Oper parameter and not from the rows, which may have
 * been read before it had an id.
 */
#include "server/main/operations/OperBudgetLines.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/PacketWriter.h"

namespace ravel::server {

namespace {

using T = FieldType;

// The order is that of the select list in BudgetSql. The last column there is the :op parameter
// and not a stored value, so rows without a line carry the operation's id too.
QVector<SqlField> budgetFields() {
    return {{"id_OperRel", T::AutoInc, 0, FieldKey | FieldReadOnly},
            {"id_BJ_Obj", T::AutoInc, 0, 0},
            {"NotUse", T::Boolean, 0, 0},
            {"id_BJ_Item", T::Integer, 0, 0},
            {"Name", T::String, 255, 0},
            {"BJ_Name", T::String, 255, 0},
            {"id_Oper", T::Integer, 0, 0}};
}

// Rows of the budgets covering the day :d, with the stored line of operation :src; lines stored for a
// budget that no longer covers the day (or is disabled) stay listed.
const char* BudgetSql =
    "SELECT r.id_OperRel, j.id_BJ_Obj, COALESCE(r.NotUse, 0), r.id_BJ_Item, i.Name, j.Name, :op "
    "FROM BJ_Obj j "
    "LEFT JOIN BJ_OperRel r ON r.id_BJ_Obj = j.id_BJ_Obj AND r.id_Oper = :src "
    "LEFT JOIN BJ_Item i ON i.id_BJ_Item = r.id_BJ_Item "
    "WHERE j.id_business = :bsn AND (r.id_OperRel IS NOT NULL OR (j.Disabled = 0 "
    "AND day_of(COALESCE(j.StartDate, :d)) <= day_of(:d) AND day_of(:d) <= day_of(COALESCE(j.StopDate, "
    ":d)))) "
    "ORDER BY j.Name, j.id_BJ_Obj";

// Settles three things for the query: op, the id shown in the rows; src, the operation whose lines
// are joined; and the business. They differ for a copy: op stays null while src is the operation
// copied.
void openBudgetLines(Session& s, Params& params, RowSink& sink, const QVector<FieldDef>& fields) {
    const Value oper = paramValue(params, QStringLiteral("@id_Oper"));
    const Value old = paramValue(params, QStringLiteral("@id_Oper_OLD"));
    Value business = paramValue(params, QStringLiteral("@id_business"));
    Value op;
    Value src;
    // A new operation has no date yet, so its budgets are those covering today. A budget without a
    // start or stop date is open on that side, as the missing end is replaced by the day itself.
    qint64 day = DateTime::now().ms;
    if (!oper.isNull() && oper.toInt() > 0) {
        const std::optional<OperRecord::Head> head = OperRecord::load(s.db(), oper.toInt());
        const bool seen = head && OperRecord::sees(s, head->id);
        // The business of the stored operation replaces the one passed in. If the operation is
        // missing or hidden it becomes null.
        business = seen ? Value(head->business) : Value();
        if (seen) {
            op = src = Value(head->id);
            day = head->moment;
        }
    } else if (!business.isNull() && RightsGuard::seesBusiness(s, business)) {
        business = Value(business.toInt());
        // A copy starts from the lines of the operation copied, when it is of the same business.
        if (!old.isNull() && old.toInt() > 0) {
            const std::optional<OperRecord::Head> from = OperRecord::load(s.db(), old.toInt());
            if (from && from->business == business.toInt() && OperRecord::sees(s, from->id))
                src = Value(from->id);
        }
    } else {
        // A null business equals nothing in SQL, so the query gives no rows and the caller gets an
        // empty set, not a fault.
        business = Value();
    }
    Statement st = s.db().prepare(QString::fromLatin1(BudgetSql));
    st.bind(":op", op);
    st.bind(":src", src);
    st.bind(":bsn", business);
    st.bind(":d", Value(day));
    streamRows(st, fields, sink);
}

// Finds a field by name regardless of case. A missing one is a fault, so the positions handed on
// are valid for a row of the packet's width.
int column(const ChangePacket& p, const char* name) {
    for (int i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    throw ServerFault(QStringLiteral("В пакете нет поля \"%1\"").arg(QLatin1String(name)));
}

// Null, zero and negative numbers all come back as null, meaning no id; text or another kind of
// value is a fault and is not taken for an empty id.
Value idIn(const Row& r, int at) {
    const Value v = r.value(at);
    if (v.isNull())
        return Value();
    if (v.kind() != Value::Kind::Integer && v.kind() != Value::Kind::Float)
        throw ServerFault(QStringLiteral("Неверный код в строке пакета: \"%1\"").arg(v.toString()));
    return v.toInt() > 0 ? Value(v.toInt()) : Value();
}

struct Columns {
    int rel, oper, budget, item, notUse;
};

// One change: the line of (operation, budget) takes the item and the flag; a deletion removes the stored
// line (none stored: nothing to do). Answers the row as stored.
Row applyChange(Database& db, const RowChange& c, const Columns& at, qint64 op, qint64 business) {
    // A deletion is judged by its old values, an insert or update by its new ones.
    const Row& cur = c.kind == RowChange::Kind::Delete ? c.oldValues : c.newValues;
    // An insert has no old key, whatever its new values hold: rows opened as a copy carry the
    // id_OperRel of the source operation's line, which must not be written to.
    const Value oldRel = c.kind == RowChange::Kind::Insert ? Value() : idIn(c.oldValues, at.rel);
    const Value oldOper = c.kind == RowChange::Kind::Insert ? Value() : idIn(c.oldValues, at.oper);
    // A line read for another operation is not moved to this one.
    if ((!oldOper.isNull() && oldOper.toInt() != op) ||
        (!idIn(cur, at.oper).isNull() && idIn(cur, at.oper).toInt() != op))
        throw ServerFault(QStringLiteral("Строка бюджета принадлежит другой операции"));
    // A row shown for a budget without a line has no key, and its deletion succeeds without
    // touching the table. The empty Row keeps one answer per change.
    if (c.kind == RowChange::Kind::Delete) {
        if (!oldRel.isNull())
            db.execute(QStringLiteral("DELETE FROM BJ_OperRel WHERE id_OperRel = ? AND id_Oper = ?"),
                       {oldRel, op});
        return Row();
    }
    const Value budget = idIn(cur, at.budget);
    if (budget.isNull())
        throw ServerFault(QStringLiteral("В строке не указан бюджет"));
    // The budget id comes from the packet, so it is checked against the business of the operation.
    if (db.scalar(QStringLiteral("SELECT id_business FROM BJ_Obj WHERE id_BJ_Obj = ?"), {budget}).toInt() !=
        business)
        throw ServerFault(
            QStringLiteral("Бюджет с кодом %1 не принадлежит бизнесу операции").arg(budget.toInt()));
    // The item may be empty, and the line is then stored without one. A given item must sit in a
    // tree of this very budget.
    const Value item = idIn(cur, at.item);
    if (!item.isNull() &&
        db.scalar(
              QStringLiteral("SELECT COUNT(*) FROM BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree "
                             "WHERE i.id_BJ_Item = ? AND t.id_BJ_Obj = ?"),
              {item, budget})
                .toInt() == 0)
        throw ServerFault(QStringLiteral("Статья с кодом %1 не принадлежит бюджету").arg(item.toInt()));
    const Value notUse = Value(cur.value(at.notUse).toBool() ? 1 : 0);
    Value rel;
    if (!oldRel.isNull()) {
        // The operation is part of the condition, so a key belonging to another operation matches
        // nothing. Any count but 1 means the line is gone since it was read.
        if (db.execute(QStringLiteral("UPDATE BJ_OperRel SET id_BJ_Obj = ?, id_BJ_Item = ?, NotUse = ? "
                                      "WHERE id_OperRel = ? AND id_Oper = ?"),
                       {budget, item, notUse, oldRel, op}) != 1)
            throw ServerFault(fault::staleRowDeleted());
        rel = oldRel;
    } else {
        // Two users may both have opened the row while no line was stored. The second insert then
        // meets the first one's line and overwrites its item and flag instead of failing.
        db.execute(QStringLiteral(
                       "INSERT INTO BJ_OperRel (id_Oper, id_BJ_Obj, id_BJ_Item, NotUse) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (id_Oper, id_BJ_Obj) DO UPDATE SET id_BJ_Item = excluded.id_BJ_Item, "
                       "NotUse = excluded.NotUse"),
                   {op, budget, item, notUse});
        // Read back by operation and budget, because after a conflict the line keeps the key it
        // already had.
        rel =
            db.scalar(QStringLiteral("SELECT id_OperRel FROM BJ_OperRel WHERE id_Oper = ? AND id_BJ_Obj = ?"),
                      {op, budget});
    }
    // The row goes back with the key and the operation filled in, which a row read for a new
    // operation lacked.
    Row out = c.newValues;
    out[at.rel] = rel;
    out[at.oper] = Value(op);
    return out;
}

ApplyResult applyBudgetLines(Session& s, const Params& params, const ChangePacket& p) {
    ApplyResult result;
    // Declared outside the try block so that the handler below can name the failing change: with
    // three changes and a fault in the last, at is 2. A fault before the loop is reported on row
    // 0.
    int at = 0;
    try {
        // An empty packet succeeds without asking for an operation or a right.
        if (p.changes.isEmpty())
            return result;
        const Value oper = paramValue(params, QStringLiteral("@id_Oper"));
        const std::optional<OperRecord::Head> head =
            oper.isNull() || oper.toInt() <= 0 ? std::nullopt : OperRecord::load(s.db(), oper.toInt());
        if (!head)
            throw ServerFault(QStringLiteral("Не указана операция строк бюджета"));
        // Zero means the operation may be written; another value is the reason, turned into text
        // for the fault.
        if (const int refused = OperRecord::writable(s, *head))
            throw ServerFault(OperRecord::refusalText(refused));
        // The values fill the struct by position, in the order rel, oper, budget, item, notUse.
        // Since they are all int, a swapped pair would compile unnoticed.
        const Columns cols{column(p, "id_OperRel"), column(p, "id_Oper"), column(p, "id_BJ_Obj"),
                           column(p, "id_BJ_Item"), column(p, "NotUse")};
        // One history entry covers the packet, made before the first line changes.
        OperRecord::recordOnce(s, head->id, QStringLiteral("budget"));
        for (; at < p.changes.size(); ++at) {
            // Must come before applyChange, which reads the row at the positions found above.
            checkRowWidth(p.changes[at], p.fields.size());
            result.applied.append(applyChange(s.db(), p.changes[at], cols, head->id, head->business));
        }
    } catch (const Error& e) {
        // One failing change fails the packet: rows already collected are dropped, so none is
        // reported as stored beside the error.
        result.applied.clear();
        result.errors.append({std::min<int>(at, std::max<int>(0, p.changes.size() - 1)), e.message()});
    }
    return result;
}

} // namespace

ProviderDef OperBudgetLines::provider() {
    ProviderDef def;
    def.name = names::provider::dsBJ_ByOper;
    const QVector<FieldDef> fields = fieldDefs(budgetFields());
    // The field list is captured by value, as the handler is called long after this function has
    // returned.
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        openBudgetLines(s, params, sink, fields);
    };
    def.apply = applyBudgetLines;
    // The lines name their operation by the provider's parameter: the rows of a new operation were read
    // before it existed.
    def.applyAccess = OperRecord::access(BusinessOf::paramRow(
        QStringLiteral("@id_Oper"), QStringLiteral("op_Oper2"), QStringLiteral("id_Oper")));
    return def;
}

} // namespace ravel::server
