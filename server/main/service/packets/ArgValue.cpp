/*
 * Turns sent values into column values: blank texts, ids that are not positive and missing dates
 * become Null, while a date out of range throws. text trims before it cuts, so leading blanks use
 * up none of the size.
 */
#include "server/main/service/packets/ArgValue.h"

#include "server/main/service/ServerFault.h"

namespace ravel::server::arg {

QString cut(const QString& text, int size) {
    if (size <= 0 || text.size() <= size)
        return text;
    // Here size is at least 1 and the text is longer, so out has a last character to look at.
    QString out = text.left(size);
    // Half a character outside the basic plane would be stored as garbage.
    if (out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

QString text(const Value& v, int size) {
    return v.isNull() ? QString() : cut(v.toString().trimmed(), size);
}

Value textOrNull(const Value& v, int size) {
    const QString t = text(v, size);
    return t.isEmpty() ? Value() : Value(t);
}

bool flag(const Value& v) {
    return !v.isNull() && v.toBool();
}

Value idOrNull(const Value& v) {
    if (v.isNull() || !v.isNumeric() || v.toInt() <= 0)
        return Value();
    return Value(v.toInt());
}

Value date(const Value& v, const QString& what) {
    if (v.isNull() || v.isUnassigned())
        return Value();
    const DateTime d = v.toDateTime();
    if (!d.inRange())
        throw ServerFault(fault::dateOutOfRange(what));
    return Value(d.ms);
}

} // namespace ravel::server::arg
