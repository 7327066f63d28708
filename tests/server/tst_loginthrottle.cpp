#include "server/main/rights/LoginThrottle.h"
#include "tests/support/TestMain.h"

#include <QtTest>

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

RAVEL_TEST_GUILESS_MAIN(tst_LoginThrottle)

} // namespace tst_loginthrottle

#include "tst_loginthrottle.moc"
