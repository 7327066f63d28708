#pragma once

#include <QByteArray>
#include <QString>

namespace ravel::server {

/// Salted PBKDF2-HMAC-SHA256 of a password as Usr_User stores it (PwdHash, PwdSalt, PwdIter), derived by
/// Qt's maintained routine.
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
    /// Whether a stored hash is of another shape or cost than the server makes now, and so is made anew at
    /// the user's next successful login.
    static bool needsRehash(const QByteArray& hash, const QByteArray& salt, int iterations, int wanted);
    static QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length);
};

} // namespace ravel::server
