#include "platform/data/FilterExpression.h"

#include "platform/data/DataSetError.h"
#include "platform/data/NumberParser.h"
#include "platform/data/TextOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <memory>
#include <optional>
#include <vector>

namespace ravel {

// Named, not file-local: the parser is a friend of FilterExpression and keeps its tokens.
enum class FilterTok { End, Field, Ident, Number, Text, LParen, RParen, Comma, Op };

struct FilterToken {
    FilterTok type = FilterTok::End;
    QString text; // field name, upper-cased keyword, literal text or operator
    int pos = 0;  // 1-based
};

namespace {

bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

enum class CmpOp { Eq, Ne, Lt, Le, Gt, Ge };

// --- the record read -----------------------------------------------------------------------------------

// A row given whole, or a row of a table read in place.
class Cells {
public:
    explicit Cells(const Row& row) : m_row(&row) {}
    Cells(const RowTable& table, qsizetype row) : m_table(&table), m_r(row) {}

    Value value(int f) const { return m_row ? m_row->value(f) : m_table->value(m_r, f); }
    // The table column of a field and the row in it, for reading without a Value; nullptr over a Row.
    const TableColumn* column(int f) const {
        return m_table && f < m_table->width(m_r) ? &m_table->column(f) : nullptr;
    }
    qsizetype row() const { return m_r; }

private:
    const Row* m_row = nullptr;
    const RowTable* m_table = nullptr;
    qsizetype m_r = 0;
};

// --- operands ----------------------------------------------------------------------------------------------

struct Operand {
    virtual ~Operand() = default;
    virtual Value eval(const Cells& row) const = 0;
    virtual int fieldIndex() const { return -1; }
    virtual const Value* constant() const { return nullptr; }
};

struct FieldOperand final : Operand {
    int index;
    explicit FieldOperand(int i) : index(i) {}
    Value eval(const Cells& row) const override { return row.value(index); }
    int fieldIndex() const override { return index; }
};

struct ConstOperand final : Operand {
    Value value;
    explicit ConstOperand(Value v) : value(std::move(v)) {}
    Value eval(const Cells&) const override { return value; }
    const Value* constant() const override { return &value; }
};

// The time of day of a date-time, in whole seconds from midnight; Null for anything else.
struct TimeOfDayOperand final : Operand {
    std::unique_ptr<Operand> arg;
    explicit TimeOfDayOperand(std::unique_ptr<Operand> a) : arg(std::move(a)) {}
    Value eval(const Cells& row) const override {
        const Value v = arg->eval(row);
        if (v.kind() != Value::Kind::DateTime)
            return Value();
        const qint64 ms = v.asDateTime().ms;
        const qint64 inDay = ((ms % DateTime::MsPerDay) + DateTime::MsPerDay) % DateTime::MsPerDay;
        return Value(inDay / 1000);
    }
};

struct CaseOperand final : Operand {
    std::unique_ptr<Operand> arg;
    bool upper;
    CaseOperand(std::unique_ptr<Operand> a, bool u) : arg(std::move(a)), upper(u) {}
    Value eval(const Cells& row) const override {
        const Value v = arg->eval(row);
        if (v.isNull())
            return v;
        const QString s = v.toString();
        return Value(upper ? s.toUpper() : s.toLower());
    }
};

// --- LIKE matching
// -------------------------------------------------------------------------------------------

bool globMatch(QStringView s, QStringView p, Qt::CaseSensitivity cs) {
    auto same = [cs](QChar a, QChar b) {
        return cs == Qt::CaseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded();
    };
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi] == QLatin1Char('_') || same(p[pi], s[si]))) {
            ++pi;
            ++si;
        } else if (starP >= 0) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

struct LikePattern {
    enum Kind { Exact, Prefix, Suffix, Contains, Any, General } kind = General;
    QString literal;
    QString pattern;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;

    void compile(const QString& p, Qt::CaseSensitivity sens) {
        pattern = p;
        cs = sens;
        const bool lead = p.startsWith(QLatin1Char('%'));
        const bool trail = p.size() > 1 && p.endsWith(QLatin1Char('%'));
        const QString inner = p.mid(lead ? 1 : 0, p.size() - (lead ? 1 : 0) - (trail ? 1 : 0));
        if (inner.contains(QLatin1Char('%')) || inner.contains(QLatin1Char('_'))) {
            kind = p == QLatin1String("%") ? Any : General;
            return;
        }
        literal = inner;
        kind = lead && trail ? Contains : lead ? Suffix : trail ? Prefix : Exact;
        if (p == QLatin1String("%"))
            kind = Any;
    }

    bool matches(QStringView s) const {
        switch (kind) {
        case Exact:
            return s.compare(literal, cs) == 0;
        case Prefix:
            return s.startsWith(literal, cs);
        case Suffix:
            return s.endsWith(literal, cs);
        case Contains:
            return s.contains(literal, cs);
        case Any:
            return true;
        case General:
            return globMatch(s, pattern, cs);
        }
        return false;
    }
};

} // namespace

// --- predicates
// ----------------------------------------------------------------------------------------------

struct FilterExpression::Node {
    virtual ~Node() = default;
    virtual bool test(const Cells& row) const = 0;
};

