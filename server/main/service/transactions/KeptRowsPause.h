#pragma once

#include <QtGlobal>

namespace ravel::server {

class Database;

/// Pauses the insert triggers that keep the archive rows (op_ArcLine, op_OperExtRow) for a writer that
/// creates many operations in one transaction, which then writes those rows for the whole set at once
/// (writeFor): the same rows the triggers give, the views read once per set. The pause is a row inserted
/// in the writer's transaction (migration 0031), gone with its rollback, so no other connection sees it.
/// While paused the writer only inserts operations, lines and extra values, and reads no kept row.
class KeptRowsPause {
public:
    explicit KeptRowsPause(Database& db);
    ~KeptRowsPause(); // resumes without writing rows: the transaction is being rolled back
    KeptRowsPause(const KeptRowsPause&) = delete;
    KeptRowsPause& operator=(const KeptRowsPause&) = delete;

    /// Writes the kept rows of the operations with ids from first to last (the new ones: a range, which
    /// SQLite reads by index through both views), their parents' count of children, and resumes the
    /// triggers.
    void writeFor(qint64 first, qint64 last);

private:
    void resume();

    Database& m_db;
    bool m_owner = false; // an enclosing pause writes the rows itself
};

} // namespace ravel::server
