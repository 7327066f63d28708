/*
 * Keeps the structure of budgets: sections nested through "PID" under two sides ("isDeb"), and the
 * lines in them, each free-standing or tied to one account or one counterparty. registerIn
 * publishes three read providers and the edit methods, each with the rights it asks for and the
 * row that tells which business they are asked in. Where one method covers actions with different
 * rights, its handler asks again once it knows which action it is. Handlers load the section
 * through sectionOf, test names, nesting and duplicates, and write after that, so a refusal
 * answers Failed with the tables unchanged. Money is held in ten-thousandths, and a section
 * carries the same side as its parent.
 */
#include "server/main/budgets/BudgetStructure.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <cmath>
#include <optional>

namespace ravel::server {

namespace {

using T = FieldType;

// Shared by the field lists and by the handlers that take names, so that a stored name fits the
// field it is later read into.
constexpr int PieceNameLength = 255;

// The view that gives a section's business by its id: the business stands on the budget row, not
// on the section.
QString sectionView() {
    return QStringLiteral("v_BJ_TreeBsn");
}

// The same for a line, whose business is reached through its section and budget; openLevel also
// reads the line's budget and section from it.
QString lineView() {
    return QStringLiteral("v_BJ_ItemBsn");
}

// A section as the checks need it. "parent" is a Value and not a number because Null has a
// meaning: the section is a base group at the top of its budget.
struct Section {
    qint64 id = 0;
    qint64 budget = 0;
    qint64 business = 0;
    Value parent;
    bool isDeb = false;
};

// Null, or an id with no row, gives nullopt, so callers test one result for both "not sent" and
// "not found". The join to the budget is an inner one: a section without its budget row counts as
// not found.
std::optional<Section> sectionOf(Database& db, const Value& id) {
    if (id.isNull())
        return std::nullopt;
    const QVector<Row> r = db.query(QStringLiteral("SELECT t.id_BJ_Tree, t.id_BJ_Obj, j.id_business, t.PID, "
                                                   "t.isDeb FROM BJ_Tree t JOIN BJ_Obj j ON j.id_BJ_Obj = "
                                                   "t.id_BJ_Obj WHERE t.id_BJ_Tree = ?"),
                                    {id});
    if (r.isEmpty())
        return std::nullopt;
    return Section{r[0][0].toInt(), r[0][1].toInt(), r[0][2].toInt(), r[0][3], r[0][4].toInt() != 0};
}

// A section of one parent (the base groups: of one side) already bears the name.
bool nameTaken(Database& db, qint64 budget, const Value& parent, bool side, const QString& name,
               const Value& except) {
    // "PID IS ?" is used since "=" would never match the Null parent of the base groups. The side
    // is compared at the top alone: two base groups may share a name if one is on each side, while
    // under a parent the side is settled already. A Null "except" leaves no row out, as wanted for
    // a new section; an edited section passes its own id so as not to clash with itself. Names are
    // compared by their folded key.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM BJ_Tree WHERE id_BJ_Obj = ? AND PID IS ? AND "
                                    "(PID IS NOT NULL OR isDeb = ?) AND NameKey = ? AND id_BJ_Tree IS NOT ?"),
                     {budget, parent, side ? 1 : 0, folded(name), except})
               .toInt() > 0;
}

// The section and every section below it.
QVector<qint64> subtreeOf(Database& db, qint64 section) {
    // The section itself is in the result, and callers count on that. UNION rather than UNION ALL
    // drops ids already met, so the recursion ends even if the stored parents formed a loop.
    QVector<qint64> out;
    for (const Row& r :
         db.query(QStringLiteral("WITH RECURSIVE sub(id) AS (SELECT ? UNION SELECT t.id_BJ_Tree "
                                 "FROM BJ_Tree t JOIN sub ON t.PID = sub.id) SELECT id FROM sub"),
                  {section}))
        out.append(r[0].toInt());
    return out;
}

