#include "platform/ui/editors/OptionalDateEdit.h"
#include "tests/support/TestMain.h"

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

RAVEL_TEST_MAIN(TestOptionalDateEdit)

} // namespace tst_optionaldateedit

#include "tst_optionaldateedit.moc"
