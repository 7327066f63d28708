#pragma once

#include "platform/data/Value.h"
#include "server/db/Statement.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <initializer_list>
#include <memory>

struct sqlite3;

namespace ravel::server {

class StatementCache;
class WalCheckpointer;
class WriteGate;

/// One sqlite3 connection (a session owns one). Opened in WAL mode with foreign keys on, a busy timeout of
/// 60 s and the SQL functions fold(text) (trimmed Unicode upper case) and day_of(ms) (floor(ms / 86400000)).
/// Every failure throws DbError with sqlite's message.
class Database {
public:
    static constexpr int DefaultBusyTimeoutMs = 60000;

    Database() = default;
    ~Database(); // rolls back what is still open, closes
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Opens or creates the file (":memory:" for a private in-memory database).
    void open(const QString& path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    /// How long a write waits for the write lock (its turn at the gate and then SQLite's lock together);
    /// past it the write fails with SQLITE_BUSY.
    void setBusyTimeout(int ms);
    /// The gate the connections of this process pass, in turn, before each outermost write level (none:
    /// only SQLite's busy handler orders the writers). The connection leaves it when that level ends, by
    /// commit, rollback, or SQLite's own rollback after a failure. Set while no transaction is open.
    void setWriteGate(WriteGate* gate);
    /// The thread that copies the log back into the file for the connections of this process (none: a
    /// commit that finds the log past SQLite's limit copies it itself, before its statement returns and so
    /// inside its turn at the gate). Set while no transaction is open.
    void setCheckpointer(WalCheckpointer* checkpointer);

    /// Runs a script of one or more statements without results.
    void exec(const QString& sql);
    /// Runs one transaction-control statement (BEGIN ..., COMMIT, ROLLBACK) from the connection's kept
    /// statements: a save opens and ends several levels, each parsed once per connection, not per use.
    void control(const QString& sql);
    /// A statement of the first SQL statement in the text; one of that text run before comes back from
    /// the connection's cache of idle statements.
    Statement prepare(const QString& sql);
    /// prepare + bind 1..n + run to the end; returns changes().
    int execute(const QString& sql, std::initializer_list<Value> args = {});
    /// prepare + bind 1..n + first column of the first row (Null when no row).
    Value scalar(const QString& sql, std::initializer_list<Value> args = {});
    QVector<Row> query(const QString& sql, std::initializer_list<Value> args = {});

    qint64 lastInsertId() const;
    int changes() const;
    /// True while any transaction (guard, session or plain BEGIN) is open on the connection.
    bool inTransaction() const;
    /// A table of that name exists (tables of subsystems not installed yet do not).
    bool hasTable(const QString& name);
    /// Creates the TEMP table (name and column list) unless the connection has it: a CREATE ... IF NOT
    /// EXISTS is parsed anew on every run. A table created inside a transaction goes with its rollback;
    /// the next call makes it again. One seen since a commit is known to stay: later calls ask nothing.
    void ensureTempTable(const QString& name, const QString& columns);

    /// The schema's version (PRAGMA schema_version): it changes with every change of a table of the file,
    /// made on any connection.
    int schemaVersion();
    /// While one lives, the schema's version is read once for schemaText and columnsOf, not on every use:
    /// a request's statements all run under the schema they began with (no request changes a table).
    class SchemaPin {
    public:
        explicit SchemaPin(Database& db);
        ~SchemaPin();
        SchemaPin(const SchemaPin&) = delete;
        SchemaPin& operator=(const SchemaPin&) = delete;

    private:
        Database& m_db;
        bool m_outer;
    };
    /// A text built from the schema (a statement listing the columns of tables), kept per connection under
    /// key until the schema changes: build runs once per schema version, not on every call.
    QString schemaText(const QString& key, const std::function<QString()>& build);
    /// The column names of a table as the schema has them now (read once per schema version).
    QStringList columnsOf(const QString& table);

    /// The session-held transaction ("BeginTruns"/"CommitTrans"/"RollbackTrans"): the first begin() starts
    /// BEGIN IMMEDIATE, each further one a savepoint; commit() and rollback() end the innermost level.
    void begin();
    void commit();
    void rollback();
    /// Rolls every open session level back (a dropped connection).
    void rollbackAll();
    int sessionDepth() const { return m_sessionSavepoints.size(); }

    /// A scalar SQL function of the connection; args arrive as Values by storage class.
    using Function = std::function<Value(const QVector<Value>& args)>;
    void registerFunction(const QString& name, int argCount, Function fn, bool deterministic = true);

    sqlite3* handle() const { return m_db; }

    /// Told the table of each row this connection inserts, updates or deletes (triggers' rows too), and
    /// told nullptr whenever a commit, a rollback or a rollback to a savepoint may have changed what the
    /// connection reads.
    using WriteListener = std::function<void(const char* table)>;
    void setWriteListener(WriteListener listener);
    /// Grows after each commit, by any connection of this process, that wrote a row of the users
    /// (Usr_User), once the commit can be read: what was read of the users at one value, outside a
    /// transaction, still stands while the value has not grown. Writes of another process are not counted.
    static quint64 usersEpoch();

    /// What became of a level of the transaction (opened and ended through control(), or rolled back by
    /// SQLite itself): what a session keeps beside the connection rolls back with it.
    enum class LevelEvent { Opened, Released, RolledBackTo, Committed, RolledBack };
    using LevelListener = std::function<void(LevelEvent)>;
    void setLevelListener(LevelListener listener) { m_levelListener = std::move(listener); }

    /// The caller has passed the write gate for this connection (before it borrowed it, so that writers
    /// waiting for their turn hold no connection): the next outermost level does not wait again, and
    /// its end, or rollbackAll(), gives the turn back; SQLite's lock is then waited for only what is left
    /// of the busy time-out after waitedMs. Only outside a transaction.
    void adoptGateTurn(qint64 waitedMs);
    /// The turn adopted and not yet given back.
    bool holdsGateTurn() const { return m_inGate; }

    /// A level of the transaction: BEGIN IMMEDIATE outside one (answers an empty name), else a savepoint
    /// named after its depth (levels end innermost first, so the name is unique among the open ones and its
    /// statements are kept). Used by Transaction and begin().
    QString openLevel();
    /// Ends a level openLevel() answered, keeping its changes (COMMIT or RELEASE).
    void commitLevel(const QString& savepoint);
    /// Ends it taking them back (ROLLBACK, or ROLLBACK TO and RELEASE).
    void rollbackLevel(const QString& savepoint);

private:
    QString openSavepoint();
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    void ensureOpen() const;
    // Passes the gate before BEGIN IMMEDIATE within the busy time-out, else throws DbError (SQLITE_BUSY);
    // true when the wait shortened SQLite's busy time-out to what is left of it.
    bool enterGate();
    // Gives the gate back once the outermost level has ended, however it ended.
    void leaveGateIfEnded();
    void leaveGate();
    // Drops the texts and column lists of a schema version that is not the file's any more.
    void forgetOlderSchema();

    sqlite3* m_db = nullptr;
    QString m_path;
    int m_busyTimeoutMs = DefaultBusyTimeoutMs;
    WriteGate* m_gate = nullptr;
    bool m_inGate = false;
    bool m_adoptedShortened = false; // an adopted turn shortened SQLite's busy time-out for its level
    // One entry per session level: empty for the outer BEGIN, else the savepoint's name.
    QVector<QString> m_sessionSavepoints;
    int m_savepointDepth = 0;
    QVector<Function*> m_functions;
    WriteListener m_writeListener;
    LevelListener m_levelListener;
    WalCheckpointer* m_checkpointer = nullptr;
    bool m_usersWritten = false; // in the open transaction, told to usersEpoch when it commits
    std::shared_ptr<StatementCache> m_statements;
    // Texts and column lists built from the schema of version m_schemaVersion.
    int m_schemaVersion = -1;
    QHash<QString, QString> m_schemaTexts;
    QHash<QString, QStringList> m_columns;
    bool m_schemaPinned = false;
    bool m_schemaReadInPin = false;
    // TEMP tables known to exist for the connection's life (seen at or since a commit), and those seen or
    // made in the open transaction, known once it commits; a rollback forgets both.
    QSet<QString> m_keptTemp;
    QSet<QString> m_pendingTemp;
};

} // namespace ravel::server
