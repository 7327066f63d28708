/*
 * Turns the text a user types into a column's filter cell into a structured filter, and turns that
 * filter back into cell text or into a condition for the dataset. Parsing splits the text at the
 * first free-standing AND or OR, then reads an operator and typed operands from each half. The
 * kind each operand gets there matters later: a float compared for equality becomes a narrow
 * range, while an integer is compared exactly. Two separate writers work from the result, one
 * producing text meant to be parsed again and one producing the dataset's filter dialect. The
 * functions keep no state between calls; the operator table is constant.
 */
#include "platform/ui/grid/DataGridColumn.h"

#include "platform/data/NumberParser.h"

#include <QDate>
#include <QRegularExpression>

namespace ravel {

namespace {

struct OpText {
    FilterOperator op;
    const char* text;
};

// Longest first, so "<>" is not read as "<".
const OpText kPrefixOps[] = {
    {FilterOperator::IsNotNull, "IS NOT NULL"},
    {FilterOperator::IsNull, "IS NULL"},
    {FilterOperator::NotLike, "NOT LIKE"},
    {FilterOperator::NotIn, "NOT IN"},
    {FilterOperator::Like, "LIKE"},
    {FilterOperator::In, "IN"},
    {FilterOperator::NotEqual, "<>"},
    {FilterOperator::GreaterOrEqual, ">="},
    {FilterOperator::LessOrEqual, "<="},
    {FilterOperator::Equal, "="},
    {FilterOperator::Greater, ">"},
    {FilterOperator::Less, "<"},
};

// Falls back to the text itself when it can't be read as the field's type, so a mistyped number or
// date still yields an operand instead of an error. Callers must therefore not assume that the
// value's kind matches the field type.
Value readOperand(QString text, FieldType type) {
    text = text.trimmed();
    // The size check matters for a lone quote mark, which is both the first and the last
    // character; it stays as typed.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    if (isNumeric(type)) {
        // Typed by the user or picked from the drop-down, where values are shown in the display format.
        const NumberParser numbers;
        // Text that readInteger doesn't accept goes on to readDouble, so an integer field can end
        // up with a float operand, which term() then matches by range.
        if (type == FieldType::Integer || type == FieldType::AutoInc) {
            qint64 i = 0;
            if (numbers.readInteger(text, &i) == NumberParser::Status::Number)
                return Value(i);
        }
        double d = 0;
        if (numbers.readDouble(text, &d) == NumberParser::Status::Number)
            return Value(d);
        return Value(text);
    }
    if (type == FieldType::DateTime) {
        // The first format that gives a valid date wins; "d.M.yyyy" admits days and months without
        // a leading zero, such as 5.3.2024. Only a date is read here, no time of day.
        for (const char* fmt : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd.MM.yy"}) {
            const QDate d = QDate::fromString(text, QString::fromLatin1(fmt));
            if (d.isValid())
                return Value(DateTime::fromQDate(d));
        }
        return Value(text);
    }
    if (type == FieldType::Boolean) {
        const QString l = text.toLower();
        // Matched after lowering the case, so "TRUE" and "Да" work too; any other word drops
        // through and is kept as text.
        if (l == QLatin1String("true") || l == QLatin1String("1") || l == QStringLiteral("да"))
            return Value(true);
        if (l == QLatin1String("false") || l == QLatin1String("0") || l == QStringLiteral("нет"))
            return Value(false);
    }
    return Value(text);
}

// Reads one condition; the caller has already split off a second one. Both outputs are reset
// first, so nothing from an earlier filter remains. For a numeric field ">= 10" gives
// GreaterOrEqual with the operand 10, since the blanks after the operator are trimmed.
void parseCondition(QString text, FieldType type, FilterOperator* op, QVector<Value>* operand) {
    text = text.trimmed();
    *op = FilterOperator::None;
    operand->clear();
    for (const OpText& o : kPrefixOps) {
        const QString word = QString::fromLatin1(o.text);
        if (!text.startsWith(word, Qt::CaseInsensitive))
            continue;
        const bool letters = word.front().isLetter();
        // A word operator must stand alone: "INDIA" is a value, not IN.
        if (letters && text.size() > word.size() && text.at(word.size()).isLetterOrNumber())
            continue;
        *op = o.op;
        text = text.mid(word.size()).trimmed();
        break;
    }
    // The operand list stays empty for null checks, and whatever was typed after the keyword is
    // ignored.
    if (*op == FilterOperator::IsNull || *op == FilterOperator::IsNotNull)
        return;
    if (*op == FilterOperator::None)
        *op = type == FieldType::String ? FilterOperator::Like : FilterOperator::Equal;
    if (*op == FilterOperator::In || *op == FilterOperator::NotIn) {
        // The brackets are optional: "IN 1, 2" and "IN (1, 2)" give the same two operands.
        if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
            text = text.mid(1, text.size() - 2);
        for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            operand->append(readOperand(part, type));
        return;
    }
    operand->append(readOperand(text, type));
}

// Finds " AND " / " OR " outside quotes and brackets.
int findRelation(const QString& text, FilterRelation* rel, int* len) {
    // Quote and bracket state is tracked so that an AND inside 'salt AND pepper' or inside an IN
    // list does not split the text.
    bool quoted = false;
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('('))
            ++depth;
        else if (!quoted && c == QLatin1Char(')'))
            --depth;
        // Both search words begin with a blank, so only blanks are tested. In "> 5 AND < 9" the
        // match is at index 3 with length 5, leaving "> 5" before it and "< 9" after it.
        if (quoted || depth > 0 || c != QLatin1Char(' '))
            continue;
        if (text.mid(i, 5).compare(QLatin1String(" AND "), Qt::CaseInsensitive) == 0) {
            *rel = FilterRelation::And;
            *len = 5;
            return i;
        }
        if (text.mid(i, 4).compare(QLatin1String(" OR "), Qt::CaseInsensitive) == 0) {
            *rel = FilterRelation::Or;
            *len = 4;
            return i;
        }
    }
    return -1;
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3. The decimal
// separator is a point whatever the user's locale.
QString numberText(double d) {
    return QString::number(d, 'g', 15);
}

