#include "server/main/archive/ImportedOper.h"

#include "common/OperRights.h"
#include "server/db/DbError.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/access/RightsCheck.h"
#include "server/main/service/connection/Session.h"

#include <cmath>

namespace ravel::server {

namespace {

bool empty(const Value& v) {
    return v.isNull() || v.isUnassigned();
}

} // namespace

void ImportedOper::wrongField(const QString& what) {
    throw ServerFault(QStringLiteral("Неверное значение поля %1").arg(what));
}

void ImportedOper::wrongExtraSlot() {
    throw ServerFault(QStringLiteral("Неверный номер дополнительного поля"));
}

void ImportedOper::noWare() {
    throw ServerFault(QStringLiteral("Не указан товар строки"));
}

void ImportedOper::measureNotOfWare(const QString& measure, const QString& ware) {
    throw ServerFault(QStringLiteral("Единица измерения «%1» не подходит товару «%2»").arg(measure, ware));
}

void ImportedOper::rethrowNamingRow(const QString& row) {
    try {
        throw;
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("%1: %2").arg(row, e.message()), e.code());
    } catch (const ServerFault& e) {
        throw ServerFault(QStringLiteral("%1: %2").arg(row, e.message()));
    }
}

Value ImportedOper::id(const Value& v, const QString& what) {
    if (empty(v))
        return Value();
    if (!isNumber(v))
        ImportedOper::wrongField(what);
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15)
        ImportedOper::wrongField(what);
    return d <= 0 ? Value() : Value(static_cast<qint64>(d));
}

Value ImportedOper::number(const Value& v, const QString& what) {
    if (empty(v))
        return Value();
    if (!isNumber(v) || !std::isfinite(v.toDouble()) || std::fabs(v.toDouble()) > 9e14)
        ImportedOper::wrongField(what);
    return Value(v.toDouble());
}

Value ImportedOper::date(const Value& v, const QString& what) {
    if (empty(v))
        return Value();
    if (v.kind() == Value::Kind::DateTime || v.kind() == Value::Kind::Float)
        return arg::date(v, QStringLiteral("поле «%1»").arg(what));
    ImportedOper::wrongField(what);
}

int ImportedOper::flag(const Value& v, const QString& what) {
    if (empty(v))
        return 0;
    if (!isNumber(v))
        ImportedOper::wrongField(what);
    return v.toDouble() != 0 ? 1 : 0;
}

ImportedOper::Visa ImportedOper::visa(Session& s, qint64 business, int kind, bool typeIn, const Value& repr,
                                      const Value& warehouse, const Value& sentDate) {
    if (sentDate.isNull())
        return {};
    const int right = opright::visaOperFunc(kind, typeIn, !repr.isNull(), !warehouse.isNull());
    if (right == 0 || !RightsCheck::holds(s.db(), s.userId(), right, Value(business)))
        return {};
    return {sentDate, Value(s.userId())};
}

} // namespace ravel::server
