/*
 * Computes the budget sheet, a tree of sections and lines with planned, paid and offset sums, and
 * the list of operations behind one cell of it. Both start from scopeOf, which turns the request
 * parameters into a budget, a period and optional limits, and both draw on the same facts query,
 * so a cell and its detail follow the same matching rules. For the tree, SheetBuilder must load
 * before it sends: loading reads sections, lines and facts, links them and sums upwards, and
 * sending walks the result from the roots. The detail joins the facts to the archive rows and
 * streams them without building a tree.
 */
#include "server/main/budgets/BudgetSheet.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace ravel::server {

namespace {

using T = FieldType;

// Names of the three computed rows that close the full list; they have no row in the database.
const QString IncomeTotalName = QStringLiteral("Итого доходы");
const QString ExpenseTotalName = QStringLiteral("Итого расходы");
const QString BalanceName = QStringLiteral("Сальдо");

// The business-currency sum of a finance or offset operation (they have no ware lines) as v_OpLineFig
// computes it: its own ("OperSumCalced") and, for its second account and its counterparty, the settled one
// ("OperSum_OfferCalced" when it settles in another currency). The account and counterparty parts read
// op_Oper2 itself: the line view would probe the ware lines of every row for nothing.
const char* const OwnSumSql =
    "(l.PriceOper_m4 / 10000.0 * COALESCE(l.RateOper, 1) / COALESCE(NULLIF(l.RateMain, 0), 1))";
// Amounts are stored in ten-thousandths. With SummSys_m4 = 500000, RateSys = 2 and RateMain = 4
// this gives 50 * 2 / 4 = 25. A missing rate counts as 1, and so does a main rate of zero, which
// would otherwise make the quotient Null.
const char* const SettledSumSql =
    "((CASE WHEN l.Id_CurrencySys IS NOT NULL THEN l.SummSys_m4 / 10000.0 * COALESCE(l.RateSys, 1) ELSE "
    "l.PriceOper_m4 / 10000.0 * COALESCE(l.RateOper, 1) END) / COALESCE(NULLIF(l.RateMain, 0), 1))";

// The rows of the budget's operations behind each line: (line, operation, ware line, payment, offset).
// :b the budget, :bsn its business, [:from, :to] its period, :op one operation or Null. One part per kind
// of line, each reaching the operations by its own index (links by budget, accounts, counterparties); the
// CROSS JOINs keep SQLite from starting at the business's operations by date, which reads every operation
// of the period once per part (or per section), and the links are read by their budget even where the
// statistics find few budgets.
const char* const FactsSql = R"(
SELECT r.id_BJ_Item AS item, l.id_Oper AS oper, l.id_OperWare AS wline,
       CASE WHEN l.OperVid IN ({Finance}, {FinanceOpening})
            THEN (CASE WHEN l.OperTypeIn = t.isDeb THEN 1 ELSE -1 END) * l.OperSumCalced END AS pay,
       CASE WHEN l.OperVid NOT IN ({Finance}, {FinanceOpening})
            THEN (CASE WHEN l.OperTypeIn = t.isDeb THEN 1 ELSE -1 END) * l.OperSumCalced END AS off
FROM BJ_OperRel r INDEXED BY ix_BJ_OperRel_Obj
CROSS JOIN BJ_Item i ON i.id_BJ_Item = r.id_BJ_Item
CROSS JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree
CROSS JOIN v_OpLineFig l ON l.id_Oper = r.id_Oper
WHERE r.id_BJ_Obj = :b AND r.NotUse = 0 AND i.id_Acc IS NULL AND i.id_ContrAgent IS NULL
  AND l.id_business = :bsn AND l.Deleted = 0 AND l.OperVid NOT IN ({Empty}, {Reservation})
  AND l.DateCreate >= :from AND l.DateCreate <= :to AND (:op IS NULL OR l.id_Oper = :op)
UNION ALL
SELECT i.id_BJ_Item, l.id_Oper, NULL, {Own}, NULL
FROM BJ_Tree t
CROSS JOIN BJ_Item i ON i.id_BJ_Tree = t.id_BJ_Tree
CROSS JOIN op_Oper2 l ON l.id_Acc = i.id_Acc AND l.OperTypeIn = t.isDeb
WHERE t.id_BJ_Obj = :b AND l.OperVid = {Finance}
  AND l.id_business = :bsn AND l.Deleted = 0 AND l.HidedOper = 0
  AND l.DateCreate >= :from AND l.DateCreate <= :to AND (:op IS NULL OR l.id_Oper = :op)
UNION ALL
SELECT i.id_BJ_Item, l.id_Oper, NULL, {Settled}, NULL
FROM BJ_Tree t
CROSS JOIN BJ_Item i ON i.id_BJ_Tree = t.id_BJ_Tree
CROSS JOIN op_Oper2 l ON l.id_Acc_Ext = i.id_Acc AND l.OperTypeIn = 1 - t.isDeb
WHERE t.id_BJ_Obj = :b AND l.OperVid = {Finance}
  AND l.id_business = :bsn AND l.Deleted = 0 AND l.HidedOper = 0
  AND l.DateCreate >= :from AND l.DateCreate <= :to AND (:op IS NULL OR l.id_Oper = :op)
UNION ALL
SELECT i.id_BJ_Item, l.id_Oper, NULL,
       CASE WHEN l.OperVid = {Finance} THEN {Settled} END, CASE WHEN l.OperVid = {Offset} THEN {Settled} END
FROM BJ_Tree t
CROSS JOIN BJ_Item i ON i.id_BJ_Tree = t.id_BJ_Tree
CROSS JOIN op_Oper2 l ON l.id_ContrAgent = i.id_ContrAgent AND l.OperTypeIn = t.isDeb
WHERE t.id_BJ_Obj = :b AND l.OperVid IN ({Finance}, {Offset}) AND COALESCE(l.Koeff, 0) = 0
  AND l.id_Acc_Ext IS NULL AND l.id_business = :bsn AND l.Deleted = 0 AND l.HidedOper = 0
  AND l.DateCreate >= :from AND l.DateCreate <= :to AND (:op IS NULL OR l.id_Oper = :op)
)";

