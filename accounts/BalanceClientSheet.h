#pragma once

#include <QString>

namespace ravel {
class StringGrid;
class WorkbookWriter;
} // namespace ravel

/// "Экспорт для клиента" of the first settlements: a short sheet for the counterparty, each grid row with
/// its outgoing side (the amount set off when there is one, else the operation's), the balance and its
/// incoming side, the text rows across all five columns, under the title when there is one.
void WriteBalanceClientSheet(ravel::WorkbookWriter& wb, const ravel::StringGrid& grid, const QString& title);

/// Writes the sheet into a new workbook and opens it; answers its path. Without a spreadsheet program the
/// user is told so; a failure once the sheet is begun goes no further (answers "").
QString ExportBalanceForClient(const ravel::StringGrid& grid, const QString& title);
