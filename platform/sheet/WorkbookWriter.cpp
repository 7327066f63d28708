/*
 * Builds a workbook in memory and writes it out through libxlsxwriter in one go. Cells sit in rows
 * that grow on demand; a cell holds its value and an index into a format table common to all the
 * sheets. A table entry is either shared and never edited, or private to the one cell whose
 * format() reference was handed out. Calls on cells, merges, sizes and page setup act on the
 * current sheet and count rows and columns from 1. save() goes through the sheets in order, turns
 * table entries into library formats and lays merges down before values.
 */
#include "platform/sheet/WorkbookWriter.h"

#include "platform/sheet/CNumericLocale.h"
#include "platform/sheet/SheetError.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <memory>
#include <xlsxwriter.h>

namespace ravel {

namespace {

const char* const kDefaultDateFormat = "dd.mm.yyyy";
const char* const kDefaultDateTimeFormat = "dd.mm.yyyy hh:mm";

// The limits are those of an .xlsx sheet. Code that has passed this check may subtract 1 and cast
// to the library's zero-based row and column types without wrapping.
void checkCell(int row, int col) {
    if (row < 1 || col < 1 || row > 1048576 || col > 16384)
        throw SheetError(QStringLiteral("Cell outside the sheet: row %1, column %2").arg(row).arg(col));
}

// Packs the colour as 0xRRGGBB, so red 255, green 128, blue 0 gives 0xFF8000. Alpha is dropped.
lxw_color_t lxwColor(const QColor& c) {
    return static_cast<lxw_color_t>((c.red() << 16) | (c.green() << 8) | c.blue());
}

uint8_t lxwHAlign(HAlign a) {
    switch (a) {
    case HAlign::General:
        return LXW_ALIGN_NONE;
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::Fill:
        return LXW_ALIGN_FILL;
    case HAlign::Justify:
        return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcross:
        return LXW_ALIGN_CENTER_ACROSS;
    }
    return LXW_ALIGN_NONE;
}

uint8_t lxwVAlign(VAlign a) {
    switch (a) {
    case VAlign::Bottom:
        return LXW_ALIGN_NONE; // the spreadsheet's default, left unwritten
    case VAlign::Top:
        return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center:
        return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Justify:
        return LXW_ALIGN_VERTICAL_JUSTIFY;
    }
    return LXW_ALIGN_NONE;
}

// Formats are owned by the workbook; one per distinct look.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* wb) : m_wb(wb) {}
    lxw_format* get(const CellFormat& f) {
        // The default look needs no library format: a null format pointer means an unformatted
        // cell to libxlsxwriter. Callers must therefore accept nullptr as a valid answer.
        if (f == CellFormat())
            return nullptr;
        // Neighbouring cells mostly share a look, and a workbook has few looks: a linear search beats
        // building a key per cell.
        if (m_last < m_formats.size() && m_formats[m_last].first == f)
            return m_formats[m_last].second;
        for (size_t i = 0; i < m_formats.size(); ++i)
            if (m_formats[i].first == f) {
                m_last = i;
                return m_formats[i].second;
            }
        // Only properties that differ from the defaults are set. The workbook frees the format
        // when it closes, so the pointers kept here must not be used after that, nor with another
        // workbook.
        lxw_format* x = workbook_add_format(m_wb);
        if (!f.numberFormat.isEmpty())
            format_set_num_format(x, f.numberFormat.toUtf8().constData());
        if (!f.fontName.isEmpty())
            format_set_font_name(x, f.fontName.toUtf8().constData());
        if (f.fontSize > 0)
            format_set_font_size(x, f.fontSize);
        if (f.bold)
            format_set_bold(x);
        if (f.italic)
            format_set_italic(x);
        if (f.fontColor.isValid())
            format_set_font_color(x, lxwColor(f.fontColor));
        if (f.fillColor.isValid()) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, lxwColor(f.fillColor));
        }
        if (f.border)
            format_set_border(x, LXW_BORDER_THIN);
        if (f.hAlign != HAlign::General)
            format_set_align(x, lxwHAlign(f.hAlign));
        // The library keeps horizontal and vertical alignment in separate fields, so this second
        // call does not undo the first.
        if (f.vAlign != VAlign::Bottom)
            format_set_align(x, lxwVAlign(f.vAlign));
        if (f.wrap)
            format_set_text_wrap(x);
        if (f.rotation != 0)
            format_set_rotation(x, static_cast<int16_t>(f.rotation));
        m_last = m_formats.size();
        m_formats.emplace_back(f, x);
        return x;
    }

