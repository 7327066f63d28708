#pragma once

#include <QByteArray>
#include <QString>

namespace ravel::server {

/// Salted PBKDF2-HMAC-SHA256 of a password as Usr_User stores it (PwdHash, PwdSalt, PwdIter).
struct PasswordHash {
    static constexpr int DefaultIterations = 100000;
    static constexpr int SaltBytes = 16;
    static constexpr int HashBytes = 32;

    QByteArray hash;
    QByteArray salt;
    int iterations = DefaultIterations;

    /// A fresh random salt from the system generator.
    static PasswordHash make(const QString& password, int iterations = DefaultIterations);
    /// Constant-time comparison; false for empty hash or salt or iterations < 1.
    static bool verify(const QString& password, const QByteArray& hash, const QByteArray& salt,
                       int iterations);
    static QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length);
};

} // namespace ravel::server
