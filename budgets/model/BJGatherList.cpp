/*
 * Compares ids alone, so adding an id again keeps its first name; removing a row out of range does
 * nothing.
 */
#include "budgets/model/BJGatherList.h"

#include <algorithm>

bool BJGatherList::add(qint64 id, const QString& name) {
    if (std::any_of(m_entries.cbegin(), m_entries.cend(), [id](const Entry& e) { return e.id == id; }))
        return false;
    m_entries.append({id, name});
    return true;
}

void BJGatherList::removeAt(int row) {
    if (row >= 0 && row < m_entries.size())
        m_entries.removeAt(row);
}
