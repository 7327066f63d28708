#include "server/db/WriteGate.h"

#include <algorithm>
#include <chrono>

namespace ravel::server {

bool WriteGate::enter(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (!m_held && m_queue.empty()) {
        m_held = true;
        return true;
    }
    if (timeoutMs <= 0)
        return false;
    Waiter me;
    m_queue.push_back(&me);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!me.granted) {
        if (me.woken.wait_until(lock, deadline) == std::cv_status::timeout && !me.granted) {
            // Those behind move up; the turn was never ours, so nobody is left waiting for us.
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &me));
            return false;
        }
    }
    return true;
}

void WriteGate::leave() {
    std::lock_guard lock(m_mutex);
    if (m_queue.empty()) {
        m_held = false;
        return;
    }
    // Handed over, not released: a writer arriving now cannot slip in ahead of the one woken.
    Waiter* next = m_queue.front();
    m_queue.pop_front();
    next->granted = true;
    next->woken.notify_one();
}

int WriteGate::waiting() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_queue.size());
}

} // namespace ravel::server
