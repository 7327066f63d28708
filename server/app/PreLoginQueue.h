#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>
#include <map>
#include <set>

class QHostAddress;

namespace ravel::server {

/// The connections that have not logged in yet, by age, and how many each address holds. A new one never
/// waits for room: when its address holds its share already, one of that address's makes room for it, and
/// when the whole budget is taken, one of all. The one to go is the oldest that has sent no whole request
/// yet (silent, or stopped within its handshake), else the oldest. So a flood from one address pushes out
/// only its own connections, and a flood of connections that never speak cannot push out a client that has
/// sent its first request; a client of its own address is exposed only for its handshake.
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

    /// Takes in the connection `id` (greater than every one before) from `address` (addressKey()); answers
    /// the connection that makes room for it, 0 when none need.
    quint64 admit(quint64 id, const QByteArray& address);
    /// The connection sent its first whole request.
    void spoke(quint64 id);
    /// The connection logged in or ended.
    void leave(quint64 id);
    void clear();
    int size() const { return static_cast<int>(m_byAge.size()); }
    int fromAddress(const QByteArray& address) const;

    /// What one peer's share is counted by: an IPv4 address (also one mapped into IPv6), or the /64 an IPv6
    /// address lies in, since one host or home is given a whole /64.
    static QByteArray addressKey(const QHostAddress& address);

private:
    struct Waiting {
        QByteArray address;
        bool spoke = false;
    };
    // Ids, the oldest first: those that sent no request yet, and the others.
    struct ByAge {
        std::set<quint64> silent;
        std::set<quint64> spoke;
        int size() const { return static_cast<int>(silent.size() + spoke.size()); }
        quint64 first() const { return silent.empty() ? *spoke.begin() : *silent.begin(); }
    };

    Limits m_limits;
    std::map<quint64, Waiting> m_byAge;
    ByAge m_all;
    QHash<QByteArray, ByAge> m_byAddress;
};

} // namespace ravel::server
