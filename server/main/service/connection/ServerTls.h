#pragma once

#include <QSslConfiguration>

namespace ravel::server {

/// How the server's connections are secured: TLS with the server's certificate and key, or plain TCP for
/// clients that cannot speak TLS. A server serves one kind; a client of the other is refused with a word.
struct ServerTls {
    bool plain = false;
    QSslConfiguration configuration; // the certificate and key; unused when plain
};

} // namespace ravel::server