// A user limited by permits (isPPP) counts only the operations he sees (:u), as the cell's detail lists them.
QString factsSql(bool limited) {
    // Built once and kept. The two sums are put in first and withKinds then handles the whole
    // text, including the {Finance} marks that follow them.
    static const QString all =
        withKinds(QString::fromLatin1(FactsSql)
                      .replace(QLatin1String("{Own}"), QLatin1String(OwnSumSql))
                      .replace(QLatin1String("{Settled}"), QLatin1String(SettledSumSql)));
    // Every part of the union ends in this same condition, and the replacement extends each
    // occurrence. The text must stay character for character as in FactsSql: a part worded
    // differently would not be limited to the user's operations.
    static const QString seen = [] {
        QString sql = all;
        const QString op = QStringLiteral("AND (:op IS NULL OR l.id_Oper = :op)");
        return sql.replace(op, op + QStringLiteral(" AND ") +
                                   ArcRowShape::visibleTo(QStringLiteral("l"), QStringLiteral(":u")));
    }();
    return limited ? seen : all;
}

// What limits the facts of one budget; Null when the budget does not exist.
struct BudgetScope {
    // Times are in milliseconds and both ends are inclusive. The defaults leave the period open,
    // and a Null oper means all operations.
    qint64 budget = 0;
    qint64 business = 0;
    qint64 from = DateTime::MinMs;
    qint64 to = DateTime::MaxMs;
    Value oper;
    std::optional<qint64> limitedTo; // the isPPP user whose operations alone count
};

// Rounds down to the start of the day, also before the epoch, where % gives a negative remainder.
// With a day of 86400000 ms, -1 has remainder -1, which becomes 86399999, and the result is
// -86400000, the start of the previous day.
qint64 dayStartOf(qint64 ms) {
    const qint64 r = ms % DateTime::MsPerDay;
    return ms - (r < 0 ? r + DateTime::MsPerDay : r);
}

