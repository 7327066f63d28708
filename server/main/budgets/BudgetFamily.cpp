/*
 * Serves budgets as whole objects: two record lists over BJ_Obj, and methods that create or
 * change, delete, copy and write off a budget or give its start date. Registration ties each of
 * these calls to a right and to the business that right is checked in; the handlers then take
 * positional arguments and work through the session's database. Where the registered rule cannot
 * settle the matter alone, editBudget and copyBudget check a right themselves. A missing budget id
 * gives Failed in the handlers that require one to write, and Null in the one that reads. The
 * sheet's two providers get their access rule here as well.
 */
#include "server/main/budgets/BudgetFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/budgets/BudgetSheet.h"
#include "server/main/budgets/BudgetStructure.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

#include <QHash>

namespace ravel::server {

namespace {

using T = FieldType;

// Also the limit editBudget passes when it reads the name argument, so the declared field and the
// stored text keep the same length.
constexpr int BudgetNameLength = 255;
constexpr int FioLength = 152;

// Shared by the list and the single record. The order has to follow the SELECT in BudgetColumns:
// its last three columns are all called FIO, so only their position tells creator, checker and
// closer apart.
QVector<SqlField> budgetFields() {
    return {{"id_BJ_Obj", T::AutoInc, 0, FieldKey | FieldReadOnly},
            {"id_business", T::Integer},
            {"Name", T::String, BudgetNameLength},
            {"DateCreate", T::DateTime},
            {"id_Creator", T::Integer},
            {"DateCheck", T::DateTime},
            {"id_Checker", T::Integer},
            {"Disabled", T::Boolean},
            {"StartDate", T::DateTime},
            {"StopDate", T::DateTime},
            {"id_ClosedBy", T::Integer},
            {"CloseDate", T::DateTime},
            {"CreatorFIO", T::String, FioLength},
            {"CheckerFIO", T::String, FioLength},
            {"ClosedByFIO", T::String, FioLength}};
}

// The LEFT JOINs keep a budget that has no checker or closer yet; its name columns are then Null.
// The text ends in a space because both providers append their WHERE clause directly.
const char* const BudgetColumns =
    "SELECT j.id_BJ_Obj, j.id_business, j.Name, j.DateCreate, j.id_Creator, j.DateCheck, j.id_Checker, "
    "j.Disabled, j.StartDate, j.StopDate, j.id_ClosedBy, j.CloseDate, uc.FIO, uk.FIO, ub.FIO FROM BJ_Obj j "
    "LEFT JOIN v_UserName uc ON uc.id_User = j.id_Creator LEFT JOIN v_UserName uk ON uk.id_User = "
    "j.id_Checker "
    "LEFT JOIN v_UserName ub ON ub.id_User = j.id_ClosedBy ";

// The budgets of a business whose period touches [from, to]; an open end touches everything.
ProviderDef budgetList() {
    ProviderDef def = sqlProvider(
        names::provider::dsBJList, budgetFields(),
        QString::fromLatin1(BudgetColumns) +
            QStringLiteral(
                "WHERE j.id_business = :id_business AND (:DateTo IS NULL OR j.StartDate IS NULL OR "
                "day_of(j.StartDate) <= day_of(:DateTo)) AND (:DateFrom IS NULL OR j.StopDate IS NULL "
                "OR day_of(j.StopDate) >= day_of(:DateFrom)) ORDER BY j.StartDate, j.Name, "
                "j.id_BJ_Obj"));
    // The list is asked for by business, so the right is checked in the business sent as a
    // parameter, the same one the WHERE clause filters by.
    def.openAccess = Access::read({func::Budgets}, BusinessOf::param(QStringLiteral("@id_business")));
    return def;
}

ProviderDef budgetRecord() {
    ProviderDef def =
        sqlProvider(names::provider::dsBJProp, budgetFields(),
                    QString::fromLatin1(BudgetColumns) + QStringLiteral("WHERE j.id_BJ_Obj = :id_BJ_Obj"));
    // Only the budget's id is sent here, so the business for the rights check is looked up in the
    // budget's own row.
    def.openAccess = Access::read({func::Budgets},
                                  BusinessOf::paramRow(QStringLiteral("@id_BJ_Obj"), QStringLiteral("BJ_Obj"),
                                                       QStringLiteral("id_BJ_Obj")));
    return def;
}

// The stored business, as opposed to one the client sends. copyBudget takes a Null result as a
// source it cannot copy from.
Value businessOfBudget(Session& s, const Value& budget) {
    return s.db().scalar(QStringLiteral("SELECT id_business FROM BJ_Obj WHERE id_BJ_Obj = ?"), {budget});
}

// (id -1 creates, business, name, start, end): the budget's id; -1 for a blank name, a missing date or a
// period that ends before it starts.
Value editBudget(Session& s, QVector<Value>& a) {
    const Value id = arg::idOrNull(a[0]);
    const QString name = arg::text(a[2], BudgetNameLength);
    const Value start = moment(a[3], QStringLiteral("Начало периода"));
    const Value stop = moment(a[4], QStringLiteral("Окончание периода"));
    // Start and end may be the same moment; only a start later than the end is refused. These
    // checks run before the branch, so they hold for creating and changing alike.
    if (name.isEmpty() || start.isNull() || stop.isNull() || start.toInt() > stop.toInt())
        return Failed;
    if (id.isNull()) {
        const Value business = arg::idOrNull(a[1]);
        // The method is registered with both the create and the edit right, so the one that fits
        // the action is required here, in the business the new budget will belong to.
        if (business.isNull() || !RightsGuard::requireRight(s, {func::BudgetCreate}, business))
            return Failed;
        // The check and close columns are left out: a new budget starts neither written off nor
        // closed. The creator is the session's user, not an argument.
        s.db().execute(
            QStringLiteral("INSERT INTO BJ_Obj (id_business, Name, DateCreate, id_Creator, StartDate, "
                           "StopDate) VALUES (?, ?, ?, ?, ?, ?)"),
            {business, name, now(), s.userId(), start, stop});
        return s.db().lastInsertId();
    }
    const Value business = businessOfBudget(s, id);
    // A budget stays in its business; changing it is function 102's, not 100's.
    if (!a[1].isNull() && arg::idOrNull(a[1]).toInt() != business.toInt())
        return Failed;
    // The right is checked in the business read from the row; the argument was only compared with
    // it. A Null business argument means the caller leaves it unstated.
    if (!RightsGuard::requireRight(s, {func::BudgetEdit}, business))
        return Failed;
    s.db().execute(
        QStringLiteral("UPDATE BJ_Obj SET Name = ?, StartDate = ?, StopDate = ? WHERE id_BJ_Obj = ?"),
        {name, start, stop, id});
    return id;
}

// The budget goes with its sections, its lines and the operations' links to it, all at once.
Value deleteBudget(Session& s, QVector<Value>& a) {
    const Value id = arg::idOrNull(a[0]);
    if (id.isNull())
        return Failed;
    Database& db = s.db();
    // Links are removed in two steps: first those that name the budget, then those that name one
    // of its lines, whatever budget the link itself carries. Both come before the lines and
    // sections, because the subqueries below find their rows through BJ_Item and BJ_Tree.
    db.execute(QStringLiteral("DELETE FROM BJ_OperRel WHERE id_BJ_Obj = ?"), {id});
    db.execute(
        QStringLiteral("DELETE FROM BJ_OperRel WHERE id_BJ_Item IN (SELECT i.id_BJ_Item FROM BJ_Item i "
                       "JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree WHERE t.id_BJ_Obj = ?)"),
        {id});
    db.execute(QStringLiteral("DELETE FROM BJ_Item WHERE id_BJ_Tree IN (SELECT id_BJ_Tree FROM BJ_Tree WHERE "
                              "id_BJ_Obj = ?)"),
               {id});
    db.execute(QStringLiteral("DELETE FROM BJ_Tree WHERE id_BJ_Obj = ?"), {id});
    // The count of this last statement decides the answer: an id with no budget row deletes
    // nothing and gives Failed.
    return db.execute(QStringLiteral("DELETE FROM BJ_Obj WHERE id_BJ_Obj = ?"), {id}) == 1 ? Value(1)
                                                                                           : Failed;
}

// Fills the empty target with the source's sections and lines: the structure, names, sides, marks and
// order; the amounts of the lines marked constant; no correction.
Value copyBudget(Session& s, QVector<Value>& a) {
    const Value source = arg::idOrNull(a[0]);
    const Value target = arg::idOrNull(a[1]);
    if (source.isNull() || target.isNull() || source.toInt() == target.toInt())
        return Failed;
    Database& db = s.db();
    const Value business = businessOfBudget(s, source);
    // Both budgets must lie in one business, so one check of the read right covers the source; the
    // right to create in the target is checked at registration.
    if (business.isNull() || business.toInt() != businessOfBudget(s, target).toInt() ||
        !RightsGuard::requireRight(s, {func::Budgets}, business))
        return Failed;
    // Lines hang on sections, so a target without sections has no lines either and this one count
    // is enough.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM BJ_Tree WHERE id_BJ_Obj = ?"), {target}).toInt() > 0)
        return Failed;
    // Parents before children: each pass copies the sections whose parent is copied already.
    const QVector<Row> sections = db.query(
        QStringLiteral("SELECT id_BJ_Tree, PID FROM BJ_Tree WHERE id_BJ_Obj = ? ORDER BY id_BJ_Tree"),
        {source});
    // Source section id to the id of its copy; a child's PID is translated through it.
    QHash<qint64, qint64> copied;
    QVector<Row> pending = sections;
    while (!pending.isEmpty()) {
        QVector<Row> later;
        for (const Row& r : std::as_const(pending)) {
            const bool top = r[1].isNull();
            // A child can have a lower id than its parent. If section 5 lies under section 9, the
            // first pass puts 5 aside and copies 9, say as 40; the second pass copies 5 with PID
            // 40.
            if (!top && !copied.contains(r[1].toInt())) {
                later.append(r);
                continue;
            }
            db.execute(
                QStringLiteral("INSERT INTO BJ_Tree (id_BJ_Obj, PID, Name, NameKey, isDeb, Disabled, ExtID, "
                               "OrdNum) SELECT ?, ?, Name, NameKey, isDeb, Disabled, ExtID, OrdNum FROM "
                               "BJ_Tree WHERE id_BJ_Tree = ?"),
                {target, top ? Value() : Value(copied.value(r[1].toInt())), r[0]});
            // Must be read before the lines are inserted, since that insert changes the last id.
            const qint64 made = db.lastInsertId();
            copied.insert(r[0].toInt(), made);
            // A CASE without ELSE gives Null, so lines not marked constant arrive without amounts.
            // PlanCorrect_m4 is not in the column list, which is how the correction stays behind.
            // Inserting by id keeps the lines' relative order of creation.
            db.execute(
                QStringLiteral(
                    "INSERT INTO BJ_Item (id_BJ_Tree, Name, id_Acc, id_ContrAgent, PlanIn_m4, PlanDelta_m4, "
                    "isDirect, isInState, ExtID, OrdNum) SELECT ?, Name, id_Acc, id_ContrAgent, "
                    "CASE WHEN isDirect = 1 THEN PlanIn_m4 END, CASE WHEN isDirect = 1 THEN PlanDelta_m4 "
                    "END, isDirect, isInState, ExtID, OrdNum FROM BJ_Item WHERE id_BJ_Tree = ? "
                    "ORDER BY id_BJ_Item"),
                {made, r[0]});
        }
        // Sections whose parent lies outside the budget cannot be placed: the copy fails whole.
        if (later.size() == pending.size())
            throw ServerFault(
                QStringLiteral("Разделы бюджета с кодом %1 ссылаются на разделы другого бюджета")
                    .arg(source.toInt()));
        // At least one section was placed in this pass, so the pending list shrinks each time and
        // the loop ends. Sections that name each other as parents make no progress and end in the
        // fault above.
        pending = later;
    }
    return 1;
}

// (budget, user): the session user writes the budget's balances off; Null undoes it.
Value writeOff(Session& s, QVector<Value>& a) {
    const Value id = arg::idOrNull(a[0]);
    if (id.isNull())
        return Failed;
    // Date and checker are cleared together here and set together below, so one is not left
    // without the other.
    if (a[1].isNull()) {
        s.db().execute(
            QStringLiteral("UPDATE BJ_Obj SET DateCheck = NULL, id_Checker = NULL WHERE id_BJ_Obj = ?"),
            {id});
        return 1;
    }
    // The stored checker is the id that checkUserArg returns for the argument. Writing off again
    // replaces the earlier date and user.
    const qint64 user = s.checkUserArg(a[1]);
    s.db().execute(QStringLiteral("UPDATE BJ_Obj SET DateCheck = ?, id_Checker = ? WHERE id_BJ_Obj = ?"),
                   {now(), user, id});
    return 1;
}

Value dateStart(Session& s, QVector<Value>& a) {
    const Value id = arg::idOrNull(a[0]);
    if (id.isNull())
        return Value();
    return wireValue(s.db().scalar(QStringLiteral("SELECT StartDate FROM BJ_Obj WHERE id_BJ_Obj = ?"), {id}),
                     T::DateTime);
}

// Access rule for methods that get a budget id as argument i: the business comes from that
// budget's row.
BusinessOf budgetArg(int i) {
    return BusinessOf::row(i, QStringLiteral("BJ_Obj"), QStringLiteral("id_BJ_Obj"));
}

} // namespace

void BudgetFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(budgetList());
    reg.addProvider(budgetRecord());
    // BudgetSheet builds its providers without an access rule, so both must be given one before
    // they go to the registry. The detail reuses the tree's rule, as it is opened by the same
    // budget id.
    ProviderDef tree = BudgetSheet::tree();
    tree.openAccess = Access::read({func::Budgets}, BusinessOf::paramRow(QStringLiteral("@id_BJ_Obj"),
                                                                         QStringLiteral("BJ_Obj"),
                                                                         QStringLiteral("id_BJ_Obj")));
    reg.addProvider(tree);
    ProviderDef detail = BudgetSheet::detail();
    detail.openAccess = tree.openAccess;
    reg.addProvider(detail);

