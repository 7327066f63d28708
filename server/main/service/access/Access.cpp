/*
 * Builds the declarations that say which rights, business and lock a method or packet needs;
 * nothing is checked here, as the session enforces them. Static factories start a BusinessOf or an
 * Access, and const modifiers such as orArg or withRef return a changed copy. Declarations can
 * therefore be chained in one expression, and a shared one is never altered by a later step. A
 * modifier's result must be used, or its change is lost.
 */
#include "server/main/service/access/Access.h"

namespace ravel::server {

namespace {

BusinessOf from(BusinessOf::Source source) {
    BusinessOf b;
    b.source = source;
    return b;
}

// A business read from a row of a table (by an argument's or parameter's id, or by a packet's stamp).
BusinessOf fromTable(BusinessOf::Source source, const QString& table, const QString& key,
                     const QString& column) {
    BusinessOf b = from(source);
    b.table = table;
    b.key = key;
    b.column = column;
    return b;
}

Access declaredAs(Lock lock) {
    Access a;
    // Every Access factory passes through here, so a default-constructed Access is the one that
    // stays undeclared.
    a.declared = true;
    a.lock = lock;
    return a;
}

Access declaredAs(Lock lock, std::initializer_list<int> funcs, BusinessOf where) {
    Access a = declaredAs(lock);
    a.funcs = funcs;
    a.business = std::move(where);
    return a;
}

} // namespace

BusinessOf BusinessOf::any() {
    // The default source is already Source::Any.
    return {};
}

BusinessOf BusinessOf::global() {
    return from(Source::Global);
}

BusinessOf BusinessOf::arg(int i) {
    BusinessOf b = from(Source::Arg);
    b.argIndex = i;
    return b;
}

BusinessOf BusinessOf::param(const QString& name) {
    BusinessOf b = from(Source::Param);
    b.paramName = name;
    return b;
}

BusinessOf BusinessOf::row(int argIndex, const QString& table, const QString& key, const QString& column) {
    BusinessOf b = fromTable(Source::Row, table, key, column);
    b.argIndex = argIndex;
    return b;
}

BusinessOf BusinessOf::paramRow(const QString& param, const QString& table, const QString& key,
                                const QString& column) {
    // Shares Source::Row with row(). The index -1 and the filled paramName are what tell that the
    // id comes from a parameter.
    BusinessOf b = row(-1, table, key, column);
    b.paramName = param;
    return b;
}

BusinessOf BusinessOf::stamp(const QString& field, const QString& table, const QString& key,
                             const QString& column) {
    BusinessOf b = fromTable(Source::Stamp, table, key, column);
    b.field = field;
    return b;
}

BusinessOf BusinessOf::rowField(const QString& field) {
    BusinessOf b = from(Source::Field);
    b.field = field;
    return b;
}

BusinessOf BusinessOf::computed(std::function<QVector<Value>(Session&, const QVector<Value>& args)> fn) {
    BusinessOf b = from(Source::Custom);
    b.custom = std::move(fn);
    return b;
}

BusinessOf BusinessOf::orArg(int j) const {
    // For example, row(0, ...).orArg(2) reads the business from the row named by argument 0, and
    // from argument 2 when that id is Null or not positive.
    BusinessOf b = *this;
    b.fallbackArg = j;
    return b;
}

BusinessOf BusinessOf::everyRow() const {
    BusinessOf b = *this;
    b.every = true;
    return b;
}

BusinessOf BusinessOf::orAnyWhenAbsent() const {
    BusinessOf b = *this;
    b.anyWhenAbsent = true;
    return b;
}

Access Access::read() {
    return declaredAs(Lock::Read);
}

Access Access::read(std::initializer_list<int> funcs, BusinessOf where) {
    return declaredAs(Lock::Read, funcs, std::move(where));
}

Access Access::unbracketed() {
    return declaredAs(Lock::None);
}

Access Access::held() {
    return declaredAs(Lock::Held);
}

Access Access::write(std::initializer_list<int> funcs, BusinessOf where) {
    return declaredAs(Lock::Write, funcs, std::move(where));
}

Access Access::own() {
    // Same lock as write(), but with no funcs, so any logged-in user passes and the handler must
    // limit the rows itself.
    return declaredAs(Lock::Write);
}

Access Access::refusedWith(const Value& v) const {
    Access a = *this;
    // The optional is set even when v is a Null Value, so Null can serve as the failure answer,
    // distinct from having none.
    a.refused = v;
    return a;
}

Access Access::withRef(int argIndex, const QString& table, const QString& key, const QString& label,
                       const QString& column, bool sameBusiness) const {
    Access a = *this;
    // The order follows IdRef's fields, where column comes before label, unlike the parameters
    // here. Both are strings, so a swap would still compile.
    a.refs.append({argIndex, QString(), table, key, column, label, sameBusiness});
    return a;
}

Access Access::withParamRef(const QString& param, const QString& table, const QString& key,
                            const QString& label, const QString& column, bool sameBusiness) const {
    Access a = withRef(-1, table, key, label, column, sameBusiness);
    // withRef has just appended its entry, so last() is that one; earlier refs keep their own
    // source. Its arg stays -1, as the id comes from the parameter.
    a.refs.last().param = param;
    return a;
}

} // namespace ravel::server
