#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ravel::server {

/// The places of the logged-in sessions: a connection takes one at its first login and gives it back when it
/// ends. Connections that have not logged in never hold one, so however many of them there are, a user who
/// logs in finds a place while fewer than the capacity are logged in. No user takes them all: one user holds
/// at most `perUserCap()` (the per-user limit, kept under the capacity less the reserve), and the last
/// `reserve()` places go only to a user's first session or to an administrator, so that a newcomer and the
/// administrator who must see what goes on still log in while others have opened window after window.
///
/// A client can vanish without a word and its sessions stay (a frozen program keeps its connections up). So a
/// login that would be refused for want of a place takes the place of a session silent for `silentMs()` or
/// more, the one silent longest: one of the user's own when the user holds as many as one may, else any that
/// leaves the reserve to those it is for (another user's only when this login may take a place itself once
/// that one is free; one of the user's own always, as it only changes hands). The session is told in words
/// and closed. While there is room no session's place is taken. Safe from any thread.
class SessionPlaces {
public:
    enum class Grant {
        Taken,
        UserFull,   // the user holds as many sessions as one may
        ServerFull, // no place this user may take
        AskAdmin,   // whether the user is an administrator decides: ask again with it
    };

    /// Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    /// A session's hold on its place: whether a request of it is in the server's hands, else since when it
    /// has sent nothing. Marked without the places' lock (busy, spoke).
    class Place {
    public:
        qint64 user() const { return m_user; }
        bool takenAway() const { return m_state.load() == TakenAway; }

    private:
        friend class SessionPlaces;
        static constexpr qint64 Busy = -1;
        static constexpr qint64 TakenAway = -2;
        std::atomic<qint64> m_state{Busy}; // else silent since, on the clock
        qint64 m_user = 0;
        QString m_login;
        QString m_address;
        std::function<void(qint64)> m_takeAway;
    };

    /// Who asks for a place.
    struct Claim {
        qint64 user = 0;
        QString login;   // the name the session logged in with
        QString address; // its client's
        /// Closes the session in its own thread, telling its client it was silent that many milliseconds and
        /// why it goes. Called with the places locked: the session gives its place back before it goes, so it
        /// is still there.
        std::function<void(qint64 silentMs)> takeAway;
    };
    /// A session whose place a login took, for the server's log.
    struct Closed {
        qint64 user = 0;
        QString login;
        QString address;
        qint64 silentMs = 0;
    };
    struct Answer {
        Grant grant = Grant::ServerFull;
        std::shared_ptr<Place> place; // Taken
        std::optional<Closed> closed; // Taken in the place of a silent session
    };

    SessionPlaces(int capacity, int perUser, int silentMs, Clock clock = {});

    void setCapacity(int capacity);
    int capacity() const;
    int taken() const;
    /// The places only a user's first session or an administrator may take: a tenth of the capacity, at
    /// least one (none when there is a single place).
    int reserve() const;
    /// The most sessions one user may hold.
    int perUserCap() const;
    int heldBy(qint64 user) const;
    int silentMs() const { return m_silentMs; }

    /// A place for a session of `claim.user`, the password checked; `admin` is asked for (AskAdmin) only
    /// when it decides. The place starts busy.
    Answer take(const Claim& claim, std::optional<bool> admin = std::nullopt);
    /// The session ends; nothing when its place was taken away.
    void giveBack(const std::shared_ptr<Place>& place);
    /// A request of the session is in the server's hands: its place is not taken meanwhile. False when it
    /// was taken away already.
    bool busy(Place& place) const;
    /// The session's request was answered, or its client sent bytes: silent from now on.
    void spoke(Place& place) const;

private:
    int reserveLocked() const;
    int perUserCapLocked() const;
    /// Whether a session of a user holding `held` may take a place now.
    Grant grantLocked(int held, std::optional<bool> admin) const;
    std::shared_ptr<Place> addLocked(const Claim& claim);
    void removeLocked(const Place& place);

    const int m_silentMs;
    const Clock m_clock;
    mutable std::mutex m_mutex;
    int m_capacity;
    int m_perUser;
    int m_taken = 0;
    QHash<qint64, int> m_byUser;
    std::vector<std::shared_ptr<Place>> m_places;
};

} // namespace ravel::server