private:
    lxw_workbook* m_wb;
    std::vector<std::pair<CellFormat, lxw_format*>> m_formats;
    size_t m_last = 0;
};

// Equal formats hash equally; QColor gives no hash of its own.
size_t formatHash(const CellFormat& f) {
    size_t h = qHashMulti(0, f.numberFormat, f.fontName, f.fontSize, f.bold, f.italic, f.border,
                          static_cast<int>(f.hAlign), static_cast<int>(f.vAlign), f.wrap, f.rotation);
    // Invalid colours count as 0, whatever else they hold. A valid colour may hash the same, which
    // does no harm because addFormat() compares the formats themselves after a hash match.
    return qHashMulti(h, f.fontColor.isValid() ? f.fontColor.rgba() : 0u,
                      f.fillColor.isValid() ? f.fillColor.rgba() : 0u);
}

// Counts UTF-16 units between line feeds: "ab\nabcd" gives 4. Empty text gives 0, and a trailing
// line feed only adds an empty last line.
qsizetype longestLine(QStringView text) {
    qsizetype longest = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = nl < 0 ? text.size() : nl;
        longest = std::max(longest, end - start);
        if (nl < 0)
            return longest;
        start = nl + 1;
    }
}

// Length of QString::number(d, 'g', 11) for the common plain numbers, worked out without the text;
// -1 when the digits would need the text to settle (exponent form, a rounding that is too close to call).
int generalLength(double d) {
    static const double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11};
    const double a = std::fabs(d);
    // Written as a negation so that NaN, for which both comparisons are false, also returns -1.
    // Zero and numbers below 1 go to the text as well.
    if (!(a >= 1 && a < 1e11))
        return -1;
    // x becomes the power of ten of the leading digit. As a is below 1e11, the loop stops with x
    // at 10 or less, so pow10[x + 1] stays inside the table and places is not negative.
    int x = 0;
    while (a >= pow10[x + 1])
        ++x;
    const int places = 10 - x; // eleven significant digits
    // Scales the number so that its eleven significant digits stand before the point. For -12.5, x
    // is 1, places is 9 and p is 12500000000.
    const double p = a * pow10[places];
    const double whole = std::floor(p);
    const double frac = p - whole;
    // p is off the exact product by far less than this; only a near half leaves the rounding open.
    if (std::fabs(frac - 0.5) < 1e-3)
        return -1;
    auto n = static_cast<qint64>(whole) + (frac > 0.5 ? 1 : 0);
    // For example, 99999999999.7 rounds to 100000000000, which has twelve digits; 'g' with a
    // precision of 11 would switch to the exponent form there.
    if (n >= 100000000000LL)
        return -1; // rounded up to one more integer digit
    int decimals = places;
    // 'g' drops trailing zeros, but only those after the point, hence the check on decimals. In
    // the -12.5 example n shrinks to 125 and decimals to 1.
    while (decimals > 0 && n % 10 == 0) {
        n /= 10;
        --decimals;
    }
    // Adds the sign, the x + 1 integer digits, and the point with its decimals if any are left.
    // For -12.5 that is 1 + 2 + 2 = 5.
    return (d < 0 ? 1 : 0) + x + 1 + (decimals > 0 ? decimals + 1 : 0);
}

double widthOf(qsizetype longest, const CellFormat& format) {
    // Without this, the 0.71 of padding below would give empty cells a width, and autoFitColumns()
    // could no longer tell an empty column by its zero.
    if (longest == 0)
        return 0;
    const double size = format.fontSize > 0 ? format.fontSize : 11.0;
    const double scale = size / 11.0 * (format.bold ? 1.1 : 1.0);
    // Scales the character count by the font size relative to 11 points, adds padding and rounds
    // up to hundredths. Ten characters at 12 points give 10.909 + 0.71 = 11.619, so 11.62.
    return std::ceil((static_cast<double>(longest) * scale + 0.71) * 100.0) / 100.0;
}

} // namespace

WorkbookWriter::WorkbookWriter() {
    // Entry 0 must be the default format: save() takes index 0 together with a null value for an
    // untouched cell. It also gives addFormat() a last entry to compare with on its first call.
    m_formats.push_back({CellFormat(), true});
    // Indexed like any other shared entry, so that adding a default format finds 0 instead of
    // making a second entry.
    m_formatIndex.emplace(formatHash(CellFormat()), 0);
    addSheet();
}