    // A new budget needs 100 in the business sent, a change 102 in the budget's: the handler tells which.
    reg.addMethod({.name = names::method::BJ_ObjEdit,
                   .minArgs = 5,
                   .maxArgs = 5,
                   .handler = editBudget,
                   .access = Access::write({func::BudgetCreate, func::BudgetEdit}, budgetArg(0).orArg(1))
                                 .refusedWith(Failed)
                                 .withRef(1, "Bsn_Business", "id_business", "Бизнес", "id_business")});
    reg.addMethod({.name = names::method::BJ_ObjDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = deleteBudget,
                   .access = Access::write({func::BudgetDelete}, budgetArg(0)).refusedWith(Failed)});
    // Copying fills the target: 100 there; the source must be readable (110) in the same business.
    reg.addMethod({.name = names::method::BJ_Copy,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = copyBudget,
                   .access = Access::write({func::BudgetCreate}, budgetArg(1))
                                 .refusedWith(Failed)
                                 .withRef(0, "BJ_Obj", "id_BJ_Obj", "Бюджет", "id_business", true)});
    // Writing off and undoing it both count as changing the budget and need the edit right; the
    // handler adds no check of rights of its own.
    reg.addMethod({.name = names::method::BJ_Ch,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = writeOff,
                   .access = Access::write({func::BudgetEdit}, budgetArg(0)).refusedWith(Failed)});
    reg.addMethod({.name = names::method::BJ_ObjDateStart,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = dateStart,
                   .access = Access::read({func::Budgets}, budgetArg(0))});
    BudgetStructure::registerIn(reg);
}

} // namespace ravel::server
