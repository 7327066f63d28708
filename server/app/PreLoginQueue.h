#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>
#include <functional>
#include <map>
#include <set>

class QHostAddress;

namespace ravel::server {

/// The connections that have not logged in yet, by age, and how many each address holds. A new one never
/// waits for room: when its address holds its share already, one of that address's makes room for it, and
/// when the whole budget is taken, one of all. The one to go is the oldest that has sent no whole request
/// yet (silent, or stopped within its handshake), else the oldest that has; never one whose request the
/// server has taken in and not yet answered (a login waiting for a worker or running), nor one the server
/// is behind with (what its client sent after the hello the server answered waits unread: the end of its
/// handshake and its login, say). Those clients have done their part; the server has not caught up. A
/// hello not yet answered is no such sign: a flood of hellos sends nothing else. So a flood from one address
/// pushes out only its own connections, a flood of connections that never speak cannot push out a client that
/// has spoken or whose bytes wait for the server, and a client that has sent its login keeps its connection
/// until the login is answered. When its address's share holds only such connections the newcomer itself
/// goes; when the whole budget does, the oldest of the address holding most.
class PreLoginQueue {
public:
    struct Limits {
        int total = 1;
        int perAddress = 1;
    };

    PreLoginQueue() = default;
    explicit PreLoginQueue(Limits limits) { setLimits(limits); }
    void setLimits(Limits limits);
    const Limits& limits() const { return m_limits; }

    /// Whether the server has yet to read what a connection's client sent.
    using Behind = std::function<bool(quint64 id)>;
    /// Takes in the connection `id` (greater than every one before) from `address` (addressKey()); answers
    /// the connection that makes room for it, 0 when none need, `id` itself when it is not taken in.
    quint64 admit(quint64 id, const QByteArray& address, const Behind& behind = {});
    /// The server answered the connection's first bytes (over TLS its hello): what comes unread after them
    /// is its client going on.
    void answered(quint64 id);
    /// The connection sent its first whole request.
    void spoke(quint64 id);
    /// A request of the connection is in the server's hands: it is not closed to make room until served()
    /// or leave().
    void serving(quint64 id);
    /// The request was answered, the connection still not logged in: it is one that has spoken again.
    void served(quint64 id);
    /// A connection chosen to make room stayed, its request in the server's hands (`serving`) or its client
    /// gone on after its answered hello: counted again as it stands, over the share until it goes.
    void keep(quint64 id, const QByteArray& address, bool spoke, bool serving);
    /// The connection logged in or ended.
    void leave(quint64 id);
    void clear();
    int size() const { return static_cast<int>(m_byAge.size()); }
    int fromAddress(const QByteArray& address) const;

    /// What one peer's share is counted by: an IPv4 address (also one mapped into IPv6), or the /64 an IPv6
    /// address lies in, since one host or home is given a whole /64.
    static QByteArray addressKey(const QHostAddress& address);

private:
    enum class State { Silent, Spoke, Serving };
    struct Waiting {
        QByteArray address;
        State state = State::Silent;
        bool answered = false;
    };
    // Ids, the oldest first, by what they did.
    struct ByAge {
        std::set<quint64> silent;  // no whole request yet
        std::set<quint64> spoke;   // a request, answered
        std::set<quint64> serving; // a request in the server's hands
        int size() const { return static_cast<int>(silent.size() + spoke.size() + serving.size()); }
        std::set<quint64>& of(State state);
        /// The one to make room: the oldest silent, else the oldest that spoke, that the server is not behind
        /// with; 0 when there is none.
        quint64 toClose(const Behind& behind) const;
        quint64 oldest() const;
    };

    void move(quint64 id, State to);

    Limits m_limits;
    std::map<quint64, Waiting> m_byAge;
    ByAge m_all;
    QHash<QByteArray, ByAge> m_byAddress;
};

} // namespace ravel::server
