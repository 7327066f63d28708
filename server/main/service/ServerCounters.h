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
    /// Connections refused because the server was full.
    std::atomic<qint64> connectionsRefused{0};
    /// Requests refused for what their decoding would take, alone or beside the others.
    std::atomic<qint64> requestsRefusedForMemory{0};
    /// The most one decoded request took, and its frame's size.
    std::atomic<qint64> peakDecodedBytes{0};
    std::atomic<qint64> peakDecodedFrameBytes{0};
    /// The most bytes of decoded memory per byte of a frame of at least 4 KiB, in hundredths.
    std::atomic<qint64> peakDecodedRatio{0};

    void notePeakDecoded(qint64 bytes, qint64 frameBytes) {
        qint64 seen = peakDecodedBytes.load();
        while (bytes > seen && !peakDecodedBytes.compare_exchange_weak(seen, bytes)) {
        }
        if (bytes >= seen)
            peakDecodedFrameBytes = frameBytes;
        if (frameBytes >= 4096) {
            const qint64 ratio = bytes * 100 / frameBytes;
            qint64 r = peakDecodedRatio.load();
            while (ratio > r && !peakDecodedRatio.compare_exchange_weak(r, ratio)) {
            }
        }
    }

    void notePeakUnsent(qint64 bytes) {
        qint64 seen = peakUnsentBytes.load();
        while (bytes > seen && !peakUnsentBytes.compare_exchange_weak(seen, bytes)) {
        }
    }
};

} // namespace ravel::server
