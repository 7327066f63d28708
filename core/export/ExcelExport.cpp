/*
 * Turns an on-screen grid, tree list or string grid into a workbook, saves it and opens it. An
 * Export function first runs CheckExcel, sets up its guards, then hands a fresh WorkbookWriter to
 * its build function, which lays out the header and data below startRow, fits the columns, adds
 * the title and ends in saveAndOpen. Cell values pass through a converter per kind of control, and
 * these share roundThrough, textCell and SheetTextValue, so what the user sees, rather than the
 * full stored precision, mostly decides what the cell holds. Errors leave with a prefix through
 * rethrowWithPrefix, except in the plain grid export, which logs them and answers an empty path.
 */
#include "core/export/ExcelExport.h"

#include "core/input/TPrgForm.h"
#include "core/qdMyFunc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "platform/data/RewordedError.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/ui/grid/TreeList.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace ravel {

namespace {

const QString& noExcelText() {
    static const QString s = QStringLiteral("Excel не установлен!");
    return s;
}
const QString& exportingText() {
    static const QString s = QStringLiteral("Экспорт в Excel");
    return s;
}
const QString& buildingTableText() {
    static const QString s = QStringLiteral("Создание таблицы");
    return s;
}
const QString& totalText() {
    static const QString s = QStringLiteral("Итого");
    return s;
}
const QString& errorPrefix() {
    static const QString s = QStringLiteral("Произошла ошибка при выгрузке данных в Excel\r\n");
    return s;
}
QString yesNo(bool b) {
    return b ? QStringLiteral("Да") : QStringLiteral("Нет");
}

constexpr QLatin1String kRoundFormat("0.##");
constexpr QLatin1String kWorkSumRoundFormat("0.########");
// Compared with the field name after toLower(), so this constant has to stay in lower case.
constexpr QLatin1String kWorkSumField("worksum");
// Number formats in the workbook's own notation: grouping by blanks and a decimal comma show through the
// reader's locale.
constexpr QLatin1String kWorkSumColumnFormat("0.00");
constexpr QLatin1String kTotalFormat("#,##0.00");
constexpr QLatin1String kAdvNumberFormat("#,##0.00");

constexpr double kMaxColumnWidth = 100;
constexpr int kTitleFontSize = 14;
constexpr int kAdvPlainRowHeight = 24;
constexpr int kProgressStep = 50; // rows between progress updates; each update runs the event loop
QColor headerFill() {
    return QColor(0xC0, 0xC0, 0xC0);
}
QColor topNodeFill() {
    return QColor(0xCC, 0xFF, 0xFF);
}

// With a title the table starts at row 3, which leaves rows 1 and 2 for writeTitle. The blank test
// must match the one there: if the two disagreed, a title could land on a header cell or leave
// empty rows on top.
int startRow(const QString& title) {
    return title.trimmed().isEmpty() ? 1 : 3;
}

// Call it after fitColumns, so that a long title in column 1 has no part in that column's width.
void writeTitle(WorkbookWriter& wb, int row, const QString& title) {
    if (title.trimmed().isEmpty())
        return;
    wb.setValue(row, 1, Value(title));
    CellFormat& f = wb.format(row, 1);
    f.bold = true;
    f.fontSize = kTitleFontSize;
}

void fitColumns(WorkbookWriter& wb, int columns) {
    if (columns > 0)
        wb.autoFitColumns(1, columns, kMaxColumnWidth);
}

QString saveAndOpen(const WorkbookWriter& wb, const QString& title) {
    const QString path = SpreadsheetOpener::newWorkbookPath(title.trimmed());
    wb.save(path);
    SpreadsheetOpener::open(path);
    return path;
}

// Must be called from inside a catch block: the bare throw picks up the exception being handled,
// and with none active it would terminate the program. A SilentAbort goes on unchanged, so no
// wording is added to an abort meant to be silent. An exception not derived from std::exception
// matches neither handler and also leaves as it came.
[[noreturn]] void rethrowWithPrefix() {
    try {
        throw;
    } catch (const SilentAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw RewordedError(e, errorPrefix() + RewordedError::messageOf(e));
    }
}

// Callers count from 1, so with 120 rows the window is updated at 50, 100 and 120. The test
// against maximum makes the last row show even when it is not a multiple of the step.
void progress(QWidget* owner, int position, int maximum, const QString& text) {
    if (position == maximum || position % kProgressStep == 0)
        ShowPrgForm(owner, position, maximum, text);
}

// The number a formatted text stands for; nullopt when it does not read as one.
std::optional<double> readFormatted(const QString& text) {
    double v = 0;
    if (NumberParser().readDouble(text, &v) != NumberParser::Status::Number)
        return std::nullopt;
    return v;
}

// Decimals of a "0", "0.00" or "0.##" style format, whose text is the number rounded and nothing else;
// -1 for any other format.
int plainDecimals(const QString& format) {
    // For example "0.##" gives 2 and "0" gives 0, while "#,##0.00" gives -1 because its grouping
    // needs the real formatter. Both 0 and # count as a decimal, since 1.50 and 1.5 read back as
    // the same number.
    if (!format.startsWith(QLatin1Char('0')))
        return -1;
    if (format.size() == 1)
        return 0;
    // Seventeen characters are "0." and 15 decimals, and 15 is the last index of the power table
    // in roundArithmetic. Raising this limit means extending that table too.
    if (format[1] != QLatin1Char('.') || format.size() > 17)
        return -1;
    for (qsizetype i = 2; i < format.size(); ++i)
        if (format[i] != QLatin1Char('0') && format[i] != QLatin1Char('#'))
            return -1;
    return static_cast<int>(format.size()) - 2;
}

// What formatting to `decimals` places and reading back gives, worked out arithmetically: the text holds
// round(|v| * 10^decimals) / 10^decimals, and reading it back lands on the double nearest to that, which is
// what the one correctly rounded division gives too. nullopt where the rounding is too close to call, the
// number too large to scale exactly.
std::optional<double> roundArithmetic(double v, int decimals) {
    static const double pow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Works on the magnitude and puts the sign back at the end, so negative numbers round as a
    // mirror image of positive ones.
    const double p = std::fabs(v) * pow10[decimals];
    if (!(p < 1e15)) // also NaN
        return std::nullopt;
    const double whole = std::floor(p);
    // With 2 decimals, -2.346 scales to about 234.6: whole is 234, frac about 0.6, k becomes 235
    // and the answer is -2.35. For 2.345 the product is about 234.5, too near the half to trust,
    // so the answer is nullopt and the caller falls back to the formatted text.
    const double frac = p - whole;
    // The product is off the exact one by at most half a unit in its last place.
    if (std::fabs(frac - 0.5) <= 4 * std::max(std::nextafter(p, 2e15) - p, 1e-300))
        return std::nullopt;
    const double k = whole + (frac > 0.5 ? 1 : 0);
    if (k == 0)
        return 0.0; // "0" carries no sign
    const double r = k / pow10[decimals];
    return v < 0 ? -r : r;
}

// A number rounded the way its display text rounds it; the text itself when it is no number. decimals is
// plainDecimals(format), passed in by callers that round many numbers through one format.
Value roundThrough(double v, const QString& format, int decimals) {
    // Tries the arithmetic first because it avoids building and parsing a text for each number.
    // Both a negative decimals and a nullopt fall through to the formatter below, which decides
    // the doubtful cases. The decimals passed in must belong to the same format, or the two routes
    // would round differently.
    if (decimals >= 0)
        if (const auto r = roundArithmetic(v, decimals))
            return Value(*r);
    const QString text = DisplayFormat::formatFloat(v, format);
    if (const auto d = readFormatted(text))
        return Value(*d);
    // A format may add characters that keep the text from reading as a number; the cell then gets
    // what the sheet would make of that text.
    return SheetTextValue(text);
}

Value roundThrough(double v, const QString& format) {
    return roundThrough(v, format, plainDecimals(format));
}

QString oneLine(const QString& text, const QString& separator) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString t = text;
    // The pair goes first: replacing the single characters first would turn one "\r\n" into two
    // separators, "a; ; b" instead of "a; b".
    t.replace(QStringLiteral("\r\n"), separator);
    t.replace(QLatin1Char('\n'), separator);
    t.replace(QLatin1Char('\r'), separator);
    return t;
}

