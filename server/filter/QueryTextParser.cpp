/*
 * Turns the filter's query texts into SQL conditions for SQLite: each text is cut into tokens,
 * checked word by word against the relations of the FilterUniverse, and written anew from the
 * checked parts. FltTextReader reads one text, while QueryTextParser gathers what outlives it: the
 * bound values, the keyed conditions and the mark that an index can narrow the search. Literals
 * leave the text as named binds, so the returned SQL has to run with the binds of the same parser.
 * A text outside the accepted grammar ends in a ServerFault.
 */
#include "server/filter/QueryTextParser.h"

#include "server/main/service/ServerFault.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>

namespace ravel::server {

namespace fltq {

enum class TokKind { End, Ident, Number, String, Punct };

struct Token {
    TokKind kind = TokKind::End;
    QString text; // a string literal's value, quotes undoubled
    int pos = 0;  // from 1
};

enum class Op { Eq, Ne, Gt, Ge, Lt, Le, Between, NotBetween, IsNull, IsNotNull, Like, NotLike, In, NotIn };
// IsNull stands for ISNULL(col,'') and is accepted on String columns only; Day stands for the CAST
// to a bare date and is accepted on Date columns only. Day makes the comparison work in whole days
// instead of seconds.
enum class Wrap { None, IsNull, Day };
enum class LikeShape { Contains, Begins, Ends };

struct ColRef {
    // The universe's own relation object, so two references to one table can be told equal by
    // pointer, as simple() and treeQuery() do.
    const FltRelation* rel = nullptr;
    FltColumn col;
    Token at;
};

struct Literal {
    Token at;
    bool isString = false;
};

// One comparison read from a text, its values already converted for the column.
struct Tail {
    Op op = Op::Eq;
    LikeShape shape = LikeShape::Contains;
    // None for IS [NOT] NULL, two for [NOT] BETWEEN, one to MaxListItems for [NOT] IN, otherwise
    // exactly one. comparison() and holdsForMissing() index the vector by this rule without
    // checking its size.
    QVector<Value> values;
};

constexpr qint64 MsPerSecond = 1000;

// Rounds down also below zero, where integer division alone would round towards zero:
// floorTo(-1500, 1000) has q = -1 with a remainder, so q becomes -2 and the result is -2000.
qint64 floorTo(qint64 ms, qint64 step) {
    qint64 q = ms / step;
    if (ms % step != 0 && ms < 0)
        --q;
    return q * step;
}

// The alias letter tells the level of the query: T for the outer row, D for a detail table inside
// EXISTS, S for a related object's subquery. Keeping them apart lets an inner query refer to the
// outer T without hiding it.
QString columnSql(const QString& alias, const FltColumn& c) {
    return alias + QLatin1Char('.') + c.name;
}

} // namespace fltq

using namespace fltq;

/// Reads one text token by token; every refusal names the parameter, the position and the token.
class FltTextReader {
public:
    // The whole text is tokenized here, so a bad character near the end is refused before any
    // grammar error nearer the start. base is the offset of this piece within the parameter, so
    // that the positions reported count from the start of the parameter.
    FltTextReader(QueryTextParser& parser, const QString& text, const QString& param, int base = 0)
        : m_p(parser), m_u(parser.m_u), m_param(param) {
        tokenize(text, base);
    }

    [[noreturn]] void fail(const Token& t, const QString& what) const {
        QString shown;
        if (t.kind == TokKind::End)
            throw ServerFault(QStringLiteral("Текст параметра «%1» не принят: позиция %2, конец текста: %3")
                                  .arg(m_param)
                                  .arg(t.pos)
                                  .arg(what));
        // The token holds a string's bare value, so the quotes are put back for display; inner
        // quotes stay undoubled.
        shown = t.kind == TokKind::String ? QLatin1Char('\'') + t.text + QLatin1Char('\'') : t.text;
        if (shown.size() > 40)
            shown = shown.left(40) + QStringLiteral("…");
        // shown and what go in through one arg() call on purpose. A user's pattern may contain
        // something like %4, and a further chained arg() would take that for a placeholder.
        throw ServerFault(QStringLiteral("Текст параметра «%1» не принят: позиция %2, «%3»: %4")
                              .arg(m_param)
                              .arg(t.pos)
                              .arg(shown, what));
    }

