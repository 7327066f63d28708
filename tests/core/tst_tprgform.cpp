/*
 * Tests the single progress window that ShowPrgForm creates or updates, PrgForm returns and
 * ClosePrgForm destroys. The window is shared by the whole program, so a nested loop writes into
 * the one already open. While it exists an override cursor is set, and the cursor must be restored
 * however the window goes away.
 */
#include "core/input/TPrgForm.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QtTest>

namespace tst_tprgform {

using ravel::test::child;

class tst_TPrgForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test, also a failed one, so no window or wait cursor is carried into the
    // next.
    void cleanup() { ClosePrgForm(); }

    void withoutMaximumOnlyTheTextShows();
    void percentageIsTruncated();
    void negativePositionKeepsTheBar();
    void oneWindowForNestedLoops();
    void closeWithoutWindowIsHarmless();
    void theUserCannotCloseIt();
};

void tst_TPrgForm::withoutMaximumOnlyTheTextShows() {
    // A maximum of 0 means the length is unknown, so bar and percentage are hidden. The last two
    // arguments, 2 of 10, drive the separate global bar.
    ShowPrgForm(nullptr, 5, 0, "Загрузка", 2, 10);
    TPrgForm* f = PrgForm();
    QVERIFY(f);
    QVERIFY(f->isVisible());
    QCOMPARE(f->windowTitle(), QStringLiteral("Выполнение..."));
    QCOMPARE(child<QLabel>(f, "Label1")->text(), QStringLiteral("Загрузка"));
    QVERIFY(child<QProgressBar>(f, "ProgressBar2")->isHidden());
    QVERIFY(child<QLabel>(f, "Label2")->isHidden());
    QVERIFY(!child<QProgressBar>(f, "PBGlobal")->isHidden());
    QCOMPARE(child<QProgressBar>(f, "PBGlobal")->value(), 2);
    QCOMPARE(child<QLabel>(f, "Label2")->text(), QStringLiteral("Идет выполнение..."));
    QVERIFY(QApplication::overrideCursor());
}

void tst_TPrgForm::percentageIsTruncated() {
    ShowPrgForm(nullptr, 37, 40, "x");
    TPrgForm* f = PrgForm();
    QVERIFY(!child<QProgressBar>(f, "ProgressBar2")->isHidden());
    QVERIFY(!child<QLabel>(f, "Label2")->isHidden());
    QVERIFY(child<QProgressBar>(f, "PBGlobal")->isHidden());
    // 37 of 40 is 92.5%, and the fraction is dropped instead of rounded up to 93.
    QCOMPARE(child<QLabel>(f, "Label2")->text(), QStringLiteral("Выполнено 92%"));
}

void tst_TPrgForm::negativePositionKeepsTheBar() {
    ShowPrgForm(nullptr, 10, 40, "a");
    // Negative numbers mean "leave as is": only the text changes, and the bar stays at 10 of 40.
    ShowPrgForm(nullptr, -1, -1, "b");
    TPrgForm* f = PrgForm();
    QCOMPARE(child<QProgressBar>(f, "ProgressBar2")->value(), 10);
    QCOMPARE(child<QProgressBar>(f, "ProgressBar2")->maximum(), 40);
    QCOMPARE(child<QLabel>(f, "Label1")->text(), QStringLiteral("b"));
}

void tst_TPrgForm::oneWindowForNestedLoops() {
    ShowPrgForm(nullptr, 1, 10, "outer");
    TPrgForm* first = PrgForm();
    ShowPrgForm(nullptr, 3, 5, "inner");
    QCOMPARE(PrgForm(), first);
    // The inner loop's 3 of 5 replaces the outer 1 of 10, since the window keeps no stack of
    // callers.
    QCOMPARE(child<QLabel>(first, "Label2")->text(), QStringLiteral("Выполнено 60%"));
    QPointer<TPrgForm> guard(first);
    // One close is enough after two calls to show. The window is destroyed at once, not later from
    // the event loop, as the guard is null on the next line.
    ClosePrgForm();
    QVERIFY(guard.isNull());
    QVERIFY(!PrgForm());
    QVERIFY(!QApplication::overrideCursor());
    ShowPrgForm(nullptr, 0, 0, "again");
    QVERIFY(PrgForm());
    QCOMPARE(child<QLabel>(PrgForm(), "Label1")->text(), QStringLiteral("again"));
}

void tst_TPrgForm::closeWithoutWindowIsHarmless() {
    ClosePrgForm();
    ClosePrgForm();
    QVERIFY(!PrgForm());
    QVERIFY(!QApplication::overrideCursor());
}

void tst_TPrgForm::theUserCannotCloseIt() {
    ShowPrgForm(nullptr, 0, 0, "x");
    QPointer<TPrgForm> f(PrgForm());
    f->close();
    // Escape normally rejects a dialog, so it is tried as well as close(); the window must survive
    // both and stay visible.
    QTest::keyClick(f.data(), Qt::Key_Escape);
    QVERIFY(!f.isNull());
    QVERIFY(f->isVisible());
    // Destroyed by other means: the reference clears and the cursor comes back.
    delete f.data();
    QVERIFY(!PrgForm());
    QVERIFY(!QApplication::overrideCursor());
}

RAVEL_TEST_MAIN(tst_TPrgForm)

} // namespace tst_tprgform

#include "tst_tprgform.moc"