namespace {

using Node = FilterExpression::Node;

struct AndNode final : Node {
    std::unique_ptr<Node> a, b;
    bool test(const Cells& row) const override { return a->test(row) && b->test(row); }
};

struct OrNode final : Node {
    std::unique_ptr<Node> a, b;
    bool test(const Cells& row) const override { return a->test(row) || b->test(row); }
};

struct NotNode final : Node {
    std::unique_ptr<Node> a;
    bool test(const Cells& row) const override { return !a->test(row); }
};

bool applyCmp(CmpOp op, int c) {
    switch (op) {
    case CmpOp::Eq:
        return c == 0;
    case CmpOp::Ne:
        return c != 0;
    case CmpOp::Lt:
        return c < 0;
    case CmpOp::Le:
        return c <= 0;
    case CmpOp::Gt:
        return c > 0;
    case CmpOp::Ge:
        return c >= 0;
    }
    return false;
}

struct CompareNode final : Node {
    std::unique_ptr<Operand> a, b;
    CmpOp op = CmpOp::Eq;
    bool test(const Cells& row) const override {
        const Value x = a->eval(row);
        if (x.isNull())
            return false;
        const Value y = b->eval(row);
        if (y.isNull())
            return false;
        return applyCmp(op, Value::compare(x, y));
    }
};

// A field against a constant, the commonest term, without the virtual operand calls.
struct FieldConstCompareNode final : Node {
    int field = -1;
    Value constant;
    CmpOp op = CmpOp::Eq;
    bool caseless = false; // texts equal without regard to case (only = and <>)
    bool test(const Cells& row) const override {
        if (const TableColumn* col = row.column(field)) {
            // Straight from the packed numbers, the commonest case of a big table.
            const qsizetype r = row.row();
            if (col->packed(r)) {
                // A text read where it lies, without a copy: the title filter's "F='X'" terms.
                if (col->kind() == TableColumn::Kind::String && constant.kind() == Value::Kind::String) {
                    const QStringView t = col->textAt(col->rank(r));
                    // Texts of other lengths are never equal, with or without case (case folds unit
                    // for unit): most texts are told apart without a look at their letters.
                    if ((op == CmpOp::Eq || op == CmpOp::Ne) && t.size() != constant.asString().size())
                        return op == CmpOp::Ne;
                    if (!caseless && (op == CmpOp::Eq || op == CmpOp::Ne))
                        return (t == constant.asString()) == (op == CmpOp::Eq);
                    return applyCmp(op,
                                    TextOrder::compare(t, constant.asString(),
                                                       caseless ? Qt::CaseInsensitive : Qt::CaseSensitive));
                }
                if (col->kind() == TableColumn::Kind::Integer && constant.kind() == Value::Kind::Integer) {
                    const qint64 l = col->wordAt(col->rank(r)), rc = constant.asInt();
                    return applyCmp(op, l < rc ? -1 : (rc < l ? 1 : 0));
                }
                if (col->kind() == TableColumn::Kind::Float && constant.kind() == Value::Kind::Float) {
                    const double l = col->floatAt(col->rank(r)), rc = constant.asFloat();
                    return applyCmp(op, l < rc ? -1 : (rc < l ? 1 : 0));
                }
                // A date column holds its milliseconds as its words.
                if (col->kind() == TableColumn::Kind::DateTime && constant.kind() == Value::Kind::DateTime) {
                    const qint64 l = col->wordAt(col->rank(r)), rc = constant.asDateTime().ms;
                    return applyCmp(op, l < rc ? -1 : (rc < l ? 1 : 0));
                }
            } else if (col->isNull(r)) {
                return false;
            }
        }
        const Value x = row.value(field);
        if (x.isNull())
            return false;
        if (x.kind() == Value::Kind::Integer && constant.kind() == Value::Kind::Integer) {
            const qint64 l = x.asInt(), r = constant.asInt();
            return applyCmp(op, l < r ? -1 : (r < l ? 1 : 0));
        }
        if (x.kind() == Value::Kind::Float && constant.kind() == Value::Kind::Float) {
            const double l = x.asFloat(), r = constant.asFloat();
            return applyCmp(op, l < r ? -1 : (r < l ? 1 : 0));
        }
        return applyCmp(op, Value::compare(x, constant, caseless));
    }
};

struct LikeNode final : Node {
    std::unique_ptr<Operand> a;
    bool negate = false; // NOT LIKE: a Null still fails
    int field = -1;      // set when a is a field (or UPPER/LOWER of one matched without case)
    LikePattern pattern;
    bool test(const Cells& row) const override {
        if (field >= 0) {
            if (const TableColumn* col = row.column(field)) {
                // A text read where it lies, without a copy.
                const qsizetype r = row.row();
                if (col->packed(r) && col->kind() == TableColumn::Kind::String)
                    return pattern.matches(col->textAt(col->rank(r))) != negate;
            }
        }
        const Value v = field >= 0 ? row.value(field) : a->eval(row);
        if (v.isNull())
            return false;
        if (v.kind() == Value::Kind::String)
            return pattern.matches(v.asString()) != negate;
        return pattern.matches(v.toString()) != negate;
    }
};

struct InNode final : Node {
    std::unique_ptr<Operand> a;
    QVector<Value> values;
    bool negate = false; // NOT IN: a Null still fails
    bool test(const Cells& row) const override {
        const Value v = a->eval(row);
        if (v.isNull())
            return false;
        for (const Value& x : values)
            if (!x.isNull() && Value::compare(v, x) == 0)
                return !negate;
        return negate;
    }
};

struct IsNullNode final : Node {
    std::unique_ptr<Operand> a;
    bool test(const Cells& row) const override { return a->eval(row).isNull(); }
};

// A condition that reads no field ("1=1", TRUE): answered once, when the text is read.
struct FixedNode final : Node {
    bool answer = false;
    explicit FixedNode(bool a) : answer(a) {}
    bool test(const Cells&) const override { return answer; }
};

const FixedNode* fixedOf(const std::unique_ptr<Node>& n) {
    return dynamic_cast<const FixedNode*>(n.get());
}

// "left OR right" (deciding: true) or "left AND right" (deciding: false) with a constant side is left
// alone: the constant when it decides, else the other side. False when neither side is constant.
bool foldedConstant(std::unique_ptr<Node>& left, std::unique_ptr<Node>& right, bool deciding) {
    if (const FixedNode* f = fixedOf(left)) {
        if (f->answer != deciding)
            left = std::move(right);
        return true;
    }
    if (const FixedNode* f = fixedOf(right)) {
        if (f->answer == deciding)
            left = std::move(right);
        return true;
    }
    return false;
}

// "F LIKE '%X%' OR F = 'X' OR UPPER(F) LIKE '%X%' OR UPPER(F) = 'X'", as a grid's title filter writes it:
// over a stored text each term implies the one that finds X anywhere in it without regard to case, so that
// term alone answers for a stored text. A Null, a value of another kind or a record's buffer takes the
// whole condition.
struct ImpliedTextNode final : Node {
    std::unique_ptr<Node> whole;
    const LikeNode* answer = nullptr; // one of whole's terms
    bool test(const Cells& row) const override {
        const TableColumn* col = row.column(answer->field);
        if (col && col->kind() == TableColumn::Kind::String && col->packed(row.row()))
            return answer->test(row);
        return whole->test(row);
    }
};

void collectDisjuncts(const Node* n, std::vector<const Node*>& out) {
    if (const auto* o = dynamic_cast<const OrNode*>(n)) {
        collectDisjuncts(o->a.get(), out);
        collectDisjuncts(o->b.get(), out);
    } else {
        out.push_back(n);
    }
}

// Over a stored text of wide's field, n holding implies wide holding: wide finds its literal anywhere
// without regard to case, and n is the same literal found, matched or equalled, with or without case
// (case folds unit for unit, in LIKE as in comparisons).
bool impliesContaining(const Node* n, const LikeNode& wide) {
    if (n == &wide)
        return true;
    if (const auto* l = dynamic_cast<const LikeNode*>(n))
        return l->field == wide.field && !l->negate && l->pattern.kind != LikePattern::General &&
               l->pattern.kind != LikePattern::Any && l->pattern.literal == wide.pattern.literal;
    if (const auto* c = dynamic_cast<const FieldConstCompareNode*>(n))
        return c->field == wide.field && c->op == CmpOp::Eq && c->constant.kind() == Value::Kind::String &&
               c->constant.asString() == wide.pattern.literal;
    return false;
}

// An OR whose terms all imply one of them over a stored text, answered by that one there.
std::unique_ptr<Node> withImpliedText(std::unique_ptr<Node> n) {
    std::vector<const Node*> terms;
    collectDisjuncts(n.get(), terms);
    if (terms.size() < 2)
        return n;
    for (const Node* t : terms) {
        const auto* wide = dynamic_cast<const LikeNode*>(t);
        if (!wide || wide->field < 0 || wide->negate || wide->pattern.cs != Qt::CaseInsensitive ||
            wide->pattern.kind != LikePattern::Contains)
            continue;
        if (!std::all_of(terms.begin(), terms.end(),
                         [wide](const Node* other) { return impliesContaining(other, *wide); }))
            continue;
        auto out = std::make_unique<ImpliedTextNode>();
        out->answer = wide;
        out->whole = std::move(n);
        return out;
    }
    return n;
}

struct TruthNode final : Node {
    std::unique_ptr<Operand> a;
    bool test(const Cells& row) const override {
        const Value v = a->eval(row);
        return !v.isNull() && v.toBool();
    }
};

} // namespace

