#pragma once

#include "common/Funcs.h"
#include "common/OperHeaderFields.h"
#include "common/OperKinds.h"
#include "common/SaveAnswer.h"
#include "platform/data/Value.h"
#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

#include <QString>
#include <cmath>
#include <initializer_list>

// Constants and helpers that several families share: defined once, since a unity batch compiles their
// sources as one.
namespace ravel::server {

/// The answer of a method that refuses or fails without a fault.
inline const Value Failed(-1);
inline const Value Refused(-1);
/// A catalog save refused for a name another object of the list already has.
inline const Value NameTaken(saveanswer::NameTaken);

/// The longest text of an operation's header fields (comment, contract, payment basis and assignment).
inline constexpr int TextLength = operheader::TextLength;
/// The longest text of an operation's extra data slot.
inline constexpr int ExtraTextLength = operheader::ExtraTextLength;

/// The most operations one id list may name: more is no refresh or buffer but a flood, and SQLite binds at
/// most 32766 values anyway.
inline constexpr int MaxListedOperations = 10000;

/// Quantities within a hair of each other are equal: they are floats summed over many lines.
inline constexpr double StockEpsilon = 1e-9;

/// The right that approves new catalog objects.
inline constexpr int ApprovalFunc = func::CatalogApproval;

/// The rights the catalog methods ask for. Function 10 guards the account, warehouse and manufacture trees
/// (their groups included) and the wares; the representative tree checks nothing on the client, so
/// counterparties, their groups and people take the rights that let a user work with counterparties.
inline constexpr std::initializer_list<int> CatalogFuncs{func::WaresArchiving};
inline constexpr std::initializer_list<int> CounterpartyFuncs{func::WareOps, func::FinanceOps,
                                                              func::Counterparties, func::Reservation};

/// A user limited by permits (isPPP) uses only the objects his groups' permits name.
inline bool isPPP(Session& s) {
    return s.db()
               .scalar(QStringLiteral("SELECT isPPP FROM Usr_User WHERE id_User = ?"), {s.userId()})
               .toInt() != 0;
}

/// SQL text with operation kinds by their names of common/OperKinds.h: each "{Ware}", "{Finance}" ...
/// becomes its number, so that no kind is spelt as a bare number and no client text reaches the SQL.
inline QString withKinds(QString sql) {
    static const std::pair<const char*, int> Kinds[] = {
        {"{Empty}", operkind::Empty},
        {"{Ware}", operkind::Ware},
        {"{Finance}", operkind::Finance},
        {"{Service}", operkind::Service},
        {"{Offset}", operkind::Offset},
        {"{WareOpening}", operkind::WareOpening},
        {"{FinanceOpening}", operkind::FinanceOpening},
        {"{ServiceOpening}", operkind::ServiceOpening},
        {"{Reservation}", operkind::Reservation},
        {"{RateDifference}", operkind::RateDifference},
    };
    for (const auto& [name, kind] : Kinds)
        sql.replace(QLatin1String(name), QString::number(kind));
    return sql;
}

/// A name as names are compared: trimmed, upper case.
inline QString folded(const QString& name) {
    return name.trimmed().toUpper();
}

/// The current time, as moments are stored.
inline qint64 now() {
    return DateTime::now().ms;
}

/// A sent date as stored milliseconds; Null for none; out of range a ServerFault naming what.
inline Value moment(const Value& v, const QString& what) {
    return arg::date(v, what);
}

/// Money kept in ten-thousandths, as sent.
inline Value money(qint64 m4) {
    return Value(static_cast<double>(m4) / 10000.0);
}

/// Money as kept: ten-thousandths; a Null (or unassigned) value stays as it is.
inline Value m4(const Value& v) {
    return v.isNull() ? v : Value(static_cast<qint64>(std::llround(v.toDouble() * 10000)));
}

/// A sent value that is a number (a flag counts as one).
inline bool isNumber(const Value& v) {
    return v.kind() == Value::Kind::Integer || v.kind() == Value::Kind::Float ||
           v.kind() == Value::Kind::Currency || v.kind() == Value::Kind::Boolean;
}

} // namespace ravel::server
