/*
 * Turns a document into an xlsx workbook made from its template, then either opens it in the
 * spreadsheet program or shows it in the print preview. FillDocWorkbook does the filling for both
 * routes: the model supplies the data, the markers and lines go into the sheet, and the page count
 * is written last, when the rows are in place. Errors of the sheet library come out as an Error
 * that names the template.
 */
#include "documents/DocPrinter.h"

#include "core/export/ExcelExport.h"
#include "core/export/ExcelTemplate.h"
#include "core/model/SummToWords.h"
#include "core/qdMyFunc.h"
#include "documents/model/DocModel.h"
#include "platform/data/Error.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/sheet/XlsxTemplate.h"
#include "platform/ui/SheetPrintPreview.h"
#include "platform/ui/WaitCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

using namespace ravel;

namespace {

// An empty string means no override, so setting an empty folder brings back the default one beside
// the program.
QString& templateDirOverride() {
    static QString dir;
    return dir;
}

// The locale is fixed, so the dates come out in Russian whatever the system's own locale is.
DocDateWords russianDateWords() {
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return {[](const QString& format, const Value& date) { return FormatDateRu(format, date, russian); },
            [](const QDate& date) { return DayName(date); }};
}

// Only the last suffix is dropped: a template "act.xlsx" and the number 15 give "act 15".
QString workbookTitle(DocModel& model) {
    return QFileInfo(model.kind().templateName).completeBaseName() + QLatin1Char(' ') +
           model.header().fieldByName(QStringLiteral("Doc_Num"))->asString();
}

} // namespace

QString DocTemplateDir() {
    if (!templateDirOverride().isEmpty())
        return templateDirOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/docs_templ");
}

void SetDocTemplateDir(const QString& dir) {
    templateDirOverride() = dir;
}

void FillDocWorkbook(DocModel& model, const QString& path, const QDate& today) {
    const DocPrintData data = model.printData(today, russianDateWords());
    const QString templ = QDir(DocTemplateDir()).filePath(data.templateName);
    if (!QFileInfo::exists(templ))
        throw Error(QStringLiteral("Не найден шаблон документа \"%1\"").arg(templ));
    // Written beside the target first: a template that fails half way leaves no workbook.
    const QString partial = path + QStringLiteral(".part");
    try {
        XlsxTemplate sheet(templ);
        const TemplateRange range{sheet, CellRange{}};
        const MeasureCanvas canvas = MeasureCanvas::fromScreen();
        for (const DocMarker& m : data.markers)
            ReplaceMarker(range, m.marker, m.value, false, m.fitRow ? &canvas : nullptr);
        FillMarkersFromRecord(*data.header, range);
        // Found before the lines: afterwards it would be looked for through every line's row.
        auto cell = sheet.findCell(QStringLiteral("^PageCount"));
        // The lines take one row each from the marker's row down, so a page count cell below them
        // moves by the number of lines less one: from row 14 to row 18 for five lines. A cell on
        // or above the marker's row stays, and an empty list moves nothing. The marker's place is
        // taken before the lines are filled in.
        if (data.lines) {
            const auto linesAt = sheet.findCell(data.linesMarker);
            FillTemplateLines(*data.lines, range, data.linesMarker, data.linesFit);
            if (cell && linesAt && cell->first > linesAt->first)
                cell->first += std::max(0, data.lines->recordCount() - 1);
        }
        // The pages after the first, as the sheet printer lays them out with the words written in.
        if (cell)
            SheetLayout::withPageCount(sheet, [&](const SheetLayout& layout) {
                const int pages = layout.pageCount();
                // Three pages give the words for 2; a single page gives eleven dashes.
                sheet.setText(cell->first, cell->second,
                              pages > 1 ? SummToWords(QString::number(pages - 1))
                                        : QString(11, QLatin1Char('-')));
            });
        sheet.save(partial);
    } catch (const SheetError& e) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Шаблон документа \"%1\" не прочитан: %2").arg(templ, e.message()));
    } catch (...) {
        // Other exceptions go on unchanged once the partial file is gone.
        QFile::remove(partial);
        throw;
    }
    // QFile::rename does not overwrite, so an earlier workbook has to go first. The result of the
    // removal needs no check: there may be no such file, and one that stays makes the rename fail.
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw Error(QStringLiteral("Не удалось записать файл \"%1\"").arg(path));
    }
}

void OpenDocInSpreadsheet(DocModel& model, QWidget* parent) {
    Q_UNUSED(parent);
    CheckExcel();
    const QString path = SpreadsheetOpener::newWorkbookPath(workbookTitle(model));
    {
        // The block ends the wait cursor before the spreadsheet program is started.
        WaitCursor wait;
        FillDocWorkbook(model, path, QDate::currentDate());
    }
    SpreadsheetOpener::open(path);
}

void PrintDocPreview(DocModel& model, QWidget* parent) {
    // The folder is deleted with its workbook when this object goes out of scope, so it has to
    // outlive the preview.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Error(QStringLiteral("Не удалось создать временную папку"));
    const QString path = dir.filePath(QStringLiteral("doc.xlsx"));
    // Optional because the layout is made inside the wait cursor's block but used after it.
    std::optional<SheetLayout> layout;
    {
        WaitCursor wait;
        FillDocWorkbook(model, path, QDate::currentDate());
        layout.emplace(SheetLayout::ofFile(path));
    }
    SheetPrintPreview::exec(parent, *layout, model.printTitle());
}
