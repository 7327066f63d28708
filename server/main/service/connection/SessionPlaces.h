#pragma once

#include <atomic>

namespace ravel::server {

/// The places of the logged-in sessions: a connection takes one at its first login and gives it back when it
/// ends. Connections that have not logged in never hold one, so however many of them there are, a user who
/// logs in finds a place while fewer than the capacity are logged in. Safe from any thread.
class SessionPlaces {
public:
    explicit SessionPlaces(int capacity) : m_capacity(capacity) {}

    void setCapacity(int capacity) { m_capacity = capacity; }
    int capacity() const { return m_capacity; }
    int taken() const { return m_taken; }
    /// False when every place is taken.
    bool take() {
        int n = m_taken.load();
        do {
            if (n >= m_capacity.load())
                return false;
        } while (!m_taken.compare_exchange_weak(n, n + 1));
        return true;
    }
    void giveBack() { --m_taken; }

private:
    std::atomic<int> m_capacity;
    std::atomic<int> m_taken{0};
};

} // namespace ravel::server