// A text field's value as a cell: a text whatever it holds, so that codes, barcodes and account numbers
// keep every digit and are never shown as numbers ("4.6E+12"). A leading apostrophe is dropped, as the
// spreadsheet does with one typed.
Value textCell(const QString& text) {
    const QString t = text.startsWith(QLatin1Char('\'')) ? text.mid(1) : text;
    // A lone apostrophe leaves nothing behind and so gives an empty cell, just like an empty text.
    return t.isEmpty() ? Value() : Value(t);
}

// A number text the sheet could not hold as it reads: more than 15 digits, or leading zeros.
bool losesDigits(const QString& text) {
    int digits = 0;
    // Counts digits on both sides of the decimal mark, since they share the same limited
    // precision.
    for (const QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    const QString t = text.trimmed();
    const qsizetype at = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
    // True for "007" and "-05", but not for "0", which has no second character, nor for "0,5",
    // where the zero is followed by the decimal mark.
    const bool leadingZero = t.size() > at + 1 && t[at] == QLatin1Char('0') && t[at + 1].isDigit();
    return digits > 15 || leadingZero;
}

// --- data grid --------------------------------------------------------------------------------------------

QStringList captionLevels(const QString& caption) {
    // "A|B" gives two levels. Empty parts are kept, so "A||B" has three levels with a blank one in
    // the middle, and an empty caption still gives one empty level; writeGridHeader relies on
    // there being at least one.
    QStringList levels = caption.split(QLatin1Char('|'));
    for (QString& l : levels)
        l = l.trimmed();
    return levels;
}

// The merge of a header row that cell (row, col) lies in, when it spans that row only.
const CellRange* rowMergeAt(const WorkbookWriter& wb, int row, int col) {
    // Merges that run down over several rows are passed over, because only joins within the one
    // row matter to the caller. The caller takes firstCol from the answer before it merges again.
    for (const CellRange& m : wb.merges())
        if (m.firstRow == row && m.lastRow == row && m.contains(row, col))
            return &m;
    return nullptr;
}

// Writes the captions into rows first..first+depth-1 and merges equal neighbouring groups; answers depth.
int writeGridHeader(WorkbookWriter& wb, const DataGrid& grid, const QVector<int>& cols, int first) {
    // The captions are split in a pass of their own because the depth of the deepest one must be
    // known before the first cell is placed. Titles "A|X", "A|Y" and "B" give depth 2: "A" is
    // merged over columns 1 and 2 of the upper row, "X" and "Y" stand below it, and "B" is merged
    // down both rows.
    QVector<QStringList> captions;
    int depth = 1;
    for (int c : cols) {
        captions.append(captionLevels(grid.columnTitle(c)));
        depth = std::max(depth, static_cast<int>(captions.last().size()));
    }
    const int last = first + depth - 1;
    // A level cell that is merged down to the header's last row takes part in no row merge.
    const auto mergedDown = [depth](const QStringList& levels, int lvl) {
        return levels.size() < depth && lvl == levels.size() - 1;
    };
    for (int k = 0; k < cols.size(); ++k) {
        const int col = k + 1;
        ShowPrgForm(grid.window(), col, static_cast<int>(cols.size()), buildingTableText());
        const QStringList& levels = captions[k];
        for (int lvl = 0; lvl < levels.size(); ++lvl) {
            const int row = first + lvl;
            const QString& text = levels[lvl];
            wb.setValue(row, col, Value(text));
            wb.format(row, col).border = true;
            if (grid.column(cols[k]).verticalTitle)
                wb.format(row, col).rotation = 90; // reads upwards, as the grid draws it
            // One-level titles are not joined even when neighbours are equal, an empty level is no
            // group name, and column 1 has nothing to its left.
            if (levels.size() < 2 || text.isEmpty() || col == 1 || mergedDown(levels, lvl))
                continue;
            // Passes over the blanks an earlier merge of this row left. Equal texts join only under the
            // same upper levels: two groups' "Сумма" columns side by side stay apart.
            int left = col - 1;
            // With "A" over columns 1 to 3, column 3 first looks at column 2, finds the merge 1 to
            // 2 and moves left to 1. It then compares with the first caption, whose text is still
            // in place, and asks for the wider merge 1 to 3.
            if (const CellRange* m = rowMergeAt(wb, row, left))
                left = m->firstCol;
            const QStringList& other = captions[left - 1];
            if (other.size() > lvl && other.mid(0, lvl + 1) == levels.mid(0, lvl + 1) &&
                !mergedDown(other, lvl)) {
                const CellRange r{row, left, row, col};
                // Only the leftmost cell of the group keeps the text; this one was filled a few
                // steps earlier and is emptied before the merge.
                wb.setValue(row, col, Value());
                wb.merge(r);
                wb.formatRange(r, [](CellFormat& f) {
                    f.hAlign = HAlign::Center;
                    f.border = true;
                });
            }
        }
        // A title with fewer levels than the header stretches its last level down to the bottom
        // row. In a three-row header starting at row 3, a one-level title covers rows 3 to 5.
        if (levels.size() < depth) {
            const CellRange r{first + static_cast<int>(levels.size()) - 1, col, last, col};
            wb.merge(r);
            wb.formatRange(r, [](CellFormat& f) {
                f.vAlign = VAlign::Center;
                f.border = true;
            });
        }
    }
    if (!cols.isEmpty())
        wb.formatRange({first, 1, last, static_cast<int>(cols.size())}, [](CellFormat& f) { f.bold = true; });
    return depth;
}

// A column without a field, and a Bytes field, give an empty cell. The workSum flag only changes
// how finely a floating number is rounded: 8 decimals instead of 2.
Value ehCellValue(const ClientDataSet& ds, int row, const Field* f, bool workSum) {
    if (!f)
        return Value();
    const Value v = ds.valueAt(row, f->index());
    switch (f->dataType()) {
    case FieldType::Boolean:
        return Value(yesNo(v.toBool()));
    case FieldType::Float:
    case FieldType::Currency:
        if (v.isNull())
            return Value();
        if (workSum) {
            // The format and its decimals are statics so that they are worked out once and not for
            // every cell of a large grid.
            static const QString format = kWorkSumRoundFormat;
            static const int decimals = plainDecimals(format);
            return roundThrough(v.toDouble(), format, decimals);
        }
        static const QString format = kRoundFormat;
        static const int decimals = plainDecimals(format);
        return roundThrough(v.toDouble(), format, decimals);
    case FieldType::Integer:
    case FieldType::AutoInc:
        return v.isNull() ? Value() : Value(v.toInt());
    case FieldType::DateTime: {
        if (v.isNull())
            return Value();
        // The cell shows what the grid shows: a format without a time gives the day alone.
        const DateTime dt = v.toDateTime();
        return Value(ds.displayTextAt(row, f->index()).contains(QLatin1Char(':')) ? dt : dt.dayStart());
    }
    case FieldType::String:
        // Takes the text the grid displays, not the stored value, and puts a line break as "; " so
        // that the row keeps to one line.
        return textCell(oneLine(ds.displayTextAt(row, f->index()).trimmed(), QStringLiteral("; ")));
    case FieldType::Bytes:
        return Value();
    }
    return Value();
}

// The caller must have checked that the dataset is there. With a title and a two-level header,
// first is 3 and dataRow is 5, so ten records fill rows 5 to 14 and the totals go into row 15.
QString buildEhGrid(WorkbookWriter& wb, DataGrid& grid, const QString& title) {
    ClientDataSet& ds = *grid.dataSet();
    const QVector<int> cols = grid.visibleColumns();
    const int first = startRow(title);
    const int depth = writeGridHeader(wb, grid, cols, first);
    const int dataRow = first + depth;
    const int n = static_cast<int>(cols.size());

    QVector<const Field*> fields;
    // Zero means no such column, as sheet columns count from 1. If several fields matched, the
    // last would win.
    int workSumCol = 0;
    for (int k = 0; k < n; ++k) {
        const Field* f = grid.columnField(cols[k]);
        fields.append(f);
        if (f && f->fieldName().toLower() == kWorkSumField)
            workSumCol = k + 1;
    }
    CellFormat bordered;
    bordered.border = true;
    CellFormat workSum = bordered;
    workSum.numberFormat = kWorkSumColumnFormat;
    // The two looks are registered once and cells refer to them by index, so the row loop builds
    // no format per cell.
    const int borderedIndex = wb.addFormat(bordered);
    const int workSumIndex = wb.addFormat(workSum);
    const int rows = ds.visibleRowCount();
    for (int r = 0; r < rows; ++r) {
        progress(grid.window(), r + 1, rows, exportingText());
        for (int k = 0; k < n; ++k) {
            const bool isWorkSum = k + 1 == workSumCol;
            wb.setCell(dataRow + r, k + 1, ehCellValue(ds, r, fields[k], isWorkSum),
                       isWorkSum ? workSumIndex : borderedIndex);
        }
    }
    // Runs before the title and the totals row are written, so neither affects the column widths.
    fitColumns(wb, n);
    writeTitle(wb, 1, title);

    if (grid.footerRowCount() == 1 && n > 0) {
        const int row = dataRow + rows;
        // The label goes in before the sums, so a sum on the first column replaces it.
        wb.setValue(row, 1, Value(totalText()));
        wb.format(row, 1).bold = true;
        for (int k = 0; k < n; ++k) {
            const DataGridColumn& c = grid.column(cols[k]);
            if (c.footers.isEmpty() || c.footers.first().kind != DataGridFooterCell::Kind::Sum)
                continue;
            try {
                // The total is read back from the footer text, not summed again, so it agrees with
                // what the grid shows. A text that does not read as a number gives 0.
                wb.setValue(row, k + 1, Value(readFormatted(grid.footerText(cols[k], 0)).value_or(0)));
                CellFormat& f = wb.format(row, k + 1);
                f.bold = true;
                f.numberFormat = kTotalFormat;
            } catch (const std::exception&) {
                // A failure in one footer cell empties that cell only; the other totals and the
                // export go on.
                wb.setValue(row, k + 1, Value());
            }
        }
    }
    ClosePrgForm();
    return saveAndOpen(wb, title);
}

// --- plain grid -------------------------------------------------------------------------------------------

QString plainCaption(const QString& title) {
    // The sheet has a single caption row here, so the levels are joined by blanks and empty ones
    // dropped: "A||B" becomes "A B", and a title of bars and blanks alone becomes empty.
    QStringList parts;
    for (const QString& p : title.split(QLatin1Char('|')))
        if (!p.trimmed().isEmpty())
            parts.append(p.trimmed());
    return parts.join(QLatin1Char(' '));
}

Value rxCellValue(const ClientDataSet& ds, int row, const Field* f, const QString& columnFormat) {
    if (!f)
        return Value();
    const Value v = ds.valueAt(row, f->index());
    if (f->dataType() == FieldType::Boolean)
        return Value(yesNo(v.toBool()));
    if (isFloating(f->dataType())) {
        if (v.isNull())
            return Value();
        // The column's own format comes first, then the field's, then "0.##". The number is
        // rounded as that format would show it, but the cell gets the number and not the text.
        QString fmt = columnFormat.isEmpty() ? f->displayFormat() : columnFormat;
        return roundThrough(v.toDouble(), fmt.isEmpty() ? QString(kRoundFormat) : fmt);
    }
    // Tests the kind of the value, not of the field. Texts are the stored ones here, line breaks
    // included.
    if (v.kind() == Value::Kind::String)
        return textCell(v.asString());
    if (v.kind() == Value::Kind::Bytes)
        return Value();
    // What is left, such as integers, dates and nulls, goes to the sheet unchanged.
    return v;
}

QString buildRxGrid(WorkbookWriter& wb, DataGrid& grid, const QString& title) {
    ClientDataSet& ds = *grid.dataSet();
    const QVector<int> cols = grid.visibleColumns();
    const int first = startRow(title);
    const int n = static_cast<int>(cols.size());
    const int rows = ds.visibleRowCount();
    for (int k = 0; k < n; ++k) {
        const QString caption = plainCaption(grid.columnTitle(cols[k]));
        // A column without a caption is left out with its data, but its place in the sheet stays
        // empty, since the others are still numbered by k.
        if (caption.isEmpty())
            continue;
        wb.setValue(first, k + 1, Value(caption));
        const Field* f = grid.columnField(cols[k]);
        const QString fmt = grid.column(cols[k]).displayFormat;
        for (int r = 0; r < rows; ++r)
            wb.setValue(first + 1 + r, k + 1, rxCellValue(ds, r, f, fmt));
    }
    if (n > 0) {
        // The range takes in the caption row and all the data rows, so it ends at first + rows.
        wb.formatRange({first, 1, first + rows, n}, [](CellFormat& f) { f.border = true; });
        wb.formatRange({first, 1, first, n}, [](CellFormat& f) { f.bold = true; });
    }
    fitColumns(wb, n);
    writeTitle(wb, 1, title);
    return saveAndOpen(wb, title);
}

// --- tree list --------------------------------------------------------------------------------------------

QString buildTree(WorkbookWriter& wb, TreeList& tree, const QString& title, TreeListNode* branch) {
    const QVector<int> cols = tree.visibleColumns();
    const int n = static_cast<int>(cols.size());
    int row = startRow(title);
    // A band index outside the list counts as no band, which also keeps tree.band() from being
    // asked for one that does not exist.
    const auto bandOf = [&](int col) {
        const int b = tree.column(col).band;
        return b >= 0 && b < tree.bandCount() ? b : -1;
    };
    // The band row is written only when at least one visible column has a band; otherwise the
    // captions move up into its place.
    const bool bands = std::any_of(cols.begin(), cols.end(), [&](int c) { return bandOf(c) >= 0; });
    const auto headerLook = [](CellFormat& f) {
        f.hAlign = HAlign::Center;
        f.vAlign = VAlign::Center;
        f.border = true;
        f.fillColor = headerFill();
    };
    if (bands && n > 0) {
        for (int k = 0; k < n;) {
            const int band = bandOf(cols[k]);
            int last = k;
            // Takes in neighbouring columns of the same band. Bands 0, 0, none, 1 give three
            // cells: columns 1 to 2, column 3 without a text, and column 4. A band whose columns
            // are split by another one gets its caption once per stretch.
            while (last + 1 < n && bandOf(cols[last + 1]) == band)
                ++last;
            if (band >= 0)
                wb.setValue(row, k + 1, Value(tree.band(band).caption));
            const CellRange r{row, k + 1, row, last + 1};
            wb.merge(r);
            wb.formatRange(r, headerLook);
            k = last + 1;
        }
        ++row;
    }
    for (int k = 0; k < n; ++k) {
        wb.setValue(row, k + 1, Value(tree.column(cols[k]).caption));
        CellFormat& f = wb.format(row, k + 1);
        headerLook(f);
        f.bold = true;
    }
    ++row;

    // Shared looks: a node row writes indices, not formats.
    CellFormat nodeLook;
    nodeLook.border = true;
    CellFormat topLook = nodeLook;
    topLook.bold = true;
    topLook.fillColor = topNodeFill();
    const int nodeIndex = wb.addFormat(nodeLook);
    const int topIndex = wb.addFormat(topLook);
    const QVector<TreeListNode*> nodes = tree.displayedNodes(branch);
    const int count = static_cast<int>(nodes.size());
    for (int i = 0; i < count; ++i, ++row) {
        progress(tree.window(), i + 1, count, exportingText());
        const TreeListNode* node = nodes[i];
        const bool top = node->level() == 0;
        for (int k = 0; k < n; ++k) {
            Value v = DxCellValue(node->value(cols[k]));
            // The first column carries the tree's shape, so its value is made a text, numbers
            // included, and indented by four blanks per level: a level 2 node gets eight. The
            // apostrophe has to go before the blanks are added, because afterwards it would no
            // longer be the first character.
            if (k == 0) {
                QString text = v.isNull() ? QString() : v.toString();
                if (text.startsWith(QLatin1Char('\'')))
                    text.remove(0, 1);
                v = Value(QString(4 * node->level(), QLatin1Char(' ')) + text);
            } else if (v.kind() == Value::Kind::String) {
                // DxCellValue answers dates as "dd.mm.yyyy" texts, and this step turns them back
                // into real dates for the sheet. It also makes the empty text of a null value an
                // empty cell.
                v = SheetTextValue(v.asString());
            }
            wb.setCell(row, k + 1, v, top ? topIndex : nodeIndex);
        }
    }
    fitColumns(wb, n);
    writeTitle(wb, 1, title);
    ClosePrgForm();
    return saveAndOpen(wb, title);
}

// --- string grid ------------------------------------------------------------------------------------------

QString buildAdvGrid(WorkbookWriter& wb, StringGrid& grid, const QString& title,
                     const QString& numberFormat) {
    const StringGridTable t = grid.exportTable();
    // Hidden columns leave no gap: the sheet numbers the shown columns, fixed ones included.
    QVector<int> sheetCol(t.colCount, 0);
    // Zero marks a hidden column. Widths 20, 0, 30 give sheet columns 1, 0, 2. A column with no
    // entry in colWidths counts as shown.
    for (int c = 0, shown = 0; c < t.colCount; ++c) {
        if (c < t.colWidths.size() && t.colWidths[c] == 0)
            continue;
        sheetCol[c] = 1 + shown++;
    }
    // Answers the merged block over a cell, or a block of one cell when no merge covers it, so the
    // code below needs no separate case. In these rectangles x is the column and y the row.
    const auto blockOf = [&](int col, int row) {
        for (const QRect& m : t.merges)
            if (m.contains(col, row))
                return m;
        return QRect(col, row, 1, 1);
    };
    const int first = startRow(title);
    for (int r = 0; r < t.rowCount; ++r) {
        progress(grid.window(), r + 1, t.rowCount, exportingText());
        const int row = first + r;
        struct Range {
            int firstCol, lastCol, gridCol;
        };
        QVector<Range> ranges;
        // Fixed columns are not written, yet sheetCol has counted them, so with one shown fixed
        // column the data starts in sheet column 2.
        for (int c = t.fixedCols; c < t.colCount; ++c) {
            if (sheetCol[c] == 0)
                continue;
            // For a block over grid columns 1 to 3 with column 2 hidden and column 0 shown, column
            // 1 opens a range at sheet column 2, column 2 is skipped, and column 3 extends the
            // range to sheet column 3. Hidden columns thus shorten a merge without splitting it.
            const QRect b = blockOf(c, r);
            // A block's cells join the range its leftmost shown cell of this row began.
            const bool extends = b.width() > 1 && !ranges.isEmpty() && ranges.last().gridCol >= b.left() &&
                                 ranges.last().gridCol <= b.right();
            if (extends)
                ranges.last().lastCol = sheetCol[c];
            else
                ranges.append({sheetCol[c], sheetCol[c], c});
        }
        for (const Range& rg : ranges) {
            const CellRange cells{row, rg.firstCol, row, rg.lastCol};
            wb.merge(cells);
            wb.formatRange(cells, [](CellFormat& f) {
                f.hAlign = HAlign::Center;
                f.vAlign = VAlign::Center;
                f.border = true;
            });
            // The content comes from the block's top left cell, even when that column is hidden or
            // fixed and the range began further right. A block over several rows is merged within
            // each row separately, not downwards.
            const QRect b = blockOf(rg.gridCol, r);
            if (b.top() != r)
                continue; // rows of a block below its base row stay empty
            Value v = AdvCellValue(Value(t.cells[b.top()][b.left()]), numberFormat);
            // Texts that AdvCellValue did not take as numbers get a second look here, which is how
            // a date text becomes a date.
            if (v.kind() == Value::Kind::String)
                v = SheetTextValue(v.asString());
            wb.setValue(row, rg.firstCol, v);
            // Only numbers get the number format; dates and texts keep the look set for the range
            // above.
            if (v.kind() == Value::Kind::Float)
                wb.formatRange({row, rg.firstCol, row, rg.firstCol},
                               [](CellFormat& f) { f.numberFormat = kAdvNumberFormat; });
        }
        const int h = r < t.rowHeights.size() ? t.rowHeights[r] : t.defaultRowHeight;
        // Only heights that stand out are carried over: the default height and the plain 24 pixels
        // are left to the sheet. A row of 40 pixels becomes 30 points.
        if (h != t.defaultRowHeight && h != kAdvPlainRowHeight && h > 0)
            wb.setRowHeight(row, h * 0.75); // pixels at 96 dpi to points
    }
    fitColumns(wb, wb.lastColumn());
    // The title goes to row 2 here, not row 1; the data begins at row 3 either way, so it does not
    // collide.
    writeTitle(wb, 2, title);
    ClosePrgForm();
    return saveAndOpen(wb, title);
}

} // namespace

