#include "server/db/Database.h"

#include "server/db/DbError.h"
#include "server/db/StatementCache.h"
#include "server/db/WalCheckpointer.h"
#include "server/db/WriteGate.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <sqlite3.h>
#include <utility>

namespace ravel::server {

namespace {

constexpr qint64 MsPerDay = 86400000;

// Commits of this process that changed the users (Database::usersEpoch).
std::atomic<quint64> usersEpochCounter{0};

Value valueOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Value(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Value(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return Value(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB:
        return Value(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return Value();
    }
}

void setResult(sqlite3_context* ctx, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
        sqlite3_result_null(ctx);
        break;
    case Value::Kind::Boolean:
        sqlite3_result_int64(ctx, v.asBool() ? 1 : 0);
        break;
    case Value::Kind::Integer:
        sqlite3_result_int64(ctx, v.asInt());
        break;
    case Value::Kind::Float:
        sqlite3_result_double(ctx, v.asFloat());
        break;
    case Value::Kind::Currency:
        sqlite3_result_int64(ctx, v.asCurrency().units);
        break;
    case Value::Kind::DateTime:
        sqlite3_result_int64(ctx, v.asDateTime().ms);
        break;
    case Value::Kind::String: {
        const QByteArray utf8 = v.asString().toUtf8();
        sqlite3_result_text64(ctx, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Value::Kind::Bytes:
        sqlite3_result_blob64(ctx, v.asBytes().constData(), static_cast<sqlite3_uint64>(v.asBytes().size()),
                              SQLITE_TRANSIENT);
        break;
    }
}

// SQLite's own UPPER() leaves Cyrillic alone; key columns and finders need the full Unicode fold.
void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray folded =
        QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).trimmed().toUpper().toUtf8();
    sqlite3_result_text64(ctx, folded.constData(), static_cast<sqlite3_uint64>(folded.size()),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}

void dayOfFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_INTEGER:
        // Floor, not truncation: moments before 1970 belong to the previous day.
        sqlite3_result_int64(ctx, DateTime{sqlite3_value_int64(argv[0])}.day());
        break;
    case SQLITE_FLOAT: {
        // Days of any double fit a 64-bit integer; a NaN has none.
        const double day = std::floor(sqlite3_value_double(argv[0]) / double(MsPerDay));
        if (std::isnan(day))
            sqlite3_result_null(ctx);
        else
            sqlite3_result_int64(ctx, static_cast<qint64>(std::clamp(day, -1.0e17, 1.0e17)));
        break;
    }
    default:
        sqlite3_result_null(ctx);
        break;
    }
}

void userFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* fn = static_cast<Database::Function*>(sqlite3_user_data(ctx));
    QVector<Value> args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args.append(valueOf(argv[i]));
    try {
        setResult(ctx, (*fn)(args));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// SQLite's memory statistics take one mutex, shared by every connection of the process, on each of its
// allocations (this build has no lookaside, so a statement allocates often): sessions would queue on it.
// Nothing reads the statistics. Effective only before SQLite's first use in the process.
void configureSqliteOnce() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

Database::~Database() {
    close();
}

void Database::open(const QString& path) {
    close();
    configureSqliteOnce();
    sqlite3* db = nullptr;
    // A connection is used by one thread at a time (its session's): no mutex around every call.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DbError(msg, rc & 0xff);
    }
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 1);
    // What a commit keeps of the temp schema stays; a rollback may take back what was kept (conservative:
    // everything is asked again).
    sqlite3_commit_hook(
        m_db,
        [](void* self) -> int {
            auto* d = static_cast<Database*>(self);
            d->m_keptTemp.unite(d->m_pendingTemp);
            d->m_pendingTemp.clear();
            if (d->m_writeListener)
                d->m_writeListener(nullptr);
            return 0;
        },
        this);
    sqlite3_rollback_hook(
        m_db,
        [](void* self) {
            auto* d = static_cast<Database*>(self);
            d->m_keptTemp.clear();
            d->m_pendingTemp.clear();
            d->m_usersWritten = false;
            if (d->m_writeListener)
                d->m_writeListener(nullptr);
            if (d->m_levelListener)
                d->m_levelListener(LevelEvent::RolledBack);
            // Also when SQLite rolls back by itself (a full disk) and no level of ours is ended.
            d->leaveGate();
        },
        this);
    // Watches every row written for the users' own table; the rest goes to the listener, if any.
    sqlite3_update_hook(
        m_db,
        [](void* self, int, const char*, const char* table, sqlite3_int64) {
            auto* d = static_cast<Database*>(self);
            if ((table[0] == 'U' || table[0] == 'u') && qstricmp(table, "Usr_User") == 0)
                d->m_usersWritten = true;
            if (d->m_writeListener)
                d->m_writeListener(table);
        },
        this);
    // Called after a commit that wrote the log, once others can read it: only then may the users' epoch
    // grow, or an answer read before the commit was visible would be kept under the new value.
    sqlite3_wal_hook(
        m_db,
        [](void* self, sqlite3* handle, const char* name, int pages) {
            auto* d = static_cast<Database*>(self);
            if (std::exchange(d->m_usersWritten, false))
                usersEpochCounter.fetch_add(1, std::memory_order_release);
            if (d->m_checkpointer)
                d->m_checkpointer->logGrew(pages);
            else if (pages >= WalCheckpointer::DefaultPages)
                sqlite3_wal_checkpoint_v2(handle, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            return SQLITE_OK;
        },
        this);
    try {
        setBusyTimeout(DefaultBusyTimeoutMs);
        // Temporary b-trees (a trigger's subquery, a statement's or savepoint's journal) in memory: with
        // temporary files a line written after its header in one transaction costs several times more.
        // Big sorts still spill to files.
        exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
                            "PRAGMA temp_store=MEMORY;"));
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        if (sqlite3_create_function_v2(m_db, "fold", 1, flags, nullptr, foldFunction, nullptr, nullptr,
                                       nullptr) != SQLITE_OK ||
            sqlite3_create_function_v2(m_db, "day_of", 1, flags, nullptr, dayOfFunction, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_errcode(m_db) & 0xff);
    } catch (...) {
        close();
        throw;
    }
}

void Database::close() {
    if (!m_db)
        return;
    if (m_statements) {
        m_statements->close();
        m_statements.reset();
    }
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    leaveGate();
    // A connection closed later (statements still alive) must not call back into this object.
    sqlite3_commit_hook(m_db, nullptr, nullptr);
    sqlite3_rollback_hook(m_db, nullptr, nullptr);
    sqlite3_wal_hook(m_db, nullptr, nullptr);
    sqlite3_update_hook(m_db, nullptr, nullptr);
    m_writeListener = nullptr;
    m_levelListener = nullptr;
    m_checkpointer = nullptr;
    m_usersWritten = false;
    // close_v2 waits for statements still alive elsewhere instead of failing.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_path.clear();
    m_sessionSavepoints.clear();
    m_savepointDepth = 0;
    m_schemaVersion = -1;
    m_schemaTexts.clear();
    m_columns.clear();
    m_keptTemp.clear();
    m_pendingTemp.clear();
    qDeleteAll(m_functions);
    m_functions.clear();
}

void Database::setWriteListener(WriteListener listener) {
    ensureOpen();
    m_writeListener = std::move(listener);
}

quint64 Database::usersEpoch() {
    return usersEpochCounter.load(std::memory_order_acquire);
}

void Database::setBusyTimeout(int ms) {
    ensureOpen();
    m_busyTimeoutMs = ms;
    sqlite3_busy_timeout(m_db, ms);
}

void Database::setCheckpointer(WalCheckpointer* checkpointer) {
    ensureOpen();
    if (inTransaction())
        throw DbError(QStringLiteral("The checkpointer changes only outside a transaction"));
    // Without one the connection's hook checkpoints itself, as SQLite's own would.
    m_checkpointer = checkpointer;
}

void Database::setWriteGate(WriteGate* gate) {
    if (inTransaction())
        throw DbError(QStringLiteral("The write gate changes only outside a transaction"));
    m_gate = gate;
}

bool Database::enterGate() {
    if (!m_gate)
        return false;
    // A turn adopted before the level: its level restores the time-out it shortened.
    if (m_inGate)
        return std::exchange(m_adoptedShortened, false);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point asked = Clock::now();
    if (!m_gate->enter(m_busyTimeoutMs))
        throw DbError::busy();
    m_inGate = true;
    // What the gate took of the time-out is not waited again for the lock (another process's, if any).
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
    if (waited <= 0)
        return false;
    sqlite3_busy_timeout(m_db, static_cast<int>(std::max<qint64>(1, m_busyTimeoutMs - waited)));
    return true;
}

void Database::adoptGateTurn(qint64 waitedMs) {
    if (!m_gate || inTransaction())
        throw DbError(QStringLiteral("A turn at the write gate is adopted only outside a transaction"));
    m_inGate = true;
    if (waitedMs <= 0)
        return;
    sqlite3_busy_timeout(m_db, static_cast<int>(std::max<qint64>(1, m_busyTimeoutMs - waitedMs)));
    m_adoptedShortened = true;
}

void Database::leaveGate() {
    if (std::exchange(m_adoptedShortened, false))
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    if (!m_inGate)
        return;
    m_inGate = false;
    m_gate->leave();
}

void Database::leaveGateIfEnded() {
    if (m_inGate && !inTransaction())
        leaveGate();
}

void Database::ensureOpen() const {
    if (!m_db)
        throw DbError(QStringLiteral("The database is not open"));
}

void Database::exec(const QString& sql) {
    ensureOpen();
    // A rollback to a savepoint may take back a temp table made after it.
    const bool rollsBack = sql.contains(QLatin1String("ROLLBACK"), Qt::CaseInsensitive);
    if (rollsBack)
        m_pendingTemp.clear();
    const bool wasIn = inTransaction();
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if ((rollsBack || (wasIn && !inTransaction())) && m_writeListener)
        m_writeListener(nullptr);
    leaveGateIfEnded();
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw DbError(msg, rc & 0xff);
    }
}

