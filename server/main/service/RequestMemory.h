#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <set>

namespace ravel::server {

/// The memory every session's requests share while they are decoded and run. A request takes the most its
/// decoding may cost before it is decoded, gives back what it did not use, and returns the rest when its
/// answer is sent; one that finds no room waits, in arrival order, until there is or its time runs out.
class RequestMemory {
public:
    explicit RequestMemory(qint64 capacity) : m_capacity(capacity) {}
    RequestMemory(const RequestMemory&) = delete;
    RequestMemory& operator=(const RequestMemory&) = delete;

    qint64 capacity() const { return m_capacity; }
    /// False when `bytes` did not fit by the deadline (or never can).
    bool acquire(qint64 bytes, QDeadlineTimer deadline);
    void release(qint64 bytes);
    qint64 inUse() const;
    /// The most ever taken at once.
    qint64 peak() const;

    /// What one request holds; returned when it ends.
    class Hold {
    public:
        Hold() = default;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { shrinkTo(0); }
        /// Waits for `bytes` as acquire() does and holds them; false, holding nothing, when they never came.
        bool take(RequestMemory& pool, qint64 bytes, QDeadlineTimer deadline);
        /// Waits for `bytes` more of the same pool; false, holding what it held, when they never came.
        bool grow(RequestMemory& pool, qint64 bytes, QDeadlineTimer deadline);
        /// Gives back what is over `bytes`.
        void shrinkTo(qint64 bytes);
        qint64 held() const { return m_bytes; }

    private:
        RequestMemory* m_pool = nullptr;
        qint64 m_bytes = 0;
    };

private:
    const qint64 m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    qint64 m_inUse = 0;
    qint64 m_peak = 0;
    quint64 m_nextTicket = 0;
    std::set<quint64> m_waiting;
};

} // namespace ravel::server
