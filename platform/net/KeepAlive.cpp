#include "platform/net/KeepAlive.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace ravel::net {

bool KeepAlive::applyTo(qintptr descriptor) const {
    const int fd = static_cast<int>(descriptor);
    const int on = idleSeconds > 0 ? 1 : 0;
    if (::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0)
        return false;
    if (!on)
        return true;
    // Without a user time-out an answer sent to a dead peer would be resent for a quarter of an hour, the
    // probes waiting behind it.
    const unsigned int userTimeoutMs = static_cast<unsigned int>(deadWithinSeconds()) * 1000u;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) == 0 &&
           ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs) == 0;
}

} // namespace ravel::net