// Money sent as a number or its text, kept in ten-thousandths; Null stays Null.
Value moneyArg(const Value& v, const QString& what) {
    // Null is answered before the parsing, so an empty figure is stored as Null and not as 0.
    if (v.isNull())
        return Value();
    double d = 0;
    if (SentNumber::floatOf(v, &d) != SentNumber::Status::Number)
        throw ServerFault(
            QStringLiteral("%1: нужно число, получено \"%2\"").arg(what, SentNumber::shown(v.toString())));
    // Rounds to the nearest ten-thousandth, halves away from zero: 12.34 becomes 123400, and
    // 1.23456 becomes 12346. Truncating instead could lose a unit, as the product of a double may
    // fall just below the whole number.
    return Value(static_cast<qint64>(std::llround(d * 10000)));
}

// ---- providers

ProviderDef sectionRecord() {
    // The columns of the SELECT are in the order of the field list, so the two must change
    // together. The parent is joined from the left: a base group has none and still gives its row,
    // with a Null "PName".
    ProviderDef def = sqlProvider(
        names::provider::dsBJTProp,
        {{"id_BJ_Tree", T::AutoInc, 0, FieldKey | FieldReadOnly},
         {"id_BJ_Obj", T::Integer},
         {"Name", T::String, PieceNameLength},
         {"Disabled", T::Boolean},
         {"PID", T::Integer},
         {"PName", T::String, PieceNameLength},
         {"isDeb", T::Boolean},
         {"ExtID", T::Integer}},
        QStringLiteral(
            "SELECT t.id_BJ_Tree, t.id_BJ_Obj, t.Name, t.Disabled, t.PID, p.Name, t.isDeb, t.ExtID "
            "FROM BJ_Tree t LEFT JOIN BJ_Tree p ON p.id_BJ_Tree = t.PID WHERE t.id_BJ_Tree = "
            ":id_BJ_Tree"));
    def.openAccess =
        Access::read({func::Budgets}, BusinessOf::paramRow(QStringLiteral("@id_BJ_Tree"), sectionView(),
                                                           QStringLiteral("id_BJ_Tree")));
    return def;
}

// One line with the name, side, budget and business taken from its section. The three plan figures
// come from the "_m4" columns, in the ten-thousandths that moneyArg writes. As in sectionRecord,
// the order of fields and columns must agree.
ProviderDef lineRecord() {
    ProviderDef def = sqlProvider(
        names::provider::dsBIP,
        {{"isDeb", T::Boolean},
         {"Name", T::String, PieceNameLength},
         {"id_Acc", T::Integer},
         {"id_ContrAgent", T::Integer},
         {"id_BJ_Tree", T::Integer},
         {"id_BJ_Item", T::AutoInc, 0, FieldKey | FieldReadOnly},
         {"ExtID", T::Integer},
         {"PlanIn", T::Currency},
         {"PlanDelta", T::Currency},
         {"P_Name", T::String, PieceNameLength},
         {"id_BJ_Obj", T::Integer},
         {"id_business", T::Integer},
         {"PlanCorrect", T::Currency},
         {"isDirect", T::Boolean},
         {"isInState", T::Boolean}},
        QStringLiteral(
            "SELECT t.isDeb, i.Name, i.id_Acc, i.id_ContrAgent, i.id_BJ_Tree, i.id_BJ_Item, i.ExtID, "
            "i.PlanIn_m4, i.PlanDelta_m4, t.Name, t.id_BJ_Obj, j.id_business, i.PlanCorrect_m4, "
            "i.isDirect, i.isInState FROM BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree "
            "JOIN BJ_Obj j ON j.id_BJ_Obj = t.id_BJ_Obj WHERE i.id_BJ_Item = :id_BJ_Item"));
    def.openAccess =
        Access::read({func::Budgets}, BusinessOf::paramRow(QStringLiteral("@id_BJ_Item"), lineView(),
                                                           QStringLiteral("id_BJ_Item")));
    return def;
}

