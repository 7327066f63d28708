/*
 * Derives password hashes and checks them: make() draws a salt and derives from it, verify()
 * derives again with the stored salt and count and compares the bytes.
 */
#include "server/db/PasswordHash.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace ravel::server {

QByteArray PasswordHash::pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations,
                                int length) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations,
                                              static_cast<quint64>(length));
}

bool PasswordHash::needsRehash(const QByteArray& hash, const QByteArray& salt, int iterations, int wanted) {
    // The count must match exactly, so a stored hash costlier than wanted is renewed too.
    return hash.size() != HashBytes || salt.size() != SaltBytes || iterations != wanted;
}

PasswordHash PasswordHash::make(const QString& password, int iterations) {
    PasswordHash h;
    h.iterations = iterations;
    h.salt.resize(SaltBytes);
    // fillRange counts 32-bit words, not bytes: 16 / 4 = 4 words fill the salt, so SaltBytes must
    // stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(h.salt.data()), SaltBytes / 4);
    h.hash = pbkdf2(password.toUtf8(), h.salt, iterations, HashBytes);
    return h;
}

bool PasswordHash::verify(const QString& password, const QByteArray& hash, const QByteArray& salt,
                          int iterations) {
    if (hash.isEmpty() || salt.isEmpty() || iterations < 1)
        return false;
    // Deriving as many bytes as are stored lets a hash of another length than HashBytes still be
    // checked.
    const QByteArray computed = pbkdf2(password.toUtf8(), salt, iterations, static_cast<int>(hash.size()));
    // Every byte is compared so that the time does not tell how much of the hash matched.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(computed[i] ^ hash[i]);
    return diff == 0;
}

} // namespace ravel::server
