#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel {

class DataGrid;
class StringGrid;
class TreeList;
class TreeListNode;

/// Passes when a spreadsheet program can open the exports; otherwise shows "Excel не установлен!" and ends
/// the user's action with a silent abort.
void CheckExcel();

/// The data grid as it shows: multi-level titles (equal neighbouring groups merged), the visible rows, the
/// totals row of a single footer row. Text fields are written as texts whatever they hold (codes keep
/// their digits); a leading apostrophe is dropped. Does nothing (answers "") when the grid's dataset is not
/// open; otherwise answers the path of the workbook it wrote and opened. Errors reach the caller with the
/// export's own prefix.
QString ExportEhGridToExcel(DataGrid& grid, const QString& title);

/// The plain variant: one row of captions and the fields' raw values, no totals row, no progress window.
/// Errors are swallowed (answers "").
QString ExportRxGridToExcel(DataGrid& grid, const QString& title);

/// The tree list as it shows: bands over their columns, then the displayed nodes (only expanded nodes
/// are descended into), starting at branch when one is given.
QString ExportDxTreeToExcel(TreeList& tree, const QString& title, TreeListNode* branch = nullptr);

/// Every row of the string grid and its columns from the first non-fixed one; cells merged across
/// columns stay merged. numberFormat rounds cells that hold numbers rather than texts.
QString ExportAdvGridToExcel(StringGrid& grid, const QString& title, const QString& numberFormat = {});

/// A tree node's value as a cell gets it: texts as they are, dates "dd.mm.yyyy", Booleans "Да"/"Нет",
/// numbers rounded to two decimals, anything else a number when it reads as one, else its trimmed text.
Value DxCellValue(const Value& v);

/// A string grid cell as the sheet gets it: a number when NumberParser reads the text as one as shown or
/// as typed and the sheet can hold every digit of it (at most 15, no leading zeros), otherwise the text;
/// Null for an empty text. A number value is rounded through numberFormat ("0.##" when empty).
Value AdvCellValue(const Value& cell, const QString& numberFormat = {});

/// What the spreadsheet makes of a text put into a cell: a leading apostrophe keeps the rest a text;
/// plain numbers and "dd.mm.yyyy[ hh:mm[:ss]]" dates become numbers and dates, unless the number would
/// lose characters (leading zeros, more than 15 digits); "" gives Null.
Value SheetTextValue(const QString& text);

} // namespace ravel
