#include "server/main/service/connection/RequestMemory.h"

#include "server/db/WorkerPool.h"

#include <algorithm>

namespace ravel::server {

namespace {

// Waits for `ready` until the deadline; false when it passed first.
template <typename Ready>
bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, QDeadlineTimer deadline,
             Ready ready) {
    if (ready())
        return true;
    if (deadline.hasExpired())
        return false;
    // A worker waiting here lends its place to the other requests.
    const WorkerPool::Blocked blocked;
    if (!deadline.isForever())
        return cv.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), ready);
    cv.wait(lock, ready);
    return true;
}

} // namespace

bool RequestMemory::acquire(qint64 bytes, QDeadlineTimer deadline, Lane lane) {
    if (bytes <= 0)
        return true;
    const bool large = lane == Lane::Large;
    if (bytes > (large ? largeCapacity() : m_capacity))
        return false;
    std::unique_lock lock(m_mutex);
    // Tickets keep arrival order within a lane: a large request is not passed over forever by large ones
    // smaller than itself, and small ones never line up behind a large one.
    std::set<quint64>& line = m_waiting[large ? 0 : 1];
    const quint64 ticket = m_nextTicket++;
    line.insert(ticket);
    auto myTurn = [&] {
        return *line.begin() == ticket && m_inUse + bytes <= m_capacity &&
               (!large || m_largeInUse + bytes <= largeCapacity());
    };
    const bool got = waitFor(m_freed, lock, deadline, myTurn);
    line.erase(ticket);
    if (got) {
        m_inUse += bytes;
        if (large)
            m_largeInUse += bytes;
        m_peak = std::max(m_peak, m_inUse);
        m_burstBytes = std::max(m_burstBytes, m_inUse);
    }
    // The next in line may fit now, or may be first now that this one gave up.
    m_freed.notify_all();
    return got;
}

quint64 RequestMemory::beginDecode() {
    std::lock_guard lock(m_mutex);
    const quint64 turn = m_nextDecode++;
    m_decoding.insert(turn);
    return turn;
}

void RequestMemory::endDecode(quint64 turn) {
    {
        std::lock_guard lock(m_mutex);
        m_decoding.erase(turn);
    }
    m_freed.notify_all();
}

bool RequestMemory::eldestLocked(quint64 turn) const {
    return !m_decoding.empty() && *m_decoding.begin() == turn;
}

bool RequestMemory::isEldestDecode(quint64 turn) const {
    std::lock_guard lock(m_mutex);
    return eldestLocked(turn);
}

bool RequestMemory::waitToBeEldest(quint64 turn, QDeadlineTimer deadline) {
    std::unique_lock lock(m_mutex);
    return waitFor(m_freed, lock, deadline, [&] { return eldestLocked(turn); });
}

void RequestMemory::onBurstEnd(qint64 bytes, std::function<void()> action) {
    m_burstFrom = bytes;
    m_burstEnd = std::move(action);
}

void RequestMemory::release(qint64 bytes, Lane lane) {
    if (bytes <= 0)
        return;
    bool burstEnded = false;
    {
        std::lock_guard lock(m_mutex);
        m_inUse -= bytes;
        if (lane == Lane::Large)
            m_largeInUse -= bytes;
        if (m_inUse == 0) {
            burstEnded = m_burstEnd && m_burstBytes >= m_burstFrom;
            m_burstBytes = 0;
        }
    }
    m_freed.notify_all();
    if (burstEnded)
        m_burstEnd();
}

qint64 RequestMemory::inUse() const {
    std::lock_guard lock(m_mutex);
    return m_inUse;
}

qint64 RequestMemory::peak() const {
    std::lock_guard lock(m_mutex);
    return m_peak;
}

int RequestMemory::waitingClaims() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_waiting[0].size() + m_waiting[1].size());
}

bool RequestMemory::Hold::take(RequestMemory& pool, qint64 bytes, QDeadlineTimer deadline, Lane lane) {
    shrinkTo(0);
    m_pool = nullptr;
    m_lane = lane;
    return grow(pool, bytes, deadline);
}

bool RequestMemory::Hold::grow(RequestMemory& pool, qint64 bytes, QDeadlineTimer deadline) {
    if (m_pool && m_pool != &pool)
        return false;
    if (!pool.acquire(bytes, deadline, m_lane))
        return false;
    m_pool = &pool;
    m_bytes += std::max<qint64>(bytes, 0);
    return true;
}

void RequestMemory::Hold::shrinkTo(qint64 bytes) {
    if (!m_pool || bytes >= m_bytes)
        return;
    m_pool->release(m_bytes - std::max<qint64>(bytes, 0), m_lane);
    m_bytes = std::max<qint64>(bytes, 0);
    if (m_bytes == 0) {
        // Empty, it belongs to no pool or lane: a later grow() claims as a large request.
        m_pool = nullptr;
        m_lane = Lane::Large;
    }
}

} // namespace ravel::server
