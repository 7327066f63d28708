/*
 * Makes the text forms under which a server and its certificate are remembered and compared.
 */
#include "platform/net/ServerTrust.h"

#include <QCryptographicHash>

namespace ravel {

QString ServerTrust::fingerprint(const QSslCertificate& certificate) {
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

QString ServerTrust::knownKey(const QString& host, int port) {
    // Spelling variants share one entry: " Dic.Local" with port 80 gives "dic.local:80".
    return host.trimmed().toLower() + u':' + QString::number(port);
}

} // namespace ravel