// Gives nothing when the id is not a positive whole number or has no budget row; the callers then
// send the field list without rows.
std::optional<BudgetScope> scopeOf(Session& s, const Params& params) {
    qint64 id = 0;
    if (SentNumber::wholeOf(paramValue(params, QStringLiteral("@id_BJ_Obj")), &id) !=
            SentNumber::Status::Number ||
        id <= 0)
        return std::nullopt;
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_business, StartDate, StopDate FROM BJ_Obj WHERE id_BJ_Obj = ?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    BudgetScope scope;
    scope.budget = id;
    scope.business = rows[0][0].toInt();
    if (!rows[0][1].isNull())
        scope.from = dayStartOf(rows[0][1].toInt());
    // The stop day counts in full: its start plus one day less one millisecond, because the query
    // compares with <=. An end stored as noon therefore still lets in an operation of that
    // evening.
    if (!rows[0][2].isNull())
        scope.to = dayStartOf(rows[0][2].toInt()) + DateTime::MsPerDay - 1;
    const Value rep = moment(paramValue(params, QStringLiteral("@DateRep")), QStringLiteral("Дата отчета"));
    // The report date can only shorten the period, and it is used to the millisecond, not widened
    // to its whole day.
    if (!rep.isNull())
        scope.to = std::min(scope.to, rep.toInt());
    qint64 op = 0;
    // Anything but a positive whole number leaves oper Null, which the query reads as no limit to
    // one operation.
    if (SentNumber::wholeOf(paramValue(params, QStringLiteral("@id_Oper")), &op) ==
            SentNumber::Status::Number &&
        op > 0)
        scope.oper = Value(op);
    if (isPPP(s))
        scope.limitedTo = s.userId();
    return scope;
}

// The names must match those in FactsSql. :u is bound only for a limited scope because the
// unlimited text has no such parameter, so the choice made in factsSql and limitedTo have to
// agree.
void bindScope(Statement& st, const BudgetScope& scope) {
    st.bind(":b", Value(scope.budget));
    st.bind(":bsn", Value(scope.business));
    st.bind(":from", Value(scope.from));
    st.bind(":to", Value(scope.to));
    st.bind(":op", scope.oper);
    if (scope.limitedTo)
        st.bind(":u", Value(*scope.limitedTo));
}

// A figure that stays Null until something is added to it.
struct Figure {
    std::optional<double> v;
    // Null plus Null stays Null and Null plus 5 is 5, so a cell without data can be told from one
    // whose sum is zero.
    void add(const std::optional<double>& x) {
        if (x)
            v = v.value_or(0) + *x;
    }
    Value value() const { return v ? Value(*v) : Value(); }
    double orZero() const { return v.value_or(0); }
};

// One row's sums. aPlan is held as a figure of its own and added up like the rest, while the
// remainder is worked out on demand from the sums.
struct Figures {
    Figure planIn, planDelta, planCorrect, aPlan, pay, off;
    void add(const Figures& o) {
        planIn.add(o.planIn.v);
        planDelta.add(o.planDelta.v);
        planCorrect.add(o.planCorrect.v);
        aPlan.add(o.aPlan.v);
        pay.add(o.pay.v);
        off.add(o.off.v);
    }
    // What is left of the plan: 100 planned, 30 paid and 20 offset leave 50. Missing figures count
    // as zero, so this column has a number even in a row without data.
    Value trez() const { return Value(aPlan.orZero() - pay.orZero() - off.orZero()); }
};

// Sections and lines share one type so that they can be sorted and summed together. children holds
// positions in the builder's node vector, not database ids.
struct SheetNode {
    bool section = false;
    qint64 id = 0;
    qint64 parent = 0; // a section's id; 0 at the top
    QString name;
    QString nameKey; // folded, as "dsLstOrder" orders by fold(Name)
    bool isDeb = false;
    Value acc, ca, extId, ordNum;
    bool isInState = false;
    Figures fig;
    QVector<int> children;
};

// 12500 becomes 1.25; Null stays Null rather than turning into zero.
std::optional<double> moneyOf(const Value& m4) {
    if (m4.isNull())
        return std::nullopt;
    return static_cast<double>(m4.toInt()) / 10000.0;
}

