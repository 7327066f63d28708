#pragma once

#include "platform/data/DataProvider.h"
#include "platform/data/Error.h"
#include "platform/net/Protocol.h"

#include <QString>
#include <QVector>

#include <initializer_list>
#include <vector>

namespace ravel {

/// The connection could not be made, was lost or refused by the server, or the server did not answer in
/// time.
class ConnectionError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("ESocketError"); }
};

/// The server carried the request out and reported an error; the connection stays usable.
class ServerError : public Error {
public:
    ServerError(QString serverClass, QString message) : Error(std::move(message)), m_class(std::move(serverClass))
    {
    }
    QString className() const override { return m_class; }

private:
    QString m_class;
};

/// What a model needs of a server object: late-bound method calls, batches, provider reads and change
/// packets. The socket connection is the program's; a test gives a model a scripted one instead, so that a
/// rule that needs no database runs without a server.
class ServerConnection : public DataProvider {
public:
    virtual void open() = 0; // throws ConnectionError
    virtual void close() = 0;
    virtual bool connected() const = 0;

    /// Calls a server method; arguments the method fills come back in args.
    virtual Value call(const QString& method, QVector<Value>& args) = 0;
    Value call(const QString& method, std::initializer_list<Value> args = {})
    {
        QVector<Value> a(args);
        return call(method, a);
    }
    /// Sends the calls and change packets as one request, run in order in the session's transaction up to
    /// the first that fails; answers the items' replies up to the one that stopped it.
    virtual std::vector<net::Reply> batch(std::vector<net::Request> items) = 0;
    /// Levels of the held transaction this connection began and has not yet ended.
    virtual int heldTransactions() const = 0;

    /// Whether a batch item's reply stops the batch (the server's rule, for the caller to find which did).
    static bool stopsBatch(const net::Request& item, const net::Reply& reply)
    {
        if (reply.kind != net::Reply::Kind::Done)
            return true;
        if (item.op == net::RequestOp::Apply)
            return !reply.apply.ok();
        return !item.expect.isUnassigned() && !Value::sameValue(reply.result, item.expect);
    }
};

} // namespace ravel
