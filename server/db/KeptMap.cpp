/*
 * Keeps the current numbers in a hash and, while a level is open, a log of what each change
 * replaced. m_marks holds the log's length at each opening: a rollback undoes back to a mark,
 * while a release drops only the mark, leaving inner changes to the level around it.
 */
#include "server/db/KeptMap.h"

namespace ravel::server {

std::optional<qint64> KeptMap::value(qint64 id) const {
    const auto it = m_values.constFind(id);
    if (it == m_values.cend())
        return std::nullopt;
    return it.value();
}

void KeptMap::set(qint64 id, qint64 value) {
    // With no level open there is nothing to go back to. The old value is read before the insert
    // overwrites it.
    if (!m_marks.empty())
        m_undo.push_back({id, this->value(id)});
    m_values.insert(id, value);
}

void KeptMap::undoTo(size_t mark) {
    // Newest first, so an id set from 5 to 7 to 9 goes back to 7, then 5.
    while (m_undo.size() > mark) {
        const Undo& u = m_undo.back();
        if (u.before)
            m_values.insert(u.id, *u.before);
        else
            m_values.remove(u.id);
        m_undo.pop_back();
    }
}

void KeptMap::onLevel(Database::LevelEvent event) {
    using E = Database::LevelEvent;
    switch (event) {
    case E::Opened:
        m_marks.push_back(m_undo.size());
        break;
    case E::Released:
        if (!m_marks.empty())
            m_marks.pop_back();
        if (m_marks.empty())
            m_undo.clear();
        break;
    case E::RolledBackTo:
        // The savepoint stays open until its release.
        if (!m_marks.empty())
            undoTo(m_marks.back());
        break;
    case E::Committed:
        m_marks.clear();
        m_undo.clear();
        break;
    case E::RolledBack:
        // Told twice for one rollback (the statement and SQLite's hook): the second finds nothing open.
        if (!m_marks.empty())
            undoTo(m_marks.front());
        m_marks.clear();
        m_undo.clear();
        break;
    }
}

} // namespace ravel::server