// The level of a line (its section's sections and lines) or of a section (those sharing its parent, the
// base groups of its budget at the top), in the order the tree shows.
const char* const LevelSql =
    "SELECT id_BJ_Item, id_BJ_Tree, Name FROM ("
    "SELECT NULL AS id_BJ_Item, t.id_BJ_Tree, t.Name, t.OrdNum, 0 AS isLine, t.id_BJ_Tree AS id FROM BJ_Tree "
    "t "
    "WHERE t.id_BJ_Obj = :budget AND t.PID IS :parent "
    "UNION ALL SELECT i.id_BJ_Item, i.id_BJ_Tree, i.Name, i.OrdNum, 1, i.id_BJ_Item FROM BJ_Item i "
    "WHERE :parent IS NOT NULL AND i.id_BJ_Tree = :parent) "
    "ORDER BY OrdNum IS NULL, OrdNum, fold(Name), isLine, id";

// Finds which level to list from either parameter. A line, when sent, wins over a section; its
// level is the content of its own section, while a section's level is that of its parent.
void openLevel(Session& s, Params& params, RowSink& sink, const QVector<FieldDef>& fields) {
    Database& db = s.db();
    const Value item = arg::idOrNull(paramValue(params, QStringLiteral("@id_BJ_Item")));
    const Value tree = arg::idOrNull(paramValue(params, QStringLiteral("@id_BJ_Tree")));
    Value budget;
    Value parent;
    Value business;
    // For a line the parent is the section it lies in, so the list holds its neighbours: the
    // sections and lines directly under that section.
    if (!item.isNull()) {
        const QVector<Row> r =
            db.query(QStringLiteral(
                         "SELECT id_BJ_Obj, id_BJ_Tree, id_business FROM v_BJ_ItemBsn WHERE id_BJ_Item = ?"),
                     {item});
        if (!r.isEmpty()) {
            budget = r[0][0];
            parent = r[0][1];
            business = r[0][2];
        }
    } else if (const std::optional<Section> sec = sectionOf(db, tree)) {
        budget = sec->budget;
        parent = sec->parent;
        business = sec->business;
    }
    // The item parameter's business was checked before the open; the section's is checked here.
    if (!business.isNull() && !RightsGuard::requireRight(s, {func::Budgets}, business))
        throw ServerFault(QStringLiteral("Недостаточно прав для \"%1\": нужно право %2")
                              .arg(names::provider::dsLstOrder)
                              .arg(func::Budgets));
    // With a Null parent the second half of the union gives no rows, so the top level holds base
    // groups alone. Rows without an "OrdNum" go last: orders 2, Null, 1 are listed as 1, 2, Null.
    // Equal orders are settled by the folded name, then a section before a line, then the id,
    // which keeps the order the same on each open.
    Statement st = db.prepare(QString::fromLatin1(LevelSql));
    // When neither parameter finds a row, the budget is still Null here and 0 is bound in its
    // place, with a Null parent.
    st.bind(":budget", budget.isNull() ? Value(0) : budget);
    st.bind(":parent", parent);
    streamRows(st, fields, sink);
}

// Gives the neighbours among which a section or line is placed; the positions themselves are
// written by setOrder.
ProviderDef levelList() {
    ProviderDef def;
    def.name = names::provider::dsLstOrder;
    const QVector<FieldDef> fields = fieldDefs(
        {{"id_BJ_Item", T::Integer}, {"id_BJ_Tree", T::Integer}, {"Name", T::String, PieceNameLength}});
    // The field list is captured by value because the handler outlives this function.
    def.open = [fields](Session& s, Params& params, RowSink& sink) { openLevel(s, params, sink, fields); };
    def.openAccess =
        Access::read({func::Budgets}, BusinessOf::paramRow(QStringLiteral("@id_BJ_Item"), lineView(),
                                                           QStringLiteral("id_BJ_Item")));
    return def;
}

// ---- sections

