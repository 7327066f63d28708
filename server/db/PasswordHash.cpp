#include "server/db/PasswordHash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace ravel::server {

QByteArray PasswordHash::pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations,
                                int length) {
    QByteArray out;
    out.reserve(length);
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; out.size() < length; ++block) {
        char counter[4];
        qToBigEndian(block, counter);
        mac.reset();
        mac.addData(salt);
        mac.addData(counter, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int k = 0; k < t.size(); ++k)
                t[k] = static_cast<char>(t[k] ^ u[k]);
        }
        out.append(t);
    }
    out.truncate(length);
    return out;
}

PasswordHash PasswordHash::make(const QString& password, int iterations) {
    PasswordHash h;
    h.iterations = iterations;
    h.salt.resize(SaltBytes);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(h.salt.data()), SaltBytes / 4);
    h.hash = pbkdf2(password.toUtf8(), h.salt, iterations, HashBytes);
    return h;
}

bool PasswordHash::verify(const QString& password, const QByteArray& hash, const QByteArray& salt,
                          int iterations) {
    if (hash.isEmpty() || salt.isEmpty() || iterations < 1)
        return false;
    const QByteArray computed = pbkdf2(password.toUtf8(), salt, iterations, static_cast<int>(hash.size()));
    // Every byte is compared so that the time does not tell how much of the hash matched.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(computed[i] ^ hash[i]);
    return diff == 0;
}

} // namespace ravel::server
