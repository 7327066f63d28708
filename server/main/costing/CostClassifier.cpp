/*
 * Sorts costing operations into one report's categories by matching them against conditions read
 * from the database. The constructor loads the category tree, takes post-order positions as
 * priorities, gathers conditions from CustRep_Cat and CustRep_Flt, and indexes them by key and by
 * text. classify streams op_ArcLine rows, merges those of one operation and asks categoryOf for
 * the smallest matching priority, which becomes a category index. matchTexts leaves its result in
 * m_seen and m_serial, where holds reads it. As that state changes with each operation, one object
 * must not classify on two threads at once.
 */
#include "server/main/costing/CostClassifier.h"

#include "common/Names.h"
#include "common/OperKinds.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/packets/SentNumber.h"

#include <algorithm>
#include <limits>

namespace ravel::server {

namespace {

// The category columns, in the order of settingFields().
const char* const CategoryColumns =
    "c.id_Cat, c.id_Rep, c.Name, c.PID, c.ExtStr, c.id_Acc, c.F_id_ContrAgent, c.id_FormalDistrib, "
    "c.id_FuncDistrib, c.APlan_m4 / 10000.0, c.isCat, c.F_OperVid, c.OrdNum, c.GrpOper";

// A condition's number as the category keeps it (text): false when it does not read, set when given.
bool costNumber(const Value& v, qint64* out, bool* set) {
    *set = false;
    if (v.isNull())
        return true;
    qint64 n = 0;
    const SentNumber::Status st = SentNumber::wholeOf(v, &n);
    // Blank text counts as no restriction, the same as Null: the result is true, set stays false
    // and out keeps its value.
    if (st == SentNumber::Status::Empty)
        return true;
    // Reporting failure lets the caller drop the whole condition; treated as unset, the bad number
    // would make the condition match more operations.
    if (st != SentNumber::Status::Number)
        return false;
    *out = n;
    *set = true;
    return true;
}

} // namespace

// Positions in this list are the indexes used on Category::settings, such as 3 for PID and 12 for
// OrdNum, so a column inserted in the middle shifts the numbers in readCategories and
// addConditions. APlan is read already divided: a stored 125000 arrives as 12.5.
const QStringList& CostClassifier::settingFields() {
    static const QStringList fields{
        "id_Cat",           "id_Rep",         "Name",  "PID",   "ExtStr",    "id_Acc", "F_id_ContrAgent",
        "id_FormalDistrib", "id_FuncDistrib", "APlan", "isCat", "F_OperVid", "OrdNum", "GrpOper"};
    return fields;
}

// The categories must be read first, because a condition needs its category's index and priority.
// The conditions are a snapshot, so later edits to the report need a new object. The database is
// held by reference and must outlive this one.
CostClassifier::CostClassifier(Database& db, qint64 report) : m_db(db) {
    readCategories(report);
    addConditions(report);
}

void CostClassifier::readCategories(qint64 report) {
    Statement st = m_db.prepare(QStringLiteral("SELECT ") + QString::fromLatin1(CategoryColumns) +
                                QStringLiteral(" FROM CustRep_Cat c WHERE c.id_Rep = ?"));
    st.bind(1, Value(report));
    QVector<Row> rows;
    while (st.step())
        rows.append(st.row());
    // Siblings by OrdNum (Null last), Name, id.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const qint64 oa = a[12].isNull() ? std::numeric_limits<qint64>::max() : a[12].toInt();
        const qint64 ob = b[12].isNull() ? std::numeric_limits<qint64>::max() : b[12].toInt();
        if (oa != ob)
            return oa < ob;
        const int byName = QString::compare(a[2].toString(), b[2].toString(), Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        // The id settles equal order numbers and names, which keeps the order, and with it the
        // priorities, the same from one load to the next.
        return a[0].toInt() < b[0].toInt();
    });
    QHash<qint64, QVector<int>> childrenOf; // into rows, in sibling order
    QHash<qint64, bool> present;
    for (const Row& r : rows)
        present.insert(r[0].toInt(), true);
    for (int i = 0; i < rows.size(); ++i) {
        const qint64 parent = rows[i][3].isNull() ? 0 : rows[i][3].toInt();
        // A parent that is gone leaves its category on the top level.
        childrenOf[present.contains(parent) ? parent : 0].append(i);
    }
    m_priorityOf.clear();
    QVector<int>& postOrder = m_postOrder;
    // Display order and priority come out of one walk: a category gets its index before its
    // children are visited and its priority after them. If A has children B and C, the indexes are
    // A 0, B 1, C 2, while the post-order is 1, 2, 0, so B has priority 0, C 1 and A 2.
    std::function<void(qint64, int, int)> walk = [&](qint64 parent, int parentIndex, int depth) {
        for (int r : childrenOf.value(parent)) {
            Category c;
            c.id = rows[r][0].toInt();
            // A category whose PID names no category of this report is walked under 0, so its
            // parent is stored as 0 although settings still hold the old PID.
            c.parent = parentIndex < 0 ? 0 : parent;
            c.parentIndex = parentIndex;
            c.depth = depth;
            c.settings = rows[r];
            // The index is kept rather than a reference, since the recursive call appends to
            // m_categories and may move its elements.
            const int index = static_cast<int>(m_categories.size());
            m_categories.append(c);
            m_index.insert(c.id, index);
            if (parentIndex >= 0)
                m_categories[parentIndex].children.append(index);
            // A category that names itself among its ancestors would loop; the writes refuse it.
            if (depth < 64)
                walk(c.id, index, depth + 1);
            postOrder.append(index);
        }
    };
    walk(0, -1, 0);
    // Inverts the post-order: m_postOrder leads from priority to category index, m_priorityOf from
    // category index to priority.
    m_priorityOf.resize(m_categories.size());
    for (int i = 0; i < postOrder.size(); ++i)
        m_priorityOf[postOrder[i]] = i;
}

