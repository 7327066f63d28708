#pragma once

#include "platform/data/Error.h"
#include "platform/data/Value.h"

namespace ravel::server {

/// A request the server refuses outright (identity, grammar, unknown names); reaches the client as a server
/// error. Refusals the client expects are answers (-1, 0), not faults.
class ServerFault : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EServerError"); }
};

/// The texts of server errors and packet refusals that the service core and several families give.
namespace fault {

inline QString staleRow() {
    return QStringLiteral("Запись изменена или удалена другим пользователем");
}
/// The same with what the other session changed since the row was read: the captions of the fields (the
/// parent's when it moved the row).
inline QString staleRow(const QStringList& changedFields) {
    if (changedFields.isEmpty())
        return staleRow();
    return staleRow() +
           QStringLiteral(": %1 «%2»")
               .arg(changedFields.size() == 1 ? QStringLiteral("изменено") : QStringLiteral("изменены"),
                    changedFields.join(QStringLiteral("», «")));
}
inline QString staleRowDeleted() {
    return staleRow() + QStringLiteral(": запись удалена");
}
inline QString rowNotOfFields() {
    return QStringLiteral("Строка пакета не соответствует полям");
}
inline QString noOwner() {
    return QStringLiteral("Не указан владелец записи");
}
inline QString noBusiness() {
    return QStringLiteral("Не указан бизнес");
}
/// what: the row's kind as the user knows it ("Счет", "Склад" ...).
inline QString noSuchRow(const QString& what, qint64 id) {
    return QStringLiteral("%1 с кодом %2 не существует").arg(what).arg(id);
}
inline QString rowOfOtherBusiness(const QString& what, qint64 id) {
    return QStringLiteral("%1 с кодом %2 принадлежит другому бизнесу").arg(what).arg(id);
}

/// what: the argument, parameter or packet cell as the request names it (argument(), parameter(), cell()).
inline QString dateOutOfRange(const QString& what) {
    return QStringLiteral("Дата вне допустимого диапазона (%1): %2").arg(DateTime::rangeText(), what);
}
/// at counts from 1, as the client's parameters are listed.
inline QString argument(int at, const QString& method) {
    return QStringLiteral("аргумент %1 метода «%2»").arg(at).arg(method);
}
/// provider may be empty where a condition serves several.
inline QString parameter(const QString& name, const QString& provider = QString()) {
    return provider.isEmpty() ? QStringLiteral("параметр «%1»").arg(name)
                              : QStringLiteral("параметр «%1» провайдера «%2»").arg(name, provider);
}
/// row counts from 1.
inline QString cell(const QString& field, int row, const QString& provider) {
    return QStringLiteral("поле «%1» строки %2 пакета «%3»").arg(field).arg(row).arg(provider);
}

} // namespace fault

} // namespace ravel::server
