/*
 * Keeps two failure counts, one by address and folded name and one by address alone, and turns
 * them into a wait in milliseconds. A login asks delayMs first and reports its outcome afterwards
 * through recordFailure or recordSuccess, which change what the next delayMs sees. The helpers
 * that read or change the maps take no lock themselves, so the public methods hold m_mutex before
 * calling them.
 */
#include "server/main/rights/LoginThrottle.h"

#include <QMutexLocker>
#include <limits>

namespace ravel::server {

namespace {
// Longer names are cut for the key: enough to tell real names apart, and no caller can make an entry big.
constexpr int KeyLength = 128;
} // namespace

LoginThrottle::LoginThrottle(Settings settings, std::function<qint64()> clock)
    : m_settings(settings), m_clock(std::move(clock)) {
    // now() falls back on this timer when no clock was passed, and a QElapsedTimer has no valid
    // elapsed time before it is started.
    m_elapsed.start();
}

QString LoginThrottle::key(const QString& login, const QByteArray& address) {
    // The fold the login lookup uses (fold() in SQL): "Admin " and "ADMIN" are one name.
    const QString name = login.trimmed().toUpper().left(KeyLength);
    return address.isEmpty() ? name : QString::fromLatin1(address.toHex()) + QLatin1Char('/') + name;
}

qint64 LoginThrottle::now() const {
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

// With free 3, first 500 and max 4000, the fourth failure gives 500, the fifth 1000, the sixth
// 2000, and the seventh and later 4000. The loop ends once max is reached, so a huge count neither
// overflows the delay nor costs time.
int LoginThrottle::delayFor(int failures, int free, int first, int max) {
    if (failures <= free)
        return 0;
    qint64 delay = first;
    for (int i = free + 1; i < failures && delay < max; ++i)
        delay *= 2;
    return static_cast<int>(qMin<qint64>(delay, max));
}

int LoginThrottle::delayOf(const Entries& entries, const QString& k, int free, int first, int max) const {
    const auto it = entries.constFind(k);
    // An expired entry counts as absent but stays in the map, since this method is const; failed()
    // restarts it or makeRoom() drops it.
    if (it == entries.cend() || now() - it->lastFailureMs >= m_settings.forgetAfterMs)
        return 0;
    return delayFor(it->failures, free, first, max);
}

int LoginThrottle::delayMs(const QString& login, const QByteArray& address) const {
    const QString k = key(login, address);
    QMutexLocker lock(&m_mutex);
    const Settings& s = m_settings;
    int delay = delayOf(m_entries, k, s.freeFailures, s.firstDelayMs, s.maxDelayMs);
    // The longer wait applies, not the sum: 1000 for the name and 500 for the address give 1000.
    if (!address.isEmpty())
        delay = qMax(delay, delayOf(m_addresses, QString::fromLatin1(address.toHex()), s.addressFreeFailures,
                                    s.addressFirstDelayMs, s.addressMaxDelayMs));
    return delay;
}

void LoginThrottle::failed(Entries& entries, const QString& k) {
    const qint64 t = now();
    auto it = entries.find(k);
    if (it != entries.end() && t - it->lastFailureMs >= m_settings.forgetAfterMs)
        it->failures = 0;
    if (it == entries.end()) {
        // Room is made before the insert: a new entry still has time 0 and could itself be evicted
        // as the oldest.
        makeRoom(entries, t);
        it = entries.insert(k, Entry{});
    }
    if (it->failures < std::numeric_limits<int>::max())
        ++it->failures;
    it->lastFailureMs = t;
}

void LoginThrottle::recordFailure(const QString& login, const QByteArray& address) {
    const QString k = key(login, address);
    QMutexLocker lock(&m_mutex);
    failed(m_entries, k);
    if (!address.isEmpty())
        failed(m_addresses, QString::fromLatin1(address.toHex()));
}

void LoginThrottle::recordSuccess(const QString& login, const QByteArray& address) {
    const QString k = key(login, address);
    QMutexLocker lock(&m_mutex);
    m_entries.remove(k);
}

int LoginThrottle::size() const {
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_entries.size());
}

void LoginThrottle::makeRoom(Entries& entries, qint64 t) {
    if (entries.size() < m_settings.maxNames)
        return;
    for (auto it = entries.begin(); it != entries.end();) {
        if (t - it->lastFailureMs >= m_settings.forgetAfterMs)
            it = entries.erase(it);
        else
            ++it;
    }
    if (entries.size() < m_settings.maxNames)
        return;
    // Still full of live names: the one quietest longest goes.
    auto oldest = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->lastFailureMs < oldest->lastFailureMs)
            oldest = it;
    }
    entries.erase(oldest);
}

} // namespace ravel::server
