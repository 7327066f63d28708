#pragma once

#include <QtGlobal>
#include <atomic>

namespace ravel::server {

/// Counters every session of one server updates; read from any thread (diagnostics and tests).
struct ServerCounters {
    /// The most bytes one session ever had waiting unsent after a write.
    std::atomic<qint64> peakUnsentBytes{0};
    /// How often a streamed answer paused for a client to read.
    std::atomic<qint64> sendPauses{0};
    /// Clients dropped for not reading an answer within the send time-out.
    std::atomic<qint64> slowClientsDropped{0};
    /// Logins refused because every logged-in session's place was taken.
    std::atomic<qint64> connectionsRefused{0};
    /// Logged-in sessions, silent long, closed to make room for a login that found no place.
    std::atomic<qint64> silentSessionsClosed{0};
    /// Connections not logged in closed to make room for newer ones.
    std::atomic<qint64> waitingDropped{0};
    /// Connections closed for sending no whole request within the handshake time-out.
    std::atomic<qint64> handshakesTimedOut{0};
    /// Requests refused for what their decoding would take, alone or beside the others.
    std::atomic<qint64> requestsRefusedForMemory{0};
    /// Requests a worker ran straight after the read before them, their frames whole in the session's reader.
    std::atomic<qint64> requestsRunAhead{0};
    /// Times the freed memory of a burst of large requests was given back to the system.
    std::atomic<qint64> memoryGivenBack{0};

    void notePeakUnsent(qint64 bytes) {
        qint64 seen = peakUnsentBytes.load();
        while (bytes > seen && !peakUnsentBytes.compare_exchange_weak(seen, bytes)) {
        }
    }
};

} // namespace ravel::server
