/*
 * Checks a set of small helpers for dates, loosely typed numbers, widget trees, sorting and
 * printing. The tests do not build on one another; slots ending in _data feed rows to the slot of
 * the same name. State outside the tests is limited to the default locale, which cleanup() resets,
 * and the clipboard. Printed output goes to PDF files in a temporary directory, so no real printer
 * is needed.
 */
#include "core/qdMyFunc.h"
#include "platform/ui/DialogService.h"
#include "tests/support/TestMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_smallfuncs {

using namespace ravel;

class tst_SmallFuncs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // textToFloatLoose() switches the default locale to ru_RU for half of its rows, which would
    // otherwise carry over into later tests.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void dayBound();
    void weekStart_data();
    void weekStart();
    void dayName();
    void textToFloatLoose_data();
    void textToFloatLoose();
    void clipboardAsFloat_data();
    void clipboardAsFloat();
    void ownerForm();
    void controlTree();
    void sortStrings();
    void printStrings();
};

void tst_SmallFuncs::dayBound() {
    const DateTime t = DateTime::fromDate(2024, 3, 5, 15, 30, 12, 345);
    QCOMPARE(DayBound(false, t), DateTime::fromDate(2024, 3, 5));
    QCOMPARE(DayBound(true, t), DateTime::fromDate(2024, 3, 5, 23, 59, 59, 999));
    // Midnight belongs to the day it opens, so its upper bound is 23:59:59.999 of the same date
    // and not of the day before.
    QCOMPARE(DayBound(true, DateTime::fromDate(2024, 3, 5)), DateTime::fromDate(2024, 3, 5, 23, 59, 59, 999));
}

// Weeks begin on Monday and the time of day is kept: Saturday 9 March 01:02 goes back five days to
// 4 March 01:02. The last row crosses into a leap February, from Friday 1 March to Monday 26
// February.
void tst_SmallFuncs::weekStart_data() {
    QTest::addColumn<DateTime>("in");
    QTest::addColumn<DateTime>("out");
    QTest::newRow("monday is itself")
        << DateTime::fromDate(2024, 3, 4, 9, 15) << DateTime::fromDate(2024, 3, 4, 9, 15);
    QTest::newRow("saturday") << DateTime::fromDate(2024, 3, 9, 1, 2) << DateTime::fromDate(2024, 3, 4, 1, 2);
    // Sunday closes the week. Treating it as day zero would leave 10 March unchanged or move it
    // forward to the 11th.
    QTest::newRow("sunday goes back six days") << DateTime::fromDate(2024, 3, 10, 23, 59, 59, 999)
                                               << DateTime::fromDate(2024, 3, 4, 23, 59, 59, 999);
    QTest::newRow("across a month") << DateTime::fromDate(2024, 3, 1) << DateTime::fromDate(2024, 2, 26);
}

void tst_SmallFuncs::weekStart() {
    QFETCH(DateTime, in);
    QFETCH(DateTime, out);
    QCOMPARE(WeekStart(in), out);
}

void tst_SmallFuncs::dayName() {
    QCOMPARE(DayName(QDate(2024, 3, 10)), QStringLiteral("воскресение"));
    QCOMPARE(DayName(QDate(2024, 3, 4)), QStringLiteral("понедельник"));
    QCOMPARE(DayName(QDate(2024, 3, 9)), QStringLiteral("суббота"));
}

void tst_SmallFuncs::textToFloatLoose_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // The same texts run under both locales with the same expected values, so the parser must
    // accept a point or a comma whatever the default locale prefers.
    for (const char* loc : {"C", "ru_RU"}) {
        const QString l = QString::fromLatin1(loc);
        QTest::addRow("%s blank thousands, point", loc) << l << " 1 234 567.89 " << 1234567.89;
        QTest::addRow("%s blank thousands, comma", loc) << l << "1 234 567,89" << 1234567.89;
        QTest::addRow("%s no-break space", loc) << l << QStringLiteral("12\u00A0345,5") << 12345.5;
        QTest::addRow("%s negative", loc) << l << "-0,25" << -0.25;
        QTest::addRow("%s empty", loc) << l << "" << 0.0;
        QTest::addRow("%s blanks", loc) << l << "   " << 0.0;
        // The whole text must be a number: a leading 12 is not salvaged, and the result is 0.
        QTest::addRow("%s letters", loc) << l << "12 руб" << 0.0;
        // With both a comma and a point there is no single decimal separator, so the text gives 0
        // rather than a guess at 1234.5.
        QTest::addRow("%s two separators", loc) << l << "1,234.5" << 0.0;
    }
}

void tst_SmallFuncs::textToFloatLoose() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, value);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(TextToFloatLoose(text), value);
}

