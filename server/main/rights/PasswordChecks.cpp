/*
 * Hands out a limited number of turns through a waiting line guarded by m_mutex. A Turn joins the
 * line when constructed and sleeps until a slot is free and chosenLocked picks it; its destructor
 * gives the slot back and wakes the waiters to judge again. The counts and turn numbers that enter
 * and leave keep per address are what chosenLocked ranks by.
 */
#include "server/main/rights/PasswordChecks.h"

#include "server/db/WorkerPool.h"

#include <algorithm>

namespace ravel::server {

PasswordChecks::PasswordChecks(int slots) : m_slots(std::max(1, slots)) {}

// m_number is initialised from m_address, so it must stay declared after it.
PasswordChecks::Turn::Turn(PasswordChecks& checks, const QByteArray& address)
    : m_checks(checks), m_address(address), m_number(m_checks.enter(m_address)) {}

PasswordChecks::Turn::~Turn() {
    m_checks.leave(m_address);
}

// If A runs two checks and B and C one each, B last served at turn 5 and C at turn 3, C's earliest
// waiter is chosen. An address never served reads as 0, below every real number, and a full tie
// keeps the waiter found first.
PasswordChecks::Line::const_iterator PasswordChecks::chosenLocked() const {
    auto chosen = m_line.cend();
    int fewest = 0;
    quint64 longestAgo = 0;
    for (auto it = m_line.cbegin(); it != m_line.cend(); ++it) {
        const int now = m_byAddress.value(it->address);
        const quint64 served = m_lastServed.value(it->address);
        if (chosen == m_line.cend() || now < fewest || (now == fewest && served < longestAgo)) {
            fewest = now;
            longestAgo = served;
            chosen = it;
        }
    }
    return chosen;
}

quint64 PasswordChecks::enter(const QByteArray& address) {
    std::unique_lock lock(m_mutex);
    // List iterators survive inserts and erasures of other elements, so this one stays valid
    // throughout the wait.
    const auto me = m_line.insert(m_line.end(), Waiter{address});
    const auto myTurn = [&] { return m_running < m_slots && chosenLocked() == me; };
    if (!myTurn()) {
        // Waits holding no worker: the logged-in sessions' requests go on meanwhile.
        const WorkerPool::Blocked blocked;
        m_freed.wait(lock, myTurn);
    }
    m_line.erase(me);
    ++m_running;
    m_peak = std::max(m_peak, m_running);
    ++m_byAddress[address];
    const quint64 number = ++m_turns;
    m_lastServed[address] = number;
    // Another turn may be free for a waiter of another address.
    m_freed.notify_all();
    return number;
}

void PasswordChecks::leave(const QByteArray& address) {
    {
        const std::lock_guard lock(m_mutex);
        --m_running;
        if (--m_byAddress[address] <= 0) {
            m_byAddress.remove(address);
            // An address that waits no more is forgotten: its next login comes first again.
            if (std::none_of(m_line.cbegin(), m_line.cend(),
                             [&](const Waiter& w) { return w.address == address; }))
                m_lastServed.remove(address);
        }
    }
    // Every waiter is woken because only the chosen one may go on; a single wake-up could reach
    // another, which would just sleep again.
    m_freed.notify_all();
}

int PasswordChecks::running() const {
    const std::lock_guard lock(m_mutex);
    return m_running;
}

int PasswordChecks::peakRunning() const {
    const std::lock_guard lock(m_mutex);
    return m_peak;
}

quint64 PasswordChecks::given() const {
    const std::lock_guard lock(m_mutex);
    return m_turns;
}

int PasswordChecks::waiting() const {
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_line.size());
}

} // namespace ravel::server