// (id, parent, name): -1 when a section of that parent (of that side at the top) bears the name.
Value checkSectionName(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const QString name = arg::text(a[2], PieceNameLength);
    if (name.isEmpty())
        return Failed;
    // Either may be missing: no self means a new section, no parent means the top level.
    const std::optional<Section> self = sectionOf(db, arg::idOrNull(a[0]));
    const std::optional<Section> parent = sectionOf(db, arg::idOrNull(a[1]));
    // A new base group names no budget: "BJ_TreeEdit" checks it when it is saved.
    if (!self && !parent)
        return 1;
    // The parent decides the budget, and below it the side, because that is where the section
    // would stand after saving. Without one, the section's own budget and side are used and the
    // name is looked for among the base groups.
    const qint64 budget = parent ? parent->budget : self->budget;
    // The declared access looks up the business of the section in the first argument; the parent
    // is a separate argument, so its business is asked about here.
    if (parent && !RightsGuard::requireRight(s, {func::Budgets}, Value(parent->business)))
        return Failed;
    const bool side = parent ? parent->isDeb : self->isDeb;
    return nameTaken(db, budget, parent ? Value(parent->id) : Value(), side, name,
                     self ? Value(self->id) : Value())
               ? Failed
               : Value(1);
}

// (id -1 creates, budget, name, parent, side, unused): the section's id; -1 for a blank or taken name, a
// parent outside the budget or below the section itself, a section of another budget.
Value editSection(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const Value id = arg::idOrNull(a[0]);
    const Value budget = arg::idOrNull(a[1]);
    const QString name = arg::text(a[2], PieceNameLength);
    if (budget.isNull() || name.isEmpty())
        return Failed;
    // Taken from the budget named, which both the parent and the edited section must belong to, so
    // one business serves for the whole call.
    const Value business =
        db.scalar(QStringLiteral("SELECT id_business FROM BJ_Obj WHERE id_BJ_Obj = ?"), {budget});
    // No parent (Null or an id below 1): a base group.
    std::optional<Section> parent;
    // A parent id that finds no section is refused instead of being read as "no parent"; otherwise
    // a stale id would turn the section into a base group.
    if (const Value p = arg::idOrNull(a[3]); !p.isNull()) {
        parent = sectionOf(db, p);
        if (!parent || parent->budget != budget.toInt())
            return Failed;
    }
    if (id.isNull()) {
        // The method is open to holders of either 104 or 102; creating takes 104, so it is asked
        // for on its own.
        if (!RightsGuard::requireRight(s, {func::BudgetStructure}, business))
            return Failed;
        // The side sent counts for a base group alone. Under a parent it is ignored, which keeps a
        // branch on one side from top to bottom.
        const bool side = parent ? parent->isDeb : arg::flag(a[4]);
        if (nameTaken(db, budget.toInt(), parent ? Value(parent->id) : Value(), side, name, Value()))
            return Failed;
        db.execute(
            QStringLiteral("INSERT INTO BJ_Tree (id_BJ_Obj, PID, Name, NameKey, isDeb) VALUES (?, ?, ?, "
                           "?, ?)"),
            {budget, parent ? Value(parent->id) : Value(), name, folded(name), side ? 1 : 0});
        return db.lastInsertId();
    }
    // A section does not change its budget: the one sent must be the one it is stored under.
    const std::optional<Section> self = sectionOf(db, id);
    if (!self || self->budget != budget.toInt())
        return Failed;
    // The list starts from the section itself, so this refuses it as its own parent as well as any
    // descendant. With 5 above 7 above 9, the list for 5 is 5, 7, 9, and moving 5 under 9 is
    // refused: it would close a loop cut off from the top.
    const QVector<qint64> below = subtreeOf(db, self->id);
    if (parent && below.contains(parent->id))
        return Failed;
    // A base group keeps its side; a moved section takes its new parent's, with everything below it.
    const bool side = parent ? parent->isDeb : self->isDeb;
    // Tested at the place the section is going to, with its own id left out, so saving it under an
    // unchanged name passes.
    if (nameTaken(db, budget.toInt(), parent ? Value(parent->id) : Value(), side, name, id))
        return Failed;
    // "NameKey" has to be written together with "Name": nameTaken compares the key and would
    // otherwise go on finding the old name.
    db.execute(QStringLiteral("UPDATE BJ_Tree SET PID = ?, Name = ?, NameKey = ? WHERE id_BJ_Tree = ?"),
               {parent ? Value(parent->id) : Value(), name, folded(name), id});
    // Runs when the move crosses sides. The list was read before the move, but still holds:
    // changing the parent of the top section does not change what lies below it.
    if (side != self->isDeb)
        for (qint64 sec : below)
            db.execute(QStringLiteral("UPDATE BJ_Tree SET isDeb = ? WHERE id_BJ_Tree = ?"),
                       {side ? 1 : 0, sec});
    return id;
}