// Numbered nodes come first by number, then those without one; ties go by folded name, section
// before line, then id. Numbers 1, 2 and none give the order 1, 2, none. Ids of a section and a
// line may coincide, but the section test comes earlier, so two different nodes do not compare
// equal.
bool levelOrder(const SheetNode& a, const SheetNode& b) {
    if (a.ordNum.isNull() != b.ordNum.isNull())
        return b.ordNum.isNull();
    if (!a.ordNum.isNull() && a.ordNum.toInt() != b.ordNum.toInt())
        return a.ordNum.toInt() < b.ordNum.toInt();
    if (const int c = a.nameKey.compare(b.nameKey); c != 0)
        return c < 0;
    if (a.section != b.section)
        return a.section;
    return a.id < b.id;
}

// emitNode and emitFixed write their values by position, so a change here has to be made in both
// of them in the same place.
QVector<SqlField> treeFields() {
    return {{"OrderNum", T::Integer},
            {"isDeb", T::Boolean},
            {"Name", T::String, 255},
            {"id_Acc", T::Integer},
            {"id_ContrAgent", T::Integer},
            {"id_BJ_Tree", T::Integer},
            {"PID", T::Integer},
            {"id_BJ_Item", T::Integer},
            {"ExtID", T::Integer},
            {"PlanIn", T::Float},
            {"PlanDelta", T::Float},
            {"PlanCorrect", T::Float},
            {"APlan", T::Float},
            {"ALevel", T::Integer},
            {"S_Pay", T::Float},
            {"S_Off", T::Float},
            {"Trez", T::Float},
            {"isInState", T::Boolean}};
}

// Serves one request: load() once, then send(). Sections, lines and their links are kept as
// positions in m_nodes, which stay valid because nodes are only appended while loading and not
// moved afterwards.
class SheetBuilder {
public:
    // Only a reference to the scope is kept, so the scope must outlive the builder.
    SheetBuilder(Session& s, const BudgetScope& scope) : m_s(s), m_scope(scope) {}

    void load() {
        Statement secs = m_s.db().prepare(QStringLiteral(
            "SELECT id_BJ_Tree, PID, Name, isDeb, ExtID, OrdNum FROM BJ_Tree WHERE id_BJ_Obj = ?"));
        secs.bindAll({m_scope.budget});
        while (secs.step()) {
            SheetNode n;
            n.section = true;
            n.id = secs.columnInt(0);
            n.parent = secs.isNull(1) ? 0 : secs.columnInt(1);
            n.name = secs.columnText(2);
            n.nameKey = folded(n.name);
            n.isDeb = secs.columnInt(3) != 0;
            n.extId = secs.column(4);
            n.ordNum = secs.column(5);
            // Taken before the append, so the size is the position the node is about to get.
            m_sectionAt.insert(n.id, m_nodes.size());
            m_nodes.append(n);
        }
        Statement lines = m_s.db().prepare(QStringLiteral(
            "SELECT i.id_BJ_Item, i.id_BJ_Tree, i.Name, i.id_Acc, i.id_ContrAgent, i.PlanIn_m4, "
            "i.PlanDelta_m4, i.PlanCorrect_m4, i.isInState, i.ExtID, i.OrdNum "
            "FROM BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree WHERE t.id_BJ_Obj = ?"));
        lines.bindAll({m_scope.budget});
        while (lines.step()) {
            SheetNode n;
            n.id = lines.columnInt(0);
            n.parent = lines.columnInt(1);
            n.name = lines.columnText(2);
            n.nameKey = folded(n.name);
            n.acc = lines.column(3);
            n.ca = lines.column(4);
            n.fig.planIn.v = moneyOf(lines.column(5));
            n.fig.planDelta.v = moneyOf(lines.column(6));
            n.fig.planCorrect.v = moneyOf(lines.column(7));
            // The three parts with Null as zero, so a line's full plan has a value even when none
            // of them is set.
            n.fig.aPlan.v = n.fig.planIn.orZero() + n.fig.planDelta.orZero() + n.fig.planCorrect.orZero();
            n.isInState = lines.columnInt(8) != 0;
            n.extId = lines.column(9);
            n.ordNum = lines.column(10);
            m_lineAt.insert(n.id, m_nodes.size());
            m_nodes.append(n);
        }
        // SUM over nothing but Nulls is Null, so a line with payments and no offsets keeps an
        // empty offset figure. The access limit is chosen by the same limitedTo that decides in
        // bindScope whether :u is bound.
        Statement facts =
            m_s.db().prepare(QStringLiteral("SELECT item, SUM(pay), SUM(off) FROM (") +
                             factsSql(m_scope.limitedTo.has_value()) + QStringLiteral(") GROUP BY item"));
        bindScope(facts, m_scope);
        while (facts.step()) {
            const auto at = m_lineAt.constFind(facts.columnInt(0));
            // Links are found by their own budget id and the line's budget is not compared, so a
            // link may lead to a line outside this sheet; such a sum has no row to go to.
            if (at == m_lineAt.cend())
                continue;
            Figures& f = m_nodes[*at].fig;
            f.pay.v = facts.isNull(1) ? std::nullopt : std::optional<double>(facts.columnDouble(1));
            f.off.v = facts.isNull(2) ? std::nullopt : std::optional<double>(facts.columnDouble(2));
        }
        // Has to come last: it adds the lines' figures into their sections, so plans and facts
        // must already be in place.
        link();
    }

