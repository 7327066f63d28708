/*
 * Lends database connections under one mutex, with the counters of lent and parked ones deciding
 * whether another may start working. borrow() takes a connection at once or queues a Waiter that
 * lives on its own stack. Giving back and parking both end in serveWaiters(), which serves the
 * head of that queue. takeIdle(), openOne() and serveWaiters() expect the mutex to be held.
 */
#include "server/db/ConnectionPool.h"

#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/WorkerPool.h"

#include <QThread>
#include <algorithm>
#include <chrono>
#include <utility>

namespace ravel::server {

int ConnectionPool::defaultSize() {
    return std::max(2, QThread::idealThreadCount());
}

ConnectionPool::ConnectionPool(Settings settings)
    : m_settings(std::move(settings)), m_size(m_settings.size > 0 ? m_settings.size : defaultSize()) {}

ConnectionPool::~ConnectionPool() = default;

ConnectionPool::Lease::Lease(Lease&& other) noexcept
    : m_pool(other.m_pool), m_db(other.m_db), m_parked(other.m_parked) {
    other.m_pool = nullptr;
    other.m_db = nullptr;
    other.m_parked = false;
}

ConnectionPool::Lease& ConnectionPool::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        reset();
        std::swap(m_pool, other.m_pool);
        std::swap(m_db, other.m_db);
        std::swap(m_parked, other.m_parked);
    }
    return *this;
}

void ConnectionPool::Lease::reset() {
    if (!m_db)
        return;
    Database* db = m_db;
    // Cleared before the call, so a second reset() does nothing. The parked flag goes along, so
    // both counters fall under one lock.
    m_db = nullptr;
    m_pool->giveBack(db, std::exchange(m_parked, false));
}

void ConnectionPool::Lease::park() {
    if (m_db && !m_parked) {
        m_parked = true;
        m_pool->setParked(true);
    }
}

void ConnectionPool::Lease::unpark() {
    if (m_db && m_parked) {
        m_parked = false;
        // Does not wait for a free place: with size 2, three lent and one parked, this makes 3
        // work, and two must come back before a waiter is served.
        m_pool->setParked(false);
    }
}

Database* ConnectionPool::openOne() {
    auto db = std::make_unique<Database>();
    // Comes first, because it sets a default time-out of its own and the time-out and checkpointer
    // setters throw on a closed database. If a step throws, the unique_ptr closes the connection.
    db->open(m_settings.path);
    if (m_settings.busyTimeoutMs > 0)
        db->setBusyTimeout(m_settings.busyTimeoutMs);
    db->setWriteGate(m_settings.gate);
    db->setCheckpointer(m_settings.checkpointer);
    m_all.push_back(std::move(db));
    return m_all.back().get();
}

Database* ConnectionPool::takeIdle() {
    if (m_idle.empty())
        // Opened under the mutex: it happens a few times in the server's life.
        return openOne();
    // The one given back last: its pages and statements are the warmest.
    Database* db = m_idle.back();
    m_idle.pop_back();
    return db;
}

void ConnectionPool::serveWaiters() {
    while (!m_waiting.empty() && working() < m_size) {
        Database* db = nullptr;
        try {
            db = takeIdle();
        } catch (const std::exception& e) {
            // The waiters go on waiting for one given back, or until their time is up.
            qWarning("connection pool: a connection could not be opened: %s", e.what());
            return;
        }
        // Handed over, not put back: a borrower arriving now cannot take it ahead of those waiting.
        Waiter* next = m_waiting.front();
        m_waiting.pop_front();
        next->given = db;
        ++m_lent;
        m_peakWorking = std::max(m_peakWorking, working());
        // Notified under the mutex: the waiter cannot leave borrow() and destroy its condition
        // variable before this call is over.
        next->woken.notify_one();
    }
}

ConnectionPool::Lease ConnectionPool::borrow(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (m_waiting.empty() && working() < m_size) {
        Database* db = takeIdle();
        // Counted only after takeIdle() succeeded, so a failed opening takes up no place.
        ++m_lent;
        m_peakWorking = std::max(m_peakWorking, working());
        return Lease(this, db);
    }
    Waiter me;
    m_waiting.push_back(&me);
    // A worker waiting here lends its place to the other requests.
    const WorkerPool::Blocked blocked;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!me.given) {
        if (timeoutMs <= 0) {
            me.woken.wait(lock);
        } else if (me.woken.wait_until(lock, deadline) == std::cv_status::timeout && !me.given) {
            // Nothing was given, so me is still queued, and its pointer must go before the stack
            // frame does. A connection given just as time ran out is kept instead.
            m_waiting.erase(std::find(m_waiting.begin(), m_waiting.end(), &me));
            throw DbError::busy();
        }
    }
    return Lease(this, me.given);
}

void ConnectionPool::giveBack(Database* db, bool parked) {
    // Whatever the borrower left open goes first, outside the mutex: a rollback may wake a writer.
    try {
        db->rollbackAll();
        db->setWriteListener({});
        db->setLevelListener({});
    } catch (const std::exception& e) {
        qWarning("connection pool: a connection given back could not be reset: %s", e.what());
    }
    std::lock_guard lock(m_mutex);
    --m_lent;
    if (parked)
        --m_parked;
    // Idle before the waiters are served: with size 1, working has just dropped from 1 to 0 and
    // the eldest waiter gets this very connection.
    m_idle.push_back(db);
    serveWaiters();
}

void ConnectionPool::setParked(bool parked) {
    std::lock_guard lock(m_mutex);
    if (parked) {
        ++m_parked;
        // The parked connection stays with its borrower, so with none idle this opens another.
        serveWaiters();
    } else {
        --m_parked;
        m_peakWorking = std::max(m_peakWorking, working());
    }
}

void ConnectionPool::openFirst() {
    std::lock_guard lock(m_mutex);
    // Idle and not lent, so the counters stay as they are.
    if (m_all.empty())
        m_idle.push_back(openOne());
}

int ConnectionPool::opened() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_all.size());
}

int ConnectionPool::lent() const {
    std::lock_guard lock(m_mutex);
    return m_lent;
}

int ConnectionPool::peakWorking() const {
    std::lock_guard lock(m_mutex);
    return m_peakWorking;
}

} // namespace ravel::server