// (id, out budget, out name, out side).
Value sectionProps(Session& s, QVector<Value>& a) {
    // The caller may send the id alone; the list is widened first so that the three out values
    // have places to be written to. When the section is not found they are left as sent.
    a.resize(4);
    const QVector<Row> r =
        s.db().query(QStringLiteral("SELECT id_BJ_Obj, Name, isDeb FROM BJ_Tree WHERE id_BJ_Tree = ?"),
                     {arg::idOrNull(a[0])});
    if (r.isEmpty())
        return Failed;
    a[1] = r[0][0];
    a[2] = r[0][1];
    a[3] = r[0][2].toInt() != 0;
    return a[0];
}

// An operation's choice of a line is the operation's fact: a line chosen by one is not deleted.
bool linesLinked(Database& db, const QString& where, const Value& id) {
    // "where" is joined into the statement text, so it must be a fixed condition with exactly one
    // placeholder, which "id" fills; values never go into it.
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM BJ_OperRel r JOIN BJ_Item i ON i.id_BJ_Item = "
                                    "r.id_BJ_Item WHERE ") +
                         where,
                     {id})
               .toInt() > 0;
}

// Deletes the section with all its sections and lines, or nothing: one line chosen by an operation
// anywhere below is enough to refuse.
Value deleteSection(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const std::optional<Section> self = sectionOf(db, arg::idOrNull(a[0]));
    if (!self)
        return Failed;
    const QVector<qint64> below = subtreeOf(db, self->id);
    // The whole branch is tested before the first DELETE. Testing and deleting in a single loop
    // could leave a branch half removed when a later section is refused.
    for (qint64 sec : below)
        if (linesLinked(db, QStringLiteral("i.id_BJ_Tree = ?"), sec))
            return Failed;
    // Lines go before sections, since each line refers to its section by id.
    for (qint64 sec : below)
        db.execute(QStringLiteral("DELETE FROM BJ_Item WHERE id_BJ_Tree = ?"), {sec});
    // Children first, so that no parent is missing between two statements.
    for (auto it = below.crbegin(); it != below.crend(); ++it)
        db.execute(QStringLiteral("DELETE FROM BJ_Tree WHERE id_BJ_Tree = ?"), {*it});
    return 1;
}

// ---- lines

struct LineArgs {
    // The arguments of editLine after parsing. The ids are Null when not sent, and the figures are
    // ten-thousandths or Null. "ca" and "acc" are never both set once editLine has passed its
    // first test; both Null means a line with no object.
    Value section, name, ca, acc, planIn, planDelta, planCorrect;
    bool once = false, isDirect = false, isInState = false;
};

// An account or counterparty line keeps its object's name when none is typed.
QString objectName(Database& db, const LineArgs& l) {
    // An id that finds no object gives an empty name here, which editLine then refuses.
    if (!l.acc.isNull())
        return db.scalar(QStringLiteral("SELECT Name FROM Acc_Acc WHERE id_Acc = ?"), {l.acc}).toString();
    if (!l.ca.isNull())
        return db.scalar(QStringLiteral("SELECT Name FROM CA_ContrAgent WHERE id_ContrAgent = ?"), {l.ca})
            .toString();
    return QString();
}

