#include "tests/server/ServerProgram.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_loginturns {

using ravel::test::ServerProgram;

class tst_LoginTurns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginsFromOneAddressTakeEveryTurn();
};

// An office's 30 clients behind one address log in at once, nobody else waiting: their password checks take
// every turn the server has, not one at a time, so that the logins take the checks the turns run side by side
// (the time is bench_server_load's). The program, as it stops, says how many ran at once.
void tst_LoginTurns::loginsFromOneAddressTakeEveryTurn() {
    constexpr int Logins = 30;
    ServerProgram server;
    // Four workers: two turns, whatever the host's cores.
    if (!server.start({QStringLiteral("--workers"), QStringLiteral("4")}))
        QSKIP("the server program is not built");
    std::vector<std::unique_ptr<ServerProgram::Peer>> peers = server.loggingIn(Logins, QStringLiteral("user"));
    QCOMPARE(int(peers.size()), Logins);
    for (auto& p : peers)
        QCOMPARE(p->next(100000).result.toInt(), 1);
    peers.clear();
    const QString said = server.stop();
    QVERIFY2(said.contains(QStringLiteral("stopped; %1 passwords checked, at most 2 at once of 2 turns").arg(Logins)),
             qPrintable(said));
}

RAVEL_TEST_GUILESS_MAIN(tst_LoginTurns)

} // namespace tst_loginturns

#include "tst_loginturns.moc"