// --- parser
// --------------------------------------------------------------------------------------------------

class FilterParser {
public:
    FilterParser(const QString& text, const QVector<FieldDef>& fields) : m_text(text), m_fields(fields) {
        tokenize();
    }

    std::unique_ptr<Node> parseAll() {
        auto n = parseOr();
        if (peek().type != FilterTok::End)
            fail(QStringLiteral("unexpected '%1'").arg(peek().text), peek().pos);
        return n;
    }

    QVector<int> used;

private:
    [[noreturn]] void fail(const QString& what, int pos) const {
        throw DataSetError(
            QStringLiteral("Invalid filter expression \"%1\": %2 at position %3").arg(m_text, what).arg(pos));
    }

    void tokenize() {
        const int n = static_cast<int>(m_text.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_text[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            FilterToken t;
            t.pos = i + 1;
            if (c == QLatin1Char('[')) {
                const int end = static_cast<int>(m_text.indexOf(QLatin1Char(']'), i + 1));
                if (end < 0)
                    fail(QStringLiteral("missing ']'"), t.pos);
                t.type = FilterTok::Field;
                t.text = m_text.mid(i + 1, end - i - 1).trimmed();
                if (t.text.isEmpty())
                    fail(QStringLiteral("empty field name"), t.pos);
                i = end + 1;
            } else if (c == QLatin1Char('\'')) {
                QString s;
                int j = i + 1;
                bool closed = false;
                while (j < n) {
                    if (m_text[j] == QLatin1Char('\'')) {
                        if (j + 1 < n && m_text[j + 1] == QLatin1Char('\'')) {
                            s += QLatin1Char('\'');
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    s += m_text[j++];
                }
                if (!closed)
                    fail(QStringLiteral("unterminated text"), t.pos);
                t.type = FilterTok::Text;
                t.text = s;
                i = j;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && m_text[i + 1].isDigit())) {
                int j = i;
                while (j < n && (m_text[j].isDigit() || m_text[j] == QLatin1Char('.')))
                    ++j;
                if (j < n && (m_text[j] == QLatin1Char('e') || m_text[j] == QLatin1Char('E'))) {
                    int k = j + 1;
                    if (k < n && (m_text[k] == QLatin1Char('+') || m_text[k] == QLatin1Char('-')))
                        ++k;
                    if (k < n && m_text[k].isDigit()) {
                        j = k;
                        while (j < n && m_text[j].isDigit())
                            ++j;
                    }
                }
                t.type = FilterTok::Number;
                t.text = m_text.mid(i, j - i);
                i = j;
            } else if (isIdentStart(c)) {
                int j = i;
                while (j < n && isIdentPart(m_text[j]))
                    ++j;
                t.type = FilterTok::Ident;
                t.text = m_text.mid(i, j - i);
                i = j;
            } else if (c == QLatin1Char('(')) {
                t.type = FilterTok::LParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char(')')) {
                t.type = FilterTok::RParen;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char(',')) {
                t.type = FilterTok::Comma;
                t.text = c;
                ++i;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
                       c == QLatin1Char('!') || c == QLatin1Char('-') || c == QLatin1Char('+')) {
                t.type = FilterTok::Op;
                QString op = c;
                if (i + 1 < n) {
                    const QChar d = m_text[i + 1];
                    if ((c == QLatin1Char('<') && (d == QLatin1Char('=') || d == QLatin1Char('>'))) ||
                        (c == QLatin1Char('>') && d == QLatin1Char('=')) ||
                        (c == QLatin1Char('!') && d == QLatin1Char('=')))
                        op += d;
                }
                if (op == QLatin1String("!"))
                    fail(QStringLiteral("unexpected '!'"), t.pos);
                t.text = op;
                i += static_cast<int>(op.size());
            } else {
                fail(QStringLiteral("unexpected '%1'").arg(c), t.pos);
            }
            m_tokens.push_back(t);
        }
        FilterToken end;
        end.pos = n + 1;
        end.text = QStringLiteral("end of text");
        m_tokens.push_back(end);
    }

    const FilterToken& peek(int ahead = 0) const {
        const size_t i = std::min(m_i + static_cast<size_t>(ahead), m_tokens.size() - 1);
        return m_tokens[i];
    }
    FilterToken take() {
        FilterToken t = peek();
        if (m_i < m_tokens.size() - 1)
            ++m_i;
        return t;
    }
    bool isKeyword(const FilterToken& t, const char* kw) const {
        return t.type == FilterTok::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char* kw) {
        if (isKeyword(peek(), kw)) {
            take();
            return true;
        }
        return false;
    }
    void expect(FilterTok type, const char* what) {
        if (peek().type != type)
            fail(QStringLiteral("expected %1 instead of '%2'").arg(QLatin1String(what), peek().text),
                 peek().pos);
        take();
    }

    std::unique_ptr<Node> parseOr() {
        auto left = parseAnd();
        bool joined = false;
        while (acceptKeyword("OR")) {
            auto right = parseAnd();
            if (foldedConstant(left, right, true))
                continue;
            auto n = std::make_unique<OrNode>();
            n->a = std::move(left);
            n->b = std::move(right);
            left = std::move(n);
            joined = true;
        }
        return joined ? withImpliedText(std::move(left)) : std::move(left);
    }

    std::unique_ptr<Node> parseAnd() {
        auto left = parseNot();
        while (acceptKeyword("AND")) {
            auto right = parseNot();
            if (foldedConstant(left, right, false))
                continue;
            auto n = std::make_unique<AndNode>();
            n->a = std::move(left);
            n->b = std::move(right);
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> parseNot() {
        if (acceptKeyword("NOT")) {
            auto inner = parseNot();
            if (const FixedNode* f = fixedOf(inner))
                return std::make_unique<FixedNode>(!f->answer);
            auto n = std::make_unique<NotNode>();
            n->a = std::move(inner);
            return n;
        }
        return parsePredicate();
    }

    // "(" opens either a nested condition or, rarely, a bracketed operand; a condition is tried first.
    std::unique_ptr<Node> parsePredicate() {
        if (peek().type == FilterTok::LParen) {
            const size_t save = m_i;
            take();
            std::optional<DataSetError> firstError;
            try {
                auto inner = parseOr();
                expect(FilterTok::RParen, "')'");
                return inner;
            } catch (const DataSetError& e) {
                firstError = e;
            }
            m_i = save;
            try {
                return parseComparison();
            } catch (const DataSetError&) {
                throw *firstError; // the condition's error names the real fault
            }
        }
        return parseComparison();
    }

    std::unique_ptr<Node> parseComparison() {
        const FilterToken start = peek();
        auto lhs = parseOperand();
        const FilterToken t = peek();
        if (isKeyword(t, "IS")) {
            take();
            const bool negate = acceptKeyword("NOT");
            if (!acceptKeyword("NULL"))
                fail(QStringLiteral("expected NULL instead of '%1'").arg(peek().text), peek().pos);
            auto n = std::make_unique<IsNullNode>();
            n->a = std::move(lhs);
            return wrapNot(std::move(n), negate);
        }
        bool negate = false;
        if (isKeyword(t, "NOT") && (isKeyword(peek(1), "LIKE") || isKeyword(peek(1), "IN"))) {
            take();
            negate = true;
        }
        if (acceptKeyword("LIKE"))
            return makeLike(std::move(lhs), negate);
        if (acceptKeyword("IN"))
            return makeIn(std::move(lhs), negate);
        if (t.type == FilterTok::Op && t.text != QLatin1String("-") && t.text != QLatin1String("+")) {
            take();
            CmpOp op = CmpOp::Eq;
            if (t.text == QLatin1String("<>") || t.text == QLatin1String("!="))
                op = CmpOp::Ne;
            else if (t.text == QLatin1String("<"))
                op = CmpOp::Lt;
            else if (t.text == QLatin1String("<="))
                op = CmpOp::Le;
            else if (t.text == QLatin1String(">"))
                op = CmpOp::Gt;
            else if (t.text == QLatin1String(">="))
                op = CmpOp::Ge;
            auto rhs = parseOperand();
            return makeCompare(std::move(lhs), op, std::move(rhs));
        }
        // A lone operand is a condition by its truth: a Boolean field, TRUE, 1.
        if (t.type == FilterTok::End || t.type == FilterTok::RParen || isKeyword(t, "AND") ||
            isKeyword(t, "OR")) {
            if (lhs->fieldIndex() >= 0 && m_fields[lhs->fieldIndex()].type != FieldType::Boolean)
                fail(QStringLiteral("comparison expected after field '%1'").arg(start.text), t.pos);
            const bool constant = lhs->constant() != nullptr;
            auto n = std::make_unique<TruthNode>();
            n->a = std::move(lhs);
            if (constant)
                return fixed(std::move(n));
            return n;
        }
        fail(QStringLiteral("unexpected '%1'").arg(t.text), t.pos);
    }

    // A condition over constants alone gives every row one answer.
    static std::unique_ptr<Node> fixed(std::unique_ptr<Node> n) {
        const Row none;
        return std::make_unique<FixedNode>(n->test(Cells(none)));
    }

    static std::unique_ptr<Node> wrapNot(std::unique_ptr<Node> n, bool negate) {
        if (!negate)
            return n;
        auto x = std::make_unique<NotNode>();
        x->a = std::move(n);
        return x;
    }

    std::unique_ptr<Operand> fieldOperand(const FilterToken& t) {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].name.compare(t.text, Qt::CaseInsensitive) == 0) {
                if (!used.contains(i))
                    used.push_back(i);
                return std::make_unique<FieldOperand>(i);
            }
        throw DataSetError(QStringLiteral("Поле «%1» не найдено").arg(t.text));
    }

    std::unique_ptr<Operand> parseOperand() {
        const FilterToken t = take();
        switch (t.type) {
        case FilterTok::Field:
            return fieldOperand(t);
        case FilterTok::Text:
            return std::make_unique<ConstOperand>(Value(t.text));
        case FilterTok::Number:
            return std::make_unique<ConstOperand>(number(t, false));
        case FilterTok::Op:
            if ((t.text == QLatin1String("-") || t.text == QLatin1String("+")) &&
                peek().type == FilterTok::Number)
                return std::make_unique<ConstOperand>(number(take(), t.text == QLatin1String("-")));
            break;
        case FilterTok::LParen: {
            auto inner = parseOperand();
            expect(FilterTok::RParen, "')'");
            return inner;
        }
        case FilterTok::Ident: {
            if (isKeyword(t, "TRUE"))
                return std::make_unique<ConstOperand>(Value(true));
            if (isKeyword(t, "FALSE"))
                return std::make_unique<ConstOperand>(Value(false));
            if (isKeyword(t, "NULL"))
                return std::make_unique<ConstOperand>(Value());
            if (isKeyword(t, "TIMEOFDAY") && peek().type == FilterTok::LParen) {
                take();
                auto arg = parseOperand();
                expect(FilterTok::RParen, "')'");
                return std::make_unique<TimeOfDayOperand>(std::move(arg));
            }
            if ((isKeyword(t, "UPPER") || isKeyword(t, "LOWER")) && peek().type == FilterTok::LParen) {
                take();
                auto arg = parseOperand();
                expect(FilterTok::RParen, "')'");
                return std::make_unique<CaseOperand>(std::move(arg), isKeyword(t, "UPPER"));
            }
            for (const char* kw : {"AND", "OR", "NOT", "LIKE", "IN", "IS"})
                if (isKeyword(t, kw))
                    fail(QStringLiteral("unexpected '%1'").arg(t.text), t.pos);
            return fieldOperand(t);
        }
        default:
            break;
        }
        fail(t.type == FilterTok::End ? QStringLiteral("unexpected end of text")
                                      : QStringLiteral("unexpected '%1'").arg(t.text),
             t.pos);
    }

    Value number(const FilterToken& t, bool negative) const {
        bool ok = false;
        if (!t.text.contains(QLatin1Char('.')) && !t.text.contains(QLatin1Char('e')) &&
            !t.text.contains(QLatin1Char('E'))) {
            const qint64 i = t.text.toLongLong(&ok);
            if (ok)
                return Value(negative ? -i : i);
        }
        const double d = t.text.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("bad number '%1'").arg(t.text), t.pos);
        return Value(negative ? -d : d);
    }

    // A text constant compared with a typed field is read in the field's type once, here.
    Value constantFor(const Value& c, int field, int pos) const {
        if (field < 0 || c.kind() != Value::Kind::String)
            return c;
        const FieldType type = m_fields[field].type;
        switch (type) {
        case FieldType::DateTime: {
            const DateTime d = c.toDateTime();
            if (d.ms == 0 && !c.asString().trimmed().startsWith(QLatin1String("01.01.1970")) &&
                !c.asString().trimmed().startsWith(QLatin1String("1970-01-01")))
                fail(QStringLiteral("'%1' is not a date").arg(c.asString()), pos);
            return Value(d);
        }
        case FieldType::Integer:
        case FieldType::AutoInc:
        case FieldType::Float:
        case FieldType::Currency: {
            // A quoted number is what a user typed into a grid's filter row.
            double d = 0;
            if (NumberParser().readDouble(c.asString(), &d) != NumberParser::Status::Number)
                fail(QStringLiteral("'%1' is not a number").arg(c.asString()), pos);
            return Value(d);
        }
        case FieldType::Boolean:
            return Value(c.toBool());
        default:
            return c;
        }
    }

    std::unique_ptr<Node> makeCompare(std::unique_ptr<Operand> a, CmpOp op, std::unique_ptr<Operand> b) {
        const int pos = peek().pos;
        if (a->constant() && b->fieldIndex() >= 0) {
            // "5 < F" reads as "F > 5".
            std::swap(a, b);
            switch (op) {
            case CmpOp::Lt:
                op = CmpOp::Gt;
                break;
            case CmpOp::Le:
                op = CmpOp::Ge;
                break;
            case CmpOp::Gt:
                op = CmpOp::Lt;
                break;
            case CmpOp::Ge:
                op = CmpOp::Le;
                break;
            default:
                break;
            }
        }
        if (auto caseless = caselessCompare(a, op, b, pos))
            return caseless;
        if (a->fieldIndex() >= 0 && b->constant()) {
            auto n = std::make_unique<FieldConstCompareNode>();
            n->field = a->fieldIndex();
            n->op = op;
            n->constant = constantFor(*b->constant(), n->field, pos);
            // Integer fields against a whole Float constant compare on the fast integer path.
            const FieldType ft = m_fields[n->field].type;
            if ((ft == FieldType::Integer || ft == FieldType::AutoInc) &&
                n->constant.kind() == Value::Kind::Float &&
                n->constant.asFloat() == std::floor(n->constant.asFloat()) &&
                std::fabs(n->constant.asFloat()) < 9e15)
                n->constant = Value(static_cast<qint64>(n->constant.asFloat()));
            if (ft == FieldType::Float && n->constant.kind() == Value::Kind::Integer)
                n->constant = Value(static_cast<double>(n->constant.asInt()));
            // A flag against a number: 0 is false, anything else true ("F<>0" for the ticked rows).
            if (ft == FieldType::Boolean && n->constant.isNumeric())
                n->constant = Value(n->constant.toDouble() != 0);
            return n;
        }
        const bool constants = a->constant() && b->constant();
        auto n = std::make_unique<CompareNode>();
        n->a = std::move(a);
        n->b = std::move(b);
        n->op = op;
        if (constants)
            return fixed(std::move(n));
        return n;
    }

    // UPPER(F) = 'ABC' (or LOWER(F) = 'abc', either side, = or <>) is F compared without case, as LIKE
    // takes it: no copy of every text. Null when the term is not of that form.
    std::unique_ptr<Node> caselessCompare(std::unique_ptr<Operand>& a, CmpOp op, std::unique_ptr<Operand>& b,
                                          int pos) {
        if (op != CmpOp::Eq && op != CmpOp::Ne)
            return nullptr;
        if (a->constant())
            std::swap(a, b);
        const auto* c = dynamic_cast<const CaseOperand*>(a.get());
        const Value* k = b->constant();
        if (!c || !k || k->kind() != Value::Kind::String || c->arg->fieldIndex() < 0 ||
            m_fields[c->arg->fieldIndex()].type != FieldType::String)
            return nullptr;
        const QString& text = k->asString();
        if (text != (c->upper ? text.toUpper() : text.toLower()))
            return nullptr;
        auto n = std::make_unique<FieldConstCompareNode>();
        n->field = c->arg->fieldIndex();
        n->op = op;
        n->constant = constantFor(*k, n->field, pos);
        n->caseless = true;
        return n;
    }

    std::unique_ptr<Node> makeLike(std::unique_ptr<Operand> a, bool negate) {
        const FilterToken t = take();
        if (t.type != FilterTok::Text)
            fail(QStringLiteral("LIKE needs a quoted pattern"), t.pos);
        auto n = std::make_unique<LikeNode>();
        n->negate = negate;
        Qt::CaseSensitivity cs = Qt::CaseSensitive;
        // UPPER(F) LIKE 'ABC%' is F matched without case; it spares a copy of every text.
        if (auto* c = dynamic_cast<CaseOperand*>(a.get());
            c && c->arg->fieldIndex() >= 0 && t.text == (c->upper ? t.text.toUpper() : t.text.toLower())) {
            n->field = c->arg->fieldIndex();
            cs = Qt::CaseInsensitive;
        } else if (a->fieldIndex() >= 0) {
            n->field = a->fieldIndex();
        }
        n->pattern.compile(t.text, cs);
        n->a = std::move(a);
        return n;
    }

    std::unique_ptr<Node> makeIn(std::unique_ptr<Operand> a, bool negate) {
        expect(FilterTok::LParen, "'('");
        auto n = std::make_unique<InNode>();
        n->negate = negate;
        const int field = a->fieldIndex();
        for (;;) {
            const int pos = peek().pos;
            auto v = parseOperand();
            if (!v->constant())
                fail(QStringLiteral("IN takes constants"), pos);
            n->values.push_back(constantFor(*v->constant(), field, pos));
            if (peek().type == FilterTok::Comma) {
                take();
                continue;
            }
            expect(FilterTok::RParen, "')'");
            break;
        }
        n->a = std::move(a);
        return n;
    }

    QString m_text;
    const QVector<FieldDef>& m_fields;
    std::vector<FilterToken> m_tokens;
    size_t m_i = 0;
};

FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::parse(const QString& text,
                                                          const QVector<FieldDef>& fields) {
    std::unique_ptr<FilterExpression> e(new FilterExpression);
    if (text.trimmed().isEmpty())
        return e;
    FilterParser p(text, fields);
    e->m_root = p.parseAll();
    e->m_fieldsUsed = p.used;
    return e;
}

bool FilterExpression::matches(const Row& row) const {
    return !m_root || m_root->test(Cells(row));
}

bool FilterExpression::matches(const RowTable& table, qsizetype row) const {
    return !m_root || m_root->test(Cells(table, row));
}

bool FilterExpression::matchesAll() const {
    if (!m_root)
        return true;
    const auto* f = dynamic_cast<const FixedNode*>(m_root.get());
    return f && f->answer;
}

namespace {

// A conjunction of comparisons of one number or date column with constants ("[Price] >= 100 AND
// [Price] < 200"), each term as FieldConstCompareNode judges it on the packed words.
struct WordTerms {
    int field = -1;
    bool real = false; // the words are doubles
    std::vector<std::pair<CmpOp, qint64>> whole;
    std::vector<std::pair<CmpOp, double>> reals;

