#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>

namespace ravel::server {

/// Slows password guessing per login name. Failures are counted by the folded name whether or not such a
/// user exists, so the delay tells nothing about existence. Shared by every session: the lock is held for
/// the bookkeeping only, the caller waits out the delay in its own thread.
class LoginThrottle {
public:
    struct Settings {
        int freeFailures = 3;   // failures that cost nothing
        int firstDelayMs = 500; // the wait after the next one, doubling with each further one
        int maxDelayMs = 4000;
        qint64 forgetAfterMs = 15 * 60 * 1000; // a name with no failure for this long starts afresh
        int maxNames = 10000;                  // names remembered at once
    };
    /// clock: monotonic milliseconds (tests pass their own); empty for the process clock.
    explicit LoginThrottle(Settings settings, std::function<qint64()> clock = {});

    /// The wait before the next password check of this name.
    int delayMs(const QString& login) const;
    void recordFailure(const QString& login);
    /// A correct password: the name starts afresh.
    void recordSuccess(const QString& login);
    /// Names remembered now.
    int size() const;

private:
    struct Entry {
        int failures = 0;
        qint64 lastFailureMs = 0;
    };
    static QString key(const QString& login);
    qint64 now() const;
    int delayFor(int failures) const;
    void makeRoom(qint64 now);

    Settings m_settings;
    std::function<qint64()> m_clock;
    QElapsedTimer m_elapsed;
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_entries;
};

} // namespace ravel::server
