#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/Value.h"

#include <QString>
#include <QVector>
#include <initializer_list>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace ravel::server {

class Database;
class StatementCache;

/// One prepared statement; move-only, finalized on destruction (or, lent by its connection's cache, given
/// back to it).
/// Binding: Null/Unassigned -> NULL, Boolean -> 0/1, Currency -> units, DateTime -> ms, String -> UTF-8 text,
/// Bytes -> blob. Reading goes by the storage class of the cell (INTEGER -> Integer, REAL -> Float,
/// TEXT -> String, BLOB -> Bytes, NULL -> Null); callers that know a column's type convert themselves.
class Statement {
public:
    Statement() = default;
    Statement(Statement&& o) noexcept;
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool isValid() const { return m_stmt != nullptr; }
    QString sql() const;

    int parameterCount() const;
    /// 1-based index of ":name" (also accepts "@name", "$name", or a bare name meaning ":name"); 0 when
    /// absent.
    int parameterIndex(const QString& name) const;
    void bind(int index, const Value& v); // 1-based
    // The same bindings without a Value: a number, a float, NULL, UTF-8 text (copied) and bytes (copied; none
    // is a zero-length blob, not NULL).
    void bindInt(int index, qint64 v);
    void bindDouble(int index, double v);
    void bindNull(int index);
    void bindUtf8(int index, const char* text, qsizetype size);
    void bindBlob(int index, const char* data, qsizetype size);
    /// Throws DbError when the statement has no such parameter.
    void bind(const QString& name, const Value& v);
    void bind(const char* name, const Value& v) { bind(QString::fromLatin1(name), v); }
    /// Binds values to parameters 1..n.
    void bindAll(const Row& values);
    void bindAll(std::initializer_list<Value> values);
    void clearBindings();

    /// Advances to the next row; false when done. Throws DbError on failure (busy after the timeout too).
    bool step();
    /// Rewinds for another run; bindings stay.
    void reset();
    /// Runs to the end (writes); returns the database's changes() afterwards.
    int exec();

    int columnCount() const;
    QString columnName(int i) const;
    Value column(int i) const;
    bool isNull(int i) const;
    qint64 columnInt(int i) const;
    double columnDouble(int i) const;
    QString columnText(int i) const;
    QByteArray columnBytes(int i) const;
    /// The current row into out (resized to columnCount()); reusing one Row avoids allocations per row.
    void readRow(Row& out) const;
    Row row() const;

    /// Resets, then steps through every row; resets again at the end.
    QVector<Row> all();
    /// Resets, then answers the first column of the first row (Null when there is no row); resets again.
    Value scalar();

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<StatementCache> home = {}, QString text = {})
        : m_db(db), m_stmt(stmt), m_home(std::move(home)), m_text(std::move(text)) {}
    [[noreturn]] void fail(int rc) const;
    void release();

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    std::shared_ptr<StatementCache> m_home;
    QString m_text; // the text it is kept under in m_home
};

} // namespace ravel::server
