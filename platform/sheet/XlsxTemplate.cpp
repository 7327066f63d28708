/*
 * Opens an existing workbook, lets its cells be read and overwritten and its rows be duplicated,
 * and writes the result as a new file. Loading follows the package's relationships to the
 * workbook, its sheets, shared texts and styles, and then takes one sheet apart: an XML tree
 * without rows, the rows as compact values, and indexes of formulas and merges beside them. Edits
 * touch only these, so syncSheet() has to put merges and dimension back into the tree before the
 * sheet is written. Choosing another sheet first stores the current one in the package, while
 * save() streams it straight into the archive.
 */
#include "platform/sheet/XlsxTemplate.h"

#include "platform/sheet/SheetContent.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetRows.h"
#include "platform/sheet/XlsxPackage.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <vector>

namespace ravel {

namespace {

const QString kWorkbookRelType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
const char* const kDateFormat = "dd.mm.yyyy";
constexpr int kMaxDigitWidthPx = 7; // the default fonts' "0" at 96 pixels per inch

QString u(const char* s) {
    return QString::fromUtf8(s);
}

struct ByteWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

// The declaration is kept so that a part written back still has it. The whitespace flag keeps a
// text made only of spaces when it is its element's only child, as in a cell holding one space. An
// empty buffer, which is what entry() gives for an absent part, has no root element and throws as
// well.
void parse(pugi::xml_document& doc, const QByteArray& data, const QString& part) {
    const auto res =
        doc.load_buffer(data.constData(), static_cast<size_t>(data.size()),
                        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single);
    if (!res)
        throw SheetError(QStringLiteral("Книга повреждена: %1: %2").arg(part, u(res.description())));
}

struct SizeWriter : pugi::xml_writer {
    size_t size = 0;
    void write(const void*, size_t n) override { size += n; }
};

QByteArray serialize(const pugi::xml_document& doc) {
    // Measured first: a long sheet's text grown by doubling would hold the old buffer and the new at once.
    SizeWriter sized;
    // Both passes must use the same flags, or the size reserved is not the size written.
    doc.save(sized, "", pugi::format_raw, pugi::encoding_utf8);
    ByteWriter w;
    w.out.reserve(static_cast<qsizetype>(sized.size));
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

// Text of a shared string item or an inline string: plain <t> or rich runs, without phonetic hints.
QString itemText(pugi::xml_node si) {
    // Runs are joined without a separator: two runs holding "Ито" and "го" give "Итого". A run
    // without a text adds nothing.
    QString s;
    for (pugi::xml_node n : si.children()) {
        if (qstrcmp(n.name(), "t") == 0)
            s += u(n.child_value());
        else if (qstrcmp(n.name(), "r") == 0)
            s += u(n.child("t").child_value());
    }
    return s;
}

// Strips what is shown literally, then looks for a date or time letter in the first section. In
// "[Red]0.00" the "d" of the colour would pass for a day, so brackets go, except elapsed times
// such as "[h]:mm", which do mark a time. Quoted texts go first because they may themselves hold
// brackets or a semicolon.
bool isDateFormatCode(QString code) {
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*.")));
    code.remove(QRegularExpression(QStringLiteral("\\[(?![hHmMsS]+\\])[^\\]]*\\]")));
    const QString first = code.section(QLatin1Char(';'), 0, 0).toLower();
    return first.contains(QRegularExpression(QStringLiteral("[dmyhs]")));
}

// Ids whose meaning the file format fixes, so a book need not spell out their codes. isDateStyle()
// asks here only when the book defines no code for the id.
bool isBuiltinDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// pugixml reads numbers with strtod, which follows the C library's locale and stops at the "." of "12.75"
// under a Russian one; the file's numbers always have a point.
double numberText(const char* text, double def = 0) {
    bool ok = false;
    const double v = QByteArray(text).trimmed().toDouble(&ok);
    return ok ? v : def;
}

// An absent attribute reads as an empty text, which is no number, so def is returned for it as
// well as for a malformed one.
double numberAttr(const pugi::xml_attribute& a, double def = 0) {
    return numberText(a.value(), def);
}

QString formatNumber(double d) {
    return SheetRows::formatNumber(d);
}

// A row's attribute read as the XML library reads one.
bool pugiBool(const char* text) {
    // Only the first character counts: "1", "true" and "yes" are true, while "0", "false" and an
    // empty text are not.
    const char first = *text;
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

// The text goes through a scratch attribute so that the library's own conversion decides, and a
// row's number reads just as a cell's does.
int pugiInt(const char* text) {
    pugi::xml_document scratch;
    pugi::xml_attribute a = scratch.append_child("x").append_attribute("v");
    a.set_value(text);
    return a.as_int();
}

// Turns a qualifier from a formula into the bare sheet name: "'Лист ''А'''!" loses its "!", then
// the outer apostrophes, and each doubled apostrophe becomes one, giving "Лист 'А'". An unquoted
// name only loses the "!".
QString unquoteSheet(QString q) {
    if (q.endsWith(QLatin1Char('!')))
        q.chop(1);
    if (q.startsWith(QLatin1Char('\'')) && q.endsWith(QLatin1Char('\'')) && q.size() >= 2)
        q = q.mid(1, q.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    return q;
}

// Moves every reference to a row at or below `from` of the sheet `sheet` down by one. References without
// a sheet name belong to `sheet` when `plainIsSheet` (formulas of the sheet itself), else to no sheet.
QString shiftFormula(const QString& formula, int from, const QString& sheet, bool plainIsSheet,
                     bool rowRanges) {
    // Captures the sheet qualifier, the "$" of the column, the column, the "$" of the row and the
    // row. The lookarounds keep names and functions out: in "LOG10(" the digits are followed by a
    // parenthesis, so it is not taken for column LOG, row 10. Static, since the pattern runs over
    // every formula at each inserted row.
    static const QRegularExpression cellRe(QStringLiteral("(?<![\\w.$'\"])((?:'(?:[^']|'')+'|[\\p{L}_][\\w.]*"
                                                          ")!)?(\\$?)([A-Z]{1,3})(\\$?)(\\d+)(?![\\w(!])"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    // Whole-row ranges such as "Лист1!$1:$2", the form in which repeated title rows are stored.
    // Groups 3 and 5 are the two row numbers.
    static const QRegularExpression rowRe(
        QStringLiteral(
            "(?<![\\w.$'\"])((?:'(?:[^']|'')+'|[\\p{L}_][\\w.]*)!)?(\\$?)(\\d+):(\\$?)(\\d+)(?![\\w(!])"),
        QRegularExpression::UseUnicodePropertiesOption);
    auto belongs = [&](const QString& qualifier, bool* known) {
        *known = !qualifier.isEmpty();
        return qualifier.isEmpty() ? plainIsSheet
                                   : unquoteSheet(qualifier).compare(sheet, Qt::CaseInsensitive) == 0;
    };
    auto shiftSegment = [&](const QString& seg) {
        QString out;
        qsizetype pos = 0;
        qsizetype lastEnd = -1;
        bool lastBelongs = false;
        if (rowRanges) {
            QString tmp;
            auto it = rowRe.globalMatch(seg);
            qsizetype p = 0;
            while (it.hasNext()) {
                const auto m = it.next();
                bool known = false;
                if (!belongs(m.captured(1), &known)) {
                    // Nothing is lost by skipping: p stays where it was, so the next copy from seg
                    // takes this match along.
                    continue;
                }
                int a = m.captured(3).toInt();
                int b = m.captured(5).toInt();
                // The ends move independently. Inserting at row 2 turns "$1:$2" into "$1:$3": the
                // first row stays and the last one moves.
                if (a >= from)
                    ++a;
                if (b >= from)
                    ++b;
                tmp += seg.mid(p, m.capturedStart() - p) + m.captured(1) + m.captured(2) +
                       QString::number(a) + QLatin1Char(':') + m.captured(4) + QString::number(b);
                p = m.capturedEnd();
            }
            tmp += seg.mid(p);
            if (tmp != seg)
                return tmp;
        }
        auto it = cellRe.globalMatch(seg);
        while (it.hasNext()) {
            const auto m = it.next();
            bool known = false;
            bool mine = belongs(m.captured(1), &known);
            // The second half of "Sheet!A1:B2" names no sheet but belongs to the first half's.
            if (!known && lastEnd >= 0 && m.capturedStart() == lastEnd + 1 && seg[lastEnd] == u':')
                mine = lastBelongs;
            out += seg.mid(pos, m.capturedStart() - pos);
            int row = m.captured(5).toInt();
            // A reference to the row itself moves too, since its old content ends up one row
            // lower. Inserting at 5 turns "SUM(A3:A7)" into "SUM(A3:A8)" and "A5" into "A6".
            if (mine && row >= from)
                ++row;
            out += m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4) + QString::number(row);
            pos = m.capturedEnd();
            lastEnd = pos;
            lastBelongs = mine;
        }
        out += seg.mid(pos);
        return out;
    };
    // Literal texts in double quotes are left alone.
    const QStringList parts = formula.split(QLatin1Char('"'));
    QStringList result;
    for (qsizetype i = 0; i < parts.size(); ++i)
        result.append(i % 2 == 0 ? shiftSegment(parts[i]) : parts[i]);
    return result.join(QLatin1Char('"'));
}

// With an insertion at 5, rows 3 to 7 grow to 3 to 8, rows 5 to 6 move to 6 to 7, and rows 1 to 4
// stay.
CellRange shiftRange(CellRange r, int from) {
    if (r.firstRow >= from)
        ++r.firstRow;
    if (r.lastRow >= from)
        ++r.lastRow;
    return r;
}

// Handles a list of ranges separated by spaces: with an insertion at 3, "A2:A4 B5:C9" becomes
// "A2:A5 B6:C10". A piece that does not parse as a range is passed on unchanged.
QString shiftSqref(const QString& sqref, int from) {
    QStringList out;
    for (const QString& part : sqref.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const CellRange r = CellRange::parse(part);
        out.append(r.isValid() ? shiftRange(r, from).toString() : part);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

// Everything a loaded book consists of. The sheet's tree, its rows and the indexes beside them
// describe the sheet numbered by current and are replaced together by loadSheet(); the rest
// belongs to the whole book.
struct XlsxTemplate::Impl {
    struct SheetInfo {
        QString name;
        QString part;
    };
    // An entry of the style table; a cell's style number is the position in xfs.
    struct Xf {
        int numFmtId = 0;
        int fontId = 0;
    };

    XlsxPackage pkg;
    QString workbookPart;
    pugi::xml_document workbook;
    std::vector<SheetInfo> sheets;
    // Only read: cells refer to these texts by position, and new texts are written into the cells
    // themselves.
    std::vector<QString> sharedStrings;
    pugi::xml_document styles;
    bool hasStyles = false;
    // Codes the book defines itself, by id.
    std::map<int, QString> numFmts;
    std::vector<Xf> xfs;
    std::vector<Font> fonts;
    std::map<int, int> dateStyleOf; // style -> its copy with a date format
    // -1 until the first sheet is loaded, which tells storeSheet() that there is nothing to store.
    int current = -1;
    pugi::xml_document sheetDoc; // the current sheet without its rows
    // Its rows as values: a thousand lines copied from one template row are not a thousand XML trees.
    std::unique_ptr<SheetRows> rows;
    // Set by insertRowCopy() and not cleared again: from then on the package written asks for a
    // full recalculation.
    bool rowsInserted = false;
    QString stylesPartName;
    // Indexes kept beside the rows so that filling thousands of rows never rescans the sheet per row.
    std::vector<pugi::xml_node> formulaCells; // every cell that has held a formula (kept as XML)
    std::vector<CellRange> mergeRanges;       // by last row; the XML gets them back on store
    int tallestMerge = 0;                     // rows a merge reaches below its first, at most

    pugi::xml_node worksheet() const { return sheetDoc.child("worksheet"); }
    pugi::xml_node sheetData() const { return worksheet().child("sheetData"); }

    void loadWorkbook(const QString& path);
    void loadStyles();
    void loadSheet(int index);
    void storeSheet();
    void syncSheet();               // the merges and the dimension written back into the sheet's tree
    XlsxPackage otherParts() const; // every part as save() writes it but the current sheet's

    using Row = SheetRows::Row;
    using Cell = SheetRows::Cell;
    size_t mergeIndex(int row) const; // of the first merge reaching down to row or more
    // A pointer lasts until the next row or cell is created.
    Row* findRow(int row, bool create);
    Cell* findCell(int row, int col, bool create);
    int styleOf(int row, int col) const;
    int styleOf(const Cell& c) const;
    bool isDateStyle(int s) const;
    int dateStyle(int s);
    QString text(const Cell* c) const;
};

// Follows the package's links: the root relationships name the workbook part, the workbook's own
// relationships give each id a target, and its sheet list refers to those ids. Shared texts and
// styles are optional, but a book with no usable sheet is refused, so sheet 0 exists once this
// returns.
void XlsxTemplate::Impl::loadWorkbook(const QString& path) {
    pkg = XlsxPackage::load(path);
    pugi::xml_document rels;
    parse(rels, pkg.entry(QStringLiteral("_rels/.rels")), QStringLiteral("_rels/.rels"));
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
        if (u(r.attribute("Type").value()) == kWorkbookRelType)
            workbookPart = XlsxPackage::resolve(QString(), u(r.attribute("Target").value()));
    if (workbookPart.isEmpty() || !pkg.has(workbookPart))
        throw SheetError(QStringLiteral("Файл \"%1\" не является книгой Excel").arg(path));
    parse(workbook, pkg.entry(workbookPart), workbookPart);

    // For "xl/workbook.xml" this gives "xl/_rels/workbook.xml.rels".
    const QString relsPart = workbookPart.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/_rels/") +
                             workbookPart.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
    pugi::xml_document wbRels;
    parse(wbRels, pkg.entry(relsPart), relsPart);
    std::map<QString, QString> targets;
    QString sstPart, stylesPart;
    for (pugi::xml_node r : wbRels.child("Relationships").children("Relationship")) {
        const QString target = XlsxPackage::resolve(workbookPart, u(r.attribute("Target").value()));
        const QString type = u(r.attribute("Type").value());
        targets[u(r.attribute("Id").value())] = target;
        // Compared by ending, because the part of the type before it differs between the variants
        // of the format.
        if (type.endsWith(QLatin1String("/sharedStrings")))
            sstPart = target;
        else if (type.endsWith(QLatin1String("/styles")))
            stylesPart = target;
    }
    for (pugi::xml_node s : workbook.child("workbook").child("sheets").children("sheet")) {
        // An id without a relationship yields an empty target, which names no part, so the sheet
        // is left out. Sheet indexes therefore count only sheets whose part exists.
        const QString target = targets[u(s.attribute("r:id").value())];
        if (pkg.has(target))
            sheets.push_back({u(s.attribute("name").value()), target});
    }
    if (sheets.empty())
        throw SheetError(QStringLiteral("В книге \"%1\" нет листов").arg(path));

    if (!sstPart.isEmpty() && pkg.has(sstPart)) {
        pugi::xml_document sst;
        parse(sst, pkg.entry(sstPart), sstPart);
        // Every item is taken, even an empty one, because cells refer to them by position.
        for (pugi::xml_node si : sst.child("sst").children("si"))
            sharedStrings.push_back(itemText(si));
    }
    if (!stylesPart.isEmpty() && pkg.has(stylesPart)) {
        parse(styles, pkg.entry(stylesPart), stylesPart);
        hasStyles = true;
        loadStyles();
    }
    stylesPartName = stylesPart;
}

// Fonts and cell formats are kept in document order, since the file refers to both by position.
// Formats come from cellXfs, the list that the style numbers of cells point into.
void XlsxTemplate::Impl::loadStyles() {
    const pugi::xml_node ss = styles.child("styleSheet");
    for (pugi::xml_node f : ss.child("numFmts").children("numFmt"))
        numFmts[f.attribute("numFmtId").as_int()] = u(f.attribute("formatCode").value());
    for (pugi::xml_node f : ss.child("fonts").children("font")) {
        Font font;
        font.name = u(f.child("name").attribute("val").value());
        font.size = numberAttr(f.child("sz").attribute("val"), 11);
        const pugi::xml_node b = f.child("b");
        // The bare element means bold, hence the default of true; val="0" switches it off.
        font.bold = b && b.attribute("val").as_bool(true);
        const pugi::xml_node i = f.child("i");
        font.italic = i && i.attribute("val").as_bool(true);
        fonts.push_back(font);
    }
    for (pugi::xml_node x : ss.child("cellXfs").children("xf"))
        xfs.push_back({x.attribute("numFmtId").as_int(), x.attribute("fontId").as_int()});
}

// Puts the edited sheet back into the package as a whole part, so that loading it again finds the
// edits. The tree must be synced first, because the writer takes merges and dimension from it.
void XlsxTemplate::Impl::storeSheet() {
    if (current < 0)
        return;
    syncSheet();
    pkg.setEntry(sheets[static_cast<size_t>(current)].part, SheetWriter::whole(sheetDoc, *rows));
}

// Brings the tree up to date with the rows and merges. It rebuilds instead of adding, so calling
// it again without edits changes nothing.
void XlsxTemplate::Impl::syncSheet() {
    // The stored dimension is recomputed rather than tracked through every edit.
    int lastR = 0, lastC = 0;
    for (const Row& row : rows->rows)
        for (quint32 i = 0; i < row.count; ++i) {
            lastR = std::max(lastR, row.r);
            lastC = std::max(lastC, int(rows->cellsOf(row)[i].col));
        }
    // A sheet without this element has no merges in the index either: new ones arise only as
    // copies of existing ones.
    if (pugi::xml_node mc = worksheet().child("mergeCells")) {
        while (pugi::xml_node m = mc.first_child())
            mc.remove_child(m);
        mc.remove_attribute("count");
        mc.append_attribute("count").set_value(static_cast<int>(mergeRanges.size()));
        for (const CellRange& r : mergeRanges)
            mc.append_child("mergeCell").append_attribute("ref").set_value(r.toString().toUtf8().constData());
        // An empty list of merges is not valid in the format, so the element goes altogether.
        if (mergeRanges.empty())
            worksheet().remove_child(mc);
    }
    pugi::xml_node dim = worksheet().child("dimension");
    // Cells reaching row 12 and column 5 give "A1:E12"; a sheet without cells gets "A1". A sheet
    // that had no dimension is not given one.
    if (dim)
        dim.attribute("ref").set_value(
            (lastR == 0 ? QStringLiteral("A1") : CellRange{1, 1, lastR, lastC}.toString())
                .toUtf8()
                .constData());
}

void XlsxTemplate::Impl::loadSheet(int index) {
    if (index < 0 || index >= static_cast<int>(sheets.size()))
        throw SheetError(QStringLiteral("В книге нет листа номер %1").arg(index + 1));
    // Stored before anything is read, so edits to the sheet being left are kept, and selecting the
    // current sheet again re-reads it with its edits.
    storeSheet();
    const QString part = sheets[static_cast<size_t>(index)].part;
    // Rows and cells may leave out their references; the rows read give every one its own.
    SheetXml xml(pkg, part, pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single);
    auto read = std::make_unique<SheetRows>();
    read->read(xml);
    sheetDoc.reset(xml.shell());
    if (!sheetData())
        throw SheetError(QStringLiteral("Книга повреждена: в листе %1 нет данных").arg(part));
    current = index;
    rows = std::move(read);
    // These handles point into the XML of the rows just replaced, so they must not outlive it.
    formulaCells.clear();
    mergeRanges.clear();
    tallestMerge = 0;
    for (const Cell& c : rows->cells)
        if (c.kind == SheetRows::Kind::Raw && rows->raw(c).child("f"))
            formulaCells.push_back(rows->raw(c));
    for (pugi::xml_node m : worksheet().child("mergeCells").children("mergeCell")) {
        const CellRange r = CellRange::parse(u(m.attribute("ref").value()));
        if (r.isValid()) {
            mergeRanges.push_back(r);
            tallestMerge = std::max(tallestMerge, r.lastRow - r.firstRow);
        }
    }
    // mergeIndex() searches by halves and needs this order. Being stable, the sort leaves merges
    // with the same last row as the file lists them.
    std::stable_sort(mergeRanges.begin(), mergeRanges.end(),
                     [](const CellRange& a, const CellRange& b) { return a.lastRow < b.lastRow; });
}

// With merges ending at rows 3, 5 and 9, row 4 gives index 1 and row 10 gives 3, one past the end.
size_t XlsxTemplate::Impl::mergeIndex(int row) const {
    return static_cast<size_t>(std::lower_bound(mergeRanges.begin(), mergeRanges.end(), row,
                                                [](const CellRange& r, int n) { return r.lastRow < n; }) -
                               mergeRanges.begin());
}

// Rows are kept in ascending order, so a new one goes in at the very place where the search ended.
// It begins without cells, its run starting at the end of the cell array that all rows share. The
// insertion may move the other rows.
SheetRows::Row* XlsxTemplate::Impl::findRow(int row, bool create) {
    const size_t i = rows->rowIndex(row);
    if (i < rows->rows.size() && rows->rows[i].r == row)
        return &rows->rows[i];
    if (!create)
        return nullptr;
    Row r;
    r.r = row;
    r.first = static_cast<quint32>(rows->cells.size());
    return &*rows->rows.insert(rows->rows.begin() + static_cast<std::ptrdiff_t>(i), r);
}

SheetRows::Cell* XlsxTemplate::Impl::findCell(int row, int col, bool create) {
    if (row < 1 || col < 1)
        throw SheetError(QStringLiteral("Нет ячейки в строке %1, столбце %2").arg(row).arg(col));
    Row* r = findRow(row, create);
    if (!r)
        return nullptr;
    if (Cell* c = rows->findCell(*r, col))
        return c;
    if (!create)
        return nullptr;
    // Asked before the cell exists; afterwards the lookup would find the new cell itself and no
    // longer reach the row's or column's style. That way a value written into an untouched cell
    // takes on the look around it.
    const int style = styleOf(row, col);
    Cell& c = rows->insertCell(*r, col);
    if (style > 0) {
        c.style = style;
        c.hasStyle = true;
    }
    return &c;
}

// A cell kept as XML carries its style in its own attribute, where an absent one reads as 0.
int XlsxTemplate::Impl::styleOf(const Cell& c) const {
    return c.kind == SheetRows::Kind::Raw ? rows->raw(c).attribute("s").as_int() : c.style;
}

int XlsxTemplate::Impl::styleOf(int row, int col) const {
    // A cell without its own style shows the row's, else the column's.
    if (const Row* r = const_cast<Impl*>(this)->findRow(row, false)) {
        const Cell* c = rows->cellsOf(*r);
        for (quint32 i = 0; i < r->count; ++i)
            if (c[i].col == col)
                return styleOf(c[i]);
        const SheetRows::RowLook& look = rows->look(*r);
        // The row's style number applies only while customFormat is on; otherwise the columns
        // decide.
        if (look.has("customFormat") && pugiBool(look.attr("customFormat")))
            return pugiInt(look.attr("s"));
    }
    // One element may cover several columns: min 2 and max 5 stand for B to E.
    for (pugi::xml_node c : worksheet().child("cols").children("col"))
        if (col >= c.attribute("min").as_int() && col <= c.attribute("max").as_int())
            return c.attribute("style").as_int();
    return 0;
}

// A code defined in the book wins over the built-in meaning of the same id. A style number outside
// the table is not a date.
bool XlsxTemplate::Impl::isDateStyle(int s) const {
    if (s < 0 || s >= static_cast<int>(xfs.size()))
        return false;
    const int id = xfs[static_cast<size_t>(s)].numFmtId;
    auto it = numFmts.find(id);
    return it != numFmts.end() ? isDateFormatCode(it->second) : isBuiltinDateFormat(id);
}

// Gives a style that looks like s but shows a date. A style that is a date already is returned as
// it is, and so is any style when the book has no styles part to extend.
int XlsxTemplate::Impl::dateStyle(int s) {
    if (isDateStyle(s) || !hasStyles)
        return s;
    if (auto it = dateStyleOf.find(s); it != dateStyleOf.end())
        return it->second;
    pugi::xml_node ss = styles.child("styleSheet");
    int fmtId = -1;
    for (const auto& [id, code] : numFmts)
        if (code == QLatin1String(kDateFormat))
            fmtId = id;
    if (fmtId < 0) {
        // Custom ids start at 164 by convention, and the new one lies above those in use: with 164
        // and 170 taken it is 171.
        fmtId = 164;
        for (const auto& [id, code] : numFmts)
            fmtId = std::max(fmtId, id + 1);
        // The schema wants numFmts ahead of the fonts and the other lists, so a new one becomes
        // the first child.
        pugi::xml_node nf = ss.child("numFmts");
        if (!nf)
            nf = ss.prepend_child("numFmts");
        pugi::xml_node f = nf.append_child("numFmt");
        f.append_attribute("numFmtId").set_value(fmtId);
        f.append_attribute("formatCode").set_value(kDateFormat);
        nf.remove_attribute("count");
        nf.prepend_attribute("count").set_value(
            static_cast<int>(std::distance(nf.children("numFmt").begin(), nf.children("numFmt").end())));
        numFmts[fmtId] = QString::fromLatin1(kDateFormat);
    }
    pugi::xml_node cellXfs = ss.child("cellXfs");
    // The list is taken before the copy is appended, so its size is the index the copy will have.
    std::vector<pugi::xml_node> list(cellXfs.children("xf").begin(), cellXfs.children("xf").end());
    if (list.empty())
        return s;
    pugi::xml_node src = list[static_cast<size_t>(std::clamp(s, 0, static_cast<int>(list.size()) - 1))];
    pugi::xml_node copy = cellXfs.append_copy(src);
    copy.remove_attribute("numFmtId");
    copy.prepend_attribute("numFmtId").set_value(fmtId);
    // Without this flag a spreadsheet may ignore the number format of the copy.
    copy.remove_attribute("applyNumberFormat");
    copy.append_attribute("applyNumberFormat").set_value(1);
    // With 12 formats, numbered 0 to 11, the copy is number 12 and the count becomes 13.
    const int id = static_cast<int>(list.size());
    cellXfs.remove_attribute("count");
    cellXfs.prepend_attribute("count").set_value(id + 1);
    // xfs has to grow in step with the XML, so that isDateStyle() knows the new number. The cache
    // below makes a column of a thousand dates add one style, not a thousand.
    xfs.push_back({fmtId, src.attribute("fontId").as_int()});
    dateStyleOf[s] = id;
    return id;
}

// The stored content as text, without applying the number format: a date gives its serial number
// and a logical value "1" or "0". A missing cell gives an empty text.
QString XlsxTemplate::Impl::text(const Cell* c) const {
    if (!c)
        return {};
    const char* t = rows->typeOf(*c);
    if (qstrcmp(t, "inlineStr") == 0)
        return rows->isText(*c);
    if (qstrcmp(t, "s") == 0) {
        bool ok = false;
        const int i = rows->vText(*c).toInt(&ok);
        // An index that is malformed or outside the shared texts gives an empty text, not an
        // error.
        return ok && i >= 0 && i < static_cast<int>(sharedStrings.size())
                   ? sharedStrings[static_cast<size_t>(i)]
                   : QString();
    }
    if (c->kind == SheetRows::Kind::Number && (!*t || qstrcmp(t, "n") == 0))
        return formatNumber(c->number);
    const QString v = rows->vText(*c);
    if (!*t || qstrcmp(t, "n") == 0) {
        // Numbers still held as text, such as the cached result of a formula, go through the same
        // formatting as the others, so equal values read alike. What does not parse is returned as
        // written.
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? formatNumber(d) : v;
    }
    return v;
}

namespace {

// An element holding at most a text and no attributes: a cell's value the next value may take over.
bool plainElement(pugi::xml_node n, const char* name) {
    if (n.type() != pugi::node_element || qstrcmp(n.name(), name) != 0 || n.first_attribute())
        return false;
    const pugi::xml_node inner = n.first_child();
    return !inner || (inner == n.last_child() && inner.type() == pugi::node_pcdata);
}

// The cell's only child, if it has just one.
pugi::xml_node onlyChild(pugi::xml_node c) {
    const pugi::xml_node first = c.first_child();
    return first == c.last_child() ? first : pugi::xml_node();
}

// A null type drops the attribute, which by the format makes the value a number.
void setTypeAttr(pugi::xml_node c, const char* type) {
    pugi::xml_attribute t = c.attribute("t");
    if (!type) {
        c.remove_attribute(t);
        return;
    }
    if (!t)
        t = c.append_attribute("t");
    t.set_value(type);
}

} // namespace

namespace {

// A cell kept as XML takes a new value as its element: its value elements are taken over where they have
// the shape wanted (the document's allocator keeps a removed node's memory until its whole page is free).
void setRawValueText(pugi::xml_node c, const char* type, const char* text) {
    pugi::xml_node v = onlyChild(c);
    // A formula beside the value means more than one child, so onlyChild() finds none and
    // everything is removed, formula included: a value written over a formula replaces it. The
    // element itself stays in formulaCells, where insertRowCopy() checks for a formula again.
    if (!plainElement(v, "v")) {
        while (pugi::xml_node n = c.first_child())
            c.remove_child(n);
        v = c.append_child("v");
    }
    setTypeAttr(c, type);
    v.text().set(text);
}

void setRawInlineText(pugi::xml_node c, const char* text) {
    pugi::xml_node is = onlyChild(c);
    pugi::xml_node t;
    if (is.type() == pugi::node_element && qstrcmp(is.name(), "is") == 0 && !is.first_attribute()) {
        // The text element is reused only when it is plain, with no attribute but xml:space and
        // nothing inside but one text. Rich runs fail the test and are rebuilt below.
        t = onlyChild(is);
        const pugi::xml_attribute space = t.first_attribute();
        if (!t || t.type() != pugi::node_element || qstrcmp(t.name(), "t") != 0 ||
            (space && (space.next_attribute() || qstrcmp(space.name(), "xml:space") != 0)))
            t = {};
        else if (pugi::xml_node inner = t.first_child();
                 inner && (inner != t.last_child() || inner.type() != pugi::node_pcdata))
            t = {};
    } else if (plainElement(is, "v")) {
        // The template's value: its element becomes the text's, inside a new <is>.
        t = is;
        // Turns <v>7</v> into <is><t>7</t></is> by renaming and moving the element; the old text
        // is overwritten at the end.
        t.set_name("t");
        is = c.prepend_child("is");
        is.append_move(t);
    }
    if (!t) {
        while (pugi::xml_node n = c.first_child())
            c.remove_child(n);
        t = c.append_child("is").append_child("t");
    }
    if (!t.attribute("xml:space"))
        t.append_attribute("xml:space");
    // Without it a reader may drop spaces at the ends of the text.
    t.attribute("xml:space").set_value("preserve");
    setTypeAttr(c, "inlineStr");
    t.text().set(text);
}

} // namespace

XlsxTemplate::XlsxTemplate(const QString& path) : d(std::make_unique<Impl>()) {
    // The sheet list must be there before a sheet can be loaded.
    d->loadWorkbook(path);
    d->loadSheet(0);
}

// Defaulted here, where Impl is complete, as unique_ptr needs the full type to destroy it.
XlsxTemplate::~XlsxTemplate() = default;
XlsxTemplate::XlsxTemplate(XlsxTemplate&&) noexcept = default;
XlsxTemplate& XlsxTemplate::operator=(XlsxTemplate&&) noexcept = default;

QStringList XlsxTemplate::sheetNames() const {
    QStringList out;
    for (const auto& s : d->sheets)
        out.append(s.name);
    return out;
}

void XlsxTemplate::selectSheet(int index) {
    d->loadSheet(index);
}

int XlsxTemplate::currentSheet() const {
    return d->current;
}

std::optional<std::pair<int, int>> XlsxTemplate::findCell(const QString& text) const {
    // The largest sheet the format allows: 1048576 rows and 16384 columns, up to XFD.
    return findCell(text, CellRange{1, 1, 1048576, 16384});
}

// Finds the first match going down the rows. The whole text must match, regardless of case:
// "итого" finds "ИТОГО" but not "Итого:". Cells holding no value are passed over, even when text
// is empty.
std::optional<std::pair<int, int>> XlsxTemplate::findCell(const QString& text,
                                                          const CellRange& within) const {
    const SheetRows& rs = *d->rows;
    for (size_t i = rs.rowIndex(within.firstRow); i < rs.rows.size() && rs.rows[i].r <= within.lastRow; ++i) {
        const Impl::Row& r = rs.rows[i];
        const Impl::Cell* c = rs.cellsOf(r);
        for (quint32 k = 0; k < r.count; ++k)
            if ((rs.hasV(c[k]) || rs.hasIs(c[k])) && within.contains(r.r, c[k].col))
                if (d->text(&c[k]).compare(text, Qt::CaseInsensitive) == 0)
                    return std::make_pair(r.r, int(c[k].col));
    }
    return std::nullopt;
}

QString XlsxTemplate::cellText(int row, int col) const {
    return d->text(d->findCell(row, col, false));
}

// The stored type decides first; for a number the style then tells a date from a plain value,
// because the file stores both as numbers. A cell that is absent or holds no content gives a null
// value.
Value XlsxTemplate::cellValue(int row, int col) const {
    const Impl::Cell* c = d->findCell(row, col, false);
    const SheetRows& rs = *d->rows;
    if (!c || (!rs.hasV(*c) && !rs.hasIs(*c)))
        return Value();
    const QString t = u(rs.typeOf(*c));
    if (c->kind == SheetRows::Kind::Number && (t.isEmpty() || t == QLatin1String("n")))
        return d->isDateStyle(d->styleOf(*c)) ? Value(DateTime::fromOle(c->number)) : Value(c->number);
    const QString v = rs.vText(*c);
    if (t == QLatin1String("b"))
        return Value(v.trimmed() == QLatin1String("1"));
    if (t == QLatin1String("d")) {
        // Type "d" stores an ISO text instead of a serial number; one that does not parse comes
        // back as text.
        const QDateTime dt = QDateTime::fromString(v, Qt::ISODateWithMs);
        return dt.isValid() ? Value(DateTime::fromQDateTime(dt)) : Value(v);
    }
    if (t.isEmpty() || t == QLatin1String("n")) {
        bool ok = false;
        const double n = v.toDouble(&ok);
        if (!ok)
            return Value(v);
        if (d->isDateStyle(d->styleOf(*c)))
            return Value(DateTime::fromOle(n));
        return Value(n);
    }
    // Shared, inline and formula texts and error codes end here, and an empty one counts as null.
    const QString s = d->text(c);
    return s.isEmpty() ? Value() : Value(s);
}

void XlsxTemplate::setNumber(int row, int col, double v) {
    // The file has no notation for infinity or NaN. Checking first also means that a refused value
    // leaves no new cell behind.
    if (!std::isfinite(v))
        throw SheetError(QStringLiteral("Число вне диапазона Excel"));
    Impl::Cell* c = d->findCell(row, col, true);
    if (c->kind == SheetRows::Kind::Raw) {
        setRawValueText(d->rows->raw(*c), nullptr, formatNumber(v).toUtf8().constData());
        return;
    }
    // Kind, type and number change together, since text() and cellValue() choose their way of
    // reading by all of them. The cell's style is left alone.
    c->kind = SheetRows::Kind::Number;
    c->type = SheetRows::Type::None;
    c->number = v;
}

void XlsxTemplate::setText(int row, int col, const QString& text) {
    // An empty text is stored as no value at all, and no cell is created for it.
    if (text.isEmpty()) {
        clear(row, col);
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    Impl::Cell* c = d->findCell(row, col, true);
    if (c->kind == SheetRows::Kind::Raw) {
        setRawInlineText(d->rows->raw(*c), utf8.constData());
        return;
    }
    c->kind = SheetRows::Kind::Inline;
    c->type = SheetRows::Type::Inline;
    c->preserve = true;
    d->rows->setText(*c, std::string_view(utf8.constData())); // up to a NUL, as the XML can hold it
}

void XlsxTemplate::setDate(int row, int col, const DateTime& date) {
    // The serial number goes in first, creating the cell if need be, and the style follows. The
    // second lookup finds that same cell and reads the style it inherited from its row or column.
    setNumber(row, col, date.toOle());
    Impl::Cell* c = d->findCell(row, col, true);
    const int s = d->dateStyle(d->styleOf(*c));
    // Style 0 comes back only when no date style could be made, as in a book without styles; the
    // cell then shows the bare serial number.
    if (s <= 0)
        return;
    if (c->kind == SheetRows::Kind::Raw) {
        pugi::xml_node n = d->rows->raw(*c);
        if (!n.attribute("s"))
            n.append_attribute("s");
        n.attribute("s").set_value(s);
        return;
    }
    c->style = s;
    c->hasStyle = true;
}

void XlsxTemplate::setBool(int row, int col, bool b) {
    Impl::Cell* c = d->findCell(row, col, true);
    if (c->kind == SheetRows::Kind::Raw) {
        setRawValueText(d->rows->raw(*c), "b", b ? "1" : "0");
        return;
    }
    // A logical value is kept as the text "1" or "0" with its own type, which cellValue() turns
    // back into a Boolean.
    c->kind = SheetRows::Kind::Text;
    c->type = SheetRows::Type::Bool;
    d->rows->setText(*c, b ? "1" : "0");
}

// Removes the content, formula included, but keeps the cell and its style. A cell that does not
// exist is not created.
void XlsxTemplate::clear(int row, int col) {
    Impl::Cell* c = d->findCell(row, col, false);
    if (!c)
        return;
    if (c->kind == SheetRows::Kind::Raw) {
        pugi::xml_node n = d->rows->raw(*c);
        while (pugi::xml_node child = n.first_child())
            n.remove_child(child);
        setTypeAttr(n, nullptr);
        return;
    }
    c->kind = SheetRows::Kind::Empty;
    c->type = SheetRows::Type::None;
}

// Sends each kind to the setter that stores it. Bytes have no cell form and clear the cell as null
// does; a currency is stored as a double.
void XlsxTemplate::setValue(int row, int col, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
    case Value::Kind::Bytes:
        clear(row, col);
        break;
    case Value::Kind::Boolean:
        setBool(row, col, v.asBool());
        break;
    case Value::Kind::Integer:
    case Value::Kind::Float:
    case Value::Kind::Currency:
        setNumber(row, col, v.toDouble());
        break;
    case Value::Kind::DateTime:
        setDate(row, col, v.asDateTime());
        break;
    case Value::Kind::String:
        setText(row, col, v.asString());
        break;
    }
}

// In order of their last rows, not as the file listed them.
QVector<CellRange> XlsxTemplate::merges() const {
    return QVector<CellRange>(d->mergeRanges.begin(), d->mergeRanges.end());
}

std::optional<CellRange> XlsxTemplate::mergedArea(int row, int col) const {
    const auto& ms = d->mergeRanges;
    for (size_t i = d->mergeIndex(row); i < ms.size() && ms[i].lastRow <= row + d->tallestMerge; ++i)
        if (ms[i].contains(row, col))
            return ms[i];
    return std::nullopt;
}

// Goes from the cell's style to its format entry and from there to the font. An unknown style
// falls back to the book's font 0, and a book without that font to Calibri 11.
XlsxTemplate::Font XlsxTemplate::cellFont(int row, int col) const {
    const int s = d->styleOf(row, col);
    int fontId = 0;
    if (s >= 0 && s < static_cast<int>(d->xfs.size()))
        fontId = d->xfs[static_cast<size_t>(s)].fontId;
    if (fontId >= 0 && fontId < static_cast<int>(d->fonts.size()))
        return d->fonts[static_cast<size_t>(fontId)];
    return Font{QStringLiteral("Calibri"), 11, false, false};
}

QString XlsxTemplate::numberFormat(int row, int col) const {
    const int s = d->styleOf(row, col);
    if (s < 0 || s >= static_cast<int>(d->xfs.size()))
        return QStringLiteral("General");
    const int id = d->xfs[static_cast<size_t>(s)].numFmtId;
    auto it = d->numFmts.find(id);
    if (it != d->numFmts.end())
        return it->second;
    static const std::map<int, const char*> builtin = {
        {0, "General"},   {1, "0"},        {2, "0.00"},         {3, "#,##0"},
        {4, "#,##0.00"},  {9, "0%"},       {10, "0.00%"},       {14, "mm-dd-yy"},
        {15, "d-mmm-yy"}, {16, "d-mmm"},   {17, "mmm-yy"},      {18, "h:mm AM/PM"},
        {20, "h:mm"},     {21, "h:mm:ss"}, {22, "m/d/yy h:mm"}, {49, "@"}};
    auto b = builtin.find(id);
    return b == builtin.end() ? QStringLiteral("General") : QString::fromLatin1(b->second);
}

double XlsxTemplate::rowHeight(int row) const {
    const Impl::Row* r = d->findRow(row, false);
    // Heights are in points: the row's own, else the sheet's default, else 15.
    if (r && d->rows->look(*r).has("ht"))
        return numberText(d->rows->look(*r).attr("ht"));
    return numberAttr(d->worksheet().child("sheetFormatPr").attribute("defaultRowHeight"), 15);
}

void XlsxTemplate::setRowHeight(int row, double points) {
    Impl::Row* r = d->findRow(row, true);
    // 409 points is the tallest row a spreadsheet accepts. The new look is derived from the row's
    // present one, and the row is created if it was absent.
    r->look = d->rows->lookWithHeight(r->look, formatNumber(std::clamp(points, 0.0, 409.0)).toStdString());
}

// Never lowers a row, so each cell of a row may ask for its own height: after 30, a request for 22
// changes nothing.
void XlsxTemplate::raiseRowHeight(int row, double points) {
    if (points > rowHeight(row))
        setRowHeight(row, points);
}

double XlsxTemplate::columnWidth(int col) const {
    for (pugi::xml_node c : d->worksheet().child("cols").children("col"))
        if (col >= c.attribute("min").as_int() && col <= c.attribute("max").as_int() && c.attribute("width"))
            return c.attribute("hidden").as_bool() ? 0 : numberAttr(c.attribute("width"));
    const pugi::xml_node pr = d->worksheet().child("sheetFormatPr");
    if (pr.attribute("defaultColWidth"))
        return numberAttr(pr.attribute("defaultColWidth"));
    // The base width in digits plus padding, rounded up to whole 8 pixels as the spreadsheet does.
    const double px = numberAttr(pr.attribute("baseColWidth"), 8) * kMaxDigitWidthPx + 5;
    // With the usual base of 8 digits, 8 * 7 + 5 = 61 pixels, rounded up to 64, and 64 / 7 gives
    // about 9.14 characters.
    return std::ceil(px / 8) * 8 / kMaxDigitWidthPx;
}

double XlsxTemplate::columnWidthPoints(int col) const {
    const double w = columnWidth(col);
    // Works in 256ths of a character, as the spreadsheet does, and cuts to whole pixels. A width
    // of 10 gives (2560 + 18) / 256 * 7 = 70.49, so 70 pixels, or 52.5 points at 96 pixels and 72
    // points to the inch.
    const double px = std::floor((256 * w + std::floor(128.0 / kMaxDigitWidthPx)) / 256 * kMaxDigitWidthPx);
    return px * 0.75;
}

// A row that has only a height does not count, but one whose cells are empty and merely styled
// does.
int XlsxTemplate::lastRow() const {
    int last = 0;
    for (const Impl::Row& row : d->rows->rows)
        if (row.count > 0)
            last = std::max(last, row.r);
    return last;
}

int XlsxTemplate::lastColumn() const {
    int last = 0;
    for (const Impl::Row& row : d->rows->rows)
        for (quint32 i = 0; i < row.count; ++i)
            last = std::max(last, int(d->rows->cellsOf(row)[i].col));
    return last;
}

// Puts a copy of the row at its own number and moves the original, with everything below, down by
// one. Of rows 4, 5, 6, a call for 5 makes 4, 6, 7 and then adds the copy as 5. If the row does
// not exist, the rest still moves and nothing is copied.
void XlsxTemplate::insertRowCopy(int row) {
    if (row < 1)
        throw SheetError(QStringLiteral("Нет строки %1").arg(row));
    const QString sheetName = d->sheets[static_cast<size_t>(d->current)].name;
    auto setAttr = [](pugi::xml_node n, const char* name, const QString& v) {
        n.attribute(name).set_value(v.toUtf8().constData());
    };

    SheetRows& rs = *d->rows;
    // The copy's values share the texts of the row copied; only cells kept as XML are copied as XML.
    std::optional<Impl::Row> copy;
    if (const Impl::Row* source = d->findRow(row, false)) {
        // The copy stays outside the rows and its formulas outside formulaCells until the shifting
        // is done, so the general passes below do not move it a second time.
        copy = rs.copyOf(*source);
        // Inside the copy, references to rows below the copied one move, those to the row itself stay.
        for (quint32 i = 0; i < copy->count; ++i) {
            const Impl::Cell& cell = rs.cellsOf(*copy)[i];
            if (cell.kind != SheetRows::Kind::Raw)
                continue;
            pugi::xml_node c = rs.raw(cell);
            pugi::xml_node f = c.child("f");
            if (!f)
                continue;
            // The main cell of a shared formula holds its text and range, the others only its
            // number. The copy of the main cell becomes an ordinary formula, so that two cells do
            // not claim the same group.
            if (u(f.attribute("t").value()) == QLatin1String("shared")) {
                if (!f.attribute("ref")) {
                    c.remove_child(f); // a follower of a shared formula keeps its value only
                    continue;
                }
                f.remove_attribute("t");
                f.remove_attribute("ref");
                f.remove_attribute("si");
            }
            // For row 5, "B5*C5" in the copy still means its own row, whereas the original's
            // becomes "B6*C6" in the pass below. A reference to B6 turns into B7 in both.
            f.text().set(
                shiftFormula(u(f.child_value()), row + 1, sheetName, true, false).toUtf8().constData());
        }
    }

    // Formulas anywhere may point below the row.
    for (pugi::xml_node c : d->formulaCells) {
        // A cell listed here may have lost its formula to a value written over it.
        if (pugi::xml_node f = c.child("f")) {
            f.text().set(shiftFormula(u(f.child_value()), row, sheetName, true, false).toUtf8().constData());
            if (f.attribute("ref"))
                setAttr(f, "ref", shiftSqref(u(f.attribute("ref").value()), row));
        }
    }
    // Everything at or below the row moves down.
    // The cells' references of those kept as values are written from their row's number.
    for (size_t i = rs.rowIndex(row); i < rs.rows.size(); ++i) {
        Impl::Row& r = rs.rows[i];
        for (quint32 k = 0; k < r.count; ++k)
            if (const Impl::Cell& c = rs.cellsOf(r)[k]; c.kind == SheetRows::Kind::Raw)
                setAttr(rs.raw(c), "r", CellRef::make(r.r + 1, c.col));
        // Each row from here to the end goes up by one, so the ascending order holds.
        ++r.r;
    }
    if (copy) {
        copy->r = row;
        for (quint32 k = 0; k < copy->count; ++k)
            if (const Impl::Cell& c = rs.cellsOf(*copy)[k]; c.kind == SheetRows::Kind::Raw) {
                setAttr(rs.raw(c), "r", CellRef::make(row, c.col));
                // Registered only now, so that later insertions shift the copy's formulas too.
                if (rs.raw(c).child("f"))
                    d->formulaCells.push_back(rs.raw(c));
            }
        const size_t at = rs.rowIndex(row + 1); // the copied row, moved down
        rs.rows.insert(rs.rows.begin() + static_cast<std::ptrdiff_t>(at), *copy);
    }

    // Merges reaching the row move; those of the row alone are copied. The order by last row holds: the
    // copies end at the row, the moved ones below it, the rest above.
    auto& ms = d->mergeRanges;
    const size_t tail = d->mergeIndex(row);
    std::vector<CellRange> rowMerges;
    for (size_t i = tail; i < ms.size(); ++i) {
        // For row 5, a merge within that row alone stays at 5 for the copy and moves to 6 for the
        // original. One over rows 3 to 6 grows to 3 to 7 and is not copied, since two merges may
        // not overlap.
        if (ms[i].firstRow == row && ms[i].lastRow == row)
            rowMerges.push_back(ms[i]);
        ms[i] = shiftRange(ms[i], row);
    }
    ms.insert(ms.begin() + static_cast<std::ptrdiff_t>(tail), rowMerges.begin(), rowMerges.end());

    // These ranges are kept in the sheet's tree, apart from the cells, so they have to be moved
    // separately.
    for (pugi::xml_node cf : d->worksheet().children("conditionalFormatting"))
        setAttr(cf, "sqref", shiftSqref(u(cf.attribute("sqref").value()), row));
    for (pugi::xml_node dv : d->worksheet().child("dataValidations").children("dataValidation"))
        setAttr(dv, "sqref", shiftSqref(u(dv.attribute("sqref").value()), row));
    for (pugi::xml_node h : d->worksheet().child("hyperlinks").children("hyperlink"))
        setAttr(h, "ref", shiftSqref(u(h.attribute("ref").value()), row));
    // A page break refers to its row by number: when inserting at 10, id 10 becomes 11 and id 9
    // stays.
    for (pugi::xml_node b : d->worksheet().child("rowBreaks").children("brk"))
        if (b.attribute("id").as_int() >= row)
            b.attribute("id").set_value(b.attribute("id").as_int() + 1);

    // Names belong to the book, so only references that name this sheet move. Row ranges are
    // included here because repeated title rows are stored as such a name.
    for (pugi::xml_node n : d->workbook.child("workbook").child("definedNames").children("definedName"))
        n.text().set(shiftFormula(u(n.child_value()), row, sheetName, false, true).toUtf8().constData());
    d->rowsInserted = true;
}

void XlsxTemplate::save(const QString& path) const {
    // The sheet goes into the file as it is written out, never whole in memory.
    d->syncSheet();
    XlsxStreamedPart sheet;
    sheet.name = d->sheets[static_cast<size_t>(d->current)].part;
    // The length is measured by a pass of its own before writing. The rows and the tree must not
    // change until save() returns, or the streamed text would no longer fit it.
    sheet.size = SheetWriter::measure(d->sheetDoc, *d->rows);
    sheet.open = [this] {
        // A fresh writer for each opening starts the sheet from the top. It is shared because
        // std::function requires what it holds to be copyable.
        auto writer = std::make_shared<SheetWriter>(d->sheetDoc, *d->rows);
        return [writer](std::string& out) { return writer->next(out); };
    };
    // The package still has the current sheet as it was last stored; the streamed part takes its
    // place by name.
    d->otherParts().save(path, &sheet);
}

XlsxPackage XlsxTemplate::package() const {
    // Here the current sheet has to be stored whole, since the package returned must stand on its
    // own.
    d->storeSheet();
    return d->otherParts();
}

SheetContent XlsxTemplate::content() const {
    d->syncSheet();
    return SheetContent::read(d->otherParts(), d->current, d->worksheet(), *d->rows);
}

XlsxPackage XlsxTemplate::Impl::otherParts() const {
    // Works on copies of the package and the workbook tree, so the template stays as it was and
    // can be edited and saved again.
    XlsxPackage out = pkg;
    pugi::xml_document wb;
    wb.reset(workbook);
    if (rowsInserted) {
        // Cached formula results and the calculation chain are stale once rows moved.
        pugi::xml_node w = wb.child("workbook");
        pugi::xml_node calc = w.child("calcPr");
        if (!calc) {
            // The schema fixes the order of these elements, so calcPr is placed behind the names,
            // or behind the sheets when there are none, and not simply at the end.
            pugi::xml_node after = w.child("definedNames") ? w.child("definedNames") : w.child("sheets");
            calc = w.insert_child_after("calcPr", after);
        }
        if (!calc.attribute("fullCalcOnLoad"))
            calc.append_attribute("fullCalcOnLoad");
        calc.attribute("fullCalcOnLoad").set_value(1);
        const QString chain = XlsxPackage::resolve(workbookPart, QStringLiteral("calcChain.xml"));
        if (out.has(chain)) {
            // The chain lists the formula cells by their old addresses. The part, its relationship
            // and its content type go together, because an entry left pointing to an absent part
            // makes the book look damaged.
            out.remove(chain);
            const QString relsPart = workbookPart.section(QLatin1Char('/'), 0, -2) +
                                     QStringLiteral("/_rels/") + workbookPart.section(QLatin1Char('/'), -1) +
                                     QStringLiteral(".rels");
            pugi::xml_document rels;
            parse(rels, out.entry(relsPart), relsPart);
            pugi::xml_node root = rels.child("Relationships");
            for (pugi::xml_node r = root.first_child(); r;) {
                // Taken before the removal, after which the node has no sibling to go on to.
                pugi::xml_node next = r.next_sibling();
                if (u(r.attribute("Type").value()).endsWith(QLatin1String("/calcChain")))
                    root.remove_child(r);
                r = next;
            }
            out.setEntry(relsPart, serialize(rels));
            pugi::xml_document types;
            parse(types, out.entry(QStringLiteral("[Content_Types].xml")),
                  QStringLiteral("[Content_Types].xml"));
            pugi::xml_node t = types.child("Types");
            for (pugi::xml_node o = t.first_child(); o;) {
                pugi::xml_node next = o.next_sibling();
                // Content types name parts from the root with a leading slash, as in
                // "/xl/calcChain.xml".
                if (u(o.attribute("PartName").value()) == QLatin1Char('/') + chain)
                    t.remove_child(o);
                o = next;
            }
            out.setEntry(QStringLiteral("[Content_Types].xml"), serialize(types));
        }
    }
    out.setEntry(workbookPart, serialize(wb));
    // Written back because dateStyle() may have added formats that the cells already refer to.
    if (hasStyles)
        out.setEntry(stylesPartName, serialize(styles));
    return out;
}

} // namespace ravel
