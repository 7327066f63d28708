#pragma once

#include <QHash>
#include <QtGlobal>
#include <mutex>
#include <optional>

namespace ravel::server {

/// The places of the logged-in sessions: a connection takes one at its first login and gives it back when it
/// ends. Connections that have not logged in never hold one, so however many of them there are, a user who
/// logs in finds a place while fewer than the capacity are logged in. No user takes them all: one user holds
/// at most `perUserCap()` (the per-user limit, kept under the capacity less the reserve), and the last
/// `reserve()` places go only to a user's first session or to an administrator, so that a newcomer and the
/// administrator who must see what goes on still log in while others have opened window after window.
/// Safe from any thread.
class SessionPlaces {
public:
    enum class Grant {
        Taken,
        UserFull,   // the user holds as many sessions as one may
        ServerFull, // no place this user may take
        AskAdmin,   // only a reserved place is left: whether the user is an administrator decides
    };

    SessionPlaces(int capacity, int perUser);

    void setCapacity(int capacity);
    int capacity() const;
    int taken() const;
    /// The places only a user's first session or an administrator may take: a tenth of the capacity, at
    /// least one (none when there is a single place).
    int reserve() const;
    /// The most sessions one user may hold.
    int perUserCap() const;
    int heldBy(qint64 user) const;

    /// A place for a session of `user`; `admin` is asked for (AskAdmin) only when it decides.
    Grant take(qint64 user, std::optional<bool> admin = std::nullopt);
    void giveBack(qint64 user);

private:
    int reserveLocked() const;
    int perUserCapLocked() const;

    mutable std::mutex m_mutex;
    int m_capacity;
    int m_perUser;
    int m_taken = 0;
    QHash<qint64, int> m_byUser;
};

} // namespace ravel::server
