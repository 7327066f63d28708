#include "server/main/archive/ImportStock.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_importstock {

using namespace ravel::server;

// The dated postings of one place an import keeps: the figures as of a moment are those of the postings
// dated up to it, whatever order the file brought them in.
class tst_ImportStock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void figuresAsOfAMoment_data();
    void figuresAsOfAMoment();
};

struct Dated {
    qint64 moment;
    double qty;
    double value;
};

void tst_ImportStock::figuresAsOfAMoment_data() {
    QTest::addColumn<QVector<Dated>>("postings"); // in the order they are added
    QTest::addColumn<qint64>("moment");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("lastQty"); // the last incoming posting up to the moment; 0: none
    QTest::addColumn<double>("total");
    const QVector<Dated> inOrder{{10, 5, 500}, {20, -2, -200}, {30, 4, 600}};
    QTest::newRow("before everything") << inOrder << qint64(5) << 0.0 << 0.0 << 0.0 << 7.0;
    QTest::newRow("between") << inOrder << qint64(25) << 3.0 << 300.0 << 5.0 << 7.0;
    QTest::newRow("at a posting's moment") << inOrder << qint64(30) << 7.0 << 900.0 << 4.0 << 7.0;
    // A sale dated between two purchases comes after both: the later purchase stays out of its figures,
    // and the totals after it are rebuilt.
    const QVector<Dated> late{{10, 5, 500}, {30, 4, 600}, {20, -2, -200}};
    QTest::newRow("added out of order, before the later one")
        << late << qint64(20) << 3.0 << 300.0 << 5.0 << 7.0;
    QTest::newRow("added out of order, after all") << late << qint64(40) << 7.0 << 900.0 << 4.0 << 7.0;
    // Of two incoming postings of one moment the one added later is the newer.
    const QVector<Dated> same{{10, 5, 500}, {10, 1, 300}, {10, -1, -100}};
    QTest::newRow("one moment") << same << qint64(10) << 5.0 << 700.0 << 1.0 << 5.0;
}

// Catches a posting dated after the moment counted in its figures, running totals left stale after a
// posting goes in before others, and the wrong posting taken as the last incoming one.
void tst_ImportStock::figuresAsOfAMoment() {
    QFETCH(QVector<Dated>, postings);
    QFETCH(qint64, moment);
    QFETCH(double, qty);
    QFETCH(double, value);
    QFETCH(double, lastQty);
    QFETCH(double, total);
    ImportStock::Series s;
    for (const Dated& d : postings)
        s.add(d.moment, d.qty, d.value);
    const ImportStock::Series::AsOf a = s.asOf(moment);
    QCOMPARE(a.qty, qty);
    QCOMPARE(a.value_m4, value);
    QCOMPARE(a.hasLast, lastQty != 0);
    if (a.hasLast)
        QCOMPARE(a.lastQty, lastQty);
    QCOMPARE(s.total(), total);
}

RAVEL_TEST_GUILESS_MAIN(tst_ImportStock)

} // namespace tst_importstock

#include "tst_importstock.moc"
