#pragma once

#include <QtGlobal>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace ravel::server {

/// The turn to write to one database file, shared by the connections of one process: a connection passes
/// it before it takes SQLite's write lock and leaves it when its transaction ends. Writers are let in one
/// at a time in the order they came, each woken when its turn comes, instead of polling the lock in
/// SQLite's busy handler, whose sleeps grow with every try and let a late writer overtake those waiting
/// longest. A writer may wait in a thread (enter) or hold a ticket that calls it back when its turn comes
/// (enterOrQueue), keeping no thread meanwhile; both wait in one line. Safe from any thread.
class WriteGate {
public:
    WriteGate() = default;
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    /// Waits until every writer that came before has left; false when timeoutMs passed first (0: only
    /// when nobody holds the turn or waits for it), and then the caller holds nothing.
    bool enter(int timeoutMs);
    /// Gives the turn to the writer that has waited longest.
    void leave();
    /// Writers waiting for their turn now.
    int waiting() const;
    /// How long the writer first in line has waited for the holder of the turn now (counted from the turn
    /// given, when it came after the writer asked); 0 when nobody waits.
    qint64 waitedOnHolderMs() const;
    /// The turns given so far and the time they held the gate, from each turn given to its leave.
    struct Use {
        qint64 turns = 0;
        qint64 heldNs = 0;
    };
    Use use() const;

    /// A place in the line that keeps no thread waiting; it must outlive its wait.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;

    private:
        friend class WriteGate;
        std::function<void()> m_onTurn;
        bool m_joins = false;
    };
    /// True: the turn is the caller's now. False: the ticket waits in line, and onTurn is called, on the
    /// thread that gives the turn over and outside the gate's lock, once the turn is the ticket holder's.
    /// `joins`: the writer may run inside the transaction of the holder before it (passWithin).
    bool enterOrQueue(Ticket& ticket, std::function<void()> onTurn, bool joins = false);
    /// The holder, its transaction still open, hands the turn to the writer next in line if that one joins
    /// it: true when handed (its onTurn called as by leave(), a turn of its own in use()); false, the line
    /// unchanged, when nobody waits or the next one does not join.
    bool passWithin();
    /// Takes a waiting ticket out of the line (a time-out): false when its turn has come already (its
    /// onTurn was or is being called, and the turn must be left as usual) or it was not waiting.
    bool withdraw(Ticket& ticket);

private:
    struct Waiter {
        std::condition_variable* woken = nullptr; // a thread in enter()
        bool* granted = nullptr;
        Ticket* ticket = nullptr; // or a ticket
        std::chrono::steady_clock::time_point asked;
    };

    /// Under the lock: the turn given now, and the last one counted as left.
    void grant();
    void countLeave();

    mutable std::mutex m_mutex;
    bool m_held = false;
    std::chrono::steady_clock::time_point m_grantedAt;
    Use m_use;
    std::deque<Waiter> m_queue;
};

} // namespace ravel::server
