#include "platform/data/DisplayFormat.h"
#include "platform/data/ShownSum.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_shownsum {

using namespace ravel;

using Figures = QList<Value>;

Value money(const char* text) {
    Currency c;
    Currency::parse(QString::fromLatin1(text), &c);
    return Value(c);
}

class TestShownSum : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void totalIsTheSumOfTheCellsAsShown_data();
    void totalIsTheSumOfTheCellsAsShown();
    void roundsAsTheCellsAre_data();
    void roundsAsTheCellsAre();
};

void TestShownSum::totalIsTheSumOfTheCellsAsShown_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<Figures>("cells");
    QTest::addColumn<QString>("footer");

    const QString archive = QString(DisplayFormat::MoneyShape);
    // Three cells shown "0,01" each: a reader adds 0,03; the figures held add to 0,015.
    QTest::newRow("halves rounded up each") << archive << Figures{0.005, 0.005, 0.005} << "0,03";
    // A transfer's unit cost held to more digits than it shows (140 x 48,147... shown 48,15).
    QTest::newRow("unit costs as shown") << archive << Figures{48.1471428571, 297.2951} << "345,45";
    QTest::newRow("negative figures") << archive << Figures{-0.005, -0.005, 1.0} << "0,98";
    QTest::newRow("money held to four decimals")
        << archive << Figures{money("0.005"), money("0.005"), money("0.005")} << "0,03";
    QTest::newRow("money and floats together") << archive << Figures{money("10.125"), 0.126} << "10,26";
    QTest::newRow("integers as they are") << archive << Figures{qint64(4550), qint64(250)} << "4\u00A0800,00";
    QTest::newRow("nulls and texts skipped")
        << archive << Figures{Value(), Value(QStringLiteral("x")), 1.004} << "1,00";
    QTest::newRow("whole numbers shown") << "0" << Figures{0.6, 0.6, 0.6} << "3";
    QTest::newRow("negatives shown with their own decimals")
        << "0.00;-0.0" << Figures{1.004, -0.06, -0.06} << "0,80";
    // The general form shows every digit held: nothing to round.
    QTest::newRow("general form adds as held") << "" << Figures{0.005, 0.005, 0.005} << "0,015";
}

// Would catch a footer that sums the figures held and so differs by a kopeck from the column a user adds
// up («Сумма» 30 681,18 by hand against 30 681,19 in the footer).
void TestShownSum::totalIsTheSumOfTheCellsAsShown() {
    QFETCH(QString, format);
    QFETCH(Figures, cells);
    QFETCH(QString, footer);
    ShownSum sum(format);
    for (const Value& v : cells)
        sum.add(v);
    QCOMPARE(DisplayFormat::formatValue(sum.total(), format), footer);
}

void TestShownSum::roundsAsTheCellsAre_data() {
    QTest::addColumn<double>("figure");
    QTest::addColumn<int>("decimals");

    // Held just below the half (2,675 is 2,67499...): the cell shows 2,67.
    QTest::newRow("binary below a half") << 2.675 << 2;
    QTest::newRow("exact half") << 0.125 << 2;
    QTest::newRow("negative exact half") << -0.125 << 2;
    QTest::newRow("large") << 123456789012.345 << 2;
    QTest::newRow("three decimals") << 1.0005 << 3;
    QTest::newRow("none") << 2.5 << 0;
}

// Would catch a rounding of the sum's own that differs from the digits the cell shows.
void TestShownSum::roundsAsTheCellsAre() {
    QFETCH(double, figure);
    QFETCH(int, decimals);
    const QString format =
        decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
    const qint64 units = ShownSum::shownUnits(figure, decimals);
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QCOMPARE(DisplayFormat::formatFloat(static_cast<double>(units) / scale, format),
             DisplayFormat::formatFloat(figure, format));
}

RAVEL_TEST_GUILESS_MAIN(TestShownSum)

} // namespace tst_shownsum

#include "tst_shownsum.moc"