// The line of the section that already stands for the same account or counterparty, or Null. Lines
// without an object are never duplicates of each other.
Value lineOfObject(Database& db, const LineArgs& l, const Value& except) {
    if (l.acc.isNull() && l.ca.isNull())
        return Value();
    // Of "acc" and "ca" one is Null, and "=" with Null is never true, so only the object that was
    // sent can match. MIN answers Null when no row fits and the oldest id when several do. The
    // search stays within one section: another section may hold a line for the same object.
    return db.scalar(QStringLiteral("SELECT MIN(id_BJ_Item) FROM BJ_Item WHERE id_BJ_Tree = ? AND "
                                    "(id_Acc = ? OR id_ContrAgent = ?) AND id_BJ_Item IS NOT ?"),
                     {l.section, l.acc, l.ca, except});
}

// (id -1 creates, section, name, counterparty, account, opening, plan, once, correction, constant, incoming
// state): the line's id; -1 when refused. "once" (bulk adding) answers the line the section already holds
// for the object; otherwise a second line for it is refused. A holder of 103 without 102 changes only the
// correction.
Value editLine(Session& s, QVector<Value>& a) {
    Database& db = s.db();
    const Value id = arg::idOrNull(a[0]);
    LineArgs l;
    l.section = arg::idOrNull(a[1]);
    l.ca = arg::idOrNull(a[3]);
    l.acc = arg::idOrNull(a[4]);
    // A figure that is not a number throws here with the field's caption, before anything is read
    // or written.
    l.planIn = moneyArg(a[5], QStringLiteral("На начало"));
    l.planDelta = moneyArg(a[6], QStringLiteral("План"));
    l.once = arg::flag(a[7]);
    l.planCorrect = moneyArg(a[8], QStringLiteral("Коррекция"));
    l.isDirect = arg::flag(a[9]);
    l.isInState = arg::flag(a[10]);
    const std::optional<Section> section = sectionOf(db, l.section);
    // A line stands for one object at most, so a counterparty and an account together are refused.
    if (!section || (!l.ca.isNull() && !l.acc.isNull()))
        return Failed;
    // A typed name wins; the object's name fills in for a blank one. A line with neither a name
    // nor an object is refused.
    QString name = arg::text(a[2], PieceNameLength);
    if (name.isEmpty())
        name = arg::cut(objectName(db, l), PieceNameLength);
    if (name.isEmpty())
        return Failed;
    l.name = name;
    const Value business(section->business);
    if (id.isNull()) {
        if (!RightsGuard::requireRight(s, {func::BudgetStructure}, business))
            return Failed;
        // Adding counterparty 7 to a section that holds it already: with "once" the answer is the
        // id of the existing line, which is left unchanged, and without it -1.
        if (const Value there = lineOfObject(db, l, Value()); !there.isNull())
            return l.once ? there : Failed;
        db.execute(
            QStringLiteral("INSERT INTO BJ_Item (id_BJ_Tree, Name, id_Acc, id_ContrAgent, PlanIn_m4, "
                           "PlanDelta_m4, PlanCorrect_m4, isDirect, isInState) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            {l.section, l.name, l.acc, l.ca, l.planIn, l.planDelta, l.planCorrect, l.isDirect ? 1 : 0,
             l.isInState ? 1 : 0});
        return db.lastInsertId();
    }
    // The stored values are read in the order the comparison below uses; the ninth column, index
    // 8, is the line's budget.
    const QVector<Row> stored = db.query(
        QStringLiteral("SELECT i.id_BJ_Tree, i.Name, i.id_Acc, i.id_ContrAgent, i.PlanIn_m4, i.PlanDelta_m4, "
                       "i.isDirect, i.isInState, t.id_BJ_Obj FROM BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = "
                       "i.id_BJ_Tree WHERE i.id_BJ_Item = ?"),
        {id});
    // A line moves between the sections of its own budget only.
    if (stored.isEmpty() || stored[0][8].toInt() != section->budget)
        return Failed;
    // Without 102 the call may still go through on 103, provided that nothing but the correction
    // differs from what is stored.
    if (!RightsGuard::requireRight(s, {func::BudgetEdit}, business)) {
        if (!RightsGuard::requireRight(s, {func::BudgetLineCorrect}, business))
            return Failed;
        const Row& r = stored[0];
        // Each field but the correction must equal the stored one. The figures are compared after
        // conversion, as whole ten-thousandths, and the name after the default was filled in, so a
        // blank name passes if the line bears its object's name. Null must meet Null: 0 sent for a
        // figure stored as Null should be taken as a change. A field added to the line must be
        // added here too, or holders of 103 could send a change that is silently dropped.
        const bool onlyCorrection = r[0] == l.section && r[1].toString() == name && r[2] == l.acc &&
                                    r[3] == l.ca && r[4] == l.planIn && r[5] == l.planDelta &&
                                    (r[6].toInt() != 0) == l.isDirect && (r[7].toInt() != 0) == l.isInState;
        if (!onlyCorrection)
            return Failed;
        // Writes the one column, and needs no duplicate test, as the section and the object were
        // just found unchanged.
        db.execute(QStringLiteral("UPDATE BJ_Item SET PlanCorrect_m4 = ? WHERE id_BJ_Item = ?"),
                   {l.planCorrect, id});
        return id;
    }
    // The line's own id is left out, so saving it in place passes, while moving it to a section
    // that already has its object is refused. "once" plays no part in an edit.
    if (!lineOfObject(db, l, id).isNull())
        return Failed;
    db.execute(
        QStringLiteral("UPDATE BJ_Item SET id_BJ_Tree = ?, Name = ?, id_Acc = ?, id_ContrAgent = ?, "
                       "PlanIn_m4 = ?, PlanDelta_m4 = ?, PlanCorrect_m4 = ?, isDirect = ?, isInState = ? "
                       "WHERE id_BJ_Item = ?"),
        {l.section, l.name, l.acc, l.ca, l.planIn, l.planDelta, l.planCorrect, l.isDirect ? 1 : 0,
         l.isInState ? 1 : 0, id});
    return id;
}