    // False for any other node.
    bool collect(const Node* n, TableColumn::Kind kind) {
        if (const auto* a = dynamic_cast<const AndNode*>(n))
            return collect(a->a.get(), kind) && collect(a->b.get(), kind);
        const auto* c = dynamic_cast<const FieldConstCompareNode*>(n);
        if (!c || (field >= 0 && c->field != field))
            return false;
        field = c->field;
        const Value& k = c->constant;
        if (kind == TableColumn::Kind::Float && k.kind() == Value::Kind::Float) {
            real = true;
            reals.emplace_back(c->op, k.asFloat());
        } else if (kind == TableColumn::Kind::Integer && k.kind() == Value::Kind::Integer) {
            whole.emplace_back(c->op, k.asInt());
        } else if (kind == TableColumn::Kind::DateTime && k.kind() == Value::Kind::DateTime) {
            whole.emplace_back(c->op, k.asDateTime().ms);
        } else {
            return false;
        }
        return true;
    }
    template <typename T> static bool hold(const std::vector<std::pair<CmpOp, T>>& terms, T v) {
        for (const auto& [op, k] : terms)
            if (!applyCmp(op, v < k ? -1 : (k < v ? 1 : 0)))
                return false;
        return true;
    }
    bool holds(qint64 word) const {
        return real ? hold(reals, std::bit_cast<double>(word)) : hold(whole, word);
    }
};

// The terms as one interval [low, high] (an end open or closed), when none is "<>": a value passes when it
// lies inside. A NaN, which every comparison above takes for equal, is left to the terms themselves.
template <typename T> struct Interval {
    static constexpr T Least =
        std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::lowest();
    static constexpr T Most =
        std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity() : std::numeric_limits<T>::max();
    T low = Least;
    T high = Most;
    bool lowOpen = false;
    bool highOpen = false;

    bool narrow(const std::vector<std::pair<CmpOp, T>>& terms) {
        for (const auto& [op, k] : terms) {
            const bool above = op == CmpOp::Gt || op == CmpOp::Ge || op == CmpOp::Eq;
            const bool below = op == CmpOp::Lt || op == CmpOp::Le || op == CmpOp::Eq;
            if (op == CmpOp::Ne)
                return false;
            if (above && (k > low || (k == low && op == CmpOp::Gt))) {
                low = k;
                lowOpen = op == CmpOp::Gt;
            }
            if (below && (k < high || (k == high && op == CmpOp::Lt))) {
                high = k;
                highOpen = op == CmpOp::Lt;
            }
        }
        return true;
    }
};

// Appends the rows of `rows` whose flag is set and whose word passes, in their order, into room for them
// all; the count kept.
template <typename T, bool LowOpen, bool HighOpen, typename Fallback>
qsizetype keepInside(const quint64* bits, const TableColumn& col, const QVector<int>& rows, const Interval<T>& in,
                     Fallback&& nan, int* kept) {
    int* at = kept;
    for (int r : rows) {
        if (!((bits[r >> 6] >> (r & 63)) & 1))
            continue;
        const T v = std::bit_cast<T>(col.wordAt(r));
        bool pass = (LowOpen ? v > in.low : v >= in.low) && (HighOpen ? v < in.high : v <= in.high);
        if constexpr (std::is_floating_point_v<T>)
            if (v != v)
                pass = nan(v);
        *at = r;
        at += pass;
    }
    return at - kept;
}

template <typename T, typename Fallback>
qsizetype keepInside(const quint64* bits, const TableColumn& col, const QVector<int>& rows, const Interval<T>& in,
                     Fallback&& nan, int* kept) {
    if (in.lowOpen)
        return in.highOpen ? keepInside<T, true, true>(bits, col, rows, in, nan, kept)
                           : keepInside<T, true, false>(bits, col, rows, in, nan, kept);
    return in.highOpen ? keepInside<T, false, true>(bits, col, rows, in, nan, kept)
                       : keepInside<T, false, false>(bits, col, rows, in, nan, kept);
}

// The verdicts of a text column's pass: 0 untried, 1 no, 2 yes, a byte per pooled text and Null's apart.
// The loops below only read them (they store nothing but kept rows), so a byte table costs no reload.
struct TextVerdicts {
    const quint8* byText;
    quint8 byNull;
};

// Kept rows gather in a buffer on the stack that stays in the cache, and move on to out when it might
// not hold the next 64.
class KeptRows {
public:
    explicit KeptRows(QVector<int>& out) : m_out(out) {}
    ~KeptRows() { flush(); }
    int* room() {
        if (m_k > Chunk - 64)
            flush();
        return m_kept + m_k;
    }
    void took(const int* end) { m_k = static_cast<int>(end - m_kept); }

private:
    static constexpr int Chunk = 512;
    void flush() {
        const qsizetype at = m_out.size();
        m_out.resize(at + m_k);
        std::copy(m_kept, m_kept + m_k, m_out.data() + at);
        m_k = 0;
    }
    QVector<int>& m_out;
    int m_k = 0;
    int m_kept[Chunk];
};

// Appends to out the rows first + i .. first + n - 1 of a dense text column whose verdict is yes, up to
// the first row whose text (or Null) is not judged yet; answers where it stopped. The rows are counted,
// not read, four at a step, and a Null row (which holds id 0 in a dense column) takes Null's verdict by a
// select, not a jump: the loop branches only on an untried text. NullAsFirst: Null's verdict is that of
// text 0, which a Null row's id already reads, so the flags are not read at all.
template <bool NullAsFirst>
[[gnu::noinline]] qsizetype keepJudgedRun(int first, qsizetype i, qsizetype n, const quint64* bits,
                                          const quint32* ids, const TextVerdicts& v, QVector<int>& out) {
    KeptRows kept(out);
    const quint8* verdicts = v.byText;
    const unsigned byNull = v.byNull;
    qsizetype r = first + i;
    const qsizetype end = first + n;
    const auto verdict = [&](qsizetype row, quint64 word, quint64 flag) {
        const unsigned read = verdicts[ids[row]];
        if constexpr (NullAsFirst)
            return read;
        return (word & flag) ? read : byNull;
    };
    while (r < end) {
        const qsizetype wordEnd = std::min(end, (r | 63) + 1);
        quint64 word = NullAsFirst ? 0 : bits[r >> 6] >> (r & 63);
        int* at = kept.room();
        // A verdict less one is 0 or 1 once tried: four rows are tested together for an untried text.
        for (; r + 4 <= wordEnd; r += 4, word >>= 4) {
            const unsigned v0 = verdict(r, word, 1);
            const unsigned v1 = verdict(r + 1, word, 2);
            const unsigned v2 = verdict(r + 2, word, 4);
            const unsigned v3 = verdict(r + 3, word, 8);
            if (((v0 - 1) | (v1 - 1) | (v2 - 1) | (v3 - 1)) > 1)
                break;
            at[0] = static_cast<int>(r);
            at += v0 >> 1;
            at[0] = static_cast<int>(r + 1);
            at += v1 >> 1;
            at[0] = static_cast<int>(r + 2);
            at += v2 >> 1;
            at[0] = static_cast<int>(r + 3);
            at += v3 >> 1;
        }
        for (; r < wordEnd; ++r, word >>= 1) {
            const unsigned v0 = verdict(r, word, 1);
            if (v0 == 0)
                break;
            *at = static_cast<int>(r);
            at += v0 >> 1;
        }
        kept.took(at);
        if (r < wordEnd)
            break;
    }
    return r - first;
}

// The same for rows listed by number.
[[gnu::noinline]] qsizetype keepJudgedListed(const int* rows, qsizetype i, qsizetype n, const quint64* bits,
                                             const quint32* ids, const TextVerdicts& v, QVector<int>& out) {
    KeptRows kept(out);
    const quint8* verdicts = v.byText;
    const unsigned byNull = v.byNull;
    while (i < n) {
        const qsizetype blockEnd = std::min(n, i + 64);
        int* at = kept.room();
        for (; i < blockEnd; ++i) {
            const int r = rows[i];
            const unsigned read = verdicts[ids[r]];
            const unsigned verdict = ((bits[r >> 6] >> (r & 63)) & 1) ? read : byNull;
            if (verdict == 0)
                break;
            *at = r;
            at += verdict >> 1;
        }
        kept.took(at);
        if (i < blockEnd)
            break;
    }
    return i;
}

} // namespace

void FilterExpression::select(const RowTable& table, const QVector<int>& rows, QVector<int>& out,
                              bool rowsRun) const {
    if (matchesAll()) {
        out += rows;
        return;
    }
    const int field = m_fieldsUsed.size() == 1 ? m_fieldsUsed.first() : -1;
    // Comparisons of one dense number column with constants: each row's word tested where it lies, without
    // a call per term and row. A Null fails every comparison.
    if (field >= 0 && field < table.columnCount() && table.rowsFull() && table.column(field).dense() &&
        !table.column(field).hasOdd()) {
        const TableColumn& col = table.column(field);
        WordTerms terms;
        if (terms.collect(m_root.get(), col.kind()) && (terms.real ? terms.whole.empty() : terms.reals.empty())) {
            const quint64* bits = col.packedWords();
            const auto room = std::make_unique_for_overwrite<int[]>(static_cast<size_t>(rows.size()));
            qsizetype kept = -1;
            if (terms.real) {
                Interval<double> in;
                if (in.narrow(terms.reals))
                    kept = keepInside(bits, col, rows, in,
                                      [&](double v) { return WordTerms::hold(terms.reals, v); }, room.get());
            } else {
                Interval<qint64> in;
                if (in.narrow(terms.whole))
                    kept = keepInside(bits, col, rows, in, [](qint64) { return false; }, room.get());
            }
            if (kept < 0) {
                int* at = room.get();
                for (int r : rows) {
                    *at = r;
                    at += ((bits[r >> 6] >> (r & 63)) & 1) && terms.holds(col.wordAt(r));
                }
                kept = at - room.get();
            }
            const qsizetype from = out.size();
            out.resize(from + kept);
            std::copy(room.get(), room.get() + kept, out.begin() + from);
            return;
        }
    }
    if (field < 0 || field >= table.columnCount() ||
        table.column(field).kind() != TableColumn::Kind::String) {
        for (int r : rows)
            if (m_root->test(Cells(table, r)))
                out.push_back(r);
        return;
    }
    // The rows only read one text column: each distinct pooled text (and Null) is judged once, the rows
    // take their text's answer (0 untried, 1 no, 2 yes).
    const TableColumn& col = table.column(field);
    if (table.rowsFull() && !col.hasOdd() && col.dense()) {
        // Every row holds a text or Null in the column, at its row: one look-up a row. The pass stops at a
        // text not yet judged and goes on once it is judged.
        std::vector<quint8> byText(static_cast<size_t>(col.texts().count()), 0);
        TextVerdicts verdicts{byText.data(), 0};
        const quint64* bits = col.packedWords();
        const quint32* ids = col.idData();
        const qsizetype n = rows.size();
        const int first = rows.isEmpty() ? 0 : rows.first();
        for (qsizetype i = 0;;) {
            if (!rowsRun)
                i = keepJudgedListed(rows.constData(), i, n, bits, ids, verdicts, out);
            else if (!byText.empty() && verdicts.byNull != 0 && verdicts.byNull == byText[0])
                i = keepJudgedRun<true>(first, i, n, bits, ids, verdicts, out);
            else
                i = keepJudgedRun<false>(first, i, n, bits, ids, verdicts, out);
            if (i == n)
                return;
            const int r = rowsRun ? first + static_cast<int>(i) : rows[i];
            const quint8 verdict = m_root->test(Cells(table, r)) ? 2 : 1;
            if (col.packed(r))
                byText[ids[r]] = verdict;
            else
                verdicts.byNull = verdict;
        }
    }
    // The answers are ints: a store through a byte in the loops below may alias the column, which would
    // then be read anew for every row.
    std::vector<int> byText(static_cast<size_t>(col.texts().count()), 0);
    int byNull = 0;
    if (table.rowsFull() && !col.hasOdd()) {
        // Every row holds a text or Null in the column: one look-up a row, the rows kept written in place,
        // into room left uninitialised so that only what is kept is touched.
        const auto room = std::make_unique_for_overwrite<int[]>(static_cast<size_t>(rows.size()));
        int* kept = room.get();
        for (int r : rows) {
            int& verdict = col.packed(r) ? byText[col.idAt(col.rank(r))] : byNull;
            if (verdict == 0)
                verdict = m_root->test(Cells(table, r)) ? 2 : 1;
            *kept = r;
            kept += verdict == 2;
        }
        const qsizetype from = out.size();
        out.resize(from + (kept - room.get()));
        std::copy(room.get(), kept, out.begin() + from);
        return;
    }
    for (int r : rows) {
        int* verdict = nullptr;
        if (field < table.width(r)) {
            if (col.packed(r))
                verdict = &byText[col.idAt(col.rank(r))];
            else if (!col.odd(r))
                verdict = &byNull;
        }
        if (!verdict) {
            if (m_root->test(Cells(table, r)))
                out.push_back(r);
            continue;
        }
        if (*verdict == 0)
            *verdict = m_root->test(Cells(table, r)) ? 2 : 1;
        if (*verdict == 2)
            out.push_back(r);
    }
}

} // namespace ravel
