#pragma once

#include <QtGlobal>

namespace ravel::net {

/// How the system finds a peer that is gone without a word (power cut, sleeping laptop, network changed):
/// after `idleSeconds` with nothing received it asks the peer, `probes` times `intervalSeconds` apart, and
/// one that never answers ends the connection; data left unacknowledged as long ends it too. Both programs'
/// sockets use it, so that a dead peer is found within `deadWithinSeconds()`.
struct KeepAlive {
    int idleSeconds = 60; // 0: the peer is never asked
    int intervalSeconds = 10;
    int probes = 6;

    int deadWithinSeconds() const { return idleSeconds + intervalSeconds * probes; }
    /// Sets it on a connected TCP socket; false when the system refused (the connection works on without).
    bool applyTo(qintptr descriptor) const;
};

} // namespace ravel::net
