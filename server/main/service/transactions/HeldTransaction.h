#pragma once

#include <QString>
#include <QtGlobal>

class QObject;
class QTimer;

namespace ravel::server {

class Database;
class Session;

/// The transaction a session holds between "BeginTruns" and "CommitTrans"/"RollbackTrans". One left idle
/// (no request from its session) longer than the limit is rolled back, every level of it, so that it cannot
/// keep the write lock from the other sessions. Its levels stay owed: until the client has ended each one
/// ("RollbackTrans" acknowledges one; "CommitTrans" fails and ends one), every request of the session fails
/// with the same message, so the client never takes a later answer for the lost work.
class HeldTransaction {
public:
    /// The idle timer lives with the session, in its thread. The levels are those of the connection the
    /// session has borrowed, which it keeps while one is open.
    HeldTransaction(Session& session, int idleLimitMs);
    HeldTransaction(const HeldTransaction&) = delete;
    HeldTransaction& operator=(const HeldTransaction&) = delete;

    /// Opens the first level (BEGIN IMMEDIATE) or a savepoint; throws while levels are owed.
    void begin();
    /// Ends the innermost level; throws ServerFault when none is open, or while levels are owed (then it
    /// ends one of those).
    void commit();
    /// Ends the innermost level: 1, or 0 when none is open (harmless: error paths call it blindly).
    int rollback();
    int depth() const;
    /// Tells the outermost levels apart: a new number at each outermost begin.
    quint64 serial() const { return m_serial; }

    /// Levels rolled back by the server that the client has not ended yet.
    int owedLevels() const { return m_owed; }
    /// Throws the server error that tells the client its transaction was lost, while levels are owed.
    void checkNotLost() const;
    /// After every request: times the idle limit from now while a level is open.
    void requestDone();
    /// Rolls every level back now, each owed as after the idle limit, the loss told by `reason` (a request
    /// that failed after writing in the transaction without a savepoint).
    void abandon(const QString& reason);

private:
    void expire();
    [[noreturn]] void failLost() const;

    // The session's connection now; none between requests outside a transaction.
    Database* connection() const;

    Session& m_session;
    int m_idleLimitMs;
    QTimer* m_timer;
    int m_owed = 0;
    QString m_lostReason; // empty: the idle limit
    quint64 m_serial = 0;
};

} // namespace ravel::server
