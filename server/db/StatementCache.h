#pragma once

#include <QHash>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace ravel::server {

/// The idle prepared statements of one connection by their SQL text: a provider or check run again takes
/// its statement back instead of parsing and planning it anew (a header query with a score of joins costs
/// more to prepare than to run). A statement in use is out of the cache; one given back is reset and its
/// bindings cleared. Shared by the connection and the statements it lent, so a statement outliving its
/// connection's close is finalized rather than kept.
class StatementCache {
public:
    /// Idle statements kept at most; texts built per call (lists inlined) must not grow it without end.
    static constexpr int MaxIdle = 128;

    explicit StatementCache(sqlite3* db) : m_db(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    /// An idle statement of that text taken out of the cache, or nullptr.
    sqlite3_stmt* take(const QString& sql);
    /// A statement back from use: reset and kept, or finalized when the cache is full, closed, or already
    /// holds one of that text.
    void giveBack(const QString& sql, sqlite3_stmt* stmt);
    /// Finalizes every idle statement; later ones given back are finalized at once.
    void close();
    int idleCount() const { return static_cast<int>(m_idle.size()) + (m_last ? 1 : 0); }

private:
    void keep(const QString& sql, sqlite3_stmt* stmt);

    sqlite3* m_db;
    QHash<QString, sqlite3_stmt*> m_idle;
    // The statement given back right after it was asked for, out of m_idle: a handler run once per row of
    // a call takes it again by comparing its text, without hashing it twice a row.
    QString m_lastText;
    sqlite3_stmt* m_last = nullptr;
    // The text of the last take while no other use of the cache followed it: none is idle in m_idle then.
    const QChar* m_asked = nullptr;
    qsizetype m_askedSize = 0;
};

} // namespace ravel::server
