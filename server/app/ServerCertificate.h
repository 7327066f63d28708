#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace ravel::server {

/// The certificate and private key the server shows its clients: read from PEM files, or made on the first
/// start (a P-256 key and a self-signed certificate) when the office has not installed its own.
struct ServerCertificate {
    QSslCertificate certificate;
    QSslKey key;

    /// Reads both files; throws ServerFault naming a file that cannot be read or does not hold one.
    static ServerCertificate load(const QString& certificateFile, const QString& keyFile);
    /// Makes a key and a certificate valid for ten years for this host (and localhost, 127.0.0.1, ::1) and
    /// writes them, the key readable by its owner only; throws ServerFault when that fails.
    static ServerCertificate make(const QString& certificateFile, const QString& keyFile);
    /// Loads the pair when both files are there, makes it when neither is.
    static ServerCertificate loadOrMake(const QString& certificateFile, const QString& keyFile);
    /// The files beside a database ("base.db": "base-cert.pem" and "base-key.pem").
    static QString certificateFileBeside(const QString& dbPath);
    static QString keyFileBeside(const QString& dbPath);

    QSslConfiguration serverConfiguration() const;
};

} // namespace ravel::server
