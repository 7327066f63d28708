/*
 * Wraps one prepared SQLite statement from binding to reading. Parameters are bound, step() moves
 * to a row, and the column readers copy cells out of it, so they have a row to read only after
 * step() answered true and before the next step or reset. exec(), all() and scalar() drive that
 * cycle themselves, starting and ending with a reset. Failed binds and steps leave as DbError with
 * SQLite's primary code. On destruction the handle goes back to the cache that lent it, or is
 * finalized.
 */
#include "server/db/Statement.h"

#include "server/db/ConstraintText.h"
#include "server/db/DbError.h"
#include "server/db/StatementCache.h"

#include <QStringEncoder>
#include <QVarLengthArray>
#include <sqlite3.h>

namespace ravel::server {

// The move leaves the source's m_home empty, so its release() finalizes a null handle, which
// SQLite ignores.
Statement::Statement(Statement&& o) noexcept
    : m_db(o.m_db), m_stmt(o.m_stmt), m_home(std::move(o.m_home)), m_text(std::move(o.m_text)) {
    o.m_db = nullptr;
    o.m_stmt = nullptr;
}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        // The old handle must go home under its own m_text before both are overwritten.
        release();
        m_db = o.m_db;
        m_stmt = o.m_stmt;
        m_home = std::move(o.m_home);
        m_text = std::move(o.m_text);
        o.m_db = nullptr;
        o.m_stmt = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    release();
}

void Statement::release() {
    if (m_home)
        m_home->giveBack(m_text, m_stmt);
    else
        sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_home.reset();
}

void Statement::fail(int rc) const {
    // sqlite3_errmsg describes the connection's latest call, so it is read before any other;
    // without a connection only the code's general text is left.
    const char* msg = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
    // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, becomes SQLITE_CONSTRAINT,
    // 19.
    throw DbError(QString::fromUtf8(msg), rc & 0xff);
}

QString Statement::sql() const {
    return m_stmt ? QString::fromUtf8(sqlite3_sql(m_stmt)) : QString();
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(m_stmt);
}

int Statement::parameterIndex(const QString& name) const {
    if (name.isEmpty())
        return 0;
    const QChar first = name.at(0);
    if (first == u':' || first == u'@' || first == u'$')
        return sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
    // SQLite keeps the prefix as part of the name, so a bare id is looked up as :id.
    return sqlite3_bind_parameter_index(m_stmt, (QLatin1Char(':') + name).toUtf8().constData());
}

