#pragma once

#include "server/db/Database.h"

#include <QString>

namespace ravel::server {

/// How long the server lets transactions wait and be held, and how long it remembers a write's answer.
struct TransactionSettings {
    /// A write waits this long for another session's transaction, then fails with a clear message.
    int busyTimeoutMs = Database::DefaultBusyTimeoutMs;
    /// A held transaction ("BeginTruns") in which its session has written nothing nor begun or ended a
    /// level for this long is rolled back; reads in it do not keep it.
    int idleLimitMs = 5 * 60 * 1000;
    /// A held transaction that has kept another session's write waiting this long is rolled back, so that
    /// the write goes on well within its busy time-out; 0: never. Whether its own session is busy in it
    /// or not: a writer waits the same.
    int heldCeilingMs = 30 * 1000;
    /// Answers of keyed writes older than this are forgotten; a retry comes well within it.
    qint64 retryKeyLifeMs = 24LL * 60 * 60 * 1000;
    /// Database connections the sessions' requests share; 0: one per core (ConnectionPool::defaultSize).
    int connections = 0;
    /// Threads the requests of all sessions run on at once; 0: one per core (WorkerPool::defaultSize).
    int workers = 0;
    /// Writes of different sessions, one after another in the write gate's line, that one transaction and
    /// its commit may take (each still in levels of its own); 1: every write commits alone.
    int writesPerCommit = 32;

    /// A duration for messages: "5 мин.", "30 с", "250 мс".
    static QString durationText(qint64 ms);
};

} // namespace ravel::server
