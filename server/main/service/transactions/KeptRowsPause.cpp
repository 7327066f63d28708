#include "server/main/service/transactions/KeptRowsPause.h"

#include "server/db/Database.h"

namespace ravel::server {

KeptRowsPause::KeptRowsPause(Database& db) : m_db(db) {
    m_owner = m_db.execute(QStringLiteral("INSERT OR IGNORE INTO op_KeepPause (id) VALUES (1)")) == 1;
}

KeptRowsPause::~KeptRowsPause() {
    try {
        resume();
    } catch (...) {
        // The transaction that holds the pause rolls it back.
    }
}

void KeptRowsPause::resume() {
    if (!m_owner)
        return;
    m_owner = false;
    m_db.exec(QStringLiteral("DELETE FROM op_KeepPause"));
}

void KeptRowsPause::writeFor(qint64 first, qint64 last) {
    if (!m_owner)
        return;
    // What the triggers of every insert would have left, written once: the rows of each operation as the
    // views give them now, without the row that a kind with lines drops at its first line.
    m_db.execute(QStringLiteral("DELETE FROM op_ArcLine WHERE id_Oper BETWEEN ?1 AND ?2"), {first, last});
    m_db.execute(QStringLiteral("INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper IN "
                                "(SELECT id_Oper FROM op_Oper2 WHERE id_Oper BETWEEN ?1 AND ?2)"),
                 {first, last});
    // The kept ids have no affinity: a bare integer column beside them would not reach their index.
    m_db.execute(QStringLiteral("UPDATE op_ArcLine SET HasChild = (SELECT COUNT(*) FROM v_Op ch "
                                "WHERE ch.id_OperParent = op_ArcLine.id_Oper AND ch.Deleted = 0) "
                                "WHERE rowid IN (SELECT a.rowid FROM op_Oper2 o JOIN op_ArcLine a "
                                "ON a.id_Oper = +o.id_OperParent WHERE o.id_Oper BETWEEN ?1 AND ?2)"),
                 {first, last});
    m_db.execute(QStringLiteral("DELETE FROM op_OperExtRow WHERE id_Oper BETWEEN ?1 AND ?2"), {first, last});
    m_db.execute(
        QStringLiteral("INSERT INTO op_OperExtRow SELECT * FROM v_OperExt WHERE id_Oper BETWEEN ?1 AND ?2"),
        {first, last});
    resume();
}

} // namespace ravel::server
