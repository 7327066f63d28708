#pragma once

#include "platform/net/KeepAlive.h"

#include <QtGlobal>

namespace ravel::server {

/// Bytes of memory decoding may take per byte of a request's frame: a value kept in a row or an argument
/// list takes 32 bytes where the smallest on the wire takes one; a request that would need more is refused.
inline constexpr qint64 DecodeBytesPerFrameByte = 40;

/// A request this long or shorter is small: its frame and decoding take memory from the small requests' lane
/// (RequestMemory), never waiting behind large ones. A login, a "FIO", an open with its parameters are far
/// under it.
inline constexpr qint64 SmallFrameBytes = 64 * 1024;

/// The part of each half of the request memory that large requests leave to small ones.
inline constexpr int SmallReserveShare = 8; // one eighth

/// What one connection may cost the server. A time-out of 0 means none.
struct ServerLimits {
    /// A request before the login: nothing an anonymous peer sends needs more.
    quint32 loginFrameBytes = 64 * 1024;
    /// A request after the login (the largest change packets).
    quint32 frameBytes = 16 * 1024 * 1024;
    /// What all requests being taken in, decoded and run at once may take: each frame twice its length from
    /// its header on, its decoded form as it decodes. Half for the frames, half for the decoding, an eighth of
    /// each kept for small requests. At least five of the largest frames (raised to that), so that the large
    /// requests' part of the frames' half holds the largest at twice its length.
    qint64 requestMemoryBytes = 512ll * 1024 * 1024;
    /// How long a request waits for room in that memory before it is refused.
    int requestMemoryWaitMs = 30 * 1000;
    /// A request whose first bytes came must be whole within this.
    int frameTimeoutMs = 60 * 1000;
    /// A connection must log in within this (the client connects only once the login dialog is confirmed).
    int loginTimeoutMs = 120 * 1000;
    /// Logged-in sessions at once; the server keeps it under what the descriptor limit allows. A connection
    /// takes its place when it logs in, so connections that never do cannot keep a user out.
    int maxConnections = 500;
    /// Logged-in sessions of one user at once, far more than a person opens windows; a tenth of the places
    /// (at least one) is kept besides for users' first sessions and administrators (SessionPlaces).
    int sessionsPerUser = 32;
    /// A logged-in session that has sent nothing for this long, no request of it in the server's hands, may
    /// give its place to a login with the right password that would be refused for want of one, the one
    /// silent longest first (SessionPlaces); while there is room nobody's is taken. Short enough that the
    /// sessions of a frozen or sleeping client keep their user out a minute at most.
    int silentSessionMs = 60 * 1000;
    /// How the system finds a client gone without a word, on every accepted connection.
    net::KeepAlive keepAlive;
    /// Connections not yet logged in, at once: a new one over it closes the oldest of them, one that has sent
    /// no request yet first.
    int preLoginConnections = 256;
    /// Connections not yet logged in from one address (an IPv6 address's /64): a new one over it closes that
    /// address's oldest, likewise. A client logs in over two connections, so an office of 30 behind one router all
    /// logging in at the same moment stays under it.
    int preLoginPerAddress = 64;
    /// A new connection must finish its TLS handshake and send a whole first request within this.
    int handshakeTimeoutMs = 10 * 1000;
    /// A streamed answer pauses while more than this waits unsent for the client.
    qint64 unsentBytes = 4 * 1024 * 1024;
    /// A client that takes none of a paused answer for this long is dropped.
    int sendTimeoutMs = 120 * 1000;
    /// After a last error frame, how long the peer may keep sending before the connection is cut.
    int lingerMs = 2000;
};

} // namespace ravel::server
