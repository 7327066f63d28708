#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel::server {

class Session;

/// What the writers of operations that come from files (imports, restores) share: values read with their
/// type checked, and the visa, which a file never decides: it stays only for a user who holds the kind's
/// visa right in the business, and then it is his.
class ImportedOper {
public:
    /// A positive whole id, Null for an empty value, 0 or below; a server error naming what otherwise.
    static Value id(const Value& v, const QString& what);
    /// A finite number or Null.
    static Value number(const Value& v, const QString& what);
    /// A date as stored (milliseconds) or Null; a float is an OLE date.
    static Value date(const Value& v, const QString& what);
    /// 0 or 1 (empty: 0).
    static int flag(const Value& v, const QString& what);

    /// The server errors of a value the file gets wrong.
    [[noreturn]] static void wrongField(const QString& what);
    [[noreturn]] static void wrongExtraSlot();
    [[noreturn]] static void noWare();
    [[noreturn]] static void measureNotOfWare(const QString& measure, const QString& ware);
    /// Called in a catch block: the error at hand again, its text led by the row it stopped at ("Строка 3
    /// отчёта не записана"), so that a batch failing after its first rows names the row, of the same kind.
    [[noreturn]] static void rethrowNamingRow(const QString& row);
    struct Visa {
        Value checkDate; // ms or Null
        Value checker;   // the session user or Null
    };
    static Visa visa(Session& s, qint64 business, int kind, bool typeIn, const Value& repr,
                     const Value& warehouse, const Value& sentDate);
};

} // namespace ravel::server
