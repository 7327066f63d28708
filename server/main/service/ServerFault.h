#pragma once

#include "platform/data/Error.h"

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

} // namespace fault

} // namespace ravel::server
