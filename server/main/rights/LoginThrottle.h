#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <functional>

namespace ravel::server {

/// Slows password guessing per login name at each address, and per address whatever the names. Failures are
/// counted by the folded name whether or not such a user exists, so the delay tells nothing about existence;
/// a name is counted apart at each address, so that guesses from one address never slow the real user's
/// login from another. The address's own count stops a peer that guesses with ever new names. Shared by
/// every session: the lock is held for the bookkeeping only, the caller waits out the delay in its own thread.
class LoginThrottle {
public:
    struct Settings {
        int freeFailures = 3;   // failures of a name that cost nothing
        int firstDelayMs = 500; // the wait after the next one, doubling with each further one
        int maxDelayMs = 4000;
        qint64 forgetAfterMs = 15 * 60 * 1000; // a name or address with no failure for this long starts afresh
        int maxNames = 10000;                  // names, and addresses, remembered at once
        // Failures of any names from one address: an office behind one router mistypes now and then.
        int addressFreeFailures = 20;
        int addressFirstDelayMs = 500;
        int addressMaxDelayMs = 8000;
    };
    /// clock: monotonic milliseconds (tests pass their own); empty for the process clock.
    explicit LoginThrottle(Settings settings, std::function<qint64()> clock = {});

    /// The wait before the next password check of this name from this address (its key, see
    /// PreLoginQueue::addressKey; empty: the name alone).
    int delayMs(const QString& login, const QByteArray& address = {}) const;
    void recordFailure(const QString& login, const QByteArray& address = {});
    /// A correct password: the name starts afresh at that address; the address's count stays.
    void recordSuccess(const QString& login, const QByteArray& address = {});
    /// Names remembered now.
    int size() const;

private:
    struct Entry {
        int failures = 0;
        qint64 lastFailureMs = 0;
    };
    using Entries = QHash<QString, Entry>;
    static QString key(const QString& login, const QByteArray& address);
    qint64 now() const;
    static int delayFor(int failures, int free, int first, int max);
    int delayOf(const Entries& entries, const QString& k, int free, int first, int max) const;
    void failed(Entries& entries, const QString& k);
    void makeRoom(Entries& entries, qint64 now);

    Settings m_settings;
    std::function<qint64()> m_clock;
    QElapsedTimer m_elapsed;
    mutable QMutex m_mutex;
    Entries m_entries;   // by address and name
    Entries m_addresses; // by address
};

} // namespace ravel::server
