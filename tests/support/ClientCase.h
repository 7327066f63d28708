#pragma once

#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FlatStyle.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace ravel::test {

/// One case of a client test over the demo operations: a fresh server, the default options, a host window
/// for frames, message-box scripts that fail the case when they go wrong, and a data module once a user
/// logs in. Made in init() and dropped in cleanup(), so that no case sees another's rows or windows.
class ClientCase {
public:
    ClientCase() {
        // The windows paint as in the client.
        FlatStyle::install();
        setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
        server = std::make_unique<TestServer>();
        seedOperations(*server);
        Options() = OptionFlags{};
        host = std::make_unique<QWidget>();
    }
    ~ClientCase() {
        host.reset();
        dm.reset();
        server.reset();
        setScriptFailureHandler({});
    }
    ClientCase(const ClientCase&) = delete;
    ClientCase& operator=(const ClientCase&) = delete;

    /// A data module logged in as the demo user whose password is his login.
    bool logIn(const QString& login) {
        dm = std::make_unique<TDM>();
        return test::logIn(*dm, *server, login, login);
    }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<TDM> dm;
};

/// The first shown top-level window of the class; nullptr when none is shown.
template <class W> W* shownWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

/// What each window case starts from: message-box scripts that fail the case when they go wrong, the
/// default options and a user store of its own in the folder answered, which the case keeps until cleanup.
inline std::unique_ptr<QTemporaryDir> startWindowCase() {
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    auto store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(store->filePath("store"));
    Options() = OptionFlags{};
    return store;
}

/// The set-up the window tests over the demo operations share: one server for the whole class with the
/// operations seeded, and for each case what startWindowCase gives and a data module logged in as the
/// administrator.
class WindowCases {
public:
    /// In initTestCase: the client's look and the server, extraMain as TestServer takes it.
    void startClass(std::function<void(server::ServiceRegistry&)> extraMain = {}) {
        FlatStyle::install();
        server = std::make_unique<TestServer>(std::move(extraMain));
        seedOperations(*server);
    }
    /// In init: false when the login is refused.
    bool startCase() {
        m_store = startWindowCase();
        return logInAs(QStringLiteral("admin"));
    }
    /// A new data module logged in as the demo user whose password is his login.
    bool logInAs(const QString& login) {
        dm = std::make_unique<TDM>();
        return logIn(*dm, *server, login, login);
    }
    /// In cleanup, once the case's windows are deleted.
    void endCase() {
        dm.reset();
        m_store.reset();
        setScriptFailureHandler({});
    }
    void endClass() { server.reset(); }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TDM> dm;

private:
    std::unique_ptr<QTemporaryDir> m_store;
};

/// Deletes every top-level window of the class, shown or hidden, so that the next case starts with none.
template <class W> void deleteWindows() {
    QList<QPointer<W>> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w))
            shown.append(found);
    for (const QPointer<W>& w : shown)
        delete w.data();
}

} // namespace ravel::test