// The list grows while it is being read, so each category found adds its own children in turn and
// the result runs level by level, starting with the given index. The index must be a valid one.
QVector<int> CostClassifier::branch(int index) const {
    QVector<int> out{index};
    for (int i = 0; i < out.size(); ++i)
        out += m_categories[out[i]].children;
    return out;
}

// Each category can have one condition from its own columns and more from its CustRep_Flt rows.
// The fields of one condition must all hold, while any one condition is enough for the category.
void CostClassifier::addConditions(qint64 report) {
    for (int i = 0; i < m_categories.size(); ++i) {
        const Row& s = m_categories[i].settings;
        Condition c;
        c.category = i;
        c.priority = m_priorityOf[i];
        bool set = false;
        // Tracks whether anything was given at all. A category without criteria places no
        // condition here, as an empty one would hold for every operation; it can still match
        // through its filter rows.
        bool any = false;
        if (!costNumber(s[11], &c.kind, &set))
            c.never = true;
        // The kind needs a flag of its own because 0 is a valid value to compare with, whereas 0
        // in the account and distribution fields means no restriction.
        c.hasKind = set;
        any = any || set;
        if (!costNumber(s[6], &c.counterparty, &set))
            c.never = true;
        any = any || set;
        c.text = folded(s[4].toString());
        any = any || !c.text.isEmpty();
        c.account = s[5].isNull() ? 0 : s[5].toInt();
        // The distributions carry their sense in the sign: 5 requires distribution 5, -5 accepts
        // anything but 5, including an operation with none.
        c.formal = s[7].isNull() ? 0 : s[7].toInt();
        c.functional = s[8].isNull() ? 0 : s[8].toInt();
        any = any || c.account != 0 || c.formal != 0 || c.functional != 0;
        if (any && !c.never)
            place(c);
    }
    Statement st = m_db.prepare(
        QStringLiteral("SELECT f.id_Cat, f.F_OperVid, f.F_id_ContrAgent, f.ExtStr FROM CustRep_Flt f "
                       "JOIN CustRep_Cat c ON c.id_Cat = f.id_Cat WHERE c.id_Rep = ? ORDER BY f.id_FLT"));
    st.bind(1, Value(report));
    while (st.step()) {
        // Filter rows of a category that the walk did not reach have no index or priority, so they
        // are passed over.
        const int category = indexOf(st.columnInt(0));
        if (category < 0)
            continue;
        Condition c;
        c.category = category;
        c.priority = m_priorityOf[category];
        bool set = false;
        bool any = false;
        // An unreadable number discards just this filter row; the category's other conditions stay
        // in force.
        if (!costNumber(st.column(1), &c.kind, &set))
            continue;
        c.hasKind = set;
        any = any || set;
        if (!costNumber(st.column(2), &c.counterparty, &set))
            continue;
        any = any || set;
        c.text = folded(st.columnText(3));
        if (any || !c.text.isEmpty())
            place(c);
    }
    buildTexts();
}

