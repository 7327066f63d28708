#include "platform/ui/editors/NumberSpinBox.h"
#include "tests/support/TestMain.h"

#include <QLineEdit>
#include <QtTest>

namespace tst_numberspinbox {

using namespace ravel;

// The rate and coefficient boxes: shown as the grids show figures and read whatever mark is typed, under
// the C and the Russian locale alike (the folder runs its tests under both).
class TestNumberSpinBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheClientsMarks_data();
    void showsTheClientsMarks();
    void readsWhatIsTyped_data();
    void readsWhatIsTyped();
};

void TestNumberSpinBox::showsTheClientsMarks_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("expected");

    QTest::newRow("rate, grouped") << 12345.6789 << 4 << true << QStringLiteral("12\u00A0345,6789");
    QTest::newRow("rate, not grouped") << 12345.6789 << 4 << false << QStringLiteral("12345,6789");
    QTest::newRow("coefficient, small") << 0.001 << 9 << false << QStringLiteral("0,001000000");
    QTest::newRow("whole") << 7.0 << 0 << true << QStringLiteral("7");
}

// Would catch a box that follows the locale's marks while the grids beside it show the client's.
void TestNumberSpinBox::showsTheClientsMarks() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, grouped);
    QFETCH(QString, expected);
    NumberSpinBox box;
    box.setRange(0, 1e12);
    box.setDecimals(decimals);
    box.setGroupSeparatorShown(grouped);
    box.setValue(value);
    QCOMPARE(box.text(), expected);
    QCOMPARE(box.value(), value);
}

void TestNumberSpinBox::readsWhatIsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QValidator::State>("state");
    QTest::addColumn<double>("value");

    QTest::newRow("comma") << "91,37" << QValidator::Acceptable << 91.37;
    QTest::newRow("point") << "91.37" << QValidator::Acceptable << 91.37;
    QTest::newRow("blank thousands") << "1 234,5" << QValidator::Acceptable << 1234.5;
    QTest::newRow("no-break thousands") << QStringLiteral("1\u00A0234.5") << QValidator::Acceptable << 1234.5;
    QTest::newRow("mark still to come") << "12," << QValidator::Acceptable << 12.0;
    QTest::newRow("nothing yet") << "" << QValidator::Intermediate << 0.0;
    QTest::newRow("two marks refused as typed") << "1,2,3" << QValidator::Invalid << 0.0;
    QTest::newRow("above the range") << "2000" << QValidator::Intermediate << 0.0;
    QTest::newRow("letters refused as typed") << "12a" << QValidator::Invalid << 0.0;
}

// Would catch a typed point or comma refused, or a figure read as another (a comma taken for thousands).
void TestNumberSpinBox::readsWhatIsTyped() {
    QFETCH(QString, typed);
    QFETCH(QValidator::State, state);
    QFETCH(double, value);
    NumberSpinBox box;
    box.setRange(0, 1500);
    box.setDecimals(4);
    QString text = typed;
    int pos = static_cast<int>(text.size());
    QCOMPARE(box.validate(text, pos), state);
    if (state != QValidator::Acceptable)
        return;
    box.findChild<QLineEdit*>()->setText(typed);
    box.interpretText();
    QCOMPARE(box.value(), value);
}

RAVEL_TEST_MAIN(TestNumberSpinBox)

} // namespace tst_numberspinbox

#include "tst_numberspinbox.moc"