Statement Database::prepare(const QString& sql) {
    ensureOpen();
    if (!m_statements)
        m_statements = std::make_shared<StatementCache>(m_db);
    if (sqlite3_stmt* kept = m_statements->take(sql))
        return Statement(m_db, kept, m_statements, sql);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), rc & 0xff);
    }
    if (!stmt)
        throw DbError(QStringLiteral("Empty statement: %1").arg(sql));
    // Only a text that is one whole statement comes back by that text.
    const bool whole = QByteArray(tail).trimmed().isEmpty() || QByteArray(tail).trimmed() == ";";
    if (!whole)
        return Statement(m_db, stmt);
    return Statement(m_db, stmt, m_statements, sql);
}

int Database::execute(const QString& sql, std::initializer_list<Value> args) {
    Statement st = prepare(sql);
    st.bindAll(args);
    return st.exec();
}

Value Database::scalar(const QString& sql, std::initializer_list<Value> args) {
    Statement st = prepare(sql);
    st.bindAll(args);
    return st.scalar();
}

QVector<Row> Database::query(const QString& sql, std::initializer_list<Value> args) {
    Statement st = prepare(sql);
    st.bindAll(args);
    return st.all();
}

qint64 Database::lastInsertId() const {
    ensureOpen();
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const {
    ensureOpen();
    return sqlite3_changes(m_db);
}

bool Database::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

namespace {

// The statements control() runs, by their first words.
Database::LevelEvent levelEventOf(const QString& sql) {
    using E = Database::LevelEvent;
    if (sql.startsWith(QLatin1String("BEGIN")) || sql.startsWith(QLatin1String("SAVEPOINT")))
        return E::Opened;
    if (sql.startsWith(QLatin1String("RELEASE")))
        return E::Released;
    if (sql.startsWith(QLatin1String("ROLLBACK TO")))
        return E::RolledBackTo;
    if (sql.startsWith(QLatin1String("ROLLBACK")))
        return E::RolledBack;
    return E::Committed;
}

} // namespace

void Database::control(const QString& sql) {
    const bool wasIn = inTransaction();
    if (!wasIn)
        m_savepointDepth = 0;
    try {
        prepare(sql).exec();
        if (m_levelListener)
            m_levelListener(levelEventOf(sql));
    } catch (...) {
        leaveGateIfEnded();
        if (wasIn && !inTransaction() && m_writeListener)
            m_writeListener(nullptr);
        throw;
    }
    if (!inTransaction()) {
        m_savepointDepth = 0;
        leaveGateIfEnded();
        // A transaction that wrote nothing ends without SQLite's commit hook, and its snapshot with it.
        if (wasIn && m_writeListener)
            m_writeListener(nullptr);
    }
}

QString Database::openSavepoint() {
    const QString name = QStringLiteral("sp_%1").arg(m_savepointDepth + 1);
    control(QStringLiteral("SAVEPOINT ") + name);
    ++m_savepointDepth;
    return name;
}

namespace {

int savepointDepth(const QString& name) {
    return QStringView(name).mid(3).toInt();
}

} // namespace

void Database::releaseSavepoint(const QString& name) {
    control(QStringLiteral("RELEASE ") + name);
    m_savepointDepth = std::max(0, savepointDepth(name) - 1);
}

void Database::rollbackToSavepoint(const QString& name) {
    m_pendingTemp.clear();
    control(QStringLiteral("ROLLBACK TO ") + name);
    if (m_writeListener)
        m_writeListener(nullptr);
    releaseSavepoint(name);
}

QString Database::openLevel() {
    if (inTransaction())
        return openSavepoint();
    // IMMEDIATE takes the write lock now: a later upgrade could fail at once with a stale snapshot in WAL.
    const bool shortened = enterGate();
    try {
        control(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        if (shortened)
            sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
        leaveGateIfEnded();
        throw;
    }
    if (shortened)
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    return QString();
}

void Database::commitLevel(const QString& savepoint) {
    if (savepoint.isEmpty())
        control(QStringLiteral("COMMIT"));
    else
        releaseSavepoint(savepoint);
}

void Database::rollbackLevel(const QString& savepoint) {
    if (savepoint.isEmpty())
        control(QStringLiteral("ROLLBACK"));
    else
        rollbackToSavepoint(savepoint);
}

void Database::begin() {
    ensureOpen();
    // Stale levels after sqlite rolled back on its own.
    if (!inTransaction())
        m_sessionSavepoints.clear();
    m_sessionSavepoints.append(openLevel());
}

void Database::commit() {
    ensureOpen();
    if (m_sessionSavepoints.isEmpty())
        throw DbError(QStringLiteral("No transaction is active"));
    // A failed COMMIT keeps the level so that the client can still roll back.
    commitLevel(m_sessionSavepoints.last());
    m_sessionSavepoints.removeLast();
}

void Database::rollback() {
    ensureOpen();
    if (m_sessionSavepoints.isEmpty())
        throw DbError(QStringLiteral("No transaction is active"));
    const QString name = m_sessionSavepoints.takeLast();
    if (!inTransaction()) {
        m_sessionSavepoints.clear();
        return;
    }
    rollbackLevel(name);
}

void Database::rollbackAll() {
    m_sessionSavepoints.clear();
    m_savepointDepth = 0;
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    leaveGateIfEnded();
}

void Database::registerFunction(const QString& name, int argCount, Function fn, bool deterministic) {
    ensureOpen();
    auto* holder = new Function(std::move(fn));
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    const int rc = sqlite3_create_function_v2(m_db, name.toUtf8().constData(), argCount, flags, holder,
                                              userFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        delete holder;
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), rc & 0xff);
    }
    m_functions.append(holder);
}

