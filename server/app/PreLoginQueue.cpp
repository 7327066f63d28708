#include "server/app/PreLoginQueue.h"

#include <QHostAddress>
#include <algorithm>

namespace ravel::server {

void PreLoginQueue::setLimits(Limits limits) {
    m_limits.total = std::max(1, limits.total);
    m_limits.perAddress = std::max(1, limits.perAddress);
}

quint64 PreLoginQueue::admit(quint64 id, const QByteArray& address) {
    quint64 out = 0;
    const auto own = m_byAddress.constFind(address);
    if (own != m_byAddress.cend() && own->size() >= m_limits.perAddress)
        out = own->first();
    else if (size() >= m_limits.total)
        out = m_all.first();
    if (out != 0)
        leave(out);
    m_byAge.emplace(id, Waiting{address});
    m_all.silent.insert(id);
    m_byAddress[address].silent.insert(id);
    return out;
}

void PreLoginQueue::spoke(quint64 id) {
    const auto it = m_byAge.find(id);
    if (it == m_byAge.end() || it->second.spoke)
        return;
    it->second.spoke = true;
    for (ByAge* ids : {&m_all, &m_byAddress[it->second.address]}) {
        ids->silent.erase(id);
        ids->spoke.insert(id);
    }
}

void PreLoginQueue::leave(quint64 id) {
    const auto it = m_byAge.find(id);
    if (it == m_byAge.end())
        return;
    const auto own = m_byAddress.find(it->second.address);
    for (ByAge* ids : {&m_all, &own.value()}) {
        ids->silent.erase(id);
        ids->spoke.erase(id);
    }
    if (own->size() == 0)
        m_byAddress.erase(own);
    m_byAge.erase(it);
}

void PreLoginQueue::clear() {
    m_byAge.clear();
    m_all = ByAge();
    m_byAddress.clear();
}

int PreLoginQueue::fromAddress(const QByteArray& address) const {
    const auto own = m_byAddress.constFind(address);
    return own == m_byAddress.cend() ? 0 : own->size();
}

QByteArray PreLoginQueue::addressKey(const QHostAddress& address) {
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4) {
        QByteArray key(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i)
            key[i] = static_cast<char>(ip4 >> (24 - 8 * i));
        return key;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return QByteArray();
    const Q_IPV6ADDR ip6 = address.toIPv6Address();
    return QByteArray(reinterpret_cast<const char*>(ip6.c), 8);
}

} // namespace ravel::server
