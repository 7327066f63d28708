#pragma once

#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>

namespace ravel {

/// How a client makes sure it talks to the server it means to. By default the connection is TLS and the
/// server's certificate is checked: against the authorities when some are given (chain and host name),
/// else against the fingerprint kept from the first connection to that host and port. Plain TCP only when
/// `plain` is set, for a server told to accept it.
struct ServerTrust {
    /// Asked once for a server not yet known (host, port, fingerprint); true trusts it and keeps the
    /// fingerprint in `known`. None set: an unknown server is refused.
    using FirstUse = std::function<bool(const QString& host, int port, const QString& fingerprint)>;

    bool plain = false;
    QList<QSslCertificate> authorities;
    QHash<QString, QString> known; // knownKey() -> fingerprint()
    FirstUse firstUse;

    /// The SHA-256 of the certificate as pairs of upper-case hex digits joined by ':'.
    static QString fingerprint(const QSslCertificate& certificate);
    static QString knownKey(const QString& host, int port);
    /// The fingerprint kept for the server, empty when it is not known.
    QString knownFingerprint(const QString& host, int port) const {
        return known.value(knownKey(host, port));
    }
};

} // namespace ravel
