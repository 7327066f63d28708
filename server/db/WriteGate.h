#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

namespace ravel::server {

/// The turn to write to one database file, shared by the connections of one process: a connection passes
/// it before it takes SQLite's write lock and leaves it when its transaction ends. Writers are let in one
/// at a time in the order they came, each woken when its turn comes, instead of polling the lock in
/// SQLite's busy handler, whose sleeps grow with every try and let a late writer overtake those waiting
/// longest. Safe from any thread.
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

private:
    struct Waiter {
        std::condition_variable woken;
        bool granted = false;
    };

    mutable std::mutex m_mutex;
    bool m_held = false;
    std::deque<Waiter*> m_queue;
};

} // namespace ravel::server