// SQLite refuses to bind on a statement stepped and not yet reset; that ends in fail().
void Statement::bind(int index, const Value& v) {
    int rc = SQLITE_OK;
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
        rc = sqlite3_bind_null(m_stmt, index);
        break;
    case Value::Kind::Boolean:
        rc = sqlite3_bind_int64(m_stmt, index, v.asBool() ? 1 : 0);
        break;
    case Value::Kind::Integer:
        rc = sqlite3_bind_int64(m_stmt, index, v.asInt());
        break;
    case Value::Kind::Float:
        rc = sqlite3_bind_double(m_stmt, index, v.asFloat());
        break;
    case Value::Kind::Currency:
        rc = sqlite3_bind_int64(m_stmt, index, v.asCurrency().units);
        break;
    case Value::Kind::DateTime:
        rc = sqlite3_bind_int64(m_stmt, index, v.asDateTime().ms);
        break;
    case Value::Kind::String: {
        // SQLite copies the text: written into a buffer on the stack, a short one costs no allocation.
        const QString& text = v.asString();
        // A UTF-16 unit takes at most 3 bytes in UTF-8 (a surrogate pair takes 4 for its two), so
        // the text fits; up to 170 units, 510 bytes, stay on the stack. An empty text still has a
        // non-null buffer and is bound as empty text, not NULL.
        QVarLengthArray<char, 512> utf8(text.size() * 3);
        QStringEncoder toUtf8(QStringEncoder::Utf8);
        const char* end = toUtf8.appendToBuffer(utf8.data(), text);
        rc = sqlite3_bind_text64(m_stmt, index, utf8.constData(),
                                 static_cast<sqlite3_uint64>(end - utf8.data()), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
        break;
    }
    case Value::Kind::Bytes: {
        const QByteArray& b = v.asBytes();
        // A zero-length blob stays a blob, not NULL.
        rc = b.isEmpty() ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                         : sqlite3_bind_blob64(m_stmt, index, b.constData(),
                                               static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindInt(int index, qint64 v) {
    if (const int rc = sqlite3_bind_int64(m_stmt, index, v); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindDouble(int index, double v) {
    if (const int rc = sqlite3_bind_double(m_stmt, index, v); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindNull(int index) {
    if (const int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindUtf8(int index, const char* text, qsizetype size) {
    // A text of no bytes is an empty text, not NULL: SQLite needs a pointer for it.
    const int rc = sqlite3_bind_text64(m_stmt, index, size > 0 ? text : "", static_cast<sqlite3_uint64>(size),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindBlob(int index, const char* data, qsizetype size) {
    // sqlite3_bind_blob64 would bind NULL for a null pointer, so zero bytes take the other call
    // whatever data is.
    const int rc = size == 0 ? sqlite3_bind_zeroblob(m_stmt, index, 0)
                             : sqlite3_bind_blob64(m_stmt, index, data, static_cast<sqlite3_uint64>(size),
                                                   SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bind(const QString& name, const Value& v) {
    const int index = parameterIndex(name);
    // Parameters count from 1, so 0 can only mean not found; the message carries the SQL to show
    // which statement lacks the name.
    if (index == 0)
        throw DbError(QStringLiteral("Unknown parameter %1 in: %2").arg(name, sql()), SQLITE_RANGE);
    bind(index, v);
}

void Statement::bindAll(const Row& values) {
    // Cell 0 goes to parameter 1. A row shorter than the parameter list leaves the rest as they
    // were bound before; a longer one throws at the first value without a parameter.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

void Statement::bindAll(std::initializer_list<Value> values) {
    int i = 1;
    for (const Value& v : values)
        bind(i++, v);
}

void Statement::clearBindings() {
    // Sets the parameters to NULL, which reset() does not do.
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error message belongs to the connection; reset clears the statement for another try.
    QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
    // A broken constraint reaches the user: in words, naming the reference or value.
    if ((rc & 0xff) == SQLITE_CONSTRAINT)
        msg = constraintText(m_db, m_stmt, msg);
    sqlite3_reset(m_stmt);
    throw DbError(msg, rc & 0xff);
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
}

int Statement::exec() {
    sqlite3_reset(m_stmt);
    // Rows the statement yields, as with RETURNING, are stepped over and dropped.
    while (step()) {
    }
    sqlite3_reset(m_stmt);
    // SQLite counts the last finished INSERT, UPDATE or DELETE of the connection, so after any
    // other statement this is still the earlier one's number.
    return sqlite3_changes(m_db);
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

Value Statement::column(int i) const {
    // The type is asked before the cell is read: a converting read leaves it undefined.
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return Value(static_cast<qint64>(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT: {
        // The text is fetched before its length, since fetching may convert the cell and change
        // the byte count.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return Value(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
        return Value(QByteArray(data, sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return Value();
    }
}

bool Statement::isNull(int i) const {
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

qint64 Statement::columnInt(int i) const {
    // SQLite converts instead of failing: NULL reads as 0 and the text 12abc as 12, so isNull() is
    // needed to tell NULL from zero.
    return sqlite3_column_int64(m_stmt, i);
}

double Statement::columnDouble(int i) const {
    return sqlite3_column_double(m_stmt, i);
}

QString Statement::columnText(int i) const {
    // A NULL cell gives a null pointer and no bytes, which becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i));
}

QByteArray Statement::columnBytes(int i) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, i));
}

void Statement::readRow(Row& out) const {
    const int n = sqlite3_column_count(m_stmt);
    out.resize(n);
    Value* cells = out.data();
    for (int i = 0; i < n; ++i)
        cells[i] = column(i);
}

Row Statement::row() const {
    Row r;
    readRow(r);
    return r;
}

QVector<Row> Statement::all() {
    sqlite3_reset(m_stmt);
    QVector<Row> rows;
    const int n = columnCount();
    // A failing step() resets the statement before it throws, so the rows read so far are lost but
    // it can be run again.
    while (step()) {
        Row r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r.emplace_back(column(i));
        rows.append(std::move(r));
    }
    sqlite3_reset(m_stmt);
    return rows;
}

Value Statement::scalar() {
    sqlite3_reset(m_stmt);
    Value v;
    if (step() && columnCount() > 0)
        v = column(0);
    // Stopping at the first row leaves the statement reading the database until this reset; v
    // already holds its own copy.
    sqlite3_reset(m_stmt);
    return v;
}

} // namespace ravel::server
