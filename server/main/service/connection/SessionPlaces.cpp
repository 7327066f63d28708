#include "server/main/service/connection/SessionPlaces.h"

#include <algorithm>

namespace ravel::server {

SessionPlaces::SessionPlaces(int capacity, int perUser)
    : m_capacity(std::max(1, capacity)), m_perUser(std::max(1, perUser)) {}

void SessionPlaces::setCapacity(int capacity) {
    const std::lock_guard lock(m_mutex);
    m_capacity = std::max(1, capacity);
}

int SessionPlaces::capacity() const {
    const std::lock_guard lock(m_mutex);
    return m_capacity;
}

int SessionPlaces::taken() const {
    const std::lock_guard lock(m_mutex);
    return m_taken;
}

int SessionPlaces::reserve() const {
    const std::lock_guard lock(m_mutex);
    return reserveLocked();
}

int SessionPlaces::perUserCap() const {
    const std::lock_guard lock(m_mutex);
    return perUserCapLocked();
}

int SessionPlaces::heldBy(qint64 user) const {
    const std::lock_guard lock(m_mutex);
    return m_byUser.value(user);
}

int SessionPlaces::reserveLocked() const {
    return m_capacity < 2 ? 0 : std::max(1, m_capacity / 10);
}

int SessionPlaces::perUserCapLocked() const {
    return std::min(m_perUser, m_capacity - reserveLocked());
}

SessionPlaces::Grant SessionPlaces::take(qint64 user, std::optional<bool> admin) {
    const std::lock_guard lock(m_mutex);
    const int held = m_byUser.value(user);
    if (held >= perUserCapLocked())
        return Grant::UserFull;
    if (m_taken >= m_capacity)
        return Grant::ServerFull;
    if (held > 0 && m_taken >= m_capacity - reserveLocked()) {
        if (!admin)
            return Grant::AskAdmin;
        if (!*admin)
            return Grant::ServerFull;
    }
    ++m_taken;
    ++m_byUser[user];
    return Grant::Taken;
}

void SessionPlaces::giveBack(qint64 user) {
    const std::lock_guard lock(m_mutex);
    const auto it = m_byUser.find(user);
    if (it == m_byUser.end())
        return;
    --m_taken;
    if (--*it == 0)
        m_byUser.erase(it);
}

} // namespace ravel::server
