#pragma once

#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

// What the administration tests share: reading and changing the test database behind the client's back, the
// demo rows of the administration windows, the windows an opener left open, typing Cyrillic.
namespace admintest {

inline ravel::Value scalar(const ravel::test::TestServer& server, const QString& sql,
                           std::initializer_list<ravel::Value> args = {}) {
    return server.scalar(sql, args);
}

inline void exec(const ravel::test::TestServer& server, const QString& sql,
                 std::initializer_list<ravel::Value> args = {}) {
    server.execute(sql, args);
}

/// The catalogs (accounts, distributions, a replicator) and the administration rows (extra-data names,
/// messages).
inline void seed(const ravel::test::TestServer& server) {
    ravel::server::Database db;
    db.open(server.dbPath());
    ravel::server::DemoSeed::seedCatalogs(db);
    ravel::server::DemoSeed::seedAdmin(db);
}

/// The open top-level window of a class, found by its object name.
template <class W> W* topLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w); found && found->objectName() == name)
            return found;
    return nullptr;
}

/// Frees the top-level windows of the given classes (each test's data module is gone by then).
template <class... W> void closeWindows() {
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if ((qobject_cast<W*>(w) || ...))
            open.append(w);
    for (const QPointer<QWidget>& w : open)
        delete w.data();
}

/// Types text one character at a time, as a user does (Cyrillic included).
inline void type(QWidget* w, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace admintest
