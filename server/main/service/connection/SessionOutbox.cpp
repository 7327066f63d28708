/*
 * Passes frames between threads under one mutex and asks for at most one wake per take: put,
 * sendHeld and waitForRoom raise m_woken before they call m_wake, and take lowers it. Taken bytes
 * move from m_queued to m_socketUnsent, which setSocketUnsent then replaces with the real figure,
 * waking whoever waits in waitForRoom. m_wake is called with the mutex released.
 */
#include "server/main/service/connection/SessionOutbox.h"

#include <utility>

namespace ravel::server {

bool SessionOutbox::put(const QByteArray& frame, bool now) {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_gone)
            return false;
        m_frames.append(frame);
        m_queued += frame.size();
        // With a chunk of 1000 bytes, a held frame of 600 wakes nobody; a second one brings the
        // queue to 1200 and wakes; a third finds m_woken set and adds no wake.
        wake = !m_woken && ((now && !m_holding) || m_queued >= m_chunkBytes);
        m_woken = m_woken || wake;
    }
    if (wake)
        m_wake();
    return true;
}

void SessionOutbox::holdWakes(bool hold) {
    std::lock_guard lock(m_mutex);
    m_holding = hold;
}

void SessionOutbox::sendHeld() {
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        wake = !m_gone && !m_woken && m_queued > 0;
        m_woken = m_woken || wake;
    }
    if (wake)
        m_wake();
}

qint64 SessionOutbox::unsent() const {
    std::lock_guard lock(m_mutex);
    return m_queued + m_socketUnsent;
}

bool SessionOutbox::waitForRoom(qint64 bound, QDeadlineTimer deadline) {
    std::unique_lock lock(m_mutex);
    const auto room = [&] { return m_gone || m_queued + m_socketUnsent <= bound; };
    // Frames still queued here must reach the socket, or the room would never come.
    if (!m_woken && m_queued > 0) {
        m_woken = true;
        lock.unlock();
        m_wake();
        lock.lock();
    }
    if (deadline.isForever())
        m_room.wait(lock, room);
    else
        m_room.wait_until(lock, deadline.deadline<std::chrono::steady_clock>(), room);
    return !m_gone && m_queued + m_socketUnsent <= bound;
}

bool SessionOutbox::gone() const {
    std::lock_guard lock(m_mutex);
    return m_gone;
}

QList<QByteArray> SessionOutbox::take() {
    std::lock_guard lock(m_mutex);
    // Lowered under the lock that also empties the queue, so a frame put afterwards can ask for a
    // new wake.
    m_woken = false;
    // Counted as the socket's until it says what it holds.
    m_socketUnsent += m_queued;
    m_queued = 0;
    return std::exchange(m_frames, {});
}

void SessionOutbox::setSocketUnsent(qint64 bytes) {
    {
        std::lock_guard lock(m_mutex);
        m_socketUnsent = bytes;
    }
    m_room.notify_all();
}

void SessionOutbox::setGone() {
    {
        std::lock_guard lock(m_mutex);
        m_gone = true;
        m_frames.clear();
        m_queued = 0;
    }
    m_room.notify_all();
}

} // namespace ravel::server