    // Sections and lines parents first, each level in its order; the totals last when asked for.
    void send(RowSink& sink, const Value& side, bool totals) {
        for (int top : std::as_const(m_roots)) {
            // Testing the roots is enough, since link() has given every node below a root that
            // root's side.
            if (!side.isNull() && m_nodes[top].isDeb != side.toBool())
                continue;
            emitNode(sink, top, 0);
        }
        // Totals compare both sides, so a request for one side goes without them.
        if (!totals || !side.isNull())
            return;
        Figures income;
        Figures expense;
        // A root already holds the sum of everything under it, so adding the roots alone counts
        // each line once.
        for (int top : std::as_const(m_roots))
            (m_nodes[top].isDeb ? income : expense).add(m_nodes[top].fig);
        // The copy is only a start; all six figures are replaced. Missing sides count as zero, so
        // income of 300 against an empty expense gives 300, and the balance shows numbers where
        // the totals above it may be empty.
        Figures balance = income;
        balance.planIn.v = income.planIn.orZero() - expense.planIn.orZero();
        balance.planDelta.v = income.planDelta.orZero() - expense.planDelta.orZero();
        balance.planCorrect.v = income.planCorrect.orZero() - expense.planCorrect.orZero();
        balance.aPlan.v = income.aPlan.orZero() - expense.aPlan.orZero();
        balance.pay.v = income.pay.orZero() - expense.pay.orZero();
        balance.off.v = income.off.orZero() - expense.off.orZero();
        emitFixed(sink, BudgetSheet::IncomeTotalKey, BudgetSheet::IncomeTotalOrder, IncomeTotalName, true,
                  income);
        emitFixed(sink, BudgetSheet::ExpenseTotalKey, BudgetSheet::ExpenseTotalOrder, ExpenseTotalName, false,
                  expense);
        emitFixed(sink, BudgetSheet::BalanceKey, BudgetSheet::BalanceOrder, BalanceName, Value(), balance);
    }

private:
    // Children under their parents, sides from the base group down, sums from the lines up.
    void link() {
        for (int i = 0; i < m_nodes.size(); ++i) {
            const SheetNode& n = m_nodes[i];
            // A node whose parent is absent or not among this budget's sections becomes a root, so
            // it still appears in the sheet.
            const auto parent = n.parent > 0 ? m_sectionAt.constFind(n.parent) : m_sectionAt.cend();
            if (parent == m_sectionAt.cend())
                m_roots.append(i);
            else
                m_nodes[*parent].children.append(i);
        }
        // Compares nodes through their positions: only the lists of indexes are sorted, and the
        // positions kept in the maps stay right.
        const auto byOrder = [this](int a, int b) { return levelOrder(m_nodes[a], m_nodes[b]); };
        std::sort(m_roots.begin(), m_roots.end(), byOrder);
        for (SheetNode& n : m_nodes)
            std::sort(n.children.begin(), n.children.end(), byOrder);
        for (int top : std::as_const(m_roots))
            settle(top, m_nodes[top].isDeb, 0);
    }

