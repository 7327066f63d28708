#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <condition_variable>
#include <list>
#include <mutex>

namespace ravel::server {

/// Turns at checking a password (a slow hash): a few at once, so that a flood of logins takes only part of
/// the processors, and given out fairly between addresses, so that one address's flood never holds another's
/// login behind it: a free turn goes to a waiter of the address that checks fewest now, of those the one
/// served longest ago (or never), its earliest waiter. No turn stays free while someone waits: an address
/// alone (an office behind one router) checks as many at once as there are turns, and another address's
/// login waits at most for the first of them to end. A worker waiting for its turn or checking lends its
/// place to the pool meanwhile, so that the logged-in sessions' requests keep every worker. Safe from any
/// thread.
class PasswordChecks {
public:
    explicit PasswordChecks(int slots);
    PasswordChecks(const PasswordChecks&) = delete;
    PasswordChecks& operator=(const PasswordChecks&) = delete;

    /// Holds a turn from its construction (it waits for one) to its end.
    class Turn {
    public:
        Turn(PasswordChecks& checks, const QByteArray& address);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        /// Its place in the order turns were given (1: the first), taken as the turn is decided: threads
        /// that get turns one after another may well run on in the other order.
        quint64 number() const { return m_number; }

    private:
        PasswordChecks& m_checks;
        QByteArray m_address;
        quint64 m_number = 0;
    };

    int slots() const { return m_slots; }
    /// Checks running now, and the most ever at once.
    int running() const;
    int peakRunning() const;
    /// Checks waiting for a turn now.
    int waiting() const;
    /// Turns given so far.
    quint64 given() const;

private:
    struct Waiter {
        QByteArray address;
    };
    using Line = std::list<Waiter>;
    quint64 enter(const QByteArray& address); // the turn's number
    void leave(const QByteArray& address);
    /// The waiter the next free turn goes to (under m_mutex).
    Line::const_iterator chosenLocked() const;

    const int m_slots;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    Line m_line;
    QHash<QByteArray, int> m_byAddress;       // checks running, by address
    QHash<QByteArray, quint64> m_lastServed;  // the last turn given, by address with checks or waiters
    quint64 m_turns = 0;
    int m_running = 0;
    int m_peak = 0;
};

} // namespace ravel::server