void tst_SmallFuncs::clipboardAsFloat_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("comma decimals") << "1 234,5" << 1234.5;
    QTest::newRow("point decimals") << "1234.50" << 1234.5;
    QTest::newRow("point thousands, comma decimals") << "1.234,56" << 0.0;
    QTest::newRow("not a number") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

// The conversion is checked on the text itself first, so each row tests something even where the
// clipboard does not hold what was set.
void tst_SmallFuncs::clipboardAsFloat() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(ClipboardTextToFloat(text), value);
    QGuiApplication::clipboard()->setText(text);
    if (QGuiApplication::clipboard()->text() == text) // the offscreen clipboard may not keep it
        QCOMPARE(ClipboardAsFloat(), value);
}

void tst_SmallFuncs::ownerForm() {
    QCOMPARE(OwnerForm(nullptr), nullptr);
    QWidget window;
    auto* frame = new QWidget(&window);
    auto* edit = new QLineEdit(frame);
    // A plain QObject inside a line edit: the search has to climb through QObject parents, not
    // just widgets, to reach the window.
    auto* helper = new QObject(edit);
    QCOMPARE(OwnerForm(helper), &window);
    QCOMPARE(OwnerForm(frame), &window);
    QCOMPARE(OwnerForm(&window), &window);
    // Has neither a parent nor a window, so there is no form to find and the answer is null.
    QObject loose;
    QCOMPARE(OwnerForm(&loose), nullptr);
}

void tst_SmallFuncs::controlTree() {
    QWidget panel;
    auto* inner = new QWidget(&panel);
    auto* edit = new QLineEdit(inner);
    DisableControlTree(&panel);
    QVERIFY(!panel.isEnabled());
    QVERIFY(!inner->isEnabled());
    QVERIFY(!edit->isEnabled());
    // A child reports itself disabled as soon as its parent is, so the isEnabled() checks alone
    // would pass if just the panel were touched. The changed background shows that the edit itself
    // was reached.
    QCOMPARE(edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Window));
    EnableControlTree(&panel);
    QVERIFY(edit->isEnabled());
    QCOMPARE(edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

void tst_SmallFuncs::sortStrings() {
    QStringList empty;
    SortStrings(empty, true);
    QVERIFY(empty.isEmpty());
    // "банан" and "Банан" differ in case alone, so either may come first. That is why the two
    // sorted lists are compared in upper case.
    QStringList a{"яблоко", "Арбуз", "банан", "арбуз2", "Банан"};
    QStringList b = a;
    SortStrings(a, true);
    SortStrings(b, false);
    QCOMPARE(a.first(), QStringLiteral("Арбуз"));
    QCOMPARE(a.last(), QStringLiteral("яблоко"));
    for (int i = 0; i < a.size(); ++i)
        QCOMPARE(a[i].toUpper(), b[i].toUpper()); // the flag does not change the order
}

void tst_SmallFuncs::printStrings() {
    QTemporaryDir dir;
    // Builds the handler that answers the print dialog. It captures file by value because it runs
    // after printTo() has returned; dir outlives both.
    const auto printTo = [&dir](const QString& file) {
        return [&dir, file](QDialog& d) {
            auto* dialog = qobject_cast<QPrintDialog*>(&d);
            QVERIFY(dialog);
            dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
            dialog->printer()->setOutputFileName(dir.filePath(file));
            // done() keeps the printer as set here; accept() would copy the dialog's choices over it.
            d.done(QDialog::Accepted);
        };
    };
    {
        ModalScript dialogs;
        // Cancelling must end the job: the log holds one dialog, so no second one follows.
        dialogs.reject();
        PrintStrings({"строка"}, nullptr, "Сообщения");
        QCOMPARE(dialogs.log().size(), 1);
    }
    {
        ModalScript dialogs;
        dialogs.add(printTo("lines.pdf"));
        PrintStrings({"первая", "вторая"}, nullptr, "Сообщения");
        QVERIFY(QFileInfo(dir.filePath("lines.pdf")).size() > 0);
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("empty.pdf"));
    // An empty list still counts as one page.
    QCOMPARE(PrintStringsOn(printer, {}, nullptr, "t"), 1);
    QStringList many;
    // 400 lines are meant to overflow a single page whatever the font. The ten-line run afterwards
    // on the same printer must return 1, so the count starts afresh with each call.
    for (int i = 0; i < 400; ++i)
        many << QStringLiteral("Строка %1").arg(i);
    printer.setOutputFileName(dir.filePath("many.pdf"));
    const int pages = PrintStringsOn(printer, many, nullptr, "t");
    QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    printer.setOutputFileName(dir.filePath("fewer.pdf"));
    QCOMPARE(PrintStringsOn(printer, many.mid(0, 10), nullptr, "t"), 1);
}

RAVEL_TEST_MAIN(tst_SmallFuncs)

} // namespace tst_smallfuncs

#include "tst_smallfuncs.moc"