    // Works from the bottom up: the children are settled first, because a section's sum is ready
    // only when theirs are.
    void settle(int at, bool side, int depth) {
        // A broken chain of parents never loops: the depth is bounded by the number of rows.
        if (depth > m_nodes.size())
            return;
        // The root's side overrides the one loaded with a section; lines were loaded without a
        // side and receive it here.
        m_nodes[at].isDeb = side;
        if (!m_nodes[at].section)
            return;
        Figures sum;
        const QVector<int> children = m_nodes[at].children;
        for (int c : children) {
            settle(c, side, depth + 1);
            sum.add(m_nodes[c].fig);
        }
        // Replaces the section's figures with the sum. A section without children ends up with
        // empty figures, not zeros.
        m_nodes[at].fig = sum;
    }

    void emitNode(RowSink& sink, int at, int level) {
        const SheetNode& n = m_nodes[at];
        const Value key = n.section ? Value(n.id) : Value(-n.id);
        const Value parent = n.parent > 0 ? Value(n.parent) : Value();
        sink.row({n.ordNum, n.isDeb, n.name, n.acc, n.ca, key, parent, n.section ? Value() : Value(n.id),
                  n.extId, n.fig.planIn.value(), n.fig.planDelta.value(), n.fig.planCorrect.value(),
                  n.fig.aPlan.value(), level, n.fig.pay.value(), n.fig.off.value(), n.fig.trez(),
                  n.isInState});
        if (level > m_nodes.size())
            return;
        for (int c : n.children)
            emitNode(sink, c, level + 1);
    }

    // A computed row stands at the top level without a parent, and the FixedRow value in ExtID
    // sets it off from stored rows. The side is a Value because the balance belongs to neither and
    // passes Null.
    static void emitFixed(RowSink& sink, qint64 key, int order, const QString& name, const Value& side,
                          const Figures& f) {
        sink.row({order, side, name, Value(), Value(), key, Value(), Value(), BudgetSheet::FixedRow,
                  f.planIn.value(), f.planDelta.value(), f.planCorrect.value(), f.aPlan.value(), 0,
                  f.pay.value(), f.off.value(), f.trez(), false});
    }

    Session& m_s;
    const BudgetScope& m_scope;
    QVector<SheetNode> m_nodes;
    // Separate maps for sections and lines, since equal ids in the two tables would overwrite each
    // other in one.
    QHash<qint64, int> m_sectionAt;
    QHash<qint64, int> m_lineAt;
    QVector<int> m_roots;
};

void openTree(Session& s, Params& params, RowSink& sink, const QVector<FieldDef>& fields) {
    // Sent before the scope is checked, so an unknown budget still yields a proper empty set.
    sink.fields(fields);
    const std::optional<BudgetScope> scope = scopeOf(s, params);
    if (!scope)
        return;
    qint64 mode = 0;
    const bool listMode = SentNumber::wholeOf(paramValue(params, QStringLiteral("@Mode")), &mode) ==
                              SentNumber::Status::Number &&
                          mode == BudgetSheet::ListMode;
    const Value side = paramValue(params, QStringLiteral("@isDeb"));
    SheetBuilder sheet(s, *scope);
    sheet.load();
    // A given side is reduced to a boolean; Null asks for both sides, and only then can the list
    // mode add its totals.
    sheet.send(sink, side.isNull() ? Value() : Value(side.toBool()), listMode);
}

// The archive row's own fields and then three sums, in the order in which detailSql selects them;
// WorkSum is payment and offset together.
QVector<SqlField> detailFields() {
    QVector<SqlField> fields = ArcRowShape::fields();
    fields.append({QStringLiteral("WorkSum"), T::Float});
    fields.append({QStringLiteral("S_Pay"), T::Float});
    fields.append({QStringLiteral("S_Off"), T::Float});
    return fields;
}

