#include "platform/sheet/WorkbookWriter.h"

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

void checkCell(int row, int col) {
    if (row < 1 || col < 1 || row > 1048576 || col > 16384)
        throw SheetError(QStringLiteral("Cell outside the sheet: row %1, column %2").arg(row).arg(col));
}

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

} // namespace

WorkbookWriter::WorkbookWriter() {
    addSheet();
}

WorkbookWriter::~WorkbookWriter() = default;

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

WorkbookWriter::Cell& WorkbookWriter::cellAt(int row, int col) {
    checkCell(row, col);
    auto& cells = sheet().cells;
    const std::pair<int, int> key{row, col};
    // Exports write in order: appending with a hint skips the search.
    if (cells.empty() || cells.rbegin()->first < key)
        return cells.emplace_hint(cells.end(), key, Cell{})->second;
    return cells[key];
}

void WorkbookWriter::setValue(int row, int col, const Value& v) {
    cellAt(row, col).value = v;
}

void WorkbookWriter::setCell(int row, int col, const Value& v, const CellFormat& format) {
    Cell& c = cellAt(row, col);
    c.value = v;
    c.format = format;
}

Value WorkbookWriter::value(int row, int col) const {
    auto it = sheet().cells.find({row, col});
    return it == sheet().cells.end() ? Value() : it->second.value;
}

CellFormat& WorkbookWriter::format(int row, int col) {
    return cellAt(row, col).format;
}

CellFormat WorkbookWriter::formatAt(int row, int col) const {
    auto it = sheet().cells.find({row, col});
    return it == sheet().cells.end() ? CellFormat() : it->second.format;
}

void WorkbookWriter::formatRange(const Range& r, const std::function<void(CellFormat&)>& edit) {
    checkCell(r.firstRow, r.firstCol);
    checkCell(r.lastRow, r.lastCol);
    for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int col = r.firstCol; col <= r.lastCol; ++col)
            edit(format(row, col));
}

