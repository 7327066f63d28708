#pragma once

#include "server/main/service/connection/ServerTls.h"

#include <QString>

class QSslSocket;

namespace ravel::server {

/// Decides on the first bytes a new connection sends whether it is served: a TLS client's hello starts the
/// handshake on a TLS server, a plain request is served by a plain server. A plain client of a TLS server
/// (an old one, or one set up without encryption), or a TLS client of a plain server, is refused with a
/// message in plain text that an old client shows.
class TlsAdmission {
public:
    enum class Verdict { Wait, Serve, Refuse };
    /// Nothing is taken off the socket; on Serve over TLS the handshake has begun.
    static Verdict admit(QSslSocket& socket, const ServerTls& tls, QString* refusal);
};

} // namespace ravel::server