// A condition is kept under the one key an operation must have for it to hold, the most selective first:
// the counterparty, the account, the text (found by the automaton), the distributions, the kind.
void CostClassifier::place(Condition c) {
    // The lists store positions in m_conditions, so the position is taken before the append.
    const int at = static_cast<int>(m_conditions.size());
    // A text gets its pattern number even when the condition ends up listed under a counterparty
    // or account, because holds still has to know whether the comment contains it. Equal texts
    // share one number.
    if (!c.text.isEmpty()) {
        auto it = m_patternOf.constFind(c.text);
        if (it == m_patternOf.constEnd()) {
            it = m_patternOf.insert(c.text, static_cast<int>(m_byPattern.size()));
            m_byPattern.append(QVector<int>());
        }
        c.pattern = *it;
    }
    m_conditions.append(c);
    // Only one list receives the condition, and holds checks the remaining fields. A negative
    // distribution cannot serve as a key, since it names the value an operation must not have, so
    // such a condition falls through to a later key or to m_rest.
    if (c.counterparty != 0)
        m_byCounterparty[c.counterparty].append(at);
    else if (c.account != 0)
        m_byAccount[c.account].append(at);
    else if (c.pattern >= 0)
        m_byPattern[c.pattern].append(at);
    else if (c.formal > 0)
        m_byFormal[c.formal].append(at);
    else if (c.functional > 0)
        m_byFunctional[c.functional].append(at);
    else if (c.hasKind)
        m_byKind[c.kind].append(at);
    else
        m_rest.append(at);
}

namespace {

// A code unit not yet seen in a comment, and one whose upper case is not one code unit (the comment is
// then upper-cased whole, as the texts are).
constexpr int UnseenSymbol = -1;
constexpr int SpecialCase = -2;

} // namespace

