#pragma once

#include <QString>
#include <QtGlobal>

class QObject;
class QTimer;

namespace ravel::server {

class Database;
class Session;
class WriteGate;

/// The transaction a session holds between "BeginTruns" and "CommitTrans"/"RollbackTrans". It holds the
/// turn to write from its begin to its end, so that it cannot keep it from the other sessions for long, it
/// is rolled back, every level of it, when left idle longer than the idle limit (no request of its session
/// has written in it, begun or ended a level: reads do not count), or once another session's write has
/// waited for it longer than its ceiling, however busy it is. Its levels stay owed: until the client has
/// ended each one ("RollbackTrans" acknowledges one; "CommitTrans" fails and ends one), every request of
/// the session fails with the message that says why, so the client never takes a later answer for the lost
/// work.
class HeldTransaction {
public:
    /// The timers live with the session, in its thread. The levels are those of the connection the
    /// session has borrowed, which it keeps while one is open. Without a gate there is no ceiling.
    HeldTransaction(Session& session, int idleLimitMs, int ceilingMs, const WriteGate* gate);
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
    /// After every request (the session's thread): a limit passed while it ran rolls the transaction back
    /// now; else, while a level is open, the idle limit is timed from now when the request worked in the
    /// transaction (`worked`: it wrote, began or ended a level) and the ceiling is watched.
    void requestDone(bool worked);
    /// Rolls every level back now, each owed as after the idle limit, the loss told by `reason` (a request
    /// that failed after writing in the transaction without a savepoint).
    void abandon(const QString& reason);

private:
    enum class Limit { Idle, Ceiling };
    /// A timer's end: the transaction is rolled back now, or once the running request is done.
    void limitReached(Limit limit);
    void expire(Limit limit);
    /// Looks whether a writer has waited past the ceiling, and when to look again.
    void watchCeiling();
    [[noreturn]] void failLost() const;

    // The session's connection now; none between requests outside a transaction.
    Database* connection() const;

    Session& m_session;
    int m_idleLimitMs;
    int m_ceilingMs;
    const WriteGate* m_gate;
    QTimer* m_timer;
    QTimer* m_ceilingTimer;
    bool m_idleDue = false;    // the idle limit passed while a request ran
    bool m_ceilingDue = false; // the ceiling passed while a request ran
    int m_owed = 0;
    QString m_lostReason;
    quint64 m_serial = 0;
};

} // namespace ravel::server