WorkbookWriter::~WorkbookWriter() = default;

// The new sheet becomes the current one. An unnamed sheet is numbered by its position, so the one
// made by the constructor is "Лист1". Names are not checked here; one that the library refuses
// makes save() throw.
int WorkbookWriter::addSheet(const QString& name) {
    Sheet s;
    s.name = name.isEmpty() ? QStringLiteral("Лист%1").arg(m_sheets.size() + 1) : name;
    m_sheets.push_back(std::move(s));
    m_current = static_cast<int>(m_sheets.size()) - 1;
    return m_current;
}

void WorkbookWriter::setCurrentSheet(int index) {
    if (index < 0 || index >= sheetCount())
        throw SheetError(QStringLiteral("No sheet number %1").arg(index));
    m_current = index;
}

QString WorkbookWriter::sheetName(int index) const {
    return index >= 0 && index < sheetCount() ? m_sheets[static_cast<size_t>(index)].name : QString();
}

// Returns the index of a shared entry equal to the format, adding one if there is none. The
// previous answer is tried first, which spares the hash when a run of cells has the same look.
// Private entries are never put in the index, so they cannot be returned here and end up used by
// two cells.
int WorkbookWriter::addFormat(const CellFormat& format) {
    const FormatEntry& last = m_formats[static_cast<size_t>(m_lastFormat)];
    if (last.shared && last.format == format)
        return m_lastFormat;
    const size_t h = formatHash(format);
    // Different formats may have the same hash, so each candidate is compared in full.
    for (auto [it, end] = m_formatIndex.equal_range(h); it != end; ++it)
        if (m_formats[static_cast<size_t>(it->second)].format == format)
            return m_lastFormat = it->second;
    m_formats.push_back({format, true});
    m_lastFormat = static_cast<int>(m_formats.size()) - 1;
    m_formatIndex.emplace(h, m_lastFormat);
    return m_lastFormat;
}

// Looks a cell up without growing the sheet. It returns nullptr for a position that was never
// stored, including one outside the sheet, so reading does not change what lastRow() and
// lastColumn() report.
const WorkbookWriter::Cell* WorkbookWriter::findCell(int row, int col) const {
    const auto& rows = sheet().rows;
    if (row < 1 || col < 1 || static_cast<size_t>(row) > rows.size())
        return nullptr;
    const auto& cells = rows[static_cast<size_t>(row - 1)];
    return static_cast<size_t>(col) > cells.size() ? nullptr : &cells[static_cast<size_t>(col - 1)];
}

// Creates the cell if needed, along with the gap before it. On an empty sheet cellAt(3, 2) makes
// three rows, the first two without cells and the third with two. Growing may move cells, so do
// not hold the reference across another call that can grow the sheet.
WorkbookWriter::Cell& WorkbookWriter::cellAt(int row, int col) {
    checkCell(row, col);
    auto& rows = sheet().rows;
    if (rows.size() < static_cast<size_t>(row))
        rows.resize(static_cast<size_t>(row));
    auto& cells = rows[static_cast<size_t>(row - 1)];
    if (cells.size() < static_cast<size_t>(col))
        cells.resize(static_cast<size_t>(col));
    return cells[static_cast<size_t>(col - 1)];
}

// A cell that format() handed a reference out for keeps its own entry, so that the reference sees later
// edits.
void WorkbookWriter::assignFormat(Cell& c, const CellFormat& format) {
    FormatEntry& e = m_formats[static_cast<size_t>(c.format)];
    if (e.shared)
        c.format = addFormat(format);
    else
        e.format = format;
}

// Changes the value only; the cell keeps its format, shared or private.
void WorkbookWriter::setValue(int row, int col, const Value& v) {
    cellAt(row, col).value = v;
}

void WorkbookWriter::setCell(int row, int col, const Value& v, const CellFormat& format) {
    Cell& c = cellAt(row, col);
    c.value = v;
    assignFormat(c, format);
}

