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
    m_elapsed.start();
}

QString LoginThrottle::key(const QString& login) {
    // The fold the login lookup uses (fold() in SQL): "Admin " and "ADMIN" are one name.
    return login.trimmed().toUpper().left(KeyLength);
}

qint64 LoginThrottle::now() const {
    return m_clock ? m_clock() : m_elapsed.elapsed();
}

int LoginThrottle::delayFor(int failures) const {
    if (failures <= m_settings.freeFailures)
        return 0;
    qint64 delay = m_settings.firstDelayMs;
    for (int i = m_settings.freeFailures + 1; i < failures && delay < m_settings.maxDelayMs; ++i)
        delay *= 2;
    return static_cast<int>(qMin<qint64>(delay, m_settings.maxDelayMs));
}

int LoginThrottle::delayMs(const QString& login) const {
    const QString k = key(login);
    QMutexLocker lock(&m_mutex);
    const auto it = m_entries.constFind(k);
    if (it == m_entries.cend() || now() - it->lastFailureMs >= m_settings.forgetAfterMs)
        return 0;
    return delayFor(it->failures);
}

void LoginThrottle::recordFailure(const QString& login) {
    const QString k = key(login);
    QMutexLocker lock(&m_mutex);
    const qint64 t = now();
    auto it = m_entries.find(k);
    if (it != m_entries.end() && t - it->lastFailureMs >= m_settings.forgetAfterMs)
        it->failures = 0;
    if (it == m_entries.end()) {
        makeRoom(t);
        it = m_entries.insert(k, Entry{});
    }
    if (it->failures < std::numeric_limits<int>::max())
        ++it->failures;
    it->lastFailureMs = t;
}

void LoginThrottle::recordSuccess(const QString& login) {
    const QString k = key(login);
    QMutexLocker lock(&m_mutex);
    m_entries.remove(k);
}

int LoginThrottle::size() const {
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_entries.size());
}

void LoginThrottle::makeRoom(qint64 t) {
    if (m_entries.size() < m_settings.maxNames)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (t - it->lastFailureMs >= m_settings.forgetAfterMs)
            it = m_entries.erase(it);
        else
            ++it;
    }
    if (m_entries.size() < m_settings.maxNames)
        return;
    // Still full of live names: the one quietest longest goes.
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->lastFailureMs < oldest->lastFailureMs)
            oldest = it;
    }
    m_entries.erase(oldest);
}

} // namespace ravel::server
