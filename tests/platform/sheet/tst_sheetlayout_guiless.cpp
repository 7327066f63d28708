#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/sheet/XlsxTemplate.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_sheetlayout_guiless {

using namespace ravel;

class TestSheetLayoutGuiless : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesCountedWithoutFonts();
};

// Catches the page count asking the font database, which ends a process without a QGuiApplication, as a
// document's model and its test run: a wrapped row is still fitted, by the estimate of its lines.
void TestSheetLayoutGuiless::pagesCountedWithoutFonts() {
    QTemporaryDir dir;
    WorkbookWriter w;
    CellFormat wrap;
    wrap.wrap = true;
    w.setColumnWidth(1, 10);
    w.setCell(1, 1, Value(QStringLiteral("Текст, который займёт несколько строк узкой колонки")), wrap);
    for (int r = 2; r <= 60; ++r)
        w.setValue(r, 1, Value(QStringLiteral("Строка %1").arg(r)));
    const QString path = dir.filePath(QStringLiteral("guiless.xlsx"));
    w.save(path);
    XlsxTemplate sheet(path);
    int written = 0;
    const SheetLayout layout =
        SheetLayout::withPageCount(sheet, [&](const SheetLayout& counted) { written = counted.pageCount(); });
    QVERIFY(layout.rowHeight(1) >= 3 * 15);
    QCOMPARE(layout.rowHeight(2), 15.0);
    QCOMPARE(layout.pageCount(), 2);
    QCOMPARE(written, 2);
}

RAVEL_TEST_GUILESS_MAIN(TestSheetLayoutGuiless)

} // namespace tst_sheetlayout_guiless

#include "tst_sheetlayout_guiless.moc"