// Refuses a line chosen by an operation. The count of deleted rows tells an unknown id from a real
// deletion: it must be exactly 1.
Value deleteLine(Session& s, QVector<Value>& a) {
    const Value id = arg::idOrNull(a[0]);
    if (id.isNull() || linesLinked(s.db(), QStringLiteral("i.id_BJ_Item = ?"), id))
        return Failed;
    return s.db().execute(QStringLiteral("DELETE FROM BJ_Item WHERE id_BJ_Item = ?"), {id}) == 1 ? Value(1)
                                                                                                 : Failed;
}

// (line, constant, incoming state): a Null flag stays as it is.
Value markLine(Session& s, QVector<Value>& a) {
    const Value id = arg::idOrNull(a[0]);
    const Value direct = a[1].isNull() ? Value() : Value(arg::flag(a[1]) ? 1 : 0);
    const Value state = a[2].isNull() ? Value() : Value(arg::flag(a[2]) ? 1 : 0);
    return s.db().execute(QStringLiteral("UPDATE BJ_Item SET isDirect = COALESCE(?, isDirect), isInState = "
                                         "COALESCE(?, isInState) WHERE id_BJ_Item = ?"),
                          {direct, state, id}) == 1
               ? Value(1)
               : Failed;
}

// Shared by sections and lines. "table" and "key" are put into the statement text, so they must be
// names fixed in the code, as both callers pass, and never come from a request.
Value setOrder(Session& s, const QVector<Value>& a, const QString& table, const QString& key) {
    // Zero and above are accepted. The neighbours are not renumbered and a position may repeat:
    // two rows with 3 are both kept, and openLevel then orders them by name.
    const qint64 position = SentNumber::whole(a[1], QStringLiteral("Порядковый номер"));
    if (position < 0)
        return Failed;
    return s.db().execute(QStringLiteral("UPDATE %1 SET OrdNum = ? WHERE %2 = ?").arg(table, key),
                          {position, arg::idOrNull(a[0])}) == 1
               ? Value(1)
               : Failed;
}