void WorkbookWriter::setCell(int row, int col, const Value& v, int formatIndex) {
    // An index is accepted only if its entry is shared, because a private entry can still be
    // edited through its cell's reference. The check comes before cellAt(), so a refused call
    // leaves the sheet as it was.
    if (formatIndex < 0 || static_cast<size_t>(formatIndex) >= m_formats.size() ||
        !m_formats[static_cast<size_t>(formatIndex)].shared)
        throw SheetError(QStringLiteral("No format number %1").arg(formatIndex));
    Cell& c = cellAt(row, col);
    c.value = v;
    // Same rule as in assignFormat(), but the index is already known, so the format is neither
    // hashed nor looked up.
    if (m_formats[static_cast<size_t>(c.format)].shared)
        c.format = formatIndex;
    else
        m_formats[static_cast<size_t>(c.format)].format = m_formats[static_cast<size_t>(formatIndex)].format;
}

Value WorkbookWriter::value(int row, int col) const {
    const Cell* c = findCell(row, col);
    return c ? c->value : Value();
}

// Gives the cell a private copy of its present look on the first call and the same entry on later
// ones, so edits through the reference do not reach other cells. Callers may hold the reference
// while more entries are added, so m_formats has to be a container that does not move its elements
// as it grows.
CellFormat& WorkbookWriter::format(int row, int col) {
    Cell& c = cellAt(row, col);
    if (m_formats[static_cast<size_t>(c.format)].shared) {
        m_formats.push_back({m_formats[static_cast<size_t>(c.format)].format, false});
        c.format = static_cast<int>(m_formats.size()) - 1;
    }
    return m_formats[static_cast<size_t>(c.format)].format;
}

CellFormat WorkbookWriter::formatAt(int row, int col) const {
    const Cell* c = findCell(row, col);
    return c ? m_formats[static_cast<size_t>(c->format)].format : CellFormat();
}

void WorkbookWriter::formatRange(const Range& r, const std::function<void(CellFormat&)>& edit) {
    // Both corners are checked before the first edit, so a range outside the sheet changes
    // nothing. A reversed range passes the check but runs no loop.
    checkCell(r.firstRow, r.firstCol);
    checkCell(r.lastRow, r.lastCol);
    for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int col = r.firstCol; col <= r.lastCol; ++col) {
            Cell& c = cellAt(row, col);
            FormatEntry& e = m_formats[static_cast<size_t>(c.format)];
            if (!e.shared) {
                edit(e.format);
                continue;
            }
            // The edit works on a copy because other cells may use the same shared entry.
            // addFormat() then finds or adds the result, so a range of like cells ends up on one
            // entry rather than one per cell.
            CellFormat f = e.format;
            edit(f);
            c.format = addFormat(f);
        }
}

void WorkbookWriter::merge(const Range& r) {
    checkCell(r.firstRow, r.firstCol);
    checkCell(r.lastRow, r.lastCol);
    if (r.lastRow < r.firstRow || r.lastCol < r.firstCol)
        throw SheetError(QStringLiteral("Empty merge range"));
    // A single cell is no merge, and libxlsxwriter refuses such a range.
    if (r.firstRow == r.lastRow && r.firstCol == r.lastCol)
        return;
    // Merging over a merged block replaces it, as the spreadsheet does.
    auto& ms = sheet().merges;
    ms.erase(std::remove_if(ms.begin(), ms.end(),
                            [&](const Range& m) {
                                // Two ranges overlap unless one lies wholly above, below, left or
                                // right of the other; the bounds are inclusive. With a new merge
                                // of B2:C3, an old C3:D4 is removed, while D2:E2 stays because its
                                // first column, 4, is past 3.
                                return !(m.lastRow < r.firstRow || m.firstRow > r.lastRow ||
                                         m.lastCol < r.firstCol || m.firstCol > r.lastCol);
                            }),
             ms.end());
    ms.append(r);
}

const QVector<WorkbookWriter::Range>& WorkbookWriter::merges() const {
    return sheet().merges;
}

void WorkbookWriter::setColumnWidth(int col, double width) {
    checkCell(1, col);
    sheet().widths[col] = std::max(0.0, width);
}

// Returns 0 both for a column with no width set and for one set to 0.
double WorkbookWriter::columnWidth(int col) const {
    auto it = sheet().widths.find(col);
    return it == sheet().widths.end() ? 0 : it->second;
}

