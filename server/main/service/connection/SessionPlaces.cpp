/*
 * Grants login places under one mutex, which guards the list of places and the counts, while the
 * state of each place is atomic so that busy and spoke need no lock. take first asks grantLocked;
 * when that refuses for want of room, it looks for the place silent longest and claims it by
 * compare-exchange, so a request that marks the place busy first keeps it. TakenAway is final:
 * busy and spoke leave it as it is. The methods ending in Locked expect the mutex to be held.
 */
#include "server/main/service/connection/SessionPlaces.h"

#include <algorithm>
#include <chrono>

namespace ravel::server {

namespace {
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

SessionPlaces::SessionPlaces(int capacity, int perUser, int silentMs, Clock clock)
    : m_silentMs(std::max(0, silentMs)), m_clock(clock ? std::move(clock) : Clock(steadyMs)),
      m_capacity(std::max(1, capacity)), m_perUser(std::max(1, perUser)) {}

void SessionPlaces::setCapacity(int capacity) {
    const std::lock_guard lock(m_mutex);
    // Lowering it closes no session: m_taken may stay above it, and grantLocked then gives nothing
    // until enough places are given back.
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
    // A capacity of 50 keeps 5, one of 15 keeps 1, and a single place keeps none, or nobody could
    // take it.
    return m_capacity < 2 ? 0 : std::max(1, m_capacity / 10);
}

int SessionPlaces::perUserCapLocked() const {
    return std::min(m_perUser, m_capacity - reserveLocked());
}

SessionPlaces::Grant SessionPlaces::grantLocked(int held, std::optional<bool> admin) const {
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
    return Grant::Taken;
}

SessionPlaces::Answer SessionPlaces::take(const Claim& claim, std::optional<bool> admin) {
    const std::lock_guard lock(m_mutex);
    const int held = m_byUser.value(claim.user);
    const Grant grant = grantLocked(held, admin);
    if (grant == Grant::Taken)
        return {Grant::Taken, addLocked(claim), std::nullopt};
    if (grant == Grant::AskAdmin)
        return {grant, nullptr, std::nullopt};
    const qint64 now = m_clock();
    for (;;) {
        std::shared_ptr<Place> longest;
        qint64 longestSince = 0;
        bool adminDecides = false;
        for (const std::shared_ptr<Place>& p : m_places) {
            const qint64 since = p->m_state.load();
            if (since < 0 || now - since < m_silentMs)
                continue;
            if (p->m_user != claim.user) {
                // Another user's place lowers nothing the user holds, and it must not hand him the reserve.
                if (held >= perUserCapLocked())
                    continue;
                // Counts the places as they would stand once this one is free. With capacity 10
                // and reserve 1, 10 taken leave 9, the edge of the reserve, so a user who already
                // has a session must be an administrator; 9 taken leave 8, and the place may go to
                // him.
                if (held > 0 && m_taken - 1 >= m_capacity - reserveLocked()) {
                    adminDecides = adminDecides || !admin;
                    if (!admin || !*admin)
                        continue;
                }
            }
            if (!longest || since < longestSince) {
                longest = p;
                longestSince = since;
            }
        }
        // Asked before a place is claimed, since an administrator may choose among more sessions
        // and the one silent longest could be another.
        if (adminDecides)
            return {Grant::AskAdmin, nullptr, std::nullopt};
        if (!longest)
            return {grant, nullptr, std::nullopt};
        // A request of it that came meanwhile keeps it: look again.
        if (!longest->m_state.compare_exchange_strong(longestSince, Place::TakenAway))
            continue;
        removeLocked(*longest);
        const qint64 silent = now - longestSince;
        // Runs under m_mutex, which is not recursive, so the callback must not itself call
        // giveBack or another method that locks.
        longest->m_takeAway(silent);
        return {Grant::Taken, addLocked(claim),
                Closed{longest->m_user, longest->m_login, longest->m_address, silent}};
    }
}

std::shared_ptr<SessionPlaces::Place> SessionPlaces::addLocked(const Claim& claim) {
    auto place = std::make_shared<Place>();
    place->m_user = claim.user;
    place->m_login = claim.login;
    place->m_address = claim.address;
    place->m_takeAway = claim.takeAway ? claim.takeAway : [](qint64) {};
    m_places.push_back(place);
    ++m_taken;
    ++m_byUser[claim.user];
    return place;
}

// The caller must hold its own pointer to the place, as its user is read after the list has
// dropped it.
void SessionPlaces::removeLocked(const Place& place) {
    const auto it =
        std::find_if(m_places.begin(), m_places.end(), [&](const auto& p) { return p.get() == &place; });
    if (it == m_places.end())
        return;
    std::swap(*it, m_places.back());
    m_places.pop_back();
    --m_taken;
    const auto held = m_byUser.find(place.m_user);
    if (held != m_byUser.end() && --*held == 0)
        m_byUser.erase(held);
}

void SessionPlaces::giveBack(const std::shared_ptr<Place>& place) {
    if (!place)
        return;
    const std::lock_guard lock(m_mutex);
    // Finds nothing when take has already removed the place, so the counts are not lowered twice.
    removeLocked(*place);
}

bool SessionPlaces::busy(Place& place) const {
    qint64 state = place.m_state.load();
    // A failed exchange reloads state, so the loop ends with Busy stored or on TakenAway, which
    // take may set between the two steps.
    while (state != Place::TakenAway)
        if (place.m_state.compare_exchange_weak(state, Place::Busy))
            return true;
    return false;
}

void SessionPlaces::spoke(Place& place) const {
    const qint64 now = m_clock();
    qint64 state = place.m_state.load();
    while (state != Place::TakenAway && !place.m_state.compare_exchange_weak(state, now)) {
    }
}

} // namespace ravel::server