// Ties a method's rights to the business of the section whose id is in argument "i".
BusinessOf sectionArg(int i) {
    return BusinessOf::row(i, sectionView(), QStringLiteral("id_BJ_Tree"));
}

// The counterpart of sectionArg for methods whose argument "i" is a line id.
BusinessOf lineArg(int i) {
    return BusinessOf::row(i, lineView(), QStringLiteral("id_BJ_Item"));
}

} // namespace

// The argument limits given here are what lets the handlers index their arguments without testing
// the count, so a handler that reads one more argument needs its limits changed as well.
void BudgetStructure::registerIn(ServiceRegistry& reg) {
    reg.addProvider(sectionRecord());
    reg.addProvider(lineRecord());
    reg.addProvider(levelList());

    reg.addMethod({.name = names::method::BJ_TreeCheck,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = checkSectionName,
                   .access = Access::read({func::Budgets}, sectionArg(0))});
    // From one to four arguments are taken, as the last three are out values; sectionProps widens
    // a shorter list itself.
    reg.addMethod({.name = names::method::BJ_TreeGetProp,
                   .minArgs = 1,
                   .maxArgs = 4,
                   .handler = sectionProps,
                   .access = Access::read({func::Budgets}, sectionArg(0))});
    // Adding a section is structure (104); renaming or moving one an edit (102) as well.
    reg.addMethod(
        {.name = names::method::BJ_TreeEdit,
         .minArgs = 5,
         .maxArgs = 6,
         .handler = editSection,
         .access = Access::write({func::BudgetStructure, func::BudgetEdit},
                                 BusinessOf::row(1, QStringLiteral("BJ_Obj"), QStringLiteral("id_BJ_Obj")))
                       .refusedWith(Failed)});
    // Deleting asks for 104 like adding; the right to edit is not enough.
    reg.addMethod({.name = names::method::BJ_TreeDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = deleteSection,
                   .access = Access::write({func::BudgetStructure}, sectionArg(0)).refusedWith(Failed)});
    // Adding a line is structure (104), changing one an edit (102), its correction alone 103: the handler
    // tells which, in the business of the section named.
    reg.addMethod(
        {.name = names::method::BJ_ItemEdit,
         .minArgs = 11,
         .maxArgs = 11,
         .handler = editLine,
         .access =
             Access::write({func::BudgetStructure, func::BudgetEdit, func::BudgetLineCorrect}, sectionArg(1))
                 .refusedWith(Failed)
                 .withRef(3, "CA_ContrAgent", "id_ContrAgent", "Контрагент", "id_business", true)
                 .withRef(4, "Acc_Acc", "id_Acc", "Счет", "id_business", true)});
    reg.addMethod({.name = names::method::BJ_ItemDel,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = deleteLine,
                   .access = Access::write({func::BudgetStructure}, lineArg(0)).refusedWith(Failed)});
    // Sets the two flags without the other fields of the line, so a caller need not send the
    // figures back as editLine requires.
    reg.addMethod({.name = names::method::BJ_ItemEdit_Check,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = markLine,
                   .access = Access::write({func::BudgetEdit}, lineArg(0)).refusedWith(Failed)});
    reg.addMethod({.name = names::method::BJ_ItemSetOrdNum,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           return setOrder(s, a, QStringLiteral("BJ_Item"), QStringLiteral("id_BJ_Item"));
                       },
                   .access = Access::write({func::BudgetEdit}, lineArg(0)).refusedWith(Failed)});
    reg.addMethod({.name = names::method::BJ_TreeSetOrdNum,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           return setOrder(s, a, QStringLiteral("BJ_Tree"), QStringLiteral("id_BJ_Tree"));
                       },
                   .access = Access::write({func::BudgetEdit}, sectionArg(0)).refusedWith(Failed)});
}

} // namespace ravel::server