// The automaton over the distinct texts: a trie whose edges are kept sorted per state, the root's in full,
// with failure links and each state's texts (its own and its suffixes') listed once. Its size is that of
// the texts; a comment is read once whatever the number of conditions.
void CostClassifier::buildTexts() {
    // tryList stops at the first priority that cannot win, which is right only for sorted lists.
    // Conditions arrive in display order and then filter-row order, so the sort is needed.
    const auto byPriority = [this](int a, int b) {
        return m_conditions[a].priority < m_conditions[b].priority;
    };
    for (auto* lists : {&m_byCounterparty, &m_byAccount, &m_byFormal, &m_byFunctional, &m_byKind})
        for (QVector<int>& list : *lists)
            std::sort(list.begin(), list.end(), byPriority);
    for (QVector<int>& list : m_byPattern)
        std::sort(list.begin(), list.end(), byPriority);
    std::sort(m_rest.begin(), m_rest.end(), byPriority);
    const int patterns = static_cast<int>(m_byPattern.size());
    // Serial 0 stands for not seen; matchTexts raises m_serial before its first search, so these
    // entries cannot pass for matches.
    m_seen.fill(0, patterns);
    if (patterns == 0)
        return;
    QVector<QString> texts(patterns);
    for (auto it = m_patternOf.constBegin(); it != m_patternOf.constEnd(); ++it)
        texts[it.value()] = it.key();
    QHash<quint64, int> child; // state << 32 | symbol -> state
    QVector<QVector<int>> own{{}};
    for (int p = 0; p < patterns; ++p) {
        int state = 0;
        for (const QChar ch : std::as_const(texts[p])) {
            auto sym = m_symbols.constFind(ch.unicode());
            // Symbols are numbered from 1, leaving 0 for code units that occur in no text.
            if (sym == m_symbols.constEnd())
                sym = m_symbols.insert(ch.unicode(), static_cast<int>(m_symbols.size()) + 1);
            const quint64 key = (quint64(state) << 32) | quint32(*sym);
            auto next = child.constFind(key);
            if (next == child.constEnd()) {
                next = child.insert(key, static_cast<int>(own.size()));
                own.append(QVector<int>());
            }
            state = *next;
        }
        // Texts are distinct and not empty, so a state ends at most one text of its own and the
        // root ends none.
        own[state].append(p);
    }
    const int states = static_cast<int>(own.size());
    QVector<QVector<QPair<int, int>>> edges(states);
    for (auto it = child.constBegin(); it != child.constEnd(); ++it)
        edges[int(it.key() >> 32)].append({int(it.key() & 0xffffffffu), it.value()});
    m_rootNext.fill(0, static_cast<int>(m_symbols.size()) + 1);
    m_edgeStart.resize(states + 1);
    for (int st = 0; st < states; ++st) {
        std::sort(edges[st].begin(), edges[st].end());
        m_edgeStart[st] = static_cast<int>(m_edges.size());
        // The root's edges go into a table indexed by symbol, with 0 where there is no edge. Its
        // range in m_edges stays empty, and step never searches it.
        if (st == 0)
            for (const auto& [sym, to] : std::as_const(edges[st]))
                m_rootNext[sym] = to;
        else
            m_edges += edges[st];
    }
    m_edgeStart[states] = static_cast<int>(m_edges.size());
    // Breadth first, so that a state's failure (shallower) is complete before it.
    m_fail.fill(0, states);
    QVector<QVector<int>> out(states);
    QVector<int> queue;
    for (const auto& e : std::as_const(edges[0]))
        queue.append(e.second);
    for (int q = 0; q < queue.size(); ++q) {
        const int st = queue[q];
        // A text that ends inside a longer one is reported through the failure link. With "AB" as
        // text 0 and "B" as text 1, the states are A 1, AB 2 and B 3; state 2 fails to 3, so its
        // output is both texts.
        out[st] = own[st] + out[m_fail[st]];
        for (const auto& [sym, to] : std::as_const(edges[st])) {
            // Uses step while the links are still being filled, which works because it follows
            // only links of states shallower than the new one. The edges and m_rootNext must be
            // complete by now.
            m_fail[to] = step(m_fail[st], sym);
            queue.append(to);
        }
    }
    m_outStart.resize(states + 1);
    for (int st = 0; st < states; ++st) {
        m_outStart[st] = static_cast<int>(m_outs.size());
        m_outs += out[st];
    }
    m_outStart[states] = static_cast<int>(m_outs.size());
    m_symbolOf.fill(UnseenSymbol, 0x10000);
}

// The state after reading the symbol in the state, following failures.
int CostClassifier::step(int state, int symbol) const {
    while (state != 0) {
        const auto first = m_edges.constBegin() + m_edgeStart[state];
        const auto last = m_edges.constBegin() + m_edgeStart[state + 1];
        // State numbers on edges start at 1, so searching for the symbol paired with 0 lands on
        // its edge if there is one.
        const auto it = std::lower_bound(first, last, QPair<int, int>(symbol, 0));
        if (it != last && it->first == symbol)
            return it->second;
        state = m_fail[state];
    }
    return m_rootNext[symbol];
}

