#pragma once

#include "platform/net/ServerConnection.h"

#include <QStringList>
#include <functional>

namespace filterwin {

/// A real connection with one failure put in: the call numbered failAt (from 0, in the order made) does not
/// reach the server; a transaction method raises a server error, any other method answers -1. Everything
/// else passes through, and every method called is kept.
class FailAtCall : public ravel::ServerConnection {
public:
    explicit FailAtCall(ravel::ServerConnection& real) : m_real(real) {}

    int failAt = -1;
    QStringList methods;
    /// Told of every provider opened, before it goes to the server.
    std::function<void(const QString& provider)> onOpen;

    void open() override { m_real.open(); }
    void close() override { m_real.close(); }
    bool connected() const override { return m_real.connected(); }
    using ServerConnection::call;
    ravel::Value call(const QString& method, QVector<ravel::Value>& args) override {
        const int n = static_cast<int>(methods.size());
        methods << method;
        if (n == failAt) {
            if (method.endsWith(QLatin1String("Trans")))
                throw ravel::ServerError(QStringLiteral("Test"), QStringLiteral("сбой транзакции"));
            return ravel::Value(-1);
        }
        return m_real.call(method, args);
    }
    std::vector<ravel::net::Reply> batch(std::vector<ravel::net::Request> items) override {
        return m_real.batch(std::move(items));
    }
    int heldTransactions() const override { return m_real.heldTransactions(); }
    ravel::DataPacket openProvider(const QString& provider, ravel::Params& params) override {
        if (onOpen)
            onOpen(provider);
        return m_real.openProvider(provider, params);
    }
    ravel::ApplyResult applyUpdates(const QString& provider, const ravel::Params& params,
                                    const ravel::ChangePacket& changes) override {
        return m_real.applyUpdates(provider, params, changes);
    }

private:
    ravel::ServerConnection& m_real;
};

} // namespace filterwin
