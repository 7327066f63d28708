/*
 * Checks how SpreadsheetOpener names a new workbook and where it hands over a finished one. An
 * environment variable or a hook can take the place of the usual way of opening, and availability
 * can be forced. These settings belong to the whole process, so the slots take them back once they
 * have made their calls.
 */
#include "platform/sheet/SpreadsheetOpener.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_spreadsheetopener {

using namespace ravel;

class TestSpreadsheetOpener : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pathsAreUniqueAndSafe();
    void captureDirTakesTheFile();
    void hookTakesThePath();
};

// Catches a second export overwriting the first, and a title with "/" escaping the folder.
void TestSpreadsheetOpener::pathsAreUniqueAndSafe() {
    QTemporaryDir dir;
    const QString first = SpreadsheetOpener::newWorkbookPath(QStringLiteral("Архив/операций: 1"), dir.path());
    QCOMPARE(QFileInfo(first).absolutePath(), dir.path());
    // The slash and the colon each become an underscore, so the title stays one file name directly
    // under dir.
    QVERIFY(QFileInfo(first).fileName().startsWith(QStringLiteral("Архив_операций_ 1 ")));
    QVERIFY(first.endsWith(QStringLiteral(".xlsx")));
    // Creating the file takes the name, so the next call for the same title has to add " (2)"
    // before the extension.
    QFile f(first);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString second =
        SpreadsheetOpener::newWorkbookPath(QStringLiteral("Архив/операций: 1"), dir.path());
    QVERIFY(second != first);
    QVERIFY(second.endsWith(QStringLiteral(" (2).xlsx")));
    // An empty title is replaced by a default word, so the name never starts with the bare
    // separator.
    QVERIFY(QFileInfo(SpreadsheetOpener::newWorkbookPath(QString(), dir.path()))
                .fileName()
                .startsWith(QStringLiteral("Книга ")));
}

void TestSpreadsheetOpener::captureDirTakesTheFile() {
    QTemporaryDir src, capture;
    const QString path = src.filePath(QStringLiteral("book.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("PK");
    f.close();
    // Both calls below must see the variable, so it is removed only after open has returned.
    qputenv("RAVEL_SHEET_CAPTURE_DIR", capture.path().toLocal8Bit());
    QVERIFY(SpreadsheetOpener::isAvailable());
    SpreadsheetOpener::open(path);
    qunsetenv("RAVEL_SHEET_CAPTURE_DIR");
    QVERIFY(QFileInfo::exists(capture.filePath(QStringLiteral("book.xlsx"))));
}

void TestSpreadsheetOpener::hookTakesThePath() {
    QString seen;
    SpreadsheetOpener::setOpenHook([&](const QString& p) { seen = p; });
    SpreadsheetOpener::open(QStringLiteral("/tmp/x.xlsx"));
    // The hook holds seen by reference and must be gone before this slot returns.
    SpreadsheetOpener::setOpenHook({});
    QCOMPARE(seen, QStringLiteral("/tmp/x.xlsx"));
    SpreadsheetOpener::setAvailableOverride(false);
    QVERIFY(!SpreadsheetOpener::isAvailable());
    // An empty optional lifts the override, where true would force the opposite answer.
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
}

RAVEL_TEST_GUILESS_MAIN(TestSpreadsheetOpener)

} // namespace tst_spreadsheetopener

#include "tst_spreadsheetopener.moc"
