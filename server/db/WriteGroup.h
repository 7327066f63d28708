#pragma once

#include "server/db/ConnectionPool.h"

#include <QtGlobal>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace ravel::server {

class WriteGate;

/// Writes that follow one another at the write gate run in one transaction and share its commit: the first
/// opens it on the connection it borrowed with its turn, each runs in levels of its own inside it (one that
/// fails takes back only its own work) and hands the connection and the turn to the next writer in line
/// that may join; the last commits for all, and only then is each told whether its work was kept, so that
/// no answer leaves before its write is committed. The log is written and the lock taken once per group
/// instead of once per write. Used by the turn's holder.
class WriteGroup {
public:
    /// Told once the group has ended: null when its writes were committed, else why none was kept.
    using Outcome = std::function<void(const std::exception_ptr& failed)>;

    /// maxWrites: the most writes one transaction takes, so that the first one's answer waits for a few
    /// others only (1: none joins another's).
    WriteGroup(WriteGate& gate, int maxWrites);
    ~WriteGroup(); // none may be open
    WriteGroup(const WriteGroup&) = delete;
    WriteGroup& operator=(const WriteGroup&) = delete;

    bool joinable() const { return m_maxWrites > 1; }
    /// The open group's connection, inside its transaction, for the holder joining it. None when no group
    /// is open (mayOpen: the holder may open one), or when the open one cannot be joined: SQLite rolled it
    /// back under one of its writes, whose end has not told the group yet, and the turn went on.
    ConnectionPool::Lease join(bool* mayOpen);
    /// Opens a group: the transaction begins on the connection the holder borrowed with its turn.
    void begin(Database& db);
    /// The holder's write is done: the group keeps its connection until it ends and tells `outcome` then.
    void put(ConnectionPool::Lease lease, Outcome outcome);
    /// After put(): the turn goes to the next writer in line if it joins and the group has room; else the
    /// group commits (or rolls back what is left of it) and every writer in it is told.
    void next();

    /// The groups ended and the writes they took, so far (safe from any thread).
    struct Use {
        qint64 groups = 0;
        qint64 writes = 0;
    };
    Use use() const { return {m_groups.load(), m_writes.load()}; }

private:
    void finish();

    WriteGate& m_gate;
    const int m_maxWrites;
    // The holders follow one another through the gate's hand-over, except a holder given the turn when
    // SQLite rolled the group back under one of its writes: the mutex keeps that one out of the group.
    std::mutex m_mutex;
    ConnectionPool::Lease m_lease; // none while a write of the group runs on it
    bool m_open = false;
    std::exception_ptr m_failed; // the transaction ended under a write: nothing of the group is kept
    std::vector<Outcome> m_waiting;
    std::atomic<qint64> m_groups{0};
    std::atomic<qint64> m_writes{0};
};

} // namespace ravel::server
