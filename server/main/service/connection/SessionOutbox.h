#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace ravel::server {

/// The frames of a session's answers on their way from the worker running its request to its socket, which
/// only the session's own thread may touch: the worker puts them here, the socket's thread takes and
/// writes them. It counts what waits, here and in the socket, so that a streamed answer pauses while its
/// client is slow to read. Safe from any thread.
class SessionOutbox {
public:
    /// `wake` asks the socket's thread to take the frames (it must not call back in).
    SessionOutbox(qint64 chunkBytes, std::function<void()> wake)
        : m_chunkBytes(chunkBytes), m_wake(std::move(wake)) {}
    SessionOutbox(const SessionOutbox&) = delete;
    SessionOutbox& operator=(const SessionOutbox&) = delete;

    /// Queues a frame; the socket's thread is woken when `now` or once a chunk's worth waits, so that the
    /// frames of a small answer leave in one write. False, keeping nothing, when the connection is gone.
    bool put(const QByteArray& frame, bool now);
    /// While a request runs, `now` wakes nobody: the request's end takes its answer in the same turn of the
    /// socket's thread (a chunk's worth still leaves at once).
    void holdWakes(bool hold);
    /// While wakes are held: what waits leaves now (a request's whole answer), the next frames held again.
    void sendHeld();
    /// What waits to be sent, here and in the socket.
    qint64 unsent() const;
    /// Waits until at most `bound` waits unsent; false when the deadline passed or the connection went.
    bool waitForRoom(qint64 bound, QDeadlineTimer deadline);
    bool gone() const;

    /// The socket's thread: the frames to write, in order.
    QList<QByteArray> take();
    /// The socket's thread: what the socket has still to send (wakes a worker waiting for room).
    void setSocketUnsent(qint64 bytes);
    /// The socket's thread: the connection is gone; a waiting worker gives up and nothing more is kept.
    void setGone();

private:
    const qint64 m_chunkBytes;
    const std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    QList<QByteArray> m_frames;
    qint64 m_queued = 0;
    qint64 m_socketUnsent = 0;
    bool m_woken = false; // a take is on its way
    bool m_holding = false;
    bool m_gone = false;
};

} // namespace ravel::server
