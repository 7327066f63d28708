/*
 * Keeps one holder at a time and a first-come line behind it, all under one mutex. A writer that
 * finds the gate idle takes the turn at once; otherwise it joins the line as a sleeping thread or
 * as a ticket with a callback. The turn passes straight from the holder to the front waiter, so
 * the gate stays held until the line is empty. A turn ends through leave() or passWithin(), one of
 * them once.
 */
#include "server/db/WriteGate.h"

#include "server/db/WorkerPool.h"

#include <algorithm>
#include <chrono>

namespace ravel::server {

bool WriteGate::enter(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (!m_held && m_queue.empty()) {
        grant();
        return true;
    }
    if (timeoutMs <= 0)
        return false;
    std::condition_variable woken;
    bool granted = false;
    m_queue.push_back({&woken, &granted, nullptr, std::chrono::steady_clock::now()});
    // A worker waiting here lends its place to the other requests.
    const WorkerPool::Blocked blocked;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!granted) {
        // The turn can be granted just as the deadline passes; granted, read under the lock,
        // decides, so a turn already given is kept and not lost.
        if (woken.wait_until(lock, deadline) == std::cv_status::timeout && !granted) {
            // Those behind move up; the turn was never ours, so nobody is left waiting for us.
            m_queue.erase(std::find_if(m_queue.begin(), m_queue.end(),
                                       [&](const Waiter& w) { return w.granted == &granted; }));
            return false;
        }
    }
    return true;
}

bool WriteGate::enterOrQueue(Ticket& ticket, std::function<void()> onTurn, bool joins) {
    std::lock_guard lock(m_mutex);
    if (!m_held && m_queue.empty()) {
        grant();
        return true;
    }
    ticket.m_onTurn = std::move(onTurn);
    ticket.m_joins = joins;
    m_queue.push_back({nullptr, nullptr, &ticket, std::chrono::steady_clock::now()});
    return false;
}

bool WriteGate::passWithin() {
    std::function<void()> onTurn;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty() || !m_queue.front().ticket || !m_queue.front().ticket->m_joins)
            return false;
        // Ends one turn and starts the next while m_held stays true, so use() counts both and no
        // newcomer gets in between.
        countLeave();
        grant();
        onTurn = std::move(m_queue.front().ticket->m_onTurn);
        m_queue.pop_front();
    }
    // Called with the mutex free: it is not recursive, and the callback may come back to the gate.
    onTurn();
    return true;
}

bool WriteGate::withdraw(Ticket& ticket) {
    std::lock_guard lock(m_mutex);
    const auto at =
        std::find_if(m_queue.begin(), m_queue.end(), [&](const Waiter& w) { return w.ticket == &ticket; });
    if (at == m_queue.end())
        return false;
    m_queue.erase(at);
    ticket.m_onTurn = nullptr;
    return true;
}

void WriteGate::leave() {
    std::function<void()> onTurn;
    {
        std::lock_guard lock(m_mutex);
        countLeave();
        if (m_queue.empty()) {
            m_held = false;
            return;
        }
        // Handed over, not released: a writer arriving now cannot slip in ahead of the one woken.
        grant();
        const Waiter next = m_queue.front();
        m_queue.pop_front();
        if (next.ticket) {
            onTurn = std::move(next.ticket->m_onTurn);
        } else {
            *next.granted = true;
            // Notified under the lock: woken lives on the waiter's stack, and the waiter cannot
            // return from enter() until the lock is free.
            next.woken->notify_one();
        }
    }
    if (onTurn)
        onTurn();
}

void WriteGate::grant() {
    m_held = true;
    m_grantedAt = std::chrono::steady_clock::now();
}

void WriteGate::countLeave() {
    ++m_use.turns;
    m_use.heldNs +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - m_grantedAt)
            .count();
}

WriteGate::Use WriteGate::use() const {
    std::lock_guard lock(m_mutex);
    return m_use;
}

int WriteGate::waiting() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

qint64 WriteGate::waitedOnHolderMs() const {
    std::lock_guard lock(m_mutex);
    if (m_queue.empty() || !m_held)
        return 0;
    // With the turn given at 100 ms, a waiter that asked at 40 counts from 100 and one that asked
    // at 130 from 130: at 150 ms that gives 50 and 20.
    const auto since = std::max(m_grantedAt, m_queue.front().asked);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
        .count();
}

} // namespace ravel::server
