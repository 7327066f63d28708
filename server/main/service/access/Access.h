#pragma once

#include "platform/data/Value.h"

#include <QString>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <optional>

namespace ravel::server {

class Session;

/// Where the business a right is checked in comes from. The session resolves it from the request before the
/// handler runs, so a handler never forgets the check.
struct BusinessOf {
    enum class Source {
        Any,      // the right in any business
        Global,   // the right granted without a business (-1)
        Arg,      // an argument is a business id
        Param,    // an "@" parameter is a business id
        Row,      // an argument (or parameter) names a row; its business column counts
        Stamp,    // packets: each row's stamp names a parent row; its business column counts
        Field,    // packets: each row's field is a business id
        Custom,   // computed by the family (rare: say why where it is used)
    };
    Source source = Source::Any;
    int argIndex = -1;      // Arg, Row (when paramName is empty)
    QString paramName;      // Param, Row
    QString table;          // Row, Stamp: the row's table (a constant, never client text)
    QString key;            // its key column
    QString column;         // its business column
    QString field;          // Stamp: the packet's stamp field; Field: the business field
    bool every = false;     // Row: a shared object with several rows: the right is needed in each
    int fallbackArg = -1;   // Row: for a new row (id Null or <= 0) this argument is the business
    bool anyWhenAbsent = false; // Param: Null or the all-businesses id asks for the right in any business
    std::function<QVector<Value>(Session&, const QVector<Value>& args)> custom;

    static BusinessOf any();
    static BusinessOf global();
    static BusinessOf arg(int i);
    static BusinessOf param(const QString& name);
    static BusinessOf row(int argIndex, const QString& table, const QString& key,
                          const QString& column = QStringLiteral("id_business"));
    static BusinessOf paramRow(const QString& param, const QString& table, const QString& key,
                               const QString& column = QStringLiteral("id_business"));
    static BusinessOf stamp(const QString& field, const QString& table, const QString& key,
                            const QString& column = QStringLiteral("id_business"));
    static BusinessOf rowField(const QString& field);
    static BusinessOf computed(std::function<QVector<Value>(Session&, const QVector<Value>& args)> fn);
    /// Row: a new row's business is argument j.
    BusinessOf orArg(int j) const;
    /// Row: the object belongs to every business its rows name.
    BusinessOf everyRow() const;
    /// Param: a request for every business (Null or the all-businesses id) needs the right in some business;
    /// the handler then keeps to the businesses where the user holds it.
    BusinessOf orAnyWhenAbsent() const;
};

/// An id the client sends that the session checks before the handler: it names an existing row, in a business
/// the user sees and, when sameBusiness, in the business the right was checked in (shared rows, whose business
/// column is Null, pass). Null and ids <= 0 (the special values) are left to the handler.
struct IdRef {
    int arg = -1;
    QString param;
    QString table;
    QString key;
    QString column;        // business column; empty when the table has none
    QString label;         // what the row is, for messages ("Валюта")
    bool sameBusiness = false;
};

/// How a method or change packet touches the database.
enum class Lock {
    None,  // no bracket: the login, whose hashing must hold no lock
    Read,  // a read snapshot, never the write lock
    Write, // all-or-nothing under the write lock
    Held,  // no bracket: begins or ends the session's held transaction (callable after the server lost it)
};

/// What a method or change packet needs of the session user. Every method and packet provider declares it;
/// the session enforces it before the handler runs.
struct Access {
    bool declared = false;
    Lock lock = Lock::Write;
    QVector<int> funcs;               // any one of them; empty: any logged-in user (rows are the handler's)
    BusinessOf business;
    std::optional<Value> refused;     // the method's failure answer; none: a server error naming the reason
    QVector<IdRef> refs;

    /// Reads whose rows the handler's SQL limits to what the user sees.
    static Access read();
    /// Reads that also need one of funcs in the business given by where (a provider's rows, say).
    static Access read(std::initializer_list<int> funcs, BusinessOf where);
    /// No bracket at all (see Lock::None).
    static Access unbracketed();
    /// The held transaction's own methods (see Lock::Held).
    static Access held();
    /// Writes needing one of funcs in the business given by where.
    static Access write(std::initializer_list<int> funcs, BusinessOf where = BusinessOf::any());
    /// Writes of the user's own rows (his buffers, messages): no function right; the handler keeps to his rows.
    static Access own();

    Access refusedWith(const Value& v) const;
    Access withRef(int argIndex, const QString& table, const QString& key, const QString& label,
                   const QString& column = QString(), bool sameBusiness = false) const;
    Access withParamRef(const QString& param, const QString& table, const QString& key, const QString& label,
                        const QString& column = QString(), bool sameBusiness = false) const;
};

} // namespace ravel::server