void WorkbookWriter::merge(const Range& r) {
    checkCell(r.firstRow, r.firstCol);
    checkCell(r.lastRow, r.lastCol);
    if (r.lastRow < r.firstRow || r.lastCol < r.firstCol)
        throw SheetError(QStringLiteral("Empty merge range"));
    if (r.firstRow == r.lastRow && r.firstCol == r.lastCol)
        return;
    // Merging over a merged block replaces it, as the spreadsheet does.
    auto& ms = sheet().merges;
    ms.erase(std::remove_if(ms.begin(), ms.end(),
                            [&](const Range& m) {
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

double WorkbookWriter::columnWidth(int col) const {
    auto it = sheet().widths.find(col);
    return it == sheet().widths.end() ? 0 : it->second;
}

QString WorkbookWriter::displayText(const Cell& c) {
    const Value& v = c.value;
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
    case Value::Kind::Bytes:
        return {};
    case Value::Kind::Boolean:
        return v.asBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Kind::DateTime:
        return c.format.numberFormat.isEmpty() ? QStringLiteral("00.00.0000") : c.format.numberFormat;
    case Value::Kind::Integer:
    case Value::Kind::Float:
    case Value::Kind::Currency: {
        const double d = v.toDouble();
        // A format with grouping or fixed decimals widens the number roughly by what it adds.
        QString t = QString::number(d, 'f', c.format.numberFormat.contains(QLatin1Char('0')) ? 2 : 0);
        if (c.format.numberFormat.isEmpty())
            t = QString::number(d, 'g', 11);
        if (c.format.numberFormat.contains(QLatin1Char(' ')) ||
            c.format.numberFormat.contains(QLatin1Char(',')))
            t += QString(static_cast<int>(t.size()) / 3, QLatin1Char(' '));
        return t;
    }
    case Value::Kind::String:
        return v.asString();
    }
    return {};
}

double WorkbookWriter::textWidth(const QString& text, const CellFormat& format) {
    qsizetype longest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        longest = std::max(longest, line.size());
    if (longest == 0)
        return 0;
    const double size = format.fontSize > 0 ? format.fontSize : 11.0;
    const double scale = size / 11.0 * (format.bold ? 1.1 : 1.0);
    return std::ceil((static_cast<double>(longest) * scale + 0.71) * 100.0) / 100.0;
}

void WorkbookWriter::autoFitColumn(int col, double maxWidth) {
    autoFitColumns(col, col, maxWidth);
}

void WorkbookWriter::autoFitColumns(int firstCol, int lastCol, double maxWidth) {
    checkCell(1, firstCol);
    checkCell(1, lastCol);
    // One pass over the cells for all the columns: a sheet of a hundred thousand rows is walked once.
    std::vector<double> widths(static_cast<size_t>(std::max(0, lastCol - firstCol + 1)), 0.0);
    for (const auto& [key, cell] : sheet().cells) {
        if (key.second < firstCol || key.second > lastCol)
            continue;
        const bool merged = std::any_of(sheet().merges.begin(), sheet().merges.end(),
                                        [&](const Range& m) { return m.contains(key.first, key.second); });
        if (merged || cell.format.rotation != 0)
            continue;
        double& w = widths[static_cast<size_t>(key.second - firstCol)];
        w = std::max(w, textWidth(displayText(cell), cell.format));
    }
    for (int col = firstCol; col <= lastCol; ++col) {
        double width = widths[static_cast<size_t>(col - firstCol)];
        if (width <= 0)
            continue; // the spreadsheet leaves an empty column as it is
        if (maxWidth > 0)
            width = std::min(width, maxWidth);
        sheet().widths[col] = width;
    }
}

void WorkbookWriter::setRowHeight(int row, double points) {
    checkCell(row, 1);
    sheet().heights[row] = std::max(0.0, points);
}

double WorkbookWriter::rowHeight(int row) const {
    auto it = sheet().heights.find(row);
    return it == sheet().heights.end() ? 0 : it->second;
}

int WorkbookWriter::lastRow() const {
    int r = 0;
    for (const auto& [key, cell] : sheet().cells)
        r = std::max(r, key.first);
    for (const Range& m : sheet().merges)
        r = std::max(r, m.lastRow);
    return r;
}

int WorkbookWriter::lastColumn() const {
    int c = 0;
    for (const auto& [key, cell] : sheet().cells)
        c = std::max(c, key.second);
    for (const Range& m : sheet().merges)
        c = std::max(c, m.lastCol);
    return c;
}

void WorkbookWriter::save(const QString& path) const {
    const QByteArray file = QFileInfo(path).absoluteFilePath().toUtf8();
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb)
        throw SheetError(QStringLiteral("Cannot create the workbook \"%1\"").arg(path));
    // Closing writes the file and frees everything the workbook owns, also on error paths below.
    auto closer = std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)>(wb, [](lxw_workbook* w) {
        if (w)
            workbook_close(w);
    });
    FormatCache formats(wb);

    for (const Sheet& s : m_sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        if (!ws)
            throw SheetError(QStringLiteral("Invalid sheet name \"%1\"").arg(s.name));
        for (const auto& [col, width] : s.widths)
            worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1), width,
                                 nullptr);
        for (const auto& [row, height] : s.heights)
            worksheet_set_row(ws, static_cast<lxw_row_t>(row - 1), height, nullptr);

        auto cellFormat = [&](const Cell& c) -> lxw_format* {
            if (c.value.kind() == Value::Kind::DateTime && c.format.numberFormat.isEmpty()) {
                CellFormat f = c.format;
                f.numberFormat = QString::fromLatin1(
                    c.value.asDateTime().ms % 86400000 == 0 ? kDefaultDateFormat : kDefaultDateTimeFormat);
                return formats.get(f);
            }
            return formats.get(c.format);
        };

        // Merged blocks first: the library fills them with blanks of the top-left cell's format.
        for (const Range& m : s.merges) {
            auto it = s.cells.find({m.firstRow, m.firstCol});
            const CellFormat f = it == s.cells.end() ? CellFormat() : it->second.format;
            lxw_format* x = formats.get(f);
            worksheet_merge_range(
                ws, static_cast<lxw_row_t>(m.firstRow - 1), static_cast<lxw_col_t>(m.firstCol - 1),
                static_cast<lxw_row_t>(m.lastRow - 1), static_cast<lxw_col_t>(m.lastCol - 1), "", x);
        }

        for (const auto& [key, cell] : s.cells) {
            const auto row = static_cast<lxw_row_t>(key.first - 1);
            const auto col = static_cast<lxw_col_t>(key.second - 1);
            lxw_format* x = cellFormat(cell);
            const Value& v = cell.value;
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
                err = worksheet_write_number(ws, row, col, v.asDateTime().toOle(), x);
                break;
            case Value::Kind::String:
                if (v.asString().isEmpty())
                    err = worksheet_write_blank(ws, row, col, x);
                else
                    err = worksheet_write_string(ws, row, col, v.asString().toUtf8().constData(), x);
                break;
            }
            if (err != LXW_NO_ERROR)
                throw SheetError(QStringLiteral("Cannot write cell %1,%2: %3")
                                     .arg(key.first)
                                     .arg(key.second)
                                     .arg(QString::fromUtf8(lxw_strerror(err))));
        }
    }

    const lxw_error err = workbook_close(closer.release());
    if (err != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("Не удалось записать файл \"%1\": %2")
                             .arg(path, QString::fromUtf8(lxw_strerror(err))));
}

} // namespace ravel
