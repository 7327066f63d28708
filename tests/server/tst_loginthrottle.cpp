#include "server/main/rights/LoginThrottle.h"
#include "server/main/rights/PasswordChecks.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace tst_loginthrottle {

using namespace ravel::server;

class tst_LoginThrottle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void delayGrowsAfterTheFreeFailures_data();
    void delayGrowsAfterTheFreeFailures();
    void namesAreFoldedAndSuccessClearsOnlyItsName();
    void quietNamesAreForgotten();
    void memoryStaysBounded();
    void namesAreCountedApartAtEachAddress();
    void passwordTurnsGoFirstToAddressesCheckingFewest();
    void passwordTurnsLeaveNoneFreeWhileSomeoneWaits_data();
    void passwordTurnsLeaveNoneFreeWhileSomeoneWaits();

private:
    qint64 m_now = 0;
    LoginThrottle make(LoginThrottle::Settings s) {
        return LoginThrottle(s, [this] { return m_now; });
    }
};

void tst_LoginThrottle::delayGrowsAfterTheFreeFailures_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("delay");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("three are free") << 3 << 0;
    QTest::newRow("the fourth") << 4 << 500;
    QTest::newRow("doubling") << 5 << 1000;
    QTest::newRow("doubling again") << 6 << 2000;
    QTest::newRow("at the ceiling") << 7 << 4000;
    QTest::newRow("stays at the ceiling") << 60 << 4000;
}

void tst_LoginThrottle::delayGrowsAfterTheFreeFailures() {
    QFETCH(int, failures);
    QFETCH(int, delay);
    LoginThrottle t = make({});
    for (int i = 0; i < failures; ++i)
        t.recordFailure("admin");
    QCOMPARE(t.delayMs("admin"), delay);
}

void tst_LoginThrottle::namesAreFoldedAndSuccessClearsOnlyItsName() {
    LoginThrottle t = make({.freeFailures = 0});
    t.recordFailure(" Иванов ");
    t.recordFailure("nobody");
    QCOMPARE(t.delayMs("ИВАНОВ"), 500);
    QCOMPARE(t.delayMs("иванов"), 500);
    t.recordSuccess("Иванов");
    QCOMPARE(t.delayMs("иванов"), 0);
    QCOMPARE(t.delayMs("NOBODY"), 500);
}

// An old run of failures does not slow a user who comes back much later, and counts from nothing again.
void tst_LoginThrottle::quietNamesAreForgotten() {
    LoginThrottle t = make({.freeFailures = 0, .forgetAfterMs = 1000});
    t.recordFailure("admin");
    t.recordFailure("admin");
    QCOMPARE(t.delayMs("admin"), 1000);
    m_now += 999;
    QCOMPARE(t.delayMs("admin"), 1000);
    m_now += 1;
    QCOMPARE(t.delayMs("admin"), 0);
    t.recordFailure("admin");
    QCOMPARE(t.delayMs("admin"), 500);
}

// A stream of made-up names cannot grow the table without end; the most recent names are the ones kept.
void tst_LoginThrottle::memoryStaysBounded() {
    LoginThrottle t = make({.freeFailures = 0, .maxNames = 4});
    for (int i = 0; i < 100; ++i) {
        ++m_now;
        t.recordFailure(QStringLiteral("name%1").arg(i));
    }
    QCOMPARE(t.size(), 4);
    QCOMPARE(t.delayMs("name99"), 500);
    QCOMPARE(t.delayMs("name0"), 0);
    // A name longer than any real one still makes one small entry.
    t.recordFailure(QString(1000000, QLatin1Char('a')));
    QCOMPARE(t.size(), 4);
}

// Guesses of one name from one address slow that name there only: the real user elsewhere is not held. New
// names from one address each start free, but the address's own count slows them all past its free failures;
// a success clears its name at its address, never the address's count.
void tst_LoginThrottle::namesAreCountedApartAtEachAddress() {
    LoginThrottle t = make({.freeFailures = 1,
                            .firstDelayMs = 100,
                            .maxDelayMs = 400,
                            .addressFreeFailures = 4,
                            .addressFirstDelayMs = 1000,
                            .addressMaxDelayMs = 3000});
    const QByteArray flood("\x7f\0\0\x02", 4);
    const QByteArray office("\x7f\0\0\x03", 4);
    t.recordFailure("admin", flood);
    t.recordFailure("admin", flood);
    QCOMPARE(t.delayMs("admin", flood), 100);
    QCOMPARE(t.delayMs("admin", office), 0);
    QCOMPARE(t.delayMs("other", flood), 0); // two failures of the address are free

    for (int i = 0; i < 3; ++i)
        t.recordFailure(QStringLiteral("new%1").arg(i), flood);
    QCOMPARE(t.delayMs("new9", flood), 1000); // the fifth failure of the address
    t.recordFailure("new10", flood);
    QCOMPARE(t.delayMs("new11", flood), 2000);
    t.recordFailure("new12", flood);
    t.recordFailure("new13", flood);
    QCOMPARE(t.delayMs("admin", flood), 3000);
    QCOMPARE(t.delayMs("new11", office), 0);

    t.recordSuccess("admin", office);
    t.recordSuccess("admin", flood);
    QCOMPARE(t.delayMs("admin", flood), 3000); // the address's count stays
    m_now += 15 * 60 * 1000;
    QCOMPARE(t.delayMs("admin", flood), 0);
}