int CostClassifier::symbolOf(char16_t c) {
    // The answer is cached per code unit, so upper-casing is done once for each one met. The table
    // has 65536 entries and needs no range check.
    int& sym = m_symbolOf[c];
    if (sym == UnseenSymbol) {
        // For example "ß" becomes "SS", two code units, and so cannot be read as one symbol;
        // surrogates have meaning only in pairs. Both make matchTexts start over on the whole
        // upper-cased comment.
        const QString upper = QString(QChar(c)).toUpper();
        sym =
            upper.size() != 1 || QChar::isSurrogate(c) ? SpecialCase : m_symbols.value(upper[0].unicode(), 0);
    }
    return sym;
}

// False when the symbol function meets a code unit it cannot read alone.
template <typename Symbol> bool CostClassifier::runTexts(const QString& text, Symbol symbol) {
    int state = 0;
    for (const QChar ch : text) {
        const int sym = symbol(ch.unicode());
        if (sym == SpecialCase)
            return false;
        // No text contains symbol 0, so no match can run across it and the search restarts at the
        // root.
        state = sym == 0 ? 0 : step(state, sym);
        for (int o = m_outStart[state], end = m_outStart[state + 1]; o < end; ++o) {
            const int p = m_outs[o];
            // The serial keeps a text that occurs twice in a comment from entering m_found twice,
            // and spares clearing m_seen between comments.
            if (m_seen[p] != m_serial) {
                m_seen[p] = m_serial;
                m_found.append(p);
            }
        }
    }
    return true;
}

void CostClassifier::matchTexts(const QString& comment) {
    ++m_serial;
    m_found.clear();
    // Without texts buildTexts returns early and the automaton's tables stay empty, so they must
    // not be read.
    if (m_byPattern.isEmpty())
        return;
    if (runTexts(comment, [this](char16_t c) { return symbolOf(c); }))
        return;
    // The first pass may have recorded texts before it gave up. A new serial and an empty list
    // discard them.
    ++m_serial;
    m_found.clear();
    // This lookup yields 0 or a symbol and never SpecialCase, so the second pass runs to the end.
    runTexts(comment.toUpper(), [this](char16_t c) { return m_symbols.value(c, 0); });
}

// Valid only after matchTexts has run on this operation's comment, because the text check compares
// m_seen with the current serial.
bool CostClassifier::holds(const Condition& c, const Operation& op) const {
    if (c.hasKind && c.kind != op.kind)
        return false;
    if (c.counterparty != 0 && c.counterparty != op.counterparty)
        return false;
    if (c.account != 0 && c.account != op.account)
        return false;
    if (c.formal > 0 ? op.formal != c.formal : (c.formal < 0 && op.formal == -c.formal))
        return false;
    if (c.functional > 0 ? op.functional != c.functional
                         : (c.functional < 0 && op.functional == -c.functional))
        return false;
    return c.pattern < 0 || m_seen[c.pattern] == m_serial;
}

// best carries over from one list to the next, so each later list is read only as far as it could
// still improve the result.
void CostClassifier::tryList(const QVector<int>& list, const Operation& op, int& best) const {
    for (int i : list) {
        const Condition& c = m_conditions[i];
        if (c.priority >= best)
            return; // the list is in priority order
        if (holds(c, op))
            best = c.priority;
    }
}

