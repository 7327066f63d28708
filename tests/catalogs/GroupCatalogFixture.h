#pragma once

#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestServer.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace ravel::test {

/// A logged-in data module on a fresh demo server with the catalogs and the group trees seeded, and a
/// per-user store of its own.
class CatalogSession {
public:
    explicit CatalogSession(const QString& login = QStringLiteral("admin")) {
        UserStore::setCurrentDirectory(storeDir.path());
        Openers::get().clear();
        {
            server::Database db;
            db.open(server.dbPath());
            server::DemoSeed::seedCatalogs(db);
            server::DemoSeed::seedGroupTrees(db);
        }
        logIn(login);
    }
    ~CatalogSession() { Openers::get().clear(); }

    /// Ends the data module and logs in again, as the next run of the program does; the per-user store
    /// and the database stay.
    void restart(const QString& login = QStringLiteral("admin")) {
        dm.reset();
        logIn(login);
    }

    /// Runs SQL on the server's database from outside the sessions.
    Value scalar(const QString& sql, std::initializer_list<Value> args = {}) {
        server::Database db;
        db.open(server.dbPath());
        return db.scalar(sql, args);
    }
    void execute(const QString& sql, std::initializer_list<Value> args = {}) {
        server::Database db;
        db.open(server.dbPath());
        db.execute(sql, args);
    }

    QTemporaryDir storeDir;
    TestServer server;
    std::unique_ptr<TDM> dm;

private:
    void logIn(const QString& login) {
        dm = std::make_unique<TDM>();
        server.configure(*dm->mainSocket);
        dm->rsCA->open();
        if (dm->rsCA->call(QStringLiteral("DoLogin"), {login, login}).toInt() != 1)
            qFatal("login refused");
        dm->UserID = login;
        dm->id_User = dm->rsCA->call(QStringLiteral("id_User"));
        dm->isPPP = dm->rsCA->call(QStringLiteral("isPPP")).toBool();
    }
};

/// Types text into a widget one character at a time (keyClicks aborts on Cyrillic).
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::KeyAction::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace ravel::test