// Gives a text about as long as the shown cell, for measuring widths only; save() does not use it.
// For a date the format string stands in for its own result, as "dd.mm.yyyy" is as long as the
// date it prints.
QString WorkbookWriter::displayText(const Value& v, const CellFormat& format) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
    case Value::Kind::Bytes:
        return {};
    case Value::Kind::Boolean:
        return v.asBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Kind::DateTime:
        return format.numberFormat.isEmpty() ? QStringLiteral("00.00.0000") : format.numberFormat;
    case Value::Kind::Integer:
    case Value::Kind::Float:
    case Value::Kind::Currency: {
        const double d = v.toDouble();
        // A format with grouping or fixed decimals widens the number roughly by what it adds.
        QString t = QString::number(d, 'f', format.numberFormat.contains(QLatin1Char('0')) ? 2 : 0);
        if (format.numberFormat.isEmpty())
            t = QString::number(d, 'g', 11);
        // Adds a space for every three characters, counting the point and decimals too, so it errs
        // on the wide side. With the format "# ##0.00", 1234567.5 becomes "1234567.50" plus 3
        // spaces, 13 characters against the 12 of "1 234 567.50".
        if (format.numberFormat.contains(QLatin1Char(' ')) || format.numberFormat.contains(QLatin1Char(',')))
            t += QString(static_cast<int>(t.size()) / 3, QLatin1Char(' '));
        return t;
    }
    case Value::Kind::String:
        return v.asString();
    }
    return {};
}

// The longest line of displayText(), without building the text where that is cheap.
qsizetype WorkbookWriter::displayLength(const Value& v, const CellFormat& format) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
    case Value::Kind::Bytes:
        return 0;
    case Value::Kind::String:
        return longestLine(v.asString());
    case Value::Kind::Integer:
    case Value::Kind::Float:
    case Value::Kind::Currency:
        // The shortcut holds only for the plain 'g' text that displayText() gives without a number
        // format. A -1 falls through to building the text, so both ways must agree on the length.
        if (format.numberFormat.isEmpty())
            if (const int n = generalLength(v.toDouble()); n >= 0)
                return n;
        break;
    default:
        break;
    }
    return longestLine(displayText(v, format));
}

double WorkbookWriter::textWidth(const QString& text, const CellFormat& format) {
    return widthOf(longestLine(text), format);
}

void WorkbookWriter::autoFitColumn(int col, double maxWidth) {
    autoFitColumns(col, col, maxWidth);
}

void WorkbookWriter::autoFitColumns(int firstCol, int lastCol, double maxWidth) {
    checkCell(1, firstCol);
    checkCell(1, lastCol);
    // One pass over the cells for all the columns: a sheet of a hundred thousand rows is walked once. Merges
    // are swept down the rows, so a cell is checked against the merges of its own row only.
    std::vector<double> widths(static_cast<size_t>(std::max(0, lastCol - firstCol + 1)), 0.0);
    std::vector<Range> pending(sheet().merges.begin(), sheet().merges.end());
    // Sorted with the topmost merge last, so that the next one to begin is taken cheaply from the
    // back.
    std::sort(pending.begin(), pending.end(),
              [](const Range& a, const Range& b) { return a.firstRow > b.firstRow; });
    std::vector<Range> active;
    const auto& rows = sheet().rows;
    for (size_t ri = 0; ri < rows.size(); ++ri) {
        const int row = static_cast<int>(ri) + 1;
        // Merges move from pending to active at their first row and leave once the row has passed
        // their last. With merges A1:B2 and A5:C5, rows 1 and 2 see the first, rows 3 and 4 none,
        // and row 5 the second.
        while (!pending.empty() && pending.back().firstRow <= row) {
            active.push_back(pending.back());
            pending.pop_back();
        }
        active.erase(
            std::remove_if(active.begin(), active.end(), [row](const Range& m) { return m.lastRow < row; }),
            active.end());
        const auto& cells = rows[ri];
        const int last = std::min(lastCol, static_cast<int>(cells.size()));
        for (int col = firstCol; col <= last; ++col) {
            const Cell& cell = cells[static_cast<size_t>(col - 1)];
            const CellFormat& f = m_formats[static_cast<size_t>(cell.format)].format;
            // The length of rotated text says little about the width it takes, so such cells are
            // not measured.
            if (f.rotation != 0)
                continue;
            const bool merged = std::any_of(active.begin(), active.end(),
                                            [&](const Range& m) { return m.contains(row, col); });
            // Text in a merged block can spread over all its columns, so it must not widen a
            // single one.
            if (merged)
                continue;
            double& w = widths[static_cast<size_t>(col - firstCol)];
            w = std::max(w, widthOf(displayLength(cell.value, f), f));
        }
    }
    for (int col = firstCol; col <= lastCol; ++col) {
        double width = widths[static_cast<size_t>(col - firstCol)];
        if (width <= 0)
            continue; // the spreadsheet leaves an empty column as it is
        // A maxWidth of 0 or less means no limit.
        if (maxWidth > 0)
            width = std::min(width, maxWidth);
        sheet().widths[col] = width;
    }
}

