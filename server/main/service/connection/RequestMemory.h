#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace ravel::server {

/// Memory the sessions share: one pool for the frames being taken in, one for requests being decoded and run.
/// Small requests have a lane of their own: large claims may fill the pool only up to what the small lane's
/// reserve leaves, and small claims wait in a line of their own, so that a request of a few KiB never waits
/// behind the memory large ones hold or ask for. Within a lane claims are granted in arrival order; one that
/// finds no room waits until there is or its time runs out. Large decodings that claim as they go take
/// turns by age (beginDecode): only the eldest waits for memory, a younger one that finds none gives its
/// memory back and waits to be eldest, so that no two wait on each other.
class RequestMemory {
public:
    enum class Lane { Large, Small };

    /// `smallReserve`: what large claims always leave to small ones.
    explicit RequestMemory(qint64 capacity, qint64 smallReserve = 0)
        : m_capacity(capacity), m_reserve(qBound<qint64>(0, smallReserve, capacity)) {}
    RequestMemory(const RequestMemory&) = delete;
    RequestMemory& operator=(const RequestMemory&) = delete;

    qint64 capacity() const { return m_capacity; }
    /// The most large claims may hold together.
    qint64 largeCapacity() const { return m_capacity - m_reserve; }
    /// False when `bytes` did not fit by the deadline (or never can in its lane).
    bool acquire(qint64 bytes, QDeadlineTimer deadline, Lane lane = Lane::Large);
    void release(qint64 bytes, Lane lane = Lane::Large);
    qint64 inUse() const;
    /// The most ever taken at once.
    qint64 peak() const;
    /// Claims in line for room now, of both lanes.
    int waitingClaims() const;

    /// Called (outside the pool's lock, on the thread that gave the last claim back) each time the pool
    /// empties after it held `bytes` or more since it last did: a burst has ended. Set before the pool is used.
    void onBurstEnd(qint64 bytes, std::function<void()> action);

    /// A large decoding's place in line; endDecode() when it is done.
    quint64 beginDecode();
    void endDecode(quint64 turn);
    bool isEldestDecode(quint64 turn) const;
    /// False when the older decodings were not done by the deadline.
    bool waitToBeEldest(quint64 turn, QDeadlineTimer deadline);

    /// What one request holds; returned when it ends.
    class Hold {
    public:
        Hold() = default;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { shrinkTo(0); }
        /// Waits for `bytes` as acquire() does and holds them; false, holding nothing, when they never came.
        bool take(RequestMemory& pool, qint64 bytes, QDeadlineTimer deadline, Lane lane = Lane::Large);
        /// Waits for `bytes` more of the same pool and lane (the large one when it holds nothing); false,
        /// holding what it held, when they never came.
        bool grow(RequestMemory& pool, qint64 bytes, QDeadlineTimer deadline);
        /// Gives back what is over `bytes`.
        void shrinkTo(qint64 bytes);
        qint64 held() const { return m_bytes; }

    private:
        RequestMemory* m_pool = nullptr;
        Lane m_lane = Lane::Large;
        qint64 m_bytes = 0;
    };

private:
    bool eldestLocked(quint64 turn) const; // under m_mutex

    const qint64 m_capacity;
    const qint64 m_reserve;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    qint64 m_inUse = 0;
    qint64 m_largeInUse = 0;
    qint64 m_peak = 0;
    qint64 m_burstBytes = 0; // the most held since the pool was last empty
    qint64 m_burstFrom = 0;
    std::function<void()> m_burstEnd;
    quint64 m_nextTicket = 0;
    std::set<quint64> m_waiting[2]; // by lane
    quint64 m_nextDecode = 0;
    std::set<quint64> m_decoding;
};

} // namespace ravel::server
