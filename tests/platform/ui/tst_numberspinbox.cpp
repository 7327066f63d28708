#include "platform/ui/DialogService.h"
#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "tests/support/TestMain.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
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
    void noNumberIsKeptAndNamed_data();
    void noNumberIsKeptAndNamed();
    void enterOnNoNumberIsNoOk();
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
    QTest::newRow("two marks left to the reading") << "1,2,3" << QValidator::Intermediate << 0.0;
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

void TestNumberSpinBox::noNumberIsKeptAndNamed_data() {
    QTest::addColumn<QString>("typed");   // over the whole of "91,0000"
    QTest::addColumn<QString>("keyNote"); // the note while typing; empty: none
    QTest::addColumn<QString>("shown");   // the text once the box is left
    QTest::addColumn<double>("value");    // once it is left
    QTest::addColumn<QString>("said");    // the note at leaving and the box at OK; empty: none

    const QString none;
    QTest::newRow("a group cut short")
        << "1 23" << none << "1 23" << 91.0 << "Поле «Курс»: \"1 23\" не является числом";
    QTest::newRow("a sign alone") << "-" << none << "-" << 91.0 << "Поле «Курс»: \"-\" не является числом";
    QTest::newRow("two separators") << "1,2,3" << none << "1,2,3" << 91.0
                                    << "Поле «Курс»: \"1,2,3\" не является числом";
    QTest::newRow("nothing") << "" << none << "" << 91.0 << "Поле «Курс»: не введено число";
    QTest::newRow("below the range") << "-5" << none << "-5" << 91.0
                                     << "Поле «Курс»: число \"-5\" вне допустимого диапазона";
    QTest::newRow("a letter refused as typed") << "9x2"
                                               << "В поле «Курс» допускается только число"
                                               << "92,0000" << 92.0 << none;
    QTest::newRow("a number") << "1 234,5" << none << QStringLiteral("1\u00A0234,5000") << 1234.5 << none;
}

// Would catch the rate's «1 23» read as 1 (the figure read on the way) or «-» as the rate before, without a
// word, the text put back to the old figure so that the user does not see what was refused, or the OK of
// the window reading the box without asking.
void TestNumberSpinBox::noNumberIsKeptAndNamed() {
    QFETCH(QString, typed);
    QFETCH(QString, keyNote);
    QFETCH(QString, shown);
    QFETCH(double, value);
    QFETCH(QString, said);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new NumberSpinBox(&window);
    box->setRange(0, 1e12);
    box->setDecimals(4);
    box->setGroupSeparatorShown(true);
    box->setFieldName(QStringLiteral("Курс"));
    box->setValue(91);
    auto* next = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(next);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy finished(box, &QAbstractSpinBox::editingFinished);
    box->setFocus();
    box->selectAll();
    if (typed.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, typed);
    const QLabel* note = FieldNote::of(box);
    QCOMPARE(note && note->isVisible(), !keyNote.isEmpty());
    if (!keyNote.isEmpty())
        QCOMPARE(note->text(), keyNote);

    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QCOMPARE(box->text(), shown);
    QCOMPARE(box->value(), value);
    note = FieldNote::of(box);
    QCOMPARE(note && note->isVisible(), !said.isEmpty());
    if (!said.isEmpty())
        QCOMPARE(note->text(), said);
    // Nothing done with a figure the box does not hold.
    QCOMPARE(finished.count(), said.isEmpty() ? 1 : 0);

    MessageScript boxes;
    if (!said.isEmpty())
        boxes.answer(MessageButton::Ok);
    QCOMPARE(NumberField::checkAll(&window), said.isEmpty());
    QCOMPARE(boxes.texts(), said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(box->text(), shown);
    if (!said.isEmpty())
        QVERIFY(box->hasFocus());
}

// Would catch Enter in a box holding no number taken by the dialog's default button, which then reads the
// figure before the typing.
void TestNumberSpinBox::enterOnNoNumberIsNoOk() {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* box = new NumberSpinBox(&dialog);
    box->setRange(0, 1e12);
    box->setDecimals(4);
    box->setFieldName(QStringLiteral("Курс"));
    box->setValue(91);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(box);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("1 23"));
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    const QLabel* note = FieldNote::of(box);
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("Поле «Курс»: \"1 23\" не является числом"));
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("91,5"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(box->value(), 91.5);
}

RAVEL_TEST_MAIN(TestNumberSpinBox)

} // namespace tst_numberspinbox

#include "tst_numberspinbox.moc"