void WorkbookWriter::setRowHeight(int row, double points) {
    checkCell(row, 1);
    sheet().heights[row] = std::max(0.0, points);
}

void WorkbookWriter::setPageSetup(const PageSetup& setup) {
    sheet().page = setup;
}

double WorkbookWriter::rowHeight(int row) const {
    auto it = sheet().heights.find(row);
    return it == sheet().heights.end() ? 0 : it->second;
}

// Merges count too, since they may reach past the stored cells. An empty sheet gives 0.
int WorkbookWriter::lastRow() const {
    int r = static_cast<int>(sheet().rows.size());
    for (const Range& m : sheet().merges)
        r = std::max(r, m.lastRow);
    return r;
}

int WorkbookWriter::lastColumn() const {
    // Rows are stored only as far as their last touched cell, so their lengths differ and each has
    // to be looked at.
    int c = 0;
    for (const auto& cells : sheet().rows)
        c = std::max(c, static_cast<int>(cells.size()));
    for (const Range& m : sheet().merges)
        c = std::max(c, m.lastCol);
    return c;
}

void WorkbookWriter::save(const QString& path) const {
    const CNumericLocale numbers; // outlives the workbook, whose closing writes the numbers
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb)
        throw SheetError(
            QStringLiteral("Не удалось создать книгу «%1»: файл занят другой программой или папка недоступна")
                .arg(path));
    // Closing writes the file and frees everything the workbook owns, also on error paths below.
    auto closer = std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)>(wb, [](lxw_workbook* w) {
        if (w)
            workbook_close(w);
    });
    // Library formats belong to one workbook, so each save() starts with an empty cache.
    FormatCache formats(wb);

    for (const Sheet& s : m_sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        // The library returns null for a name it does not accept, such as one over 31 characters,
        // one with characters like "[" or "/", or one already taken.
        if (!ws)
            throw SheetError(QStringLiteral("Invalid sheet name \"%1\"").arg(s.name));
        for (const auto& [col, width] : s.widths)
            worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1), width,
                                 nullptr);
        for (const auto& [row, height] : s.heights)
            worksheet_set_row(ws, static_cast<lxw_row_t>(row - 1), height, nullptr);
        if (s.page.landscape)
            worksheet_set_landscape(ws);
        // Fitting to pages and a print scale exclude each other in the library, where setting the
        // scale turns fitting off. Fitting therefore wins, and 100 is left unwritten as the
        // default.
        if (s.page.fit)
            worksheet_fit_to_pages(ws, static_cast<uint16_t>(s.page.fitToWidth),
                                   static_cast<uint16_t>(s.page.fitToHeight));
        else if (s.page.scale != 100)
            worksheet_set_print_scale(ws, static_cast<uint16_t>(s.page.scale));
        if (const CellRange& a = s.page.printArea; a.isValid())
            worksheet_print_area(
                ws, static_cast<lxw_row_t>(a.firstRow - 1), static_cast<lxw_col_t>(a.firstCol - 1),
                static_cast<lxw_row_t>(a.lastRow - 1), static_cast<lxw_col_t>(a.lastCol - 1));
        if (s.page.titleFirstRow > 0 && s.page.titleLastRow >= s.page.titleFirstRow)
            worksheet_repeat_rows(ws, static_cast<lxw_row_t>(s.page.titleFirstRow - 1),
                                  static_cast<lxw_row_t>(s.page.titleLastRow - 1));

        // Resolved once per format and per default date look: variant 1 the day, 2 the day and time.
        std::vector<lxw_format*> resolved(m_formats.size() * 3, nullptr);
        // Kept apart from the pointers because nullptr is a valid result, the default look, and
        // would otherwise be resolved again for each such cell.
        std::vector<char> done(m_formats.size() * 3, 0);
        auto cellFormat = [&](const Cell& c) -> lxw_format* {
            const CellFormat& f = m_formats[static_cast<size_t>(c.format)].format;
            int variant = 0;
            // A date is stored as a plain number, so without a number format it would show as one.
            // A time part decides the variant: ms is divided by the 86400000 milliseconds of a
            // day, and a remainder of 0 means the day alone.
            if (c.value.kind() == Value::Kind::DateTime && f.numberFormat.isEmpty())
                variant = c.value.asDateTime().ms % 86400000 == 0 ? 1 : 2;
            // Three slots per format entry: format 5 with variant 2 uses slot 17.
            const size_t slot = static_cast<size_t>(c.format) * 3 + static_cast<size_t>(variant);
            if (!done[slot]) {
                if (variant == 0) {
                    resolved[slot] = formats.get(f);
                } else {
                    CellFormat dated = f;
                    dated.numberFormat =
                        QString::fromLatin1(variant == 1 ? kDefaultDateFormat : kDefaultDateTimeFormat);
                    resolved[slot] = formats.get(dated);
                }
                done[slot] = 1;
            }
            return resolved[slot];
        };

        // Merged blocks first: the library fills them with blanks of the top-left cell's format.
        for (const Range& m : s.merges) {
            const auto& rows = s.rows;
            // A merge may begin where no cell was ever stored; it then gets the default look.
            const Cell* c =
                static_cast<size_t>(m.firstRow) <= rows.size() &&
                        static_cast<size_t>(m.firstCol) <= rows[static_cast<size_t>(m.firstRow - 1)].size()
                    ? &rows[static_cast<size_t>(m.firstRow - 1)][static_cast<size_t>(m.firstCol - 1)]
                    : nullptr;
            lxw_format* x = formats.get(c ? m_formats[static_cast<size_t>(c->format)].format : CellFormat());
            // The block is written with an empty text. Its value comes from the cell loop below,
            // which writes over the blanks; in the opposite order the blanks would wipe the values
            // out.
            worksheet_merge_range(
                ws, static_cast<lxw_row_t>(m.firstRow - 1), static_cast<lxw_col_t>(m.firstCol - 1),
                static_cast<lxw_row_t>(m.lastRow - 1), static_cast<lxw_col_t>(m.lastCol - 1), "", x);
        }

        for (size_t ri = 0; ri < s.rows.size(); ++ri) {
            const auto& cells = s.rows[ri];
            for (size_t ci = 0; ci < cells.size(); ++ci) {
                const Cell& cell = cells[ci];
                const Value& v = cell.value;
                // An untouched cell of a row's gap writes nothing, as a blank without a format would.
                if (cell.format == 0 && v.isNull())
                    continue;
                const auto row = static_cast<lxw_row_t>(ri);
                const auto col = static_cast<lxw_col_t>(ci);
                lxw_format* x = cellFormat(cell);
                lxw_error err = LXW_NO_ERROR;
                switch (v.kind()) {
                case Value::Kind::Unassigned:
                case Value::Kind::Null:
                case Value::Kind::Bytes:
                    err = worksheet_write_blank(ws, row, col, x);
                    break;
                case Value::Kind::Boolean:
                    err = worksheet_write_boolean(ws, row, col, v.asBool() ? 1 : 0, x);
                    break;
                case Value::Kind::Integer:
                case Value::Kind::Float:
                case Value::Kind::Currency:
                    err = worksheet_write_number(ws, row, col, v.toDouble(), x);
                    break;
                case Value::Kind::DateTime:
                    // Written as a count of days with the time as a fraction. What makes it show
                    // as a date is the number format chosen in cellFormat().
                    err = worksheet_write_number(ws, row, col, v.asDateTime().toOle(), x);
                    break;
                case Value::Kind::String:
                    // An empty string keeps only its cell's format; with no format either, nothing
                    // is written.
                    if (v.asString().isEmpty())
                        err = worksheet_write_blank(ws, row, col, x);
                    else
                        err = worksheet_write_string(ws, row, col, v.asString().toUtf8().constData(), x);
                    break;
                }
                if (err != LXW_NO_ERROR)
                    throw SheetError(QStringLiteral("Не удалось записать ячейку %1,%2: %3")
                                         .arg(ri + 1)
                                         .arg(ci + 1)
                                         .arg(QString::fromUtf8(lxw_strerror(err))));
            }
        }
    }

    // Closed by hand because the deleter would drop the error code. release() keeps the deleter
    // from closing the workbook a second time, as workbook_close() frees it whether or not it
    // succeeds.
    const lxw_error err = workbook_close(closer.release());
    if (err != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                             .arg(path, QString::fromUtf8(lxw_strerror(err))));
}

} // namespace ravel
