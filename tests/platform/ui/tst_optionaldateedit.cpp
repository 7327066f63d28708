#include "platform/ui/editors/OptionalDateEdit.h"
#include "tests/support/TestMain.h"

#include <QCalendarWidget>
#include <QtTest>

namespace tst_optionaldateedit {

using namespace ravel;

// A date typed into an empty edit, as a person types it: with or without the separators, with one or two
// digits to a day or a month.
class TestOptionalDateEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void takesWhatIsTyped_data();
    void takesWhatIsTyped();
    void typingStartsFromTheStartDate();
    void calendarOpensAtTheStartDate_data();
    void calendarOpensAtTheStartDate();
};

void TestOptionalDateEdit::takesWhatIsTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("two digits each, dots") << QStringLiteral("31.12.2023") << QDate(2023, 12, 31);
    QTest::newRow("leading zeros, dots") << QStringLiteral("05.03.2024") << QDate(2024, 3, 5);
    QTest::newRow("digits only") << QStringLiteral("05032024") << QDate(2024, 3, 5);
    QTest::newRow("one digit each") << QStringLiteral("5.3.2024") << QDate(2024, 3, 5);
    QTest::newRow("one-digit day") << QStringLiteral("1.11.2024") << QDate(2024, 11, 1);
    QTest::newRow("one-digit month") << QStringLiteral("12.1.2024") << QDate(2024, 1, 12);
}

// Would catch the separator typed after a full day moving the edit past the month, so that "31.12.2023"
// put 12 into the year.
void TestOptionalDateEdit::takesWhatIsTyped() {
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QWidget window;
    auto* edit = new OptionalDateEdit(&window);
    window.show();
    edit->setFocus();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->optionalDate(), expected);
}

// Would catch a field given a start date typing over it regardless: a part typed alone ("25") would land in
// today's month instead of the start date's.
void TestOptionalDateEdit::typingStartsFromTheStartDate() {
    QWidget window;
    auto* edit = new OptionalDateEdit(&window);
    edit->setStartDate(QDate(2024, 3, 14));
    window.show();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("25"));
    QCOMPARE(edit->optionalDate(), QDate(2024, 3, 25));
}

void TestOptionalDateEdit::calendarOpensAtTheStartDate_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("value"); // invalid: the field is empty
    QTest::addColumn<QDate>("shown"); // the calendar's month
    const QDate today = QDate::currentDate();
    QTest::newRow("empty, no start date: today") << QDate() << QDate() << today;
    QTest::newRow("empty, a start date") << QDate(2024, 3, 14) << QDate() << QDate(2024, 3, 14);
    QTest::newRow("a date: its own month") << QDate(2024, 3, 14) << QDate(2023, 7, 2) << QDate(2023, 7, 2);
}

// Would catch an empty field's calendar opening at the month of the lowest date it takes, centuries ago, and
// a field holding a date opening at the start date instead of its own.
void TestOptionalDateEdit::calendarOpensAtTheStartDate() {
    QFETCH(QDate, start);
    QFETCH(QDate, value);
    QFETCH(QDate, shown);
    QWidget window;
    auto* edit = new OptionalDateEdit(&window);
    edit->setStartDate(start);
    edit->setOptionalDate(value);
    window.resize(200, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int opening = 0; opening < 2; ++opening) {
        // The arrow at the field's right end, as a person clicks it; the second time the calendar is reused.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        QCalendarWidget* calendar = edit->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->yearShown(), shown.year());
        QCOMPARE(calendar->monthShown(), shown.month());
        calendar->window()->hide();
    }
    QCOMPARE(edit->optionalDate(), value);
}

RAVEL_TEST_MAIN(TestOptionalDateEdit)

} // namespace tst_optionaldateedit

#include "tst_optionaldateedit.moc"