void CheckExcel() {
    if (SpreadsheetOpener::isAvailable())
        return;
    DialogService::error(noExcelText(), QString(), QApplication::activeWindow());
    // The user has just seen the message, so the action ends without a second one.
    throw SilentAbort();
}

QString ExportEhGridToExcel(DataGrid& grid, const QString& title) {
    ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->active())
        return {};
    // Stands outside the try block, so its SilentAbort goes straight to the caller, and before the
    // guards, so nothing is shown or disabled yet. The dataset was tested first: a closed one
    // answers "" without any message about the spreadsheet program.
    CheckExcel();
    WaitCursor wait;
    // The build function walks the whole dataset, so its controls are kept disabled for as long as
    // this guard lives, on the error path too.
    ControlsDisabler disabled(*ds);
    PrgFormCloser closer;
    ShowPrgForm(grid.window(), 0, 0, exportingText());
    try {
        WorkbookWriter wb;
        return buildEhGrid(wb, grid, title);
    } catch (...) {
        ClosePrgForm();
        rethrowWithPrefix();
    }
}

QString ExportRxGridToExcel(DataGrid& grid, const QString& title) {
    ClientDataSet* ds = grid.dataSet();
    if (!ds || !ds->active())
        return {};
    CheckExcel();
    ControlsDisabler disabled(*ds);
    // Only building, saving and opening are covered by the swallowing handler; the abort from
    // CheckExcel above still reaches the caller.
    try {
        WorkbookWriter wb;
        return buildRxGrid(wb, grid, title);
    } catch (const std::exception& e) {
        qWarning("ExportRxGridToExcel: %s", e.what());
        return {};
    }
}