    // Looking past the end gives the End token again, so callers may look ahead freely. This
    // relies on tokenize() having put End last, which also keeps the list from being empty.
    const Token& peek(int k = 0) const { return m_toks[std::min<qsizetype>(m_at + k, m_toks.size() - 1)]; }
    Token next() {
        // A copy is returned, and the position stops at End, so repeated calls there keep giving
        // End.
        const Token t = peek();
        if (m_at < m_toks.size() - 1)
            ++m_at;
        return t;
    }
    bool isKw(const char* word, int k = 0) const {
        const Token& t = peek(k);
        // Only an identifier can be a keyword: the quoted string 'NULL' does not pass for NULL.
        return t.kind == TokKind::Ident && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(const char* p, int k = 0) const {
        const Token& t = peek(k);
        return t.kind == TokKind::Punct && t.text == QLatin1String(p);
    }
    void kw(const char* word) {
        if (!isKw(word))
            fail(peek(), QStringLiteral("ожидалось %1").arg(QLatin1String(word)));
        next();
    }
    void punct(const char* p) {
        if (!isPunct(p))
            fail(peek(), QStringLiteral("ожидалось «%1»").arg(QLatin1String(p)));
        next();
    }
    void end() {
        if (peek().kind != TokKind::End)
            fail(peek(), QStringLiteral("лишнее после конца запроса"));
    }

    // T<n>: a relation of the universe.
    const FltRelation& alias() {
        // At most nine digits, so toInt() cannot overflow. The T must be a capital, whereas
        // keywords, table names and fixed column names are compared without regard to case.
        static const QRegularExpression aliasName(QStringLiteral("^T([0-9]{1,9})$"));
        const Token t = next();
        const QRegularExpressionMatch m = aliasName.match(t.text);
        const FltRelation* rel =
            t.kind == TokKind::Ident && m.hasMatch() ? m_u.relation(m.captured(1).toInt()) : nullptr;
        if (!rel)
            fail(t, QStringLiteral("ожидалась таблица вселенной T<номер>"));
        return *rel;
    }
    // A name that must be exactly the universe's (a table, a link or key column).
    void fixedName(const QString& expected) {
        const Token t = next();
        if (t.kind != TokKind::Ident || t.text.compare(expected, Qt::CaseInsensitive) != 0)
            fail(t, QStringLiteral("ожидалось %1").arg(expected));
    }
    void tableOf(const FltRelation& rel) {
        fixedName(rel.table);
        const Token at = peek();
        if (&alias() != m_u.relation(rel.id))
            fail(at, QStringLiteral("ожидалось T%1").arg(rel.id));
        punct("(");
        kw("NOLOCK");
        punct(")");
    }
    ColRef colRef() {
        ColRef c;
        // Resolves the alias first, since the column is looked up in that relation. Any relation
        // of the universe is accepted here, detail and extra-data ones too; whether it may be used
        // at this place is for the caller to check.
        c.at = peek();
        c.rel = &alias();
        punct(".");
        const Token name = next();
        const std::optional<FltColumn> col =
            name.kind == TokKind::Ident ? m_u.column(*c.rel, name.text) : std::nullopt;
        if (!col)
            fail(name, QStringLiteral("нет такого столбца у таблицы T%1").arg(c.rel->id));
        c.col = *col;
        return c;
    }
    // Tp.RelField = Tn.KeyField of rel, as a join or a detail subquery links it.
    void link(const FltRelation& rel) {
        // The order of the two sides is fixed, the parent's column first; the same equality
        // written the other way round is refused.
        const Token lhs = peek();
        if (alias().id != rel.parent)
            fail(lhs, QStringLiteral("ожидалось T%1").arg(rel.parent));
        punct(".");
        fixedName(rel.relField);
        punct("=");
        const Token rhs = peek();
        if (alias().id != rel.id)
            fail(rhs, QStringLiteral("ожидалось T%1").arg(rel.id));
        punct(".");
        fixedName(rel.keyField);
    }

    // FROM <root> T<r> (NOLOCK) and the LEFT JOIN lines; the joins are checked, not used.
    void fromAndJoins() {
        kw("FROM");
        tableOf(m_u.root());
        QSet<int> joined{m_u.root().id};
        // Stops at the first word other than LEFT. treeQuery() depends on that, as a plain JOIN
        // follows in its texts.
        while (isKw("LEFT")) {
            next();
            kw("JOIN");
            const Token tableAt = peek();
            const Token aliasAt = peek(1);
            // The table name is stepped over before it is checked, because only the alias after it
            // tells which relation's name to expect. Both tokens were kept so that a refusal
            // points at the right one.
            next();
            const FltRelation& rel = alias();
            // A relation without a parent has nothing to be linked to. Detail relations are
            // reached through EXISTS in detail(), and the extra-data ones through extCondition().
            if (rel.parent == 0 || rel.detail || rel.extParam)
                fail(aliasAt, QStringLiteral("эта таблица не присоединяется"));
            if (tableAt.kind != TokKind::Ident || tableAt.text.compare(rel.table, Qt::CaseInsensitive) != 0)
                fail(tableAt, QStringLiteral("ожидалось %1").arg(rel.table));
            if (joined.contains(rel.id))
                fail(aliasAt, QStringLiteral("таблица присоединена дважды"));
            joined.insert(rel.id);
            punct("(");
            kw("NOLOCK");
            punct(")");
            kw("ON");
            link(rel);
        }
    }

    Literal literal() {
        Literal l;
        // Keeps the first token for the error position. A sign is a token of its own, so for -5
        // the text becomes "-5" while the position stays that of the minus.
        l.at = peek();
        if (l.at.kind == TokKind::String) {
            l.isString = true;
            next();
            return l;
        }
        QString sign;
        if (isPunct("-") || isPunct("+")) {
            sign = next().text;
            if (peek().kind != TokKind::Number)
                fail(peek(), QStringLiteral("ожидалось число"));
            l.at.text = sign + peek().text;
        }
        if (peek().kind != TokKind::Number)
            fail(peek(), QStringLiteral("ожидалось значение"));
        if (sign.isEmpty())
            l.at = peek();
        next();
        return l;
    }

    // The value of a literal for a column of type `type`.
    Value valueFor(const Literal& l, FltColumnType type, Wrap wrap, bool pattern = false) const {
        switch (type) {
        case FltColumnType::String:
            // Types are not converted into each other: a quoted '5' is refused for a numeric
            // column, and a bare 5 for a string one.
            if (!l.isString)
                fail(l.at, QStringLiteral("ожидалась строка в кавычках"));
            // Compared as fold() leaves a column: upper case; a pattern keeps its blanks.
            return Value(pattern ? l.at.text.toUpper() : l.at.text.trimmed().toUpper());
        case FltColumnType::Date: {
            if (!l.isString)
                fail(l.at, QStringLiteral("ожидалась дата 'гггг.мм.дд чч:мм:сс'"));
            const qint64 ms = dateOf(l);
            // Brings the value to the start of its second, or of its day under the CAST form.
            // comparison() counts on this when it adds one step to get the end of the range.
            return Value(floorTo(ms, wrap == Wrap::Day ? DateTime::MsPerDay : MsPerSecond));
        }
        case FltColumnType::Boolean: {
            // Compares the text and not the number, so forms such as +1, 01 or 1.0 are refused.
            if (l.isString || (l.at.text != u"0" && l.at.text != u"1"))
                fail(l.at, QStringLiteral("ожидалось 0 или 1"));
            return Value(qint64(l.at.text.toInt()));
        }
        case FltColumnType::Id:
        case FltColumnType::Integer:
        case FltColumnType::Real: {
            if (l.isString)
                fail(l.at, QStringLiteral("ожидалось число"));
            bool ok = false;
            // Whole numbers are tried first to keep them exact as 64-bit values. What does not
            // fit, such as 2.5 or an integer out of that range, goes on as a double, for Integer
            // columns as well as Real ones; an Id is refused instead.
            const qint64 whole = l.at.text.toLongLong(&ok);
            if (ok)
                return Value(whole);
            if (type == FltColumnType::Id)
                fail(l.at, QStringLiteral("ожидался код объекта (целое число)"));
            const double d = l.at.text.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                fail(l.at, QStringLiteral("ожидалось число"));
            return Value(d);
        }
        }
        return Value();
    }

    qint64 dateOf(const Literal& l) const {
        static const QRegularExpression full(
            QStringLiteral("^([0-9]{4})\\.([0-9]{2})\\.([0-9]{2})(?: ([0-9]{2}):([0-9]{2}):([0-9]{2}))?$"));
        static const QRegularExpression timeOnly(QStringLiteral("^ ([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
        const QString& s = l.at.text;
        // The parts a text leaves out keep these defaults: an empty string gives 1899.12.30
        // 00:00:00, and ' 10:30:00', with its leading blank, gives half past ten on that same day.
        int y = 1899, mo = 12, d = 30, h = 0, mi = 0, sec = 0;
        if (const QRegularExpressionMatch m = full.match(s); m.hasMatch()) {
            y = m.captured(1).toInt();
            mo = m.captured(2).toInt();
            d = m.captured(3).toInt();
            // The time is optional as a whole, so an empty fourth group means that groups five and
            // six are missing too and midnight stands.
            if (m.capturedLength(4) > 0) {
                h = m.captured(4).toInt();
                mi = m.captured(5).toInt();
                sec = m.captured(6).toInt();
            }
        } else if (const QRegularExpressionMatch t = timeOnly.match(s); t.hasMatch()) {
            h = t.captured(1).toInt();
            mi = t.captured(2).toInt();
            sec = t.captured(3).toInt();
        } else if (!s.isEmpty()) {
            fail(l.at, QStringLiteral("ожидалась дата 'гггг.мм.дд чч:мм:сс'"));
        }
        // The patterns check only the digits' layout; this refuses 2023.02.30 or 24:00:00, which
        // fit the layout.
        if (y < 1 || !QDate(y, mo, d).isValid() || h > 23 || mi > 59 || sec > 59)
            fail(l.at, QStringLiteral("нет такой даты"));
        return DateTime::fromDate(y, mo, d, h, mi, sec).ms;
    }

    // The comparison after a column: an operator and its values, converted for the column.
    Tail tail(const ColRef& c, Wrap wrap) {
        Tail t;
        const Token opAt = peek();
        // Reads n literals with AND between them. For BETWEEN this consumes the inner AND, so the
        // next AND that where() sees really starts another condition.
        auto values = [&](int n) {
            for (int i = 0; i < n; ++i) {
                if (i > 0)
                    kw("AND");
                t.values.append(valueFor(literal(), c.col.type, wrap));
            }
        };
        static const std::pair<const char*, Op> Compare[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {">", Op::Gt},
                                                             {">=", Op::Ge}, {"<", Op::Lt},  {"<=", Op::Le}};
        // The order of the list does not matter: <= and <> are single tokens, so "<" cannot match
        // their first half.
        for (const auto& [p, op] : Compare) {
            if (isPunct(p)) {
                next();
                t.op = op;
                values(1);
                return t;
            }
        }
        if (isKw("IS")) {
            next();
            t.op = Op::IsNull;
            if (isKw("NOT")) {
                next();
                t.op = Op::IsNotNull;
            }
            kw("NULL");
            return t;
        }
        // NOT has to be followed by BETWEEN, LIKE or IN; otherwise the refusal at the end points
        // back at the NOT, which opAt still holds.
        const bool negated = isKw("NOT");
        if (negated)
            next();
        if (isKw("BETWEEN")) {
            next();
            t.op = negated ? Op::NotBetween : Op::Between;
            values(2);
            return t;
        }
        if (isKw("LIKE")) {
            next();
            t.op = negated ? Op::NotLike : Op::Like;
            if (c.col.type != FltColumnType::String)
                fail(opAt, QStringLiteral("LIKE только для строк"));
            const Literal l = literal();
            if (!l.isString)
                fail(l.at, QStringLiteral("ожидался образец в кавычках"));
            QString v = l.at.text;
            // Both ends are tested first, since '%abc%' would also fit the next two cases. A lone
            // '%' is too short for this one and becomes Begins with an empty text, while '%%'
            // becomes Contains with an empty text; comparison() treats both alike.
            if (v.size() >= 2 && v.startsWith(QLatin1Char('%')) && v.endsWith(QLatin1Char('%'))) {
                t.shape = LikeShape::Contains;
                v = v.mid(1, v.size() - 2);
            } else if (v.endsWith(QLatin1Char('%'))) {
                t.shape = LikeShape::Begins;
                v.chop(1);
            } else if (v.startsWith(QLatin1Char('%'))) {
                t.shape = LikeShape::Ends;
                v = v.mid(1);
            } else {
                fail(l.at, QStringLiteral("образец вида '%…%', '…%' или '%…'"));
            }
            // Upper case to match fold(), but not trimmed, as blanks in a pattern count. A % left
            // inside is an ordinary character: 'a%b%' looks for texts beginning with "A%B".
            t.values.append(Value(v.toUpper()));
            return t;
        }
        if (isKw("IN")) {
            next();
            t.op = negated ? Op::NotIn : Op::In;
            punct("(");
            for (;;) {
                // Checked before reading, so exactly MaxListItems values pass and the refusal
                // points at the first one too many.
                if (t.values.size() >= QueryTextParser::MaxListItems)
                    fail(peek(),
                         QStringLiteral("в списке не более %1 значений").arg(QueryTextParser::MaxListItems));
                t.values.append(valueFor(literal(), c.col.type, wrap));
                if (!isPunct(","))
                    break;
                next();
            }
            punct(")");
            return t;
        }
        fail(opAt, QStringLiteral("ожидалась операция сравнения"));
    }

    // One condition on a column: [ISNULL(col,'') | CAST(CONVERT(VARCHAR, col, 1) AS DATETIME) | col] tail.
    // scope: the detail relation of an EXISTS, or nullptr for the root row and its related objects.
    QString simple(const FltRelation* scope) {
        Wrap wrap = Wrap::None;
        ColRef c;
        if (isKw("ISNULL") && isPunct("(", 1)) {
            next();
            next();
            c = colRef();
            if (c.col.type != FltColumnType::String)
                fail(c.at, QStringLiteral("ISNULL только для строк"));
            punct(",");
            // No substitute other than the empty string is accepted, because comparison() writes
            // COALESCE(col, '') itself and does not carry the one from the text.
            if (peek().kind != TokKind::String || !peek().text.isEmpty())
                fail(peek(), QStringLiteral("ожидалось ''"));
            next();
            punct(")");
            wrap = Wrap::IsNull;
        } else if (isKw("CAST")) {
            next();
            punct("(");
            kw("CONVERT");
            punct("(");
            kw("VARCHAR");
            punct(",");
            c = colRef();
            if (c.col.type != FltColumnType::Date)
                fail(c.at, QStringLiteral("CAST только для дат"));
            punct(",");
            if (peek().kind != TokKind::Number || peek().text != u"1")
                fail(peek(), QStringLiteral("ожидалось 1"));
            next();
            punct(")");
            kw("AS");
            kw("DATETIME");
            punct(")");
            wrap = Wrap::Day;
        } else {
            c = colRef();
        }
        // Inside EXISTS only the detail table itself may be tested. Outside it, detail and
        // extra-data tables are refused, as they can have many rows for one operation and need an
        // EXISTS of their own.
        if (scope ? c.rel != scope : (c.rel->detail || c.rel->extParam))
            fail(c.at, QStringLiteral("эта таблица здесь недоступна"));
        const Tail t = tail(c, wrap);
        // Writes the comparison over a given column expression. Each call binds the values afresh,
        // so it may be called more than once for one condition.
        const auto gen = [this, &c, &t, wrap](const QString& col) {
            return comparison(col, c.col.type, wrap, t);
        };

        const FltRelation& root = m_u.root();
        const QString r = QStringLiteral("T%1").arg(root.id);
        if (scope)
            return gen(columnSql(QStringLiteral("D%1").arg(scope->id), c.col));
        if (c.rel->id == root.id) {
            // Also marks the search as narrowed when the column is indexed and the operator can
            // use the index, whichever of the two returns below is taken.
            const FltIndexedColumn* indexed = noteIndexed(c.col.name, t.op);
            if (!indexed || indexed->keyed.isEmpty())
                return gen(columnSql(r, c.col));
            // The comparison is written twice, each time with its own binds: over the keyed
            // expression into m_keyed, and over the column in the returned text. The unary plus
            // there keeps SQLite from choosing an index for the column itself, yet the returned
            // condition still tests it in full.
            m_p.m_keyed << gen(indexed->keyed);
            return gen(QLatin1Char('+') + columnSql(r, c.col));
        }
        // A related object's column: the operation's object among those that satisfy it, or no object when
        // a missing one (a row of Nulls) satisfies it.
        const QVector<const FltRelation*> chain = m_u.chain(*c.rel);
        const FltRelation& first = *chain.first();
        // The keys without affinity, as the kept rows' untyped columns hold them: an index of those serves.
        QString sub =
            QStringLiteral("SELECT +S%1.%2 FROM %3 S%1").arg(first.id).arg(first.keyField, first.table);
        // Starts at 1, as the first relation of the chain is in FROM already. LEFT JOIN keeps an
        // object whose further link is empty, so a condition such as IS NULL can still hold for
        // it.
        for (qsizetype i = 1; i < chain.size(); ++i)
            sub += QStringLiteral(" LEFT JOIN %1 S%2 ON S%3.%4 = S%2.%5")
                       .arg(chain[i]->table)
                       .arg(chain[i]->id)
                       .arg(chain[i]->parent)
                       .arg(chain[i]->relField, chain[i]->keyField);
        sub += QStringLiteral(" WHERE ") + gen(columnSql(QStringLiteral("S%1").arg(c.rel->id), c.col));
        const QString link = r + QLatin1Char('.') + first.relField;
        // Decided here, so that the keys alone remain for an index to serve.
        if (holdsForMissing(c.col.type, wrap, t))
            return QStringLiteral("(%1 IN (%2) OR %1 IS NULL)").arg(link, sub);
        // Only the plain IN is noted. With the OR above, rows without the object qualify too, so
        // the link's index alone would not find them all.
        noteIndexed(first.relField, Op::In);
        return QStringLiteral("%1 IN (%2)").arg(link, sub);
    }

    // Whether the comparison holds for a missing object: its column Null, or '' where ISNULL makes it so.
    static bool holdsForMissing(FltColumnType type, Wrap wrap, const Tail& t) {
        // Under ISNULL the missing column reads as '', which is not Null, so IS NULL fails and IS
        // NOT NULL holds; without it the two answers swap.
        if (t.op == Op::IsNull)
            return wrap != Wrap::IsNull;
        if (t.op == Op::IsNotNull)
            return wrap == Wrap::IsNull;
        if (type != FltColumnType::String || wrap != Wrap::IsNull)
            return false; // any comparison with Null, negated or not, is not true
        auto empty = [&t](int i) { return t.values[i].asString().isEmpty(); };
        bool anyEmpty = false;
        for (int i = 0; i < t.values.size(); ++i)
            anyEmpty = anyEmpty || empty(i);
        // Each case asks whether '' satisfies the operator, with '' sorting before every other
        // text. '' >= 'A' is false, so Ge needs an empty value; '' < 'A' is true, so Lt needs a
        // non-empty one. Between depends on its lower bound only, as '' is never above the upper
        // one. Gt falls to the default, since '' is greater than nothing.
        switch (t.op) {
        case Op::Eq:
        case Op::Ge:
        case Op::Between:
        case Op::Like:
            return empty(0);
        case Op::Ne:
        case Op::Lt:
        case Op::NotBetween:
        case Op::NotLike:
            return !empty(0);
        case Op::Le:
            return true;
        case Op::In:
            return anyEmpty;
        case Op::NotIn:
            return !anyEmpty;
        default:
            return false;
        }
    }

    // A top-level condition that an index of the root's column can serve by itself: that column.
    const FltIndexedColumn* noteIndexed(const QString& rootColumn, Op op) {
        // Negated operators, LIKE and the Null tests are left out: they do not give an index a
        // value or a range to seek.
        static const Op Seekable[] = {Op::Eq, Op::Gt, Op::Ge, Op::Lt, Op::Le, Op::Between, Op::In};
        // Depth 0 means a condition that where() joins to the others by AND. Such a condition can
        // narrow the whole search alone, while one inside EXISTS speaks of another table's rows.
        if (m_depth != 0 || std::find(std::begin(Seekable), std::end(Seekable), op) == std::end(Seekable))
            return nullptr;
        for (const FltIndexedColumn& c : m_p.m_indexed)
            if (c.column.compare(rootColumn, Qt::CaseInsensitive) == 0) {
                // Only ever set here; taskCondition() clears it before each text, so one seekable
                // condition is enough to mark the whole text.
                m_p.m_narrowed = true;
                return &c;
            }
        return nullptr;
    }

    QString comparison(const QString& colExpr, FltColumnType type, Wrap wrap, const Tail& t) {
        // Strings are compared through fold() because the values were put into upper case when
        // read. The Null tests skip fold(), and with ISNULL they look at the COALESCE, which is
        // never Null.
        QString c = colExpr;
        if (type == FltColumnType::String) {
            const QString plain =
                wrap == Wrap::IsNull ? QStringLiteral("COALESCE(%1, '')").arg(colExpr) : colExpr;
            if (t.op == Op::IsNull || t.op == Op::IsNotNull)
                c = plain;
            else
                c = QStringLiteral("fold(%1)").arg(plain);
        }
        // C++ does not fix the order in which two binds within one arg() call are made. That does
        // no harm, as each call returns the name belonging to its own value and the names are what
        // the SQL refers to.
        auto b = [this](const Value& v) { return m_p.bind(v); };
        auto list = [&] {
            QStringList items;
            for (const Value& v : t.values)
                items << b(v);
            return items.join(QStringLiteral(", "));
        };
        if (t.op == Op::IsNull)
            return c + QStringLiteral(" IS NULL");
        if (t.op == Op::IsNotNull)
            return c + QStringLiteral(" IS NOT NULL");
        // Uses instr() and substr() instead of SQL LIKE, so % and _ in the user's text have no
        // special meaning. For '%abc' the value is "ABC" and the test is substr(c, -3) = :qN.
        if (t.op == Op::Like || t.op == Op::NotLike) {
            const QString v = t.values.first().asString();
            QString like;
            // Comes from '%' or '%%': LIKE then accepts whatever text is not Null, and no value is
            // bound.
            if (v.isEmpty())
                like = QStringLiteral("%1 IS NOT NULL").arg(c);
            else if (t.shape == LikeShape::Contains)
                like = QStringLiteral("instr(%1, %2) > 0").arg(c, b(t.values.first()));
            else if (t.shape == LikeShape::Begins)
                like = QStringLiteral("instr(%1, %2) = 1").arg(c, b(t.values.first()));
            else
                like = QStringLiteral("substr(%1, -%2) = %3").arg(c).arg(v.size()).arg(b(t.values.first()));
            return (t.op == Op::Like ? QStringLiteral("(") : QStringLiteral("NOT (")) + like +
                   QLatin1Char(')');
        }
        if (type == FltColumnType::Date) {
            // A stored time may carry milliseconds that the text cannot express, so a value stands
            // for the whole second from its start, or the whole day under the CAST form. The step
            // is the length of that span.
            const qint64 step = wrap == Wrap::Day ? DateTime::MsPerDay : MsPerSecond;
            // Half-open: from the start of the first span up to, but not including, the end of the
            // last. Equality with 10:00:00 thus covers 10:00:00.000 to 10:00:00.999. The column
            // stays bare, without a conversion around it.
            auto within = [&](const Value& from, const Value& to) {
                return QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(c, b(from), b(Value(to.asInt() + step)));
            };
            switch (t.op) {
            case Op::Eq:
                return within(t.values[0], t.values[0]);
            case Op::Ne:
                return QStringLiteral("NOT ") + within(t.values[0], t.values[0]);
            case Op::Gt:
                // Later than a value means from the end of its span on: "> 10:00:00" starts at
                // 10:00:01.000, so 10:00:00.500 does not count as later.
                return QStringLiteral("%1 >= %2").arg(c, b(Value(t.values[0].asInt() + step)));
            case Op::Ge:
                return QStringLiteral("%1 >= %2").arg(c, b(t.values[0]));
            case Op::Lt:
                return QStringLiteral("%1 < %2").arg(c, b(t.values[0]));
            case Op::Le:
                // Includes the whole span of the value, hence "less than its end" rather than "at
                // most its start".
                return QStringLiteral("%1 < %2").arg(c, b(Value(t.values[0].asInt() + step)));
            case Op::Between:
                return within(t.values[0], t.values[1]);
            case Op::NotBetween:
                return QStringLiteral("NOT ") + within(t.values[0], t.values[1]);
            case Op::In:
            case Op::NotIn: {
                QStringList any;
                // Each listed value is a span and not a point, so an SQL IN would miss times
                // within it; the list becomes ranges joined by OR.
                for (const Value& v : t.values)
                    any << within(v, v);
                const QString all = QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
                return t.op == Op::In ? all : QStringLiteral("NOT ") + all;
            }
            default:
                break;
            }
        }
        switch (t.op) {
        case Op::Eq:
            return QStringLiteral("%1 = %2").arg(c, b(t.values[0]));
        case Op::Ne:
            return QStringLiteral("%1 <> %2").arg(c, b(t.values[0]));
        case Op::Gt:
            return QStringLiteral("%1 > %2").arg(c, b(t.values[0]));
        case Op::Ge:
            return QStringLiteral("%1 >= %2").arg(c, b(t.values[0]));
        case Op::Lt:
            return QStringLiteral("%1 < %2").arg(c, b(t.values[0]));
        case Op::Le:
            return QStringLiteral("%1 <= %2").arg(c, b(t.values[0]));
        case Op::Between:
            return QStringLiteral("%1 BETWEEN %2 AND %3").arg(c, b(t.values[0]), b(t.values[1]));
        case Op::NotBetween:
            return QStringLiteral("%1 NOT BETWEEN %2 AND %3").arg(c, b(t.values[0]), b(t.values[1]));
        case Op::In:
            return QStringLiteral("%1 IN (%2)").arg(c, list());
        case Op::NotIn:
            return QStringLiteral("%1 NOT IN (%2)").arg(c, list());
        default:
            return QStringLiteral("0");
        }
    }

    // [NOT] EXISTS(SELECT * FROM <detail> Tn (NOLOCK) WHERE Tp.RelField = Tn.KeyField AND <condition>)
    QString detail(bool negated) {
        kw("EXISTS");
        punct("(");
        kw("SELECT");
        punct("*");
        kw("FROM");
        const Token tableAt = peek();
        const Token aliasAt = peek(1);
        // As in fromAndJoins(), the alias has to be read before the table's name can be checked.
        next();
        const FltRelation& rel = alias();
        if (!rel.detail)
            fail(aliasAt, QStringLiteral("ожидалась подчиненная таблица"));
        if (tableAt.kind != TokKind::Ident || tableAt.text.compare(rel.table, Qt::CaseInsensitive) != 0)
            fail(tableAt, QStringLiteral("ожидалось %1").arg(rel.table));
        punct("(");
        kw("NOLOCK");
        punct(")");
        kw("WHERE");
        link(rel);
        kw("AND");
        // Keeps noteIndexed() from taking a condition on the detail table for one on the root. If
        // simple() throws, the count need not be put back, as the reader is discarded with the
        // exception.
        ++m_depth;
        // Exactly one condition is read; the closing bracket must follow, so several tests on one
        // detail row cannot be combined.
        const QString inner = simple(&rel);
        --m_depth;
        punct(")");
        const QString d = QStringLiteral("D%1").arg(rel.id);
        // The inner condition is put in by the last arg() call, so its text is not searched for
        // placeholders again.
        return QStringLiteral("%1EXISTS (SELECT 1 FROM %2 %3 WHERE %3.%4 = T%5.%6 AND %7)")
            .arg(negated ? QStringLiteral("NOT ") : QString(), rel.table, d, rel.keyField)
            .arg(rel.parent)
            .arg(rel.relField, inner);
    }

    QString where() {
        // The text of a filter without conditions, recognised only as the entire WHERE part: end()
        // refuses whatever follows, so it cannot be combined with AND.
        if (peek().kind == TokKind::Number && peek().text == u"1" && isPunct("=", 1) &&
            peek(2).kind == TokKind::Number && peek(2).text == u"1") {
            next();
            next();
            next();
            end();
            return QStringLiteral("1");
        }
        QStringList conds;
        for (;;) {
            if (conds.size() >= QueryTextParser::MaxConditions)
                fail(peek(), QStringLiteral("не более %1 условий").arg(QueryTextParser::MaxConditions));
            if (isKw("NOT") && isKw("EXISTS", 1)) {
                next();
                conds << detail(true);
            } else if (isKw("EXISTS")) {
                conds << detail(false);
            } else {
                conds << simple(nullptr);
            }
            if (!isKw("AND"))
                break;
            next();
        }
        end();
        // Each condition gets its own brackets, so an OR or NOT inside one cannot bind to its
        // neighbours.
        return QLatin1Char('(') + conds.join(QStringLiteral(") AND (")) + QLatin1Char(')');
    }

    const QueryTextParser& parser() const { return m_p; }
    const FilterUniverse& universe() const { return m_u; }

private:
    void tokenize(const QString& s, int base) {
        int i = 0;
        const int n = static_cast<int>(s.size());
        // at counts from 0 within this piece; the stored position counts from 1 within the
        // parameter. With base 8 the first character is reported as 9.
        auto add = [this, base](TokKind k, QString text, int at) {
            m_toks.append({k, std::move(text), base + at + 1});
        };
        while (i < n) {
            const QChar ch = s[i];
            if (ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n') {
                ++i;
                continue;
            }
            const int start = i;
            // Identifiers are ASCII only; a letter of another alphabet ends in the refusal of an
            // unknown character. '#' may only begin a name, as in #Tmp2.
            if (ch.isLetter() && ch.unicode() < 128 ? true : (ch == u'_' || ch == u'#')) {
                ++i;
                while (i < n && s[i].unicode() < 128 && (s[i].isLetterOrNumber() || s[i] == u'_'))
                    ++i;
                add(TokKind::Ident, s.mid(start, i - start), start);
            } else if (ch >= u'0' && ch <= u'9') {
                while (i < n && s[i] >= u'0' && s[i] <= u'9')
                    ++i;
                // The dot belongs to the number only when a digit follows, so "1.5" is one token
                // while "1." is a number and a separate dot.
                if (i + 1 < n && s[i] == u'.' && s[i + 1] >= u'0' && s[i + 1] <= u'9') {
                    ++i;
                    while (i < n && s[i] >= u'0' && s[i] <= u'9')
                        ++i;
                }
                add(TokKind::Number, s.mid(start, i - start), start);
            } else if (ch == u'\'') {
                QString v;
                ++i;
                for (;;) {
                    if (i >= n) {
                        // Appended only so that fail() can show the opening quote and its
                        // position, where the mistake is, rather than the end of the text.
                        m_toks.append({TokKind::Punct, QStringLiteral("'"), base + start + 1});
                        fail(m_toks.last(), QStringLiteral("незакрытая строка"));
                    }
                    if (s[i] == u'\'') {
                        // Two quotes in a row stand for one inside the string and do not close it:
                        // 'a''b' yields a'b.
                        if (i + 1 < n && s[i + 1] == u'\'') {
                            v += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    v += s[i++];
                }
                add(TokKind::String, v, start);
            } else {
                // Tried before the single characters, or "<=" would fall apart into "<" and "="
                // and tail() would read the wrong operator.
                static const char* const Two[] = {"<>", "<=", ">="};
                QString p;
                for (const char* t : Two)
                    if (QStringView(s).mid(i, 2) == QLatin1String(t))
                        p = QLatin1String(t);
                if (p.isEmpty() && QStringLiteral("(),.*=<>-+").contains(ch))
                    p = ch;
                if (p.isEmpty()) {
                    m_toks.append({TokKind::Punct, QString(ch), base + start + 1});
                    fail(m_toks.last(), QStringLiteral("недопустимый знак"));
                }
                i += static_cast<int>(p.size());
                add(TokKind::Punct, p, start);
            }
        }
        // Closes the list for peek() and next(), and carries the position just after the last
        // character for errors at the end.
        m_toks.append({TokKind::End, QString(), base + n + 1});
    }

    // Held by reference: binds, keyed conditions and the narrowed mark are written straight into
    // the parser, which must outlive the reader.
    QueryTextParser& m_p;
    const FilterUniverse& m_u;
    QString m_param;
    QVector<Token> m_toks;
    qsizetype m_at = 0;
    int m_depth = 0;
};

QString QueryTextParser::bind(const Value& v) {
    // The number follows from how many values are bound already. None of the methods here clears
    // m_binds, so conditions built one after another by the same parser have different names and
    // can stand in one statement.
    const QString name = QStringLiteral(":q") + QString::number(m_binds.size() + 1);
    m_binds.append({name, v});
    return name;
}

QString QueryTextParser::taskCondition(const QString& text, const QString& param) {
    // Both results describe the latest text only; a caller reading several texts has to take them
    // before the next call. The binds are not reset along with them.
    m_narrowed = false;
    m_keyed.clear();
    FltTextReader r(*this, text, param);
    r.kw("SELECT");
    const Token selAt = r.peek();
    const ColRef sel = r.colRef();
    if (sel.rel->id != m_u.root().id || sel.col.name.compare(m_u.root().keyField, Qt::CaseInsensitive) != 0)
        r.fail(selAt, QStringLiteral("ожидалось T%1.%2").arg(m_u.root().id).arg(m_u.root().keyField));
    // The SELECT column and the joins are only checked. The returned condition refers to the root
    // alias T<id> and brings its own subqueries for related objects, so it needs no joins around
    // it.
    r.fromAndJoins();
    r.kw("WHERE");
    return r.where();
}

QString QueryTextParser::extCondition(const QString& text, const QString& param) {
    // Each non-blank line becomes one EXISTS or NOT EXISTS on the root's key, and all of them must
    // hold. Blank lines are skipped, and a text without any others gives "1", which lets every row
    // through.
    QStringList conds;
    const QString root = QStringLiteral("T%1.%2").arg(m_u.root().id).arg(m_u.root().keyField);
    static const QString Sep = QStringLiteral("</>");
    int lineStart = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const int at = lineStart;
        // Uses the raw line, with its carriage return, plus one for the newline that split()
        // removed; otherwise positions in later lines would drift.
        lineStart += static_cast<int>(raw.size()) + 1;
        const QString line = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        if (line.trimmed().isEmpty())
            continue;
        auto refuse = [&](int offset, const QString& token, const QString& why) {
            throw ServerFault(QStringLiteral("Текст параметра «%1» не принят: позиция %2, «%3»: %4")
                                  .arg(param)
                                  .arg(at + offset + 1)
                                  .arg(token.left(40), why));
        };
        const QStringList parts = line.split(Sep);
        // The closing separator makes split() return a fourth, empty part. Its absence or extra
        // text after it is refused.
        if (parts.size() != 4 || !parts[3].isEmpty())
            refuse(0, line, QStringLiteral("ожидалась строка вида ключ</>0</>условие</>"));
        const FltRelation* rel = m_u.extParam(parts[0]);
        if (!rel)
            refuse(0, parts[0], QStringLiteral("нет такого параметра доп. данных"));
        const int flagAt = static_cast<int>(parts[0].size() + Sep.size());
        if (parts[1] != u"0" && parts[1] != u"1")
            refuse(flagAt, parts[1], QStringLiteral("ожидалось 0 или 1"));
        // Offset of the condition within the line. For "K</>1</><> 5</>" flagAt is 1 + 3 = 4 and
        // condAt is 4 + 1 + 3 = 8, so in the first line the "<>" is reported at position 9.
        const int condAt = flagAt + static_cast<int>(parts[1].size() + Sep.size());
        FltTextReader r(*this, parts[2], param, at + condAt);
        const Token opAt = r.peek();
        bool negative = false;
        bool presence = false;
        QStringList values;
        auto id = [&r, this] {
            const Literal l = r.literal();
            return bind(r.valueFor(l, FltColumnType::Id, Wrap::None));
        };
        if (r.isPunct("=") || r.isPunct("<>")) {
            negative = r.next().text == u"<>";
            values << id();
        } else if (r.isKw("IS")) {
            r.next();
            // Both IS forms count as negative for the flag check below; presence is what tells IS
            // NOT NULL from IS NULL when the SQL is written.
            negative = true;
            presence = r.isKw("NOT");
            if (presence)
                r.next();
            r.kw("NULL");
        } else {
            negative = r.isKw("NOT");
            if (negative)
                r.next();
            r.kw("IN");
            r.punct("(");
            for (;;) {
                if (values.size() >= MaxListItems)
                    r.fail(r.peek(), QStringLiteral("в списке не более %1 значений").arg(MaxListItems));
                values << id();
                if (!r.isPunct(","))
                    break;
                r.next();
            }
            r.punct(")");
        }
        r.end();
        // The flag repeats what the condition says: 0 goes with = and IN, 1 with <>, NOT IN and
        // both IS forms. A line where the two disagree is refused rather than one of them being
        // preferred.
        if ((parts[1] == u"1") != negative)
            refuse(flagAt, parts[1], QStringLiteral("признак не соответствует условию «%1»").arg(opAt.text));
        // Left open at DigVal, for the ending to be added below. A negative comparison wraps it in
        // NOT EXISTS with a positive IN, so "<> 5" also holds for an operation that has no such
        // row at all.
        const QString base =
            QStringLiteral("SELECT 1 FROM %1 E WHERE E.%2 = %3 AND E.Type = 1 AND E.NumPrm = %4 AND E.DigVal")
                .arg(rel->table, rel->relField, root)
                .arg(FilterUniverse::extSlot(*rel));
        if (values.isEmpty()) // IS NULL: no value; IS NOT NULL: a value
            conds << (presence ? QStringLiteral("EXISTS (") : QStringLiteral("NOT EXISTS (")) + base +
                         QStringLiteral(" IS NOT NULL)");
        else
            conds << (negative ? QStringLiteral("NOT EXISTS (") : QStringLiteral("EXISTS (")) + base +
                         QStringLiteral(" IN (") + values.join(QStringLiteral(", ")) + QStringLiteral("))");
        if (conds.size() > MaxConditions)
            refuse(0, line, QStringLiteral("не более %1 условий").arg(MaxConditions));
    }
    return conds.isEmpty() ? QStringLiteral("1") : conds.join(QStringLiteral(" AND "));
}

FltTreeQuery QueryTextParser::treeQuery(const QString& text, const QString& param) {
    FltTextReader r(*this, text, param);
    FltTreeQuery q;
    QVector<ColRef> groups;
    QSet<QString> names;
    // Adds one result field for each selected column, in the same order as q.columns. Names must
    // differ regardless of case, so a second "Name" becomes "Name_1" and a third "Name_2".
    auto fieldOf = [&q, &names](const QString& name, FltColumnType type) {
        QString n = name;
        for (int i = 1; names.contains(n.toUpper()); ++i)
            n = name + QLatin1Char('_') + QString::number(i);
        names.insert(n.toUpper());
        FieldType ft = FieldType::String;
        int size = 0;
        switch (type) {
        case FltColumnType::Boolean:
            ft = FieldType::Boolean;
            break;
        case FltColumnType::Integer:
        case FltColumnType::Id:
            ft = FieldType::Integer;
            break;
        case FltColumnType::Real:
            ft = FieldType::Float;
            break;
        case FltColumnType::Date:
            ft = FieldType::DateTime;
            break;
        case FltColumnType::String:
            size = 255;
            break;
        }
        FieldDef f;
        f.name = n;
        f.type = ft;
        f.size = size;
        f.flags = FieldReadOnly;
        q.fields.append(f);
    };
    auto outer = [](const ColRef& c) { return columnSql(QStringLiteral("T%1").arg(c.rel->id), c.col); };
    auto usable = [&r](const ColRef& c) {
        if (c.rel->detail || c.rel->extParam)
            r.fail(c.at, QStringLiteral("эта таблица здесь недоступна"));
    };

    static const QRegularExpression aggName(QStringLiteral("^F([0-9]{1,4})$"));
    static const char* const Aggs[] = {"SUM", "AVG", "COUNT", "MAX", "MIN"};
    r.kw("SELECT");
    int aggs = 0;
    for (;;) {
        const Token at = r.peek();
        if (at.kind == TokKind::Ident && aggName.match(at.text).hasMatch() && r.isPunct("=", 1)) {
            // Aggregates have to be numbered F0, F1 and so on in the order they stand; the counter
            // gives the only number accepted next.
            if (aggName.match(at.text).captured(1).toInt() != aggs)
                r.fail(at, QStringLiteral("ожидалось F%1").arg(aggs));
            r.next();
            r.next();
            const Token fnAt = r.peek();
            int fn = -1;
            for (int i = 0; i < 5; ++i)
                if (r.isKw(Aggs[i]))
                    fn = i;
            if (fn < 0)
                r.fail(fnAt, QStringLiteral("ожидалось SUM, AVG, COUNT, MAX или MIN"));
            r.next();
            r.punct("(");
            const ColRef c = r.colRef();
            usable(c);
            r.punct(")");
            const bool number = c.col.type == FltColumnType::Integer || c.col.type == FltColumnType::Real;
            if (fn <= 1 && !number)
                r.fail(fnAt, QStringLiteral("сумма и среднее считаются только по числам"));
            // One relation may be added several times, once for each column that uses it;
            // joinSql() drops the repeats.
            q.joins.append(c.rel);
            q.columns << QStringLiteral("%1(%2)").arg(QLatin1String(Aggs[fn]), outer(c));
            // values holds the bare column where columns holds the aggregate around it. functions
            // has entries for aggregates only, so functions[i] belongs to values[groupColumns +
            // i].
            q.values << outer(c);
            q.functions << QLatin1String(Aggs[fn]);
            // COUNT gives an integer whatever it counts, SUM and AVG a real number even over
            // integers, and MAX and MIN keep the type of their column.
            fieldOf(QStringLiteral("F%1").arg(aggs),
                    fn == 2 ? FltColumnType::Integer : (fn <= 1 ? FltColumnType::Real : c.col.type));
            ++aggs;
        } else {
            // Grouping columns must come first, since groupColumns is a plain count and the fields
            // after that many are taken to be aggregates.
            if (aggs > 0)
                r.fail(at, QStringLiteral("столбцы группировки идут до агрегатов"));
            const ColRef c = r.colRef();
            usable(c);
            groups.append(c);
            q.joins.append(c.rel);
            q.columns << outer(c);
            q.values << outer(c);
            fieldOf(c.col.name, c.col.type);
        }
        if (!r.isPunct(","))
            break;
        r.next();
    }
    q.groupColumns = static_cast<int>(groups.size());
    r.fromAndJoins();

    const QString root = QStringLiteral("T%1").arg(m_u.root().id);
    // Matches a fixed alias and column by their text. colRef() would not do, as the alias T has no
    // number and is not a relation of the universe.
    auto fixedRef = [&r](const QString& alias, const char* column) {
        const Token t = r.next();
        if (t.kind != TokKind::Ident || t.text.compare(alias, Qt::CaseInsensitive) != 0)
            r.fail(t, QStringLiteral("ожидалось %1").arg(alias));
        r.punct(".");
        r.fixedName(QLatin1String(column));
    };
    // The join with #Tmp2 must be present word for word, but nothing of it is kept in q; the SQL
    // built from q has to restrict the rows in its own way.
    r.kw("JOIN");
    r.fixedName(QStringLiteral("#Tmp2"));
    r.fixedName(QStringLiteral("T"));
    r.kw("ON");
    fixedRef(root, "ID_Oper");
    r.punct("=");
    fixedRef(QStringLiteral("T"), "ID_Oper");
    r.kw("AND");
    fixedRef(root, "is_Mirr");
    r.punct("=");
    fixedRef(QStringLiteral("T"), "is_Mirr");
    r.kw("AND");
    r.punct("(");
    fixedRef(QStringLiteral("T"), "id_OperWare");
    r.kw("IS");
    r.kw("NULL");
    r.kw("OR");
    fixedRef(root, "id_OperWare");
    r.punct("=");
    fixedRef(QStringLiteral("T"), "id_OperWare");
    r.punct(")");

    // Without grouping columns the aggregates make one total row, and GROUP BY or ORDER BY is then
    // refused by end().
    if (!groups.isEmpty()) {
        r.kw("GROUP");
        r.kw("BY");
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (i > 0)
                r.punct(",");
            const ColRef c = r.colRef();
            // GROUP BY has to repeat the selected grouping columns in the same order, none missing
            // and none added.
            if (c.rel != groups[i].rel || c.col.name != groups[i].col.name)
                r.fail(c.at, QStringLiteral("ожидалось %1").arg(outer(groups[i])));
        }
        r.kw("ORDER");
        r.kw("BY");
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (i > 0)
                r.punct(",");
            const Token n = r.next();
            // The sort is by column number, 1, 2 and so on up to the number of groups, so rows are
            // ordered by the outer group first.
            if (n.kind != TokKind::Number || n.text != QString::number(i + 1))
                r.fail(n, QStringLiteral("ожидалось %1").arg(i + 1));
        }
    }
    r.end();
    return q;
}

QString QueryTextParser::joinSql(const QVector<const FltRelation*>& rels) const {
    QVector<const FltRelation*> order;
    QSet<int> seen;
    // Goes through the whole chain, so the relations between the root and the one asked for are
    // joined as well. A relation keeps its first place, behind the parent its ON clause names:
    // chains T2, T5 and T2, T7 give the joins T2, T5, T7.
    for (const FltRelation* rel : rels)
        for (const FltRelation* c : m_u.chain(*rel))
            if (!seen.contains(c->id)) {
                seen.insert(c->id);
                order.append(c);
            }
    QString out;
    for (const FltRelation* c : order)
        out += QStringLiteral(" LEFT JOIN %1 T%2 ON T%3.%4 = T%2.%5")
                   .arg(c->table)
                   .arg(c->id)
                   .arg(c->parent)
                   .arg(c->relField, c->keyField);
    return out;
}

} // namespace ravel::server
