/*
 * Saves a five-row workbook once, then has each test lay it out afresh from disk. One test opens
 * the modal preview and reads its page count and title from inside; the other prints chosen pages
 * to a PDF and counts the page objects in its bytes.
 */
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/ui/SheetPrintPreview.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace tst_sheetprintpreview {

using namespace ravel;

class TestSheetPrintPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void previewShowsEveryPage();
    void printerPrintsItsChosenPages();

private:
    QTemporaryDir m_dir;
    QString m_book; // five rows of 300 points: two to an A4 page, three pages
};

void TestSheetPrintPreview::initTestCase() {
    WorkbookWriter w;
    for (int r = 1; r <= 5; ++r) {
        // A4 is about 842 points high, so two rows (600) fit and a third (900) does not: pages of
        // 2, 2 and 1 rows.
        w.setRowHeight(r, 300);
        w.setValue(r, 1, Value(QStringLiteral("Строка %1").arg(r)));
    }
    m_book = m_dir.filePath(QStringLiteral("preview.xlsx"));
    w.save(m_book);
}

// Catches a preview that shows other pages than those laid out (and so than those counted).
void TestSheetPrintPreview::previewShowsEveryPage() {
    const SheetLayout layout = SheetLayout::ofFile(m_book);
    QCOMPARE(layout.pageCount(), 3);
    int shown = -1;
    QString caption;
    // Queued before exec() blocks, so it runs inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        preview->updatePreview();
        shown = preview->pageCount();
        // Ends the modal loop; exec() then returns false, as checked below.
        dialog->reject();
    });
    QVERIFY(!SheetPrintPreview::exec(nullptr, layout, QStringLiteral("Заявка на склад")));
    QCOMPARE(shown, 3);
    QCOMPARE(caption, QStringLiteral("Заявка на склад"));
}

// Catches the pages a user chose in the print dialog ignored.
void TestSheetPrintPreview::printerPrintsItsChosenPages() {
    const SheetLayout layout = SheetLayout::ofFile(m_book);
    const QString pdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    {
        // The inner scope destroys the printer, so the PDF is complete before it is read.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPageRanges ranges;
        // Pages 1 and 3 leave a gap: printing the whole span from first to last would give 3
        // pages, not 2.
        ranges.addPage(1);
        ranges.addPage(3);
        printer.setPageRanges(ranges);
        SheetPrintPreview::print(printer, layout);
    }
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The lookahead skips "/Type /Pages", the page tree node, which would add to the count.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    QCOMPARE(QString::fromLatin1(f.readAll()).count(page), 2);
}

RAVEL_TEST_MAIN(TestSheetPrintPreview)

} // namespace tst_sheetprintpreview

#include "tst_sheetprintpreview.moc"
