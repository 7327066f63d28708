#include "platform/ui/editors/DateEdit.h"
#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "tests/support/TestMain.h"

#include <QHBoxLayout>
#include <QLabel>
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
    QTest::addColumn<QString>("none"); // the date that is none, kept in the field and named in its note
    const auto all = Start::SelectAll;
    const auto at = Start::Caret;

    // The field holds 17.12.2026 each time.
    QTest::newRow("all selected, whole date") << all << 0 << "01.01.2024" << QDate(2024, 1, 1) << "";
    QTest::newRow("all selected, digits only") << all << 0 << "05032024" << QDate(2024, 3, 5) << "";
    QTest::newRow("all selected, one-digit parts") << all << 0 << "5.3.2024" << QDate(2024, 3, 5) << "";
    QTest::newRow("all selected, day over 12") << all << 0 << "31.01.2024" << QDate(2024, 1, 31) << "";
    QTest::newRow("caret at the start, whole date") << at << 0 << "01.01.2024" << QDate(2024, 1, 1) << "";
    QTest::newRow("caret at the start, digits only") << at << 0 << "28022025" << QDate(2025, 2, 28) << "";
    QTest::newRow("caret at the start, the day") << at << 0 << "05" << QDate(2026, 12, 5) << "";
    QTest::newRow("caret in the day") << at << 1 << "5" << QDate(2026, 12, 15) << "";
    QTest::newRow("caret at the month") << at << 3 << "03" << QDate(2026, 3, 17) << "";
    QTest::newRow("caret before a dot") << at << 2 << "03" << QDate(2026, 3, 17) << "";
    QTest::newRow("caret at the year") << at << 6 << "2024" << QDate(2024, 12, 17) << "";
    QTest::newRow("caret in the year") << at << 8 << "19" << QDate(2019, 12, 17) << "";
    // "3" over "17" makes no date: the day is begun afresh and waits for its second digit.
    QTest::newRow("a day begun afresh") << at << 0 << "31.01.2024" << QDate(2024, 1, 31) << "";
    // February of 2026 has no 29th: the day typed comes back once the year typed after it has one.
    QTest::newRow("all selected, a leap day") << all << 0 << "29.02.2024" << QDate(2024, 2, 29) << "";
    QTest::newRow("caret at the start, a leap day") << at << 0 << "29022028" << QDate(2028, 2, 29) << "";
    QTest::newRow("all selected, one-digit month, a leap day")
        << all << 0 << "29.2.2024" << QDate(2024, 2, 29) << "";
    // A date that is none stays as typed while the field has the focus, to be mended, and leaving puts
    // back the date held before; the day is never cut to the month's last without a word.
    QTest::newRow("a 29th no year holds") << at << 0 << "29022025" << QDate(2026, 12, 17) << "29.02.2025";
    QTest::newRow("31 February, all selected")
        << all << 0 << "31.02.2026" << QDate(2026, 12, 17) << "31.02.2026";
    QTest::newRow("31 February, digits at the caret")
        << at << 0 << "31022026" << QDate(2026, 12, 17) << "31.02.2026";
    QTest::newRow("31 April") << all << 0 << "31.04.2026" << QDate(2026, 12, 17) << "31.04.2026";
    // At the caret a second digit that makes none is refused in place: the field keeps its date.
    QTest::newRow("a digit that makes no month") << at << 4 << "5" << QDate(2026, 12, 17) << "17.15.2026";
}

// Would catch digits typed after a click doing nothing (the part was full), a date typed over a
// selected one keeping parts of the old ("01.01.2024" over 17.12.2026 gave 17.01.2024), a leap day
// typed in full taken for the 28th, and a date that is none made the month's last day without a word
// ("31.02.2026" became 28.02.2026).
void TestDateEdit::typedOverWhatIsFilled() {
    QFETCH(Start, start);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QFETCH(QString, none);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->addWidget(new QLabel(QStringLiteral("Дата с"), &window));
    auto* edit = new DateEdit(QDate(2026, 12, 17), &window);
    row->addWidget(edit);
    auto* next = new QLineEdit(&window);
    row->addWidget(next);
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
    const QString said = QStringLiteral("Поле «Дата с»: \"%1\" не является датой").arg(none);
    const QLabel* note = FieldNote::of(edit);
    if (none.isEmpty()) {
        QVERIFY(!note || !note->isVisible());
    } else {
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), said);
        // Typed from its day the date stays as typed; a digit at the caret was refused in place.
        QCOMPARE(line->text() == none, caret == 0);
        // Enter is no way past it either: a dialog's default button would take the date before.
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(edit->hasFocus());
    }
    next->setFocus();
    QCOMPARE(edit->date(), expected);
    QCOMPARE(line->text(), expected.toString(QStringLiteral("dd.MM.yyyy")));
    // The note of a date put back stays under the field left; that of a refused key goes with the focus.
    if (!none.isEmpty())
        QCOMPARE(note->isVisible(), caret == 0);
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
