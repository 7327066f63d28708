/*
 * Keeps the connections not logged in within a total and a per-address budget by choosing which
 * one goes when another arrives. An id is held in three places that must change together: m_byAge
 * with its state, m_all, and its address's ByAge, in the set for that state. Ids grow with each
 * arrival, so the first of a sorted set is its oldest. Nothing here locks, so callers on several
 * threads must serialise their calls.
 */
#include "server/app/PreLoginQueue.h"

#include <QHostAddress>
#include <algorithm>

namespace ravel::server {

void PreLoginQueue::setLimits(Limits limits) {
    m_limits.total = std::max(1, limits.total);
    m_limits.perAddress = std::max(1, limits.perAddress);
}

std::set<quint64>& PreLoginQueue::ByAge::of(State state) {
    switch (state) {
    case State::Silent:
        return silent;
    case State::Spoke:
        return spoke;
    case State::Serving:
        break;
    }
    return serving;
}

quint64 PreLoginQueue::ByAge::toClose(const Behind& behind) const {
    // Silent ids go before those that spoke, whatever their age: with silent {7, 9} and spoke {3}
    // the answer is 7, or 9 when the server is behind with 7.
    for (const std::set<quint64>* ids : {&silent, &spoke})
        for (const quint64 id : *ids)
            if (!behind || !behind(id))
                return id;
    return 0;
}

quint64 PreLoginQueue::ByAge::oldest() const {
    quint64 out = 0;
    for (const std::set<quint64>* ids : {&silent, &spoke, &serving})
        if (!ids->empty() && (out == 0 || *ids->begin() < out))
            out = *ids->begin();
    return out;
}

quint64 PreLoginQueue::admit(quint64 id, const QByteArray& address, const Behind& unread) {
    const Behind behind = [&](quint64 waiting) {
        const auto it = m_byAge.find(waiting);
        return unread && it != m_byAge.end() && it->second.answered && unread(waiting);
    };
    quint64 out = 0;
    const auto own = m_byAddress.constFind(address);
    // A full share is settled within the address, before the total is looked at: one out and one
    // in leaves the total as it was.
    if (own != m_byAddress.cend() && own->size() >= m_limits.perAddress) {
        // An address whose share goes on with every connection of it makes no room for one more.
        out = own->toClose(behind);
        if (out == 0)
            return id;
    } else if (size() >= m_limits.total) {
        out = m_all.toClose(behind);
        if (out == 0) {
            // Nobody may go: the address holding most gives way, so that a few addresses' requests cannot
            // keep all others out.
            const ByAge* most = nullptr;
            for (const ByAge& ids : std::as_const(m_byAddress))
                if (!most || ids.size() > most->size())
                    most = &ids;
            // The total is at least 1 (setLimits()), so a full budget has an address to choose and
            // most is set.
            out = most->oldest();
        }
    }
    // leave() may erase the address's entry, so own is not used after this and the insert looks
    // the address up afresh.
    if (out != 0)
        leave(out);
    m_byAge.emplace(id, Waiting{address});
    m_all.silent.insert(id);
    m_byAddress[address].silent.insert(id);
    return out;
}

void PreLoginQueue::move(quint64 id, State to) {
    const auto it = m_byAge.find(id);
    if (it == m_byAge.end() || it->second.state == to)
        return;
    for (ByAge* ids : {&m_all, &m_byAddress[it->second.address]}) {
        ids->of(it->second.state).erase(id);
        ids->of(to).insert(id);
    }
    it->second.state = to;
}

void PreLoginQueue::keep(quint64 id, const QByteArray& address, bool spoke, bool serving) {
    if (m_byAge.count(id))
        return;
    const State state = serving ? State::Serving : spoke ? State::Spoke : State::Silent;
    // Marked as answered, so that bytes still unread shield it in the next admit().
    m_byAge.emplace(id, Waiting{address, state, true});
    m_all.of(state).insert(id);
    m_byAddress[address].of(state).insert(id);
}

void PreLoginQueue::answered(quint64 id) {
    if (const auto it = m_byAge.find(id); it != m_byAge.end())
        it->second.answered = true;
}

void PreLoginQueue::spoke(quint64 id) {
    const auto it = m_byAge.find(id);
    // Only a silent id moves, so a late call cannot take a connection out of Serving.
    if (it != m_byAge.end() && it->second.state == State::Silent)
        move(id, State::Spoke);
}

void PreLoginQueue::serving(quint64 id) {
    move(id, State::Serving);
}

void PreLoginQueue::served(quint64 id) {
    const auto it = m_byAge.find(id);
    if (it != m_byAge.end() && it->second.state == State::Serving)
        move(id, State::Spoke);
}

void PreLoginQueue::leave(quint64 id) {
    const auto it = m_byAge.find(id);
    if (it == m_byAge.end())
        return;
    // The address is read from the m_byAge entry, which is therefore erased last. An address left
    // with no ids loses its entry.
    const auto own = m_byAddress.find(it->second.address);
    for (ByAge* ids : {&m_all, &own.value()})
        ids->of(it->second.state).erase(id);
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