QString ExportDxTreeToExcel(TreeList& tree, const QString& title, TreeListNode* branch) {
    CheckExcel();
    WaitCursor wait;
    PrgFormCloser closer;
    ShowPrgForm(tree.window(), 0, 0, exportingText());
    try {
        WorkbookWriter wb;
        return buildTree(wb, tree, title, branch);
    } catch (...) {
        ClosePrgForm();
        rethrowWithPrefix();
    }
}

QString ExportAdvGridToExcel(StringGrid& grid, const QString& title, const QString& numberFormat) {
    CheckExcel();
    WaitCursor wait;
    PrgFormCloser closer;
    ShowPrgForm(grid.window(), 0, 0, exportingText());
    try {
        WorkbookWriter wb;
        return buildAdvGrid(wb, grid, title, numberFormat);
    } catch (...) {
        ClosePrgForm();
        rethrowWithPrefix();
    }
}

Value DxCellValue(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
        // An empty text and not Null: buildTree puts the indent before it in the first column and
        // lets SheetTextValue make it Null in the others.
        return Value(QString());
    case Value::Kind::String:
        return v;
    case Value::Kind::DateTime:
        return Value(v.asDateTime().toQDateTime().toString(QStringLiteral("dd.MM.yyyy")));
    case Value::Kind::Boolean:
        return Value(yesNo(v.asBool()));
    case Value::Kind::Integer:
    case Value::Kind::Float:
    case Value::Kind::Currency:
        return roundThrough(v.toDouble(), kRoundFormat);
    case Value::Kind::Bytes:
        break;
    }
    // Only Bytes values get here, as the other kinds returned above. They are read as UTF-8 text,
    // and a number among them is rounded like any other.
    const QString text = QString::fromUtf8(v.toBytes()).trimmed();
    double d = 0;
    return NumberParser().readDouble(text, &d) == NumberParser::Status::Number ? roundThrough(d, kRoundFormat)
                                                                               : Value(text);
}

