#include "platform/ui/DialogService.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_numberfield {

using namespace ravel;

// The one guard of every field a number is typed into: what a key, a paste or an edit in the middle of
// the text is let in, what is refused in place with the field named, and what is left to the reading at
// OK, which names the field too.
class TestNumberField : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedKeysAreKeptToANumber_data();
    void typedKeysAreKeptToANumber();
    void pasteOfNoNumberIsRefused();
    void halfTypedNumberIsNamedAtOk_data();
    void halfTypedNumberIsNamedAtOk();
    void spinBoxNamesItsFieldToo();
    void leavingNamesTheText();
    void checkAllAsksTheFieldsAUserReaches();
};

using Kind = NumberField::Kind;

void TestNumberField::typedKeysAreKeptToANumber_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("held");  // the field's text before the keys, the caret at its end
    QTest::addColumn<QString>("typed"); // keys; "<" is a Backspace
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");

    const Kind fraction = Kind::Fraction;
    QTest::newRow("a price with a comma") << fraction << ""
                                          << "45,5"
                                          << "45,5" << false;
    QTest::newRow("a price with a point") << fraction << ""
                                          << "45.5"
                                          << "45.5" << false;
    QTest::newRow("a letter amid the digits") << fraction << ""
                                              << "4x5,5"
                                              << "45,5" << true;
    QTest::newRow("letters and digits") << fraction << ""
                                        << "2x1a00"
                                        << "2100" << true;
    QTest::newRow("thousands with blanks") << fraction << ""
                                           << "1 234 567,89"
                                           << "1 234 567,89" << false;
    QTest::newRow("a sign first") << fraction << ""
                                  << "-12,5"
                                  << "-12,5" << false;
    // Marks out of a number's order are kept as typed, for the reading to name: refused one by one, "1,2,3"
    // would stand as the number "1,23".
    QTest::newRow("a second separator is left to the reading") << fraction << ""
                                                               << "1,2,3"
                                                               << "1,2,3" << false;
    QTest::newRow("a comma after a point is left to the reading") << fraction << ""
                                                                  << "1.2,3"
                                                                  << "1.2,3" << false;
    QTest::newRow("a sign after the digits is left to the reading") << fraction << ""
                                                                    << "12-3"
                                                                    << "12-3" << false;
    QTest::newRow("an exponent") << fraction << ""
                                 << "1e5"
                                 << "15" << true;
    QTest::newRow("a percent sign") << fraction << ""
                                    << "12%"
                                    << "12" << true;
    QTest::newRow("half typed is let in") << fraction << ""
                                          << "-"
                                          << "-" << false;
    QTest::newRow("a group on its way") << fraction << ""
                                        << "1 23"
                                        << "1 23" << false;
    QTest::newRow("typed on after what was put there") << fraction << "1 800,00"
                                                       << "5"
                                                       << "1 800,005" << false;
    QTest::newRow("a flaw put there may be taken away") << fraction << "12a"
                                                        << "<"
                                                        << "12" << false;

    const Kind whole = Kind::Whole;
    QTest::newRow("a count") << whole << ""
                             << "120"
                             << "120" << false;
    QTest::newRow("a count takes no separator") << whole << ""
                                                << "1,5"
                                                << "15" << true;

    const Kind expression = Kind::Expression;
    QTest::newRow("a calculation") << expression << ""
                                   << "150+50*2"
                                   << "150+50*2" << false;
    QTest::newRow("letters in a calculation") << expression << ""
                                              << "1a0b0"
                                              << "100" << true;
    QTest::newRow("a negative operand") << expression << ""
                                        << "-2,5*-4"
                                        << "-2,5*-4" << false;
}

// Would catch a letter taken into a number field until it is left ("2x1a00" in a sum, "1a0b0" in the
// calculator), a second mark or sign let in, a half-typed number refused as it is typed, and a number
// the program put there made uneditable.
void TestNumberField::typedKeysAreKeptToANumber() {
    QFETCH(Kind, kind);
    QFETCH(QString, held);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    QWidget window;
    auto* edit = new QLineEdit(held, &window);
    NumberField::attach(edit, QStringLiteral("Цена"), kind);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    edit->end(false);
    for (const QChar c : typed)
        c == u'<' ? QTest::keyClick(edit, Qt::Key_Backspace) : QTest::keyClicks(edit, QString(c));
    QCOMPARE(edit->text(), shown);
    const QLabel* note = NumberField::note(edit);
    QCOMPARE(note && note->isVisible(), refused);
    if (refused)
        QCOMPARE(note->text(), kind == Kind::Whole
                                   ? QStringLiteral("В поле «Цена» допускается только целое число")
                                   : QStringLiteral("В поле «Цена» допускается только число"));
}

