#pragma once

#include "server/db/Database.h"

#include <QHash>
#include <optional>
#include <vector>

namespace ravel::server {

/// Numbers a session keeps from one request to the next, by id, whichever connection runs them: each
/// change is taken back with the transaction level it was made in (a savepoint's rollback, a whole
/// rollback, SQLite's own) and kept once the outermost level commits, as a TEMP row of a connection
/// would be. Told the levels of the connection its session has borrowed (onLevel).
class KeptMap {
public:
    std::optional<qint64> value(qint64 id) const;
    void set(qint64 id, qint64 value);
    void onLevel(Database::LevelEvent event);
    qsizetype size() const { return m_values.size(); }

private:
    struct Undo {
        qint64 id;
        std::optional<qint64> before;
    };
    void undoTo(size_t mark);

    QHash<qint64, qint64> m_values;
    std::vector<Undo> m_undo;    // changes made inside the open levels, oldest first
    std::vector<size_t> m_marks; // m_undo's size when each open level began
};

} // namespace ravel::server
