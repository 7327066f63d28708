#include "server/main/service/connection/TlsAdmission.h"

#include <QSslSocket>

namespace ravel::server {

namespace {
// The first byte of a TLS record that carries a handshake (a client's hello). A request's frame begins with
// its length, whose first byte is this only for frames far over any size the server takes.
constexpr char TlsHandshakeRecord = 0x16;
} // namespace

TlsAdmission::Verdict TlsAdmission::admit(QSslSocket& socket, const ServerTls& tls, QString* refusal) {
    char first = 0;
    if (socket.peek(&first, 1) != 1)
        return Verdict::Wait;
    const bool hello = first == TlsHandshakeRecord;
    if (tls.plain) {
        if (!hello)
            return Verdict::Serve;
        *refusal = QStringLiteral("Сервер приложений работает без шифрования: зашифрованное соединение не "
                                  "принято");
        return Verdict::Refuse;
    }
    if (!hello) {
        *refusal = QStringLiteral("Сервер приложений принимает только зашифрованные соединения (TLS): "
                                  "соединение без шифрования отклонено");
        return Verdict::Refuse;
    }
    socket.setSslConfiguration(tls.configuration);
    socket.startServerEncryption();
    return Verdict::Serve;
}

} // namespace ravel::server
