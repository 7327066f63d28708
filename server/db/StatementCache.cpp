#include "server/db/StatementCache.h"

#include <sqlite3.h>
#include <utility>

namespace ravel::server {

StatementCache::~StatementCache() {
    close();
}

namespace {

bool sameText(const QString& a, const QString& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

} // namespace

sqlite3_stmt* StatementCache::take(const QString& sql) {
    m_asked = sql.constData();
    m_askedSize = sql.size();
    if (m_last && sameText(sql, m_lastText))
        return std::exchange(m_last, nullptr);
    const auto it = m_idle.find(sql);
    if (it == m_idle.end())
        return nullptr;
    sqlite3_stmt* stmt = it.value();
    m_idle.erase(it);
    return stmt;
}

void StatementCache::giveBack(const QString& sql, sqlite3_stmt* stmt) {
    // Only a give-back that follows its own take knows its text idle nowhere.
    const bool asked = m_asked == sql.constData() && m_askedSize == sql.size();
    m_asked = nullptr;
    if (!stmt)
        return;
    if (!m_db || idleCount() >= MaxIdle) {
        sqlite3_finalize(stmt);
        return;
    }
    // Reset ends the statement's read of the database; the error of its last step was reported then.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!asked) {
        if (m_last && sameText(sql, m_lastText))
            sqlite3_finalize(stmt);
        else
            keep(sql, stmt);
        return;
    }
    // The one before it goes among the others; no text is kept twice.
    if (m_last)
        keep(m_lastText, std::exchange(m_last, nullptr));
    m_lastText = sql;
    m_last = stmt;
}

void StatementCache::keep(const QString& sql, sqlite3_stmt* stmt) {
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
    sqlite3_finalize(std::exchange(m_last, nullptr));
    m_lastText.clear();
    m_db = nullptr;
}

} // namespace ravel::server
