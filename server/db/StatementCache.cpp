#include "server/db/StatementCache.h"

#include <sqlite3.h>

namespace ravel::server {

StatementCache::~StatementCache() {
    close();
}

sqlite3_stmt* StatementCache::take(const QString& sql) {
    const auto it = m_idle.find(sql);
    if (it == m_idle.end())
        return nullptr;
    sqlite3_stmt* stmt = it.value();
    m_idle.erase(it);
    return stmt;
}

void StatementCache::giveBack(const QString& sql, sqlite3_stmt* stmt) {
    if (!stmt)
        return;
    if (!m_db || m_idle.size() >= MaxIdle) {
        sqlite3_finalize(stmt);
        return;
    }
    // Reset ends the statement's read of the database; the error of its last step was reported then.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // One lookup: hashing a long text (a history picture's statement runs to kilobytes) costs as much as
    // running a short statement.
    sqlite3_stmt*& slot = m_idle[sql];
    if (slot)
        sqlite3_finalize(stmt);
    else
        slot = stmt;
}

void StatementCache::close() {
    for (sqlite3_stmt* stmt : std::as_const(m_idle))
        sqlite3_finalize(stmt);
    m_idle.clear();
    m_db = nullptr;
}

} // namespace ravel::server
