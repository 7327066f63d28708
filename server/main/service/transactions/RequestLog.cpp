#include "server/main/service/transactions/RequestLog.h"

#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"

#include <QCryptographicHash>

namespace ravel::server {

namespace {

// What a retry must repeat: the same kind, object, name, arguments or packet; the request id may differ. A
// big packet is digested on every keyed write: from the bytes it came in, not written again, and by BLAKE2b,
// which takes them in well under half the time SHA-256 does here.
QByteArray digestOf(const net::Request& request) {
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    const char op = char(request.op);
    hash.addData(QByteArrayView(&op, 1));
    hash.addData(net::requestBody(request));
    return hash.result();
}

} // namespace

RequestLog::RequestLog(Database& db, qint64 userId, const net::Request& request, qint64 lifeMs)
    : m_db(db), m_request(request), m_user(userId), m_key(request.retryKey), m_digest(digestOf(request)),
      m_requestId(request.id), m_lifeMs(lifeMs) {}

std::optional<net::Reply> RequestLog::find() {
    // The index on Created makes this a short range scan of what just aged out.
    m_db.execute(QStringLiteral("DELETE FROM srv_Request WHERE Created < ?"),
                 {DateTime::now().ms - m_lifeMs});
    const QVector<Row> rows = m_db.query(
        QStringLiteral("SELECT Digest, Answer FROM srv_Request WHERE id_User = ? AND RetryKey = ?"),
        {m_user, m_key});
    if (rows.isEmpty())
        return std::nullopt;
    if (rows[0][0].toBytes() != m_digest)
        throw ServerFault(QStringLiteral("Ключ повтора запроса уже использован другим запросом"));
    net::Reply reply = net::decodeReply(rows[0][1].toBytes());
    reply.id = m_requestId;
    return reply;
}

void RequestLog::store(net::Reply& reply) {
    // Kept as it is sent, marked once for both: what the client sent unchanged stays out, and its retry
    // puts it back the same way.
    net::markEchoes(reply, m_request);
    net::Reply stored = reply;
    stored.id = 0;
    m_db.execute(QStringLiteral("INSERT INTO srv_Request (id_User, RetryKey, Digest, Created, Answer) "
                                "VALUES (?, ?, ?, ?, ?)"),
                 {m_user, m_key, m_digest, DateTime::now().ms, net::encodeReply(stored)});
}

} // namespace ravel::server