// Would catch a pasted text that is no number taken whole, or the caret lost in the refusal.
void TestNumberField::pasteOfNoNumberIsRefused() {
    QWidget window;
    auto* edit = new QLineEdit(QStringLiteral("12"), &window);
    NumberField::attach(edit, QStringLiteral("Сумма"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    edit->setCursorPosition(1);
    QApplication::clipboard()->setText(QStringLiteral("5 руб"));
    edit->paste();
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QCOMPARE(edit->cursorPosition(), 1);
    QApplication::clipboard()->setText(QStringLiteral("5,5"));
    edit->paste();
    QCOMPARE(edit->text(), QStringLiteral("15,52"));
}

void TestNumberField::halfTypedNumberIsNamedAtOk_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("said"); // empty: the text passes

    QTest::newRow("a number") << Kind::Fraction << "1 234,5"
                              << "";
    QTest::newRow("nothing") << Kind::Fraction << ""
                             << "";
    QTest::newRow("a sign alone") << Kind::Fraction << "-"
                                  << "Поле «Сумма»: \"-\" не является числом";
    QTest::newRow("a group cut short") << Kind::Fraction << "1 23"
                                       << "Поле «Сумма»: \"1 23\" не является числом";
    QTest::newRow("two separators") << Kind::Fraction << "1,2,3"
                                    << "Поле «Сумма»: \"1,2,3\" не является числом";
    QTest::newRow("two signs") << Kind::Fraction << "--1"
                               << "Поле «Сумма»: \"--1\" не является числом";
    QTest::newRow("a whole number with a fraction put there") << Kind::Whole << "1,5"
                                                              << "Поле «Сумма»: \"1,5\" не является числом";
}

// Would catch a half-typed number taken as 0 or as nothing at OK, or refused without naming the field.
void TestNumberField::halfTypedNumberIsNamedAtOk() {
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    QFETCH(QString, said);
    QWidget window;
    auto* edit = new QLineEdit(&window);
    NumberField::attach(edit, QStringLiteral("Сумма"), kind);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setText(text);
    MessageScript boxes;
    if (!said.isEmpty())
        boxes.answer(MessageButton::Ok);
    QCOMPARE(NumberField::check(edit), said.isEmpty());
    QCOMPARE(boxes.texts(), said.isEmpty() ? QStringList() : QStringList{said});
    QCOMPARE(edit->text(), text);
    if (!said.isEmpty())
        QVERIFY(edit->hasFocus());
}

// Would catch a spin box that drops a letter without a word while the line fields beside it name theirs.
void TestNumberField::spinBoxNamesItsFieldToo() {
    QWidget window;
    auto* box = new NumberSpinBox(&window);
    box->setRange(0, 1000);
    box->setDecimals(2);
    box->setFieldName(QStringLiteral("Курс"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("9x1,5"));
    QCOMPARE(box->value(), 91.5);
    const QLabel* note = box->findChild<QLabel*>(QStringLiteral("fieldNote"));
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("В поле «Курс» допускается только число"));
}

// Would catch a half-typed sum left without a word until OK, the note taken down by the leaving itself, or
// the text changed by the guard.
void TestNumberField::leavingNamesTheText() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    NumberField::attach(edit, QStringLiteral("Сумма"));
    auto* next = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(next);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("1,2,3"));
    QVERIFY(!NumberField::note(edit) || !NumberField::note(edit)->isVisible());
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QTRY_VERIFY(NumberField::note(edit) && NumberField::note(edit)->isVisible());
    QCOMPARE(NumberField::note(edit)->text(), QStringLiteral("Поле «Сумма»: \"1,2,3\" не является числом"));
    QCOMPARE(edit->text(), QStringLiteral("1,2,3"));
}

// Would catch an OK that reads a box holding no number because the box is a spin box, or one that stops
// at a field the user cannot reach (hidden on another page, switched off), or names a later field first.
void TestNumberField::checkAllAsksTheFieldsAUserReaches() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    const auto lineEdit = [&](const QString& name, const QString& text) {
        auto* e = new QLineEdit(&window);
        NumberField::attach(e, name);
        e->setText(text);
        layout->addWidget(e);
        return e;
    };
    const auto spinBox = [&](const QString& name, const QString& text) {
        auto* b = new NumberSpinBox(&window);
        b->setFieldName(name);
        b->findChild<QLineEdit*>()->setText(text);
        layout->addWidget(b);
        return b;
    };
    lineEdit(QStringLiteral("Цена"), QStringLiteral("12,5"));
    lineEdit(QStringLiteral("Скрыта"), QStringLiteral("-"))->hide();
    spinBox(QStringLiteral("Выключена"), QStringLiteral("-"))->setEnabled(false);
    lineEdit(QStringLiteral("Только чтение"), QStringLiteral("-"))->setReadOnly(true);
    auto* days = spinBox(QStringLiteral("Дней"), QStringLiteral("1 23"));
    days->setDecimals(0);
    days->setRange(0, 1000);
    lineEdit(QStringLiteral("Сумма"), QStringLiteral("1,2,3"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Typed once shown: showing a box puts its value's text there.
    days->findChild<QLineEdit*>()->setText(QStringLiteral("1 23"));
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    QVERIFY(!NumberField::checkAll(&window));
    QCOMPARE(boxes.texts(), QStringList{"Поле «Дней»: \"1 23\" не является числом"});
    QVERIFY(days->hasFocus());
    days->setValue(123);
    boxes.answer(MessageButton::Ok);
    QVERIFY(!NumberField::checkAll(&window));
    QCOMPARE(boxes.texts().last(), QStringLiteral("Поле «Сумма»: \"1,2,3\" не является числом"));
}

RAVEL_TEST_MAIN(TestNumberField)

} // namespace tst_numberfield

#include "tst_numberfield.moc"