// The cell's lines: those of the account, else of the counterparty, else the one item.
const char* const CellLinesSql =
    "SELECT i.id_BJ_Item FROM BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree WHERE t.id_BJ_Obj = :b "
    "AND CASE WHEN :acc IS NOT NULL THEN i.id_Acc = :acc WHEN :ca IS NOT NULL THEN i.id_ContrAgent = :ca "
    "ELSE i.id_BJ_Item = :item AND i.id_Acc IS NULL AND i.id_ContrAgent IS NULL END";

// Two lines of a cell can reach the same operation, for example when both name the same account;
// DISTINCT without the item then lists it once. Facts without a ware line carry Null, so the join
// uses IS, which matches Null to Null where = would not. Visibility is tested on the archive row,
// hence the unlimited facts.
QString detailSql() {
    static const QString sql =
        QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
        QStringLiteral(", COALESCE(f.pay, 0) + COALESCE(f.off, 0), f.pay, f.off FROM (SELECT DISTINCT oper, "
                       "wline, pay, off FROM (") +
        factsSql(false) + QStringLiteral(") WHERE item IN (") + QString::fromLatin1(CellLinesSql) +
        QStringLiteral(")) f JOIN v_ArcRow a ON a.id_Oper = f.oper AND a.is_Mirr = 0 AND a.id_OperWare IS "
                       "f.wline WHERE ") +
        ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
        QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.id_OperWare");
    return sql;
}

// Null for anything but a positive whole number. The CASE in CellLinesSql relies on this: a zero
// account counts as not given and the choice moves on to the counterparty, then to the item.
Value idParam(const Params& params, const char* name) {
    qint64 id = 0;
    if (SentNumber::wholeOf(paramValue(params, QString::fromLatin1(name)), &id) !=
            SentNumber::Status::Number ||
        id <= 0)
        return Value();
    return Value(id);
}

void openDetail(Session& s, Params& params, RowSink& sink, const QVector<FieldDef>& fields) {
    std::optional<BudgetScope> scope = scopeOf(s, params);
    Statement st = s.db().prepare(detailSql());
    if (scope) {
        // The rows are held to what the user sees by the archive row itself.
        scope->limitedTo.reset();
        // With limitedTo cleared above, this leaves :u alone, and the one binding of :u further
        // down serves both branches.
        bindScope(st, *scope);
    } else {
        // No such budget: the field list alone.
        st.bind(":b", Value(0));
        st.bind(":bsn", Value(0));
        st.bind(":from", Value(0));
        // An end before the start is an empty period, so no fact can match and the statement still
        // runs with its parameters bound.
        st.bind(":to", Value(-1));
        st.bind(":op", Value());
    }
    st.bind(":acc", idParam(params, "@id_Acc"));
    st.bind(":ca", idParam(params, "@id_ContrAgent"));
    st.bind(":item", idParam(params, "@id_BJ_Item"));
    // Bound for every user, not just those limited by permits, because the detail query has the
    // visibility condition built in.
    st.bind(":u", Value(s.userId()));
    streamRows(st, fields, sink);
}

} // namespace

// The field definitions are built once and captured by value, so the handler owns them after this
// function returns. The access rule is left to whoever registers the provider.
ProviderDef BudgetSheet::tree() {
    ProviderDef def;
    def.name = names::provider::dsBJTree;
    const QVector<FieldDef> fields = fieldDefs(treeFields());
    def.open = [fields](Session& s, Params& params, RowSink& sink) { openTree(s, params, sink, fields); };
    return def;
}

ProviderDef BudgetSheet::detail() {
    ProviderDef def;
    def.name = names::provider::dsBJDet;
    const QVector<FieldDef> fields = fieldDefs(detailFields());
    def.open = [fields](Session& s, Params& params, RowSink& sink) { openDetail(s, params, sink, fields); };
    return def;
}

} // namespace ravel::server
