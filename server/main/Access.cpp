/*
 * Builds the declarations that go with a service method: a BusinessOf says where the business of a
 * call is found, an Access says which lock and functions the call takes and holds such a
 * BusinessOf. Each starts from a static maker, and the const modifiers then copy it, change one
 * setting and return the copy. Calls can therefore be chained, and a declaration already in use
 * elsewhere is not altered by them.
 */
#include "server/main/Access.h"

namespace ravel::server {

BusinessOf BusinessOf::any() {
    return {};
}

BusinessOf BusinessOf::global() {
    BusinessOf b;
    b.source = Source::Global;
    return b;
}

BusinessOf BusinessOf::arg(int i) {
    BusinessOf b;
    b.source = Source::Arg;
    b.argIndex = i;
    return b;
}

BusinessOf BusinessOf::param(const QString& name) {
    BusinessOf b;
    b.source = Source::Param;
    b.paramName = name;
    return b;
}

BusinessOf BusinessOf::row(int argIndex, const QString& table, const QString& key, const QString& column) {
    BusinessOf b;
    b.source = Source::Row;
    b.argIndex = argIndex;
    b.table = table;
    b.key = key;
    b.column = column;
    return b;
}

BusinessOf BusinessOf::paramRow(const QString& param, const QString& table, const QString& key,
                                const QString& column) {
    // The source stays Row: -1 stands where an argument position would, and the parameter's name
    // is set instead, the same pairing that withParamRef uses.
    BusinessOf b = row(-1, table, key, column);
    b.paramName = param;
    return b;
}

BusinessOf BusinessOf::stamp(const QString& field, const QString& table, const QString& key,
                             const QString& column) {
    BusinessOf b;
    b.source = Source::Stamp;
    b.field = field;
    b.table = table;
    b.key = key;
    b.column = column;
    return b;
}

BusinessOf BusinessOf::rowField(const QString& field) {
    BusinessOf b;
    b.source = Source::Field;
    b.field = field;
    return b;
}

BusinessOf BusinessOf::computed(std::function<QVector<Value>(Session&, const QVector<Value>& args)> fn) {
    BusinessOf b;
    b.source = Source::Custom;
    b.custom = std::move(fn);
    return b;
}

BusinessOf BusinessOf::orArg(int j) const {
    // The source is kept, so arg(1).orArg(3) still has Source::Arg with argIndex 1 and merely
    // gains fallbackArg 3.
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
    Access a;
    a.declared = true;
    a.lock = Lock::Read;
    return a;
}

Access Access::read(std::initializer_list<int> funcs, BusinessOf where) {
    Access a = read();
    a.funcs = funcs;
    a.business = std::move(where);
    return a;
}

Access Access::unbracketed() {
    Access a;
    a.declared = true;
    a.lock = Lock::None;
    return a;
}

Access Access::held() {
    Access a;
    a.declared = true;
    a.lock = Lock::Held;
    return a;
}

Access Access::write(std::initializer_list<int> funcs, BusinessOf where) {
    Access a;
    a.declared = true;
    a.lock = Lock::Write;
    a.funcs = funcs;
    a.business = std::move(where);
    return a;
}

Access Access::own() {
    // Takes the same lock as write() but names neither functions nor a business, so the
    // declaration by itself states no right.
    Access a;
    a.declared = true;
    a.lock = Lock::Write;
    return a;
}

Access Access::refusedWith(const Value& v) const {
    Access a = *this;
    a.refused = v;
    return a;
}

Access Access::withRef(int argIndex, const QString& table, const QString& key, const QString& label,
                       const QString& column, bool sameBusiness) const {
    Access a = *this;
    // The empty string fills the parameter name, as the key is found by position here. Each call
    // appends, so several references keep the order in which they were chained.
    a.refs.append({argIndex, QString(), table, key, column, label, sameBusiness});
    return a;
}

Access Access::withParamRef(const QString& param, const QString& table, const QString& key,
                            const QString& label, const QString& column, bool sameBusiness) const {
    Access a = *this;
    a.refs.append({-1, param, table, key, column, label, sameBusiness});
    return a;
}

} // namespace ravel::server
