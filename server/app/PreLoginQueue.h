#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>
#include <map>
#include <set>

class QHostAddress;

namespace ravel::server {

/// The connections that have not logged in yet, by age, and how many each address holds. A new one never
/// waits for room: when its address holds its share already, that address's oldest makes room for it, and
/// when the whole budget is taken, the oldest of all does. So a flood from one address pushes out only its
/// own connections, and no flood keeps a client that has just connected from logging in.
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
    /// The connection logged in or ended.
    void leave(quint64 id);
    void clear();
    int size() const { return static_cast<int>(m_byAge.size()); }
    int fromAddress(const QByteArray& address) const;

    /// What one peer's share is counted by: an IPv4 address (also one mapped into IPv6), or the /64 an IPv6
    /// address lies in, since one host or home is given a whole /64.
    static QByteArray addressKey(const QHostAddress& address);

private:
    Limits m_limits;
    std::map<quint64, QByteArray> m_byAge; // by id: the oldest first
    QHash<QByteArray, std::set<quint64>> m_byAddress;
};

} // namespace ravel::server