QString operandText(const Value& v) {
    // filterValueText puts dates in quotes for the dataset; the cell shows them bare, so the first
    // and last characters are cut off.
    if (v.kind() == Value::Kind::DateTime)
        return filterValueText(v).mid(1).chopped(1);
    if (v.kind() == Value::Kind::Float)
        return numberText(v.asFloat());
    return v.toString();
}

QString conditionText(FilterOperator op, const QVector<Value>& operand) {
    if (op == FilterOperator::None)
        return QString();
    QString out = filterOperatorText(op);
    if (op == FilterOperator::IsNull || op == FilterOperator::IsNotNull)
        return out;
    if (op == FilterOperator::In || op == FilterOperator::NotIn) {
        QStringList parts;
        for (const Value& v : operand)
            parts.append(operandText(v));
        return out + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    const QString value = operand.isEmpty() ? QString() : operandText(operand.first());
    // The blank is required here: without it "LIKEabc" would be read back as a plain value,
    // because a word operator must not run into a letter or digit. Symbols need none, as in
    // ">=10".
    if (op == FilterOperator::Like || op == FilterOperator::NotLike)
        return out + QLatin1Char(' ') + value;
    return out + value;
}

// Equality on a float is written as a band of 0.005 to each side, so a stored figure that differs
// slightly from the one shown still matches. For 100 the result is (F>=99.995 AND F<=100.005).
QString rangeText(const QString& f, double n) {
    return QLatin1Char('(') + f + QStringLiteral(">=") + numberText(n - 0.005) + QStringLiteral(" AND ") + f +
           QStringLiteral("<=") + numberText(n + 0.005) + QLatin1Char(')');
}

QString term(FilterOperator op, const QVector<Value>& operand, const QString& f, FieldType type,
             bool contains) {
    const Value first = operand.isEmpty() ? Value() : operand.first();
    // A cell holding "a;b;c" never equals one of its entries, so equality becomes a containment
    // search. This also finds the text inside a longer entry: A matches "AB;C".
    if (op == FilterOperator::Equal && contains)
        op = FilterOperator::Like;
    switch (op) {
    case FilterOperator::In:
    case FilterOperator::NotIn: {
        QStringList parts;
        for (const Value& v : operand) {
            // Each listed value follows the same rule as a single equality: floats by range, list
            // columns by containment, the rest exactly. The float test comes first, so it also
            // decides for a numeric column marked as holding lists.
            if (v.kind() == Value::Kind::Float && isNumeric(type))
                parts.append(rangeText(f, v.asFloat()));
            else if (contains)
                parts.append(likeExpression(f, v.toString().toUpper()));
            else
                parts.append(QLatin1Char('[') + f + QStringLiteral("] = ") + filterValueText(v));
        }
        const QString list = QStringLiteral(" (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        // The alternatives are joined by OR, so NOT has to enclose the whole list to exclude every
        // one of them.
        return op == FilterOperator::NotIn ? QStringLiteral(" NOT (") + list + QStringLiteral(") ") : list;
    }
    case FilterOperator::Like:
    case FilterOperator::NotLike: {
        // The value is upper-cased here because likeExpression compares it with UPPER(field);
        // passing it as typed would lose matches that differ in case.
        const QString like = likeExpression(f, first.toString().toUpper());
        return op == FilterOperator::NotLike ? QStringLiteral(" NOT (") + like + QStringLiteral(") ") : like;
    }
    case FilterOperator::Equal:
        if (first.kind() == Value::Kind::Float && isNumeric(type))
            return rangeText(f, first.asFloat());
        [[fallthrough]];
    // Other comparisons use the exact operand, floats included: only equality and the list
    // operators widen to a range. Null checks are written without a value.
    default: {
        QString out = QStringLiteral(" [") + f + QStringLiteral("] ") + filterOperatorText(op);
        if (op != FilterOperator::IsNull && op != FilterOperator::IsNotNull)
            out += QLatin1Char(' ') + filterValueText(first);
        return out;
    }
    }
}

} // namespace

DataGridFilter DataGridFilter::parse(const QString& text, FieldType type) {
    DataGridFilter f;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return f;
    FilterRelation rel = FilterRelation::None;
    int len = 0;
    const int at = findRelation(t, &rel, &len);
    // Without a relation the whole text is one condition, and the second half of the filter keeps
    // its empty defaults.
    if (at < 0) {
        parseCondition(t, type, &f.op1, &f.operand1);
        return f;
    }
    parseCondition(t.left(at), type, &f.op1, &f.operand1);
    parseCondition(t.mid(at + len), type, &f.op2, &f.operand2);
    f.relation = f.op2 == FilterOperator::None ? FilterRelation::None : rel;
    if (f.relation == FilterRelation::None) {
        f.op2 = FilterOperator::None;
        f.operand2.clear();
    }
    return f;
}

QString DataGridFilter::toText() const {
    QString out = conditionText(op1, operand1);
    if (relation != FilterRelation::None && op2 != FilterOperator::None)
        out += (relation == FilterRelation::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
               conditionText(op2, operand2);
    return out;
}

QString filterOperatorText(FilterOperator op) {
    switch (op) {
    case FilterOperator::Equal:
        return QStringLiteral("=");
    case FilterOperator::NotEqual:
        return QStringLiteral("<>");
    case FilterOperator::Greater:
        return QStringLiteral(">");
    case FilterOperator::Less:
        return QStringLiteral("<");
    case FilterOperator::GreaterOrEqual:
        return QStringLiteral(">=");
    case FilterOperator::LessOrEqual:
        return QStringLiteral("<=");
    case FilterOperator::Like:
        return QStringLiteral("LIKE");
    case FilterOperator::NotLike:
        return QStringLiteral("NOT LIKE");
    case FilterOperator::In:
        return QStringLiteral("IN");
    case FilterOperator::NotIn:
        return QStringLiteral("NOT IN");
    case FilterOperator::IsNull:
        return QStringLiteral("IS NULL");
    case FilterOperator::IsNotNull:
        return QStringLiteral("IS NOT NULL");
    case FilterOperator::None:
        break;
    }
    return QString();
}

QString filterValueText(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Float:
        return numberText(v.asFloat());
    case Value::Kind::Integer:
        return QString::number(v.asInt());
    case Value::Kind::Currency:
        return v.asCurrency().toString();
    case Value::Kind::Boolean:
        return v.asBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Kind::DateTime: {
        const QDateTime dt = v.asDateTime().toQDateTime();
        // A time of exactly midnight is taken as a date without a time and left out of the
        // literal.
        const QString fmt =
            dt.time() == QTime(0, 0) ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy HH:mm:ss");
        return QLatin1Char('\'') + dt.toString(fmt) + QLatin1Char('\'');
    }
    default: {
        // Quote marks are dropped, not doubled, since one left in the text would end the literal
        // early.
        QString s = v.toString();
        s.remove(QLatin1Char('%'));
        s.remove(QLatin1Char('\''));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
    }
    }
}

// The value is placed as given, so callers pass it in upper case for the UPPER comparisons to
// match. Unlike filterValueText, this keeps any "%" in the value.
QString likeExpression(const QString& f, const QString& value) {
    QString v = value;
    v.remove(QLatin1Char('\''));
    return f + QStringLiteral(" LIKE '%") + v + QStringLiteral("%' OR ") + f + QStringLiteral("='") + v +
           QStringLiteral("' OR UPPER(") + f + QStringLiteral(") LIKE '%") + v +
           QStringLiteral("%' OR UPPER(") + f + QStringLiteral(")='") + v + QLatin1Char('\'');
}

QString filterCondition(const DataGridFilter& filter, const QString& fieldName, FieldType fieldType,
                        bool containsTag) {
    // A column without a field or a first operator contributes nothing; a second condition alone
    // is not looked at.
    if (fieldName.isEmpty() || filter.op1 == FilterOperator::None)
        return QString();
    QString out = term(filter.op1, filter.operand1, fieldName, fieldType, containsTag);
    if (filter.relation == FilterRelation::None || filter.op2 == FilterOperator::None)
        return out;
    out += (filter.relation == FilterRelation::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
           term(filter.op2, filter.operand2, fieldName, fieldType, containsTag);
    // The grid joins the columns' conditions with AND, which binds tighter than OR; the brackets
    // keep both alternatives within this column.
    if (filter.relation == FilterRelation::Or)
        out = QLatin1Char('(') + out + QLatin1Char(')');
    return out;
}

} // namespace ravel
