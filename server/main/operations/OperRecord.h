#pragma once

#include "server/main/service/access/Access.h"

#include <QString>
#include <optional>

namespace ravel::server {

class Database;
class Session;

/// What every write of an operation (its header, lines, extra data, budget lines) asks and does first:
/// the right of its kind, its state, the version this session read, and after the write a new version with
/// a history row.
class OperRecord {
public:
    /// Answers of the operation writes the client tells apart.
    static constexpr int Refused = -1; // no right for the kind, closed day for a new one, unknown kind
    static constexpr int Stale = -2;   // someone else saved the operation since this session read it
    static constexpr int Closed = -3;  // visaed, in a closed day, deleted or a pending revision

    struct Head {
        qint64 id = 0;
        qint64 business = 0;
        int kind = 0;
        qint64 moment = 0;
        qint64 ver = 0;
        bool visaed = false;
        bool deleted = false;
        bool revision = false;
    };

    /// What changing an operation or its lines needs: a right to write operations, in the operation's
    /// business (the right of its kind is mayWrite's, asked by the handler).
    static Access access(BusinessOf where);
    /// The words of a refusal (Refused, Stale, Closed) where a packet is refused with a text.
    static QString refusalText(int refusal);
    /// The server errors the writers of an operation and its lines share.
    [[noreturn]] static void noSuchOperation(qint64 id);
    [[noreturn]] static void businessUnchangeable();
    [[noreturn]] static void noWareLines();
    static QString noSuchMeasure(qint64 measure);

    static std::optional<Head> load(Database& db, qint64 id);
    /// The session user may create and change operations of the kind in the business (the kind's right;
    /// an unknown kind or one nobody creates: never).
    static bool mayWrite(Session& s, int kind, qint64 business);
    /// Refused, Closed, Stale or 0 when the session may change the operation now.
    static int writable(Session& s, const Head& head);
    /// The operation is one the session user sees (its business, and for a restricted user its objects).
    static bool sees(Session& s, qint64 id);

    /// Remembers the version this session has seen (read or written); rolled back with the transaction.
    static void recordSeen(Session& s, qint64 id, qint64 ver);
    /// After a provider read the operation id (its header): the version read is remembered, so that this
    /// session's next change of it must still find it. Nothing for no id or one the session does not see.
    static void recordRead(Session& s, const Value& id);
    /// The operation's header, extra data and budget lines as JSON: what a history row keeps of the state
    /// before its change. The lines that change keep their state before in op_OperHistLine (triggers).
    static QString snapshot(Database& db, qint64 id);
    /// snapshot() as one SQL expression over the operation whose id is `key` (a column), for a statement
    /// that takes the pictures of many operations at once.
    static QString snapshotSql(Database& db, const QString& key);
    /// The operation's whole picture now: snapshot with every line ("lines").
    static QString current(Database& db, qint64 id);
    /// The whole picture of the state before the change that made version ver, as current() gave it then;
    /// a null string where the history row keeps none (the creation) or there is no such row. Every reader
    /// of the history goes through it: rows keep only what their change touched.
    static QString picture(Database& db, qint64 id, qint64 ver);
    /// After a change: one more version, the history row, and the session's note of the new version.
    static void changed(Session& s, qint64 id, const QString& action, const QString& before);
    /// Before a change that needs no snapshot of its own: the history row of the state now and one more
    /// version (snapshot then changed).
    static void record(Session& s, qint64 id, const QString& action);
    /// record for every operation of a table of ids (its column id_Oper), in a few statements whatever their
    /// number: the history rows with the pictures before, one more version each, the session's note of it.
    /// The change itself goes into the same UPDATE (alsoSet: "column = ?, ..." with its arguments), so the
    /// tables kept by triggers are rebuilt once per operation. Table and columns are the caller's constants.
    static void recordMany(Session& s, const QString& idTable, const QString& action,
                           const QString& alsoSet = QString(), const QVector<Value>& alsoArgs = {});
    /// Writes a new operation's header row (op_Oper2) of the columns given, in their order; answers its id.
    static qint64 insertHeader(Database& db, const QStringList& columns, const QVector<Value>& values);
    /// After the creation: the history row of version 1.
    static void created(Session& s, qint64 id);
    /// created for every operation of a table of ids (its column id_Oper), in a few statements whatever their
    /// number. The table is the caller's constant.
    static void createdMany(Session& s, const QString& idTable);
    /// Before a write of the operation's lines: as record, unless the transaction the client holds has
    /// already created or changed the operation (its header saved first): one save, one history row.
    static void recordOnce(Session& s, qint64 id, const QString& action);
};

} // namespace ravel::server
