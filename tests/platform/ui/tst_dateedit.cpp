#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "tests/support/TestMain.h"

#include <QLineEdit>
#include <QtTest>

namespace tst_dateedit {

using namespace ravel;

// The date field of every window, typed as people type a date into a filled field: over the whole date
// selected, or from where a click left the caret.
class TestDateEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedOverWhatIsFilled_data();
    void typedOverWhatIsFilled();
    void optionalEditTypedOverItsDate();
};

enum class Start { SelectAll, Caret };

void TestDateEdit::typedOverWhatIsFilled_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    const auto all = Start::SelectAll;
    const auto at = Start::Caret;

    // The field holds 17.12.2026 each time.
    QTest::newRow("all selected, whole date") << all << 0 << "01.01.2024" << QDate(2024, 1, 1);
    QTest::newRow("all selected, digits only") << all << 0 << "05032024" << QDate(2024, 3, 5);
    QTest::newRow("all selected, one-digit parts") << all << 0 << "5.3.2024" << QDate(2024, 3, 5);
    QTest::newRow("all selected, day over 12") << all << 0 << "31.01.2024" << QDate(2024, 1, 31);
    QTest::newRow("caret at the start, whole date") << at << 0 << "01.01.2024" << QDate(2024, 1, 1);
    QTest::newRow("caret at the start, digits only") << at << 0 << "28022025" << QDate(2025, 2, 28);
    QTest::newRow("caret at the start, the day") << at << 0 << "05" << QDate(2026, 12, 5);
    QTest::newRow("caret in the day") << at << 1 << "5" << QDate(2026, 12, 15);
    QTest::newRow("caret at the month") << at << 3 << "03" << QDate(2026, 3, 17);
    QTest::newRow("caret before a dot") << at << 2 << "03" << QDate(2026, 3, 17);
    QTest::newRow("caret at the year") << at << 6 << "2024" << QDate(2024, 12, 17);
    QTest::newRow("caret in the year") << at << 8 << "19" << QDate(2019, 12, 17);
    // "3" over "17" makes no date: the day is begun afresh and waits for its second digit.
    QTest::newRow("a day begun afresh") << at << 0 << "31.01.2024" << QDate(2024, 1, 31);
    // A second digit that makes no date is refused: month 15 is none.
    QTest::newRow("a digit that makes no month") << at << 4 << "5" << QDate(2026, 12, 17);
    // February of 2026 has no 29th: the day typed comes back once the year typed after it has one.
    QTest::newRow("all selected, a leap day") << all << 0 << "29.02.2024" << QDate(2024, 2, 29);
    QTest::newRow("caret at the start, a leap day") << at << 0 << "29022028" << QDate(2028, 2, 29);
    QTest::newRow("all selected, one-digit month, a leap day") << all << 0 << "29.2.2024" << QDate(2024, 2, 29);
    QTest::newRow("a 29th no year holds") << at << 0 << "29022025" << QDate(2025, 2, 28);
}

// Would catch digits typed after a click doing nothing (the part was full), a date typed over a
// selected one keeping parts of the old ("01.01.2024" over 17.12.2026 gave 17.01.2024), and a leap day
// typed in full taken for the 28th.
void TestDateEdit::typedOverWhatIsFilled() {
    QFETCH(Start, start);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QWidget window;
    auto* edit = new DateEdit(QDate(2026, 12, 17), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    auto* line = edit->findChild<QLineEdit*>();
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("17.12.2026"));
    if (start == Start::SelectAll) {
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(line->selectedText(), QStringLiteral("17.12.2026"));
    } else {
        line->setCursorPosition(caret); // where a click in the text leaves it
    }
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->date(), expected);
}

// Would catch the field that may be empty losing the typing of the others.
void TestDateEdit::optionalEditTypedOverItsDate() {
    QWidget window;
    auto* edit = new OptionalDateEdit(&window);
    edit->setOptionalDate(QDate(2026, 12, 17));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QStringLiteral("01.02.2025"));
    QCOMPARE(edit->optionalDate(), QDate(2025, 2, 1));
    edit->findChild<QLineEdit*>()->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("03"));
    QCOMPARE(edit->optionalDate(), QDate(2025, 2, 3));
    QTest::keyClick(edit, Qt::Key_Delete);
    QVERIFY(edit->isEmpty());
}

RAVEL_TEST_MAIN(TestDateEdit)

} // namespace tst_dateedit

#include "tst_dateedit.moc"
