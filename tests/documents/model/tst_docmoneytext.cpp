/*
 * Feeds amounts and currency names to DocMoney::inFigures and compares the complete printed
 * string, so grouping, rounding, the point after the name and the blanks are checked together.
 */
#include "documents/model/DocMoneyText.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_docmoneytext {

using namespace ravel;

class tst_DocMoneyText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "~" stands for the no-break space.
    void inFigures_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("printed");
        QTest::newRow("thousands grouped, one blank before the kopecks") << 1180.0 << "руб."
                                                                         << "1~180~руб.~00~коп.";
        QTest::newRow("a million") << 1234567.89 << "руб."
                                   << "1~234~567~руб.~89~коп.";
        QTest::newRow("under a thousand") << 188.32 << "руб."
                                          << "188~руб.~32~коп.";
        // 999.996 has 99.6 kopecks, which round to 100. They must become one more rouble, not "100
        // коп.", and the resulting 1000 then needs a group blank that 999 did not.
        QTest::newRow("kopecks carried into a rouble") << 999.996 << "руб."
                                                       << "1~000~руб.~00~коп.";
        QTest::newRow("a name without its point gets one") << 5.0 << "руб"
                                                           << "5~руб.~00~коп.";
    }
    // Would catch the cash receipt order's "1180 руб.  00 коп.": an ungrouped figure, a double blank, or a
    // blank a wrapped line may break at.
    void inFigures() {
        QFETCH(double, amount);
        QFETCH(QString, currency);
        QFETCH(QString, printed);
        // Replacing the placeholder before the comparison makes an ordinary space in the result
        // fail, although both look alike in the failure output.
        QCOMPARE(
            DocMoney::of(Value(Currency::fromDouble(amount))).inFigures(currency, QStringLiteral("коп.")),
            QString(printed).replace(QLatin1Char('~'), QChar(u'\u00A0')));
    }
};

RAVEL_TEST_GUILESS_MAIN(tst_DocMoneyText)

} // namespace tst_docmoneytext

#include "tst_docmoneytext.moc"
