#pragma once

#include "platform/net/Protocol.h"

#include <optional>

namespace ravel::server {

class Database;

/// The stored answers of keyed writes (table srv_Request): a write sent again with its retry key, after its
/// answer was lost, is answered from here instead of being applied twice. Used inside the write's own
/// transaction, so an answer is stored exactly when its write is, and two sends of one key queue on the
/// lock.
class RequestLog {
public:
    /// Digests the request and touches no table: made before the write's turn. The request outlives the log.
    RequestLog(Database& db, qint64 userId, const net::Request& request, qint64 lifeMs);

    /// Forgets answers older than the life, then the answer stored for this user and key, its id set to this
    /// request's. Throws ServerFault when the key was used for another request.
    std::optional<net::Reply> find();
    /// Marks the reply's echoes (net::markEchoes) for sending and keeps it so.
    void store(net::Reply& reply);

private:
    Database& m_db;
    const net::Request& m_request;
    qint64 m_user;
    QByteArray m_key;
    QByteArray m_digest;
    quint64 m_requestId;
    qint64 m_lifeMs;
};

} // namespace ravel::server
