#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>
#include <vector>

namespace ravel::test {

/// The connections a test logs in on, held until clear() so that a case stopping halfway leaves no
/// transaction behind for the next one to wait on.
class Logins {
public:
    /// A connection logged in as the demo user whose password is the name; a failed login ends the test run.
    SocketConnection& login(const TestServer& server, const QString& name) {
        m_conns.push_back(server.login(name));
        if (!m_conns.back())
            qFatal("login %s failed", qPrintable(name));
        return *m_conns.back();
    }
    void clear() { m_conns.clear(); }

private:
    std::vector<std::unique_ptr<SocketConnection>> m_conns;
};

/// The data set reopened on a provider of the connection with these parameters.
inline void openProvider(ClientDataSet& ds, SocketConnection& c, QLatin1StringView provider,
                         const QVector<std::pair<QString, Value>>& params) {
    ds.close();
    ds.setProvider(&c, provider);
    for (const auto& [name, v] : params)
        ds.setParam(name, v);
    ds.open();
}

} // namespace ravel::test