bool Database::hasTable(const QString& name) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {name})
               .toInt() > 0;
}

void Database::ensureTempTable(const QString& name, const QString& columns) {
    if (m_keptTemp.contains(name))
        return;
    if (scalar(QStringLiteral("SELECT 1 FROM temp.sqlite_master WHERE type = 'table' AND name = ?"), {name})
            .isNull())
        exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(name, columns));
    if (inTransaction())
        m_pendingTemp.insert(name);
    else
        m_keptTemp.insert(name);
}

int Database::schemaVersion() {
    return static_cast<int>(scalar(QStringLiteral("PRAGMA schema_version")).toInt());
}

Database::SchemaPin::SchemaPin(Database& db) : m_db(db), m_outer(!db.m_schemaPinned) {
    if (!m_outer)
        return;
    m_db.m_schemaPinned = true;
    m_db.m_schemaReadInPin = false;
}

Database::SchemaPin::~SchemaPin() {
    if (m_outer)
        m_db.m_schemaPinned = false;
}

void Database::forgetOlderSchema() {
    if (m_schemaPinned && m_schemaReadInPin)
        return;
    const int version = schemaVersion();
    m_schemaReadInPin = m_schemaPinned;
    if (version == m_schemaVersion)
        return;
    m_schemaTexts.clear();
    m_columns.clear();
    m_schemaVersion = version;
}

QString Database::schemaText(const QString& key, const std::function<QString()>& build) {
    forgetOlderSchema();
    const auto it = m_schemaTexts.constFind(key);
    if (it != m_schemaTexts.cend())
        return it.value();
    const QString text = build();
    m_schemaTexts.insert(key, text);
    return text;
}

QStringList Database::columnsOf(const QString& table) {
    forgetOlderSchema();
    const auto it = m_columns.constFind(table);
    if (it != m_columns.cend())
        return it.value();
    QStringList columns;
    Statement info = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    info.bindAll({Value(table)});
    while (info.step())
        columns << info.column(0).toString();
    m_columns.insert(table, columns);
    return columns;
}

} // namespace ravel::server