// Searching the lists for the operation's own keys is enough, since a condition elsewhere requires
// a key this operation lacks. The order of the lists does not affect the result: the smallest
// priority wins. With matches at priorities 4 and 1, the answer is m_postOrder[1].
int CostClassifier::categoryOf(const Operation& op) {
    constexpr int none = std::numeric_limits<int>::max();
    int best = none;
    matchTexts(op.comment);
    for (int p : std::as_const(m_found))
        tryList(m_byPattern[p], op, best);
    const auto keyed = [&](const QHash<qint64, QVector<int>>& lists, qint64 key) {
        const auto it = lists.constFind(key);
        if (it != lists.constEnd())
            tryList(*it, op, best);
    };
    if (op.counterparty != 0)
        keyed(m_byCounterparty, op.counterparty);
    if (op.account != 0)
        keyed(m_byAccount, op.account);
    if (op.formal != 0)
        keyed(m_byFormal, op.formal);
    if (op.functional != 0)
        keyed(m_byFunctional, op.functional);
    // Looked up without a zero test, because a condition may name kind 0.
    keyed(m_byKind, op.kind);
    tryList(m_rest, op, best);
    return best == none ? NoCategory : m_postOrder[best];
}

// Both ends of the period are included. The callback runs while the query is still open, and the
// operation it receives is reused for the next one, so a caller that keeps it must copy it.
void CostClassifier::classify(qint64 from, qint64 to, bool labels,
                              const std::function<void(const Operation&, int)>& take) {
    // The two NULL columns keep positions 10 and 11 in the result when no names are wanted.
    const QString names = labels ? QStringLiteral(", ca.Name, ac.Name") : QStringLiteral(", NULL, NULL");
    const QString joins = labels
                              ? QStringLiteral(" LEFT JOIN CA_ContrAgent ca ON ca.id_ContrAgent = "
                                               "l.id_ContrAgent LEFT JOIN Acc_Acc ac ON ac.id_Acc = l.id_Acc")
                              : QString();
    Statement st = m_db.prepare(
        withKinds(QStringLiteral("SELECT l.id_Oper, l.OperVid, l.OperTypeIn, l.id_ContrAgent, l.id_Acc, "
                                 "l.id_FormalDistrib, l.id_FuncDistrib, l.OpComment, l.OperSumCalced, "
                                 "l.DateCreate") +
                  names + QStringLiteral(" FROM op_ArcLine l") + joins +
                  QStringLiteral(" WHERE l.id_business = ? AND l.DateCreate >= ? AND l.DateCreate <= ? "
                                 "AND l.is_Mirr = 0 AND l.Deleted = 0 AND l.HidedOper = 0 "
                                 "AND l.OperVid IN ({Finance}, {Service}, {Offset}, {RateDifference}) "
                                 "ORDER BY l.id_business, l.DateCreate, l.id_Oper")));
    st.bind(1, Value(names::id::CostingBusiness));
    st.bind(2, Value(from));
    st.bind(3, Value(to));
    Operation op;
    bool pending = false;
    // An operation is complete only when a different id follows or the rows end, so it is handed
    // over from here. Rate differences skip the conditions and get their own marker.
    auto flush = [&] {
        if (!pending)
            return;
        take(op, op.kind == operkind::RateDifference ? RateDifference : categoryOf(op));
        pending = false;
    };
    while (st.step()) {
        const qint64 id = st.columnInt(0);
        // Only neighbouring rows are merged, which relies on the sort by date and id. Rows of 5.0
        // and 7.0 with the same id give one operation of 12.0; its other fields come from the
        // first row.
        if (pending && id == op.id) {
            op.sum += st.columnDouble(8);
            continue;
        }
        flush();
        op = Operation{};
        op.id = id;
        op.kind = static_cast<int>(st.columnInt(1));
        op.incoming = st.columnInt(2) != 0;
        op.counterparty = st.columnInt(3);
        op.account = st.columnInt(4);
        op.formal = st.columnInt(5);
        op.functional = st.columnInt(6);
        op.comment = st.columnText(7);
        op.sum = st.columnDouble(8);
        op.date = st.columnInt(9);
        if (labels) {
            const QString who = st.isNull(10) ? st.columnText(11) : st.columnText(10);
            op.label =
                op.comment.trimmed().isEmpty() ? who : who + QStringLiteral(" - ") + op.comment.trimmed();
        }
        pending = true;
    }
    // The last operation has no following row to trigger its handover; with no rows at all this
    // does nothing.
    flush();
}

} // namespace ravel::server
