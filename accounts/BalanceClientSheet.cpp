/*
 * Turns the wide settlements grid into a five-column sheet: outgoing sum and currency, balance,
 * incoming sum and currency. The export function makes the workbook, has the sheet written, saves
 * it and then opens the saved file. Each grid row gives one sheet row below a two-row heading, and
 * the whole block moves down when there is a title.
 */
#include "accounts/BalanceClientSheet.h"

#include "core/export/ExcelExport.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/ui/grid/StringGrid.h"

using namespace ravel;

namespace {

// The grid's columns the short sheet takes: the outgoing operation and set-off pairs, the balance, the
// incoming pairs.
constexpr int ClientOutSum = 3;
// Each sum column is followed by its currency column, which the code reaches as this number + 1.
constexpr int ClientOutSetOff = 5;
constexpr int ClientBalance = 10;
constexpr int ClientInSum = 12;
constexpr int ClientInSetOff = 14;
constexpr int ClientSheetColumns = 5;
constexpr double ClientMaxColumnWidth = 100;
constexpr double ClientTitleSize = 14;

// The pair is replaced before the lone carriage return; the other way round "\r\n" would become a
// space and a line feed. A lone line feed stays.
QString clientCellText(const StringGrid& grid, int col, int row) {
    QString text = grid.cell(col, row);
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

void clientSetText(WorkbookWriter& wb, int row, int col, const QString& text) {
    // Text that converts to another kind of value is written as that value; only what remains a
    // string goes through SheetTextValue.
    Value v = AdvCellValue(Value(text));
    if (v.kind() == Value::Kind::String)
        v = SheetTextValue(v.asString());
    wb.setValue(row, col, v);
    wb.format(row, col).border = true;
}

void clientHeader(WorkbookWriter& wb, const CellRange& cells, const QString& text) {
    wb.merge(cells);
    wb.formatRange(cells, [](CellFormat& f) {
        f.border = true;
        f.hAlign = HAlign::Center;
        f.vAlign = VAlign::Center;
    });
    wb.setValue(cells.firstRow, cells.firstCol, Value(text));
}

} // namespace

void WriteBalanceClientSheet(WorkbookWriter& wb, const StringGrid& grid, const QString& title) {
    // With a title, it takes row 1, row 2 stays empty, the heading fills rows 3 and 4 and data
    // starts at 5. Without one the heading is in rows 1 and 2 and data starts at 3.
    const int r0 = title.trimmed().isEmpty() ? 1 : 3;
    const int c0 = 1;
    clientHeader(wb, {r0, c0, r0, c0 + 1}, QStringLiteral("Расход"));
    clientHeader(wb, {r0, c0 + 2, r0 + 1, c0 + 2}, QStringLiteral("Баланс"));
    clientHeader(wb, {r0, c0 + 3, r0, c0 + 4}, QStringLiteral("Приход"));
    clientHeader(wb, {r0 + 1, c0, r0 + 1, c0}, QStringLiteral("Сумма"));
    clientHeader(wb, {r0 + 1, c0 + 1, r0 + 1, c0 + 1}, QStringLiteral("Валюта"));
    clientHeader(wb, {r0 + 1, c0 + 3, r0 + 1, c0 + 3}, QStringLiteral("Сумма"));
    clientHeader(wb, {r0 + 1, c0 + 4, r0 + 1, c0 + 4}, QStringLiteral("Валюта"));

    for (int gridRow = grid.fixedRows(); gridRow < grid.rowCount(); ++gridRow) {
        const int row = r0 + 2 + gridRow - grid.fixedRows();
        // A cell of column 1 that spans columns marks a text row, which goes across all five
        // columns.
        if (grid.cellBlock(1, gridRow).width() > 1) {
            clientHeader(wb, {row, c0, row, c0 + ClientSheetColumns - 1}, clientCellText(grid, 1, gridRow));
            // Only a height that differs from the default is carried over: 40 pixels become 30
            // points.
            if (const int h = grid.rowHeight(gridRow); h != grid.defaultRowHeight() && h > 0)
                wb.setRowHeight(row, h * 0.75); // pixels at 96 dpi to points
            continue;
        }
        // The currency cell decides the pair: with column 6 empty, columns 3 and 4 are taken,
        // otherwise 5 and 6. The incoming side does the same with column 15, choosing 12 and 13 or
        // 14 and 15.
        const int out = grid.cell(ClientOutSetOff + 1, gridRow).isEmpty() ? ClientOutSum : ClientOutSetOff;
        const int in = grid.cell(ClientInSetOff + 1, gridRow).isEmpty() ? ClientInSum : ClientInSetOff;
        clientSetText(wb, row, c0, clientCellText(grid, out, gridRow));
        clientSetText(wb, row, c0 + 1, clientCellText(grid, out + 1, gridRow));
        clientSetText(wb, row, c0 + 2, clientCellText(grid, ClientBalance, gridRow));
        clientSetText(wb, row, c0 + 3, clientCellText(grid, in, gridRow));
        clientSetText(wb, row, c0 + 4, clientCellText(grid, in + 1, gridRow));
    }
    for (int col = c0; col < c0 + grid.colCount(); ++col)
        wb.autoFitColumn(col, ClientMaxColumnWidth);
    if (!title.trimmed().isEmpty()) {
        wb.setValue(1, c0, Value(title));
        CellFormat& f = wb.format(1, c0);
        f.bold = true;
        f.fontSize = ClientTitleSize;
    }
}

QString ExportBalanceForClient(const StringGrid& grid, const QString& title) {
    // Stands outside the try block, so an exception from it reaches the caller, while later
    // standard exceptions are logged and give an empty path.
    CheckExcel();
    try {
        WorkbookWriter wb;
        WriteBalanceClientSheet(wb, grid, title);
        const QString path = SpreadsheetOpener::newWorkbookPath(title.trimmed());
        wb.save(path);
        SpreadsheetOpener::open(path);
        return path;
    } catch (const std::exception& e) {
        qWarning("ExportBalanceForClient: %s", e.what());
        return {};
    }
}