Value AdvCellValue(const Value& cell, const QString& numberFormat) {
    if (cell.isNull())
        return Value();
    // Leaves the numeric kinds, which are rounded directly. The excluded kinds go through their
    // text below, where a number typed as text is taken as it reads, without rounding.
    if (cell.kind() != Value::Kind::String && cell.kind() != Value::Kind::Bytes &&
        cell.kind() != Value::Kind::DateTime && cell.kind() != Value::Kind::Boolean)
        return roundThrough(cell.toDouble(), numberFormat.isEmpty() ? QString(kRoundFormat) : numberFormat);
    const QString text = oneLine(cell.toString(), QStringLiteral(" ")).trimmed();
    if (text.isEmpty())
        return Value();
    const std::optional<double> d = readFormatted(text);
    // Reading as a number is not enough: "007" would come out as 7, so it stays a text.
    // SheetTextValue, which sees the text next in buildAdvGrid, turns leading zeros away as well.
    return d && !losesDigits(text) ? Value(*d) : Value(text);
}

Value SheetTextValue(const QString& text) {
    if (text.isEmpty())
        return Value();
    // The apostrophe settles the matter before any pattern is tried: "'123" stays the text "123"
    // and does not become a number.
    if (text.startsWith(QLatin1Char('\'')))
        return text.size() > 1 ? Value(text.mid(1)) : Value();
    const QString t = text.trimmed();
    // Both patterns start with a sign or a digit; most texts are turned away here, before any matching.
    if (t.isEmpty() || !(t[0].isDigit() || t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')))
        return Value(text);
    // Accepts an optional sign, digits either unbroken or in groups of three parted by a blank or
    // a no-break space, and decimals after a point or comma. "1 234,5" fits, "12 34" does not. The
    // pattern is static so that it is built once.
    static const QRegularExpression number(
        QStringLiteral("^([-+]?)(\\d{1,3}(?:[ \\x{00A0}]\\d{3})+|\\d+)(?:[.,](\\d+))?$"));
    if (const auto m = number.match(t); m.hasMatch()) {
        // For "1 234,5" the whole part becomes "1234", and its 4 digits and 1 decimal are well
        // within the 15 allowed. "0,5" has a one-digit whole part, so its zero does not count as a
        // leading one.
        QString digits = m.captured(2);
        digits.remove(QLatin1Char(' '));
        digits.remove(QChar(0xA0));
        const bool leadingZero = digits.size() > 1 && digits.startsWith(QLatin1Char('0'));
        double d = 0;
        // Codes with leading zeros and numbers beyond a double's digits stay texts.
        if (!leadingZero && digits.size() + m.captured(3).size() <= 15 &&
            NumberParser().readDouble(t, &d) == NumberParser::Status::Number)
            return Value(d);
        // A text shaped like a number cannot fit the date pattern, which needs two points, so the
        // answer is given here.
        return Value(text);
    }
    static const QRegularExpression date(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    if (const auto m = date.match(t); m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        // When the text has no time or no seconds, those groups are empty and toInt gives 0, so a
        // bare date means midnight.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // The pattern checks only the shape; "31.02.2024" fits it but is no real day, and stays a
        // text.
        if (d.isValid() && time.isValid())
            return Value(
                DateTime::fromDate(d.year(), d.month(), d.day(), time.hour(), time.minute(), time.second()));
    }
    return Value(text);
}

} // namespace ravel