// One turn to check a password, held; five waiters of one address in line, then one of another address:
// the next turn goes to the newcomer, whose address checks nothing, and then the first address's in order.
void tst_LoginThrottle::passwordTurnsGoFirstToAddressesCheckingFewest() {
    PasswordChecks checks(1);
    const QByteArray flood("flood");
    std::optional<PasswordChecks::Turn> held;
    held.emplace(checks, flood);
    const quint64 heldNumber = held->number();
    // Each waiter's rank after the held turn, in the order the turns were given (a thread that gets its turn
    // may run on after one that got it later).
    std::vector<int> served(6, 0);
    std::vector<std::thread> waiters;
    for (int i = 0; i < 6; ++i) {
        waiters.emplace_back([&, i] {
            const PasswordChecks::Turn turn(checks, i < 5 ? flood : QByteArray("office"));
            served[size_t(i)] = int(turn.number() - heldNumber);
        });
        QTRY_COMPARE(checks.waiting(), i + 1);
    }
    QCOMPARE(checks.given(), heldNumber);
    held.reset();
    for (std::thread& w : waiters)
        w.join();
    QCOMPARE(served[5], 1);
    QCOMPARE(served, (std::vector<int>{2, 3, 4, 5, 6, 1}));
    QCOMPARE(checks.peakRunning(), 1);
    QCOMPARE(checks.running(), 0);
}

void tst_LoginThrottle::passwordTurnsLeaveNoneFreeWhileSomeoneWaits_data() {
    QTest::addColumn<int>("slots");
    QTest::addColumn<QByteArray>("addresses"); // one letter a login, in the order they come
    QTest::addColumn<int>("atOnce");           // checking before any ends
    QTest::addColumn<QList<int>>("order"); // each login's rank at getting its turn, once they end
    // An office behind one router, nobody else waiting: every turn is its own.
    QTest::newRow("one address takes every turn") << 3 << QByteArray("ooooo") << 3
                                                  << QList<int>{1, 2, 3, 4, 5};
    // The flood holds both turns; the office's login takes the first that ends, before the flood's waiters.
    QTest::newRow("a newcomer goes before the flood's line") << 2 << QByteArray("ffffo") << 2
                                                             << QList<int>{1, 2, 4, 5, 3};
    // Both waiting, one turn: they take it in turn, whoever came first.
    QTest::newRow("two addresses alternate") << 1 << QByteArray("aaabb") << 1
                                             << QList<int>{1, 3, 5, 2, 4};
}

// Logins that hold their turn until the test lets them all go, then end as soon as they are served.
void tst_LoginThrottle::passwordTurnsLeaveNoneFreeWhileSomeoneWaits() {
    QFETCH(int, slots);
    QFETCH(QByteArray, addresses);
    QFETCH(int, atOnce);
    QFETCH(QList<int>, order);
    PasswordChecks checks(slots);
    std::atomic<bool> letGo{false};
    QList<int> rank(addresses.size(), 0);
    std::vector<std::thread> logins;
    for (int i = 0; i < addresses.size(); ++i) {
        logins.emplace_back([&, i] {
            const PasswordChecks::Turn turn(checks, addresses.mid(i, 1));
            // The order the turns were given; the threads may run on in another.
            rank[i] = int(turn.number());
            while (!letGo.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        // In line or checking before the next comes.
        QTRY_COMPARE(checks.running() + checks.waiting(), i + 1);
    }
    QCOMPARE(checks.running(), atOnce);
    QCOMPARE(checks.waiting(), int(addresses.size()) - atOnce);
    letGo = true;
    for (std::thread& t : logins)
        t.join();
    QCOMPARE(rank, order);
    QCOMPARE(checks.peakRunning(), atOnce);
    QCOMPARE(checks.running(), 0);
}

RAVEL_TEST_GUILESS_MAIN(tst_LoginThrottle)

} // namespace tst_loginthrottle

#include "tst_loginthrottle.moc"
