/*
 * Reads one worksheet of an xlsx package into rows, column widths, merges and page setup, and
 * turns a cell's value into the text to be printed. Reading follows the package's relations to the
 * workbook, then to its styles, shared strings and the chosen sheet. The styles have to be in
 * place before the first row, because a cell's look decides whether a number is a date and whether
 * an empty cell is kept. Rows and cells end up in ascending order, and the lookups rely on that
 * with binary searches. Text is made on demand: the first part of the cell's format code that fits
 * the value is split into literals and a digit pattern, and DisplayFormat prints the number.
 */
#include "platform/sheet/SheetContent.h"

#include "platform/data/DisplayFormat.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetRows.h"
#include "platform/sheet/XlsxPackage.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <pugixml.hpp>

namespace ravel {

// The reading of the parts, kept out of the header; a struct so that its helpers share no file-scope names
// with the library's other sources.
struct SheetContentReader {
    static SheetContent read(const XlsxPackage& book, int index, const pugi::xml_node* worksheet,
                             const SheetRows* rows);

    static QString str(const char* s) { return QString::fromUtf8(s); }

    // Throws both for a missing part and for one that is not well-formed, so a caller for which a
    // part is optional has to ask book.has() first. The parser works on its own copy of the
    // buffer, which is why data may go away while doc lives on.
    static void load(pugi::xml_document& doc, const XlsxPackage& book, const QString& part) {
        if (!book.has(part))
            throw SheetError(QStringLiteral("Книга повреждена: нет части %1").arg(part));
        const QByteArray data = book.entry(part);
        const auto res = doc.load_buffer(data.constData(), static_cast<size_t>(data.size()));
        if (!res)
            throw SheetError(QStringLiteral("Книга повреждена: %1: %2").arg(part, str(res.description())));
    }

    // Numbers in the parts always have a point, whatever the C library's locale.
    static double number(const pugi::xml_attribute& a, double def) {
        // A missing attribute reads as an empty text, fails to convert and so gives def, just as
        // malformed text does.
        bool ok = false;
        const double v = QByteArray(a.value()).trimmed().toDouble(&ok);
        return ok ? v : def;
    }

    static bool flag(const pugi::xml_node& n, const char* name) { return n.attribute(name).as_bool(false); }
    // As the XML library reads a flag: by its first letter.
    static bool flag(const char* v) { return *v == '1' || *v == 't' || *v == 'T' || *v == 'y' || *v == 'Y'; }
    // The twins for attributes held as plain text instead of XML nodes. They have to agree with
    // the node versions above, or the same sheet would look different depending on how its rows
    // were supplied.
    static double number(const char* v, double def) {
        bool ok = false;
        const double d = QByteArray(v).trimmed().toDouble(&ok);
        return ok ? d : def;
    }

    static QColor indexedColor(int i) {
        static const unsigned palette[] = {
            0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
            0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
            0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
            0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
            0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
            0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
            0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
            0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
        // Any index outside the table, negative ones included, gives an invalid colour instead of
        // reading past the array.
        if (i >= 0 && i < static_cast<int>(std::size(palette)))
            return QColor::fromRgb(palette[i]);
        return {}; // 64 and 65 are the system's own text and window colours: automatic
    }

    // The book's theme is not read: the default theme's colours, the first four in the order cells name
    // them (light 1, dark 1, light 2, dark 2).
    static QColor themeColor(int i, double tint) {
        static const unsigned theme[] = {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
                                         0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
        if (i < 0 || i >= static_cast<int>(std::size(theme)))
            return {};
        QColor c = QColor::fromRgb(theme[i]);
        // A negative tint scales the lightness towards black, a positive one moves it towards
        // white: lightness 0.5 becomes 0.375 with tint -0.25 and 0.5 * 0.6 + 0.4 = 0.7 with tint
        // 0.4. The clamp keeps an excessive tint within what setHslF accepts.
        if (tint != 0) {
            float h = 0, s = 0, l = 0, a = 0;
            c.getHslF(&h, &s, &l, &a);
            l = tint < 0 ? l * static_cast<float>(1 + tint)
                         : l * static_cast<float>(1 - tint) + static_cast<float>(tint);
            c.setHslF(h, s, std::clamp(l, 0.0f, 1.0f), a);
        }
        return c;
    }

    // The first kind of colour present decides, in the order auto, rgb, indexed, theme; a
    // malformed rgb gives an invalid colour and does not fall through to the others. An absent
    // element is answered like an automatic colour. The tint is applied to theme colours only.
    static QColor color(const pugi::xml_node& n) {
        if (!n || n.attribute("auto").as_bool())
            return {};
        if (const auto rgb = n.attribute("rgb")) {
            QString v = str(rgb.value());
            // "FF4472C4" becomes "4472C4"; with all eight digits QColor would take the first two
            // as transparency.
            if (v.size() == 8)
                v = v.mid(2); // alpha first, and the spreadsheet ignores it
            const QColor c(QLatin1Char('#') + v);
            return c.isValid() ? c : QColor();
        }
        if (const auto idx = n.attribute("indexed"))
            return indexedColor(idx.as_int());
        if (const auto th = n.attribute("theme"))
            return themeColor(th.as_int(), number(n.attribute("tint"), 0));
        return {};
    }

    // An absent or unknown style name gives None, so such an edge is not drawn and does not count
    // in Look::visible().
    static SheetContent::Line line(const char* style) {
        using L = SheetContent::Line;
        static const std::map<QString, L> lines = {{QStringLiteral("hair"), L::Hair},
                                                   {QStringLiteral("thin"), L::Thin},
                                                   {QStringLiteral("medium"), L::Medium},
                                                   {QStringLiteral("thick"), L::Thick},
                                                   {QStringLiteral("double"), L::Double},
                                                   {QStringLiteral("dotted"), L::Dotted},
                                                   {QStringLiteral("dashed"), L::Dashed},
                                                   {QStringLiteral("mediumDashed"), L::MediumDashed},
                                                   {QStringLiteral("dashDot"), L::DashDot},
                                                   {QStringLiteral("mediumDashDot"), L::MediumDashDot},
                                                   {QStringLiteral("dashDotDot"), L::DashDotDot},
                                                   {QStringLiteral("mediumDashDotDot"), L::MediumDashDotDot},
                                                   {QStringLiteral("slantDashDot"), L::SlantDashDot}};
        const auto it = lines.find(str(style));
        return it == lines.end() ? L::None : it->second;
    }

    // A null node may be passed: its attribute and child read as empty, which gives no line and an
    // invalid colour.
    static SheetContent::Edge edge(const pugi::xml_node& n) {
        return {line(n.attribute("style").value()), color(n.child("color"))};
    }

    // The book stores only the number of these formats, not their text. An id that is not in the
    // table, 0 among them, gives an empty code, and displayText() then prints a plain number.
    static QString builtinFormat(int id) {
        static const std::map<int, const char*> codes = {{1, "0"},
                                                         {2, "0.00"},
                                                         {3, "#,##0"},
                                                         {4, "#,##0.00"},
                                                         {9, "0%"},
                                                         {10, "0.00%"},
                                                         {11, "0.00E+00"},
                                                         {14, "dd.mm.yyyy"},
                                                         {15, "d-mmm-yy"},
                                                         {16, "d-mmm"},
                                                         {17, "mmm-yy"},
                                                         {18, "h:mm AM/PM"},
                                                         {19, "h:mm:ss AM/PM"},
                                                         {20, "h:mm"},
                                                         {21, "h:mm:ss"},
                                                         {22, "dd.mm.yyyy h:mm"},
                                                         {37, "#,##0;-#,##0"},
                                                         {38, "#,##0;-#,##0"},
                                                         {39, "#,##0.00;-#,##0.00"},
                                                         {40, "#,##0.00;-#,##0.00"},
                                                         {45, "mm:ss"},
                                                         {46, "[h]:mm:ss"},
                                                         {47, "mm:ss.0"},
                                                         {49, "@"}};
        const auto it = codes.find(id);
        return it == codes.end() ? QString() : QString::fromLatin1(it->second);
    }

    // Looks for a date or time letter in the first section, after removing whatever could hold
    // such a letter by accident. Quoted, escaped and padding characters go first, then brackets:
    // without that the "d" of "[Red]0" would make a date of it. Brackets made up of h, m and s
    // alone stay, so "[h]:mm" still counts as a time.
    static bool isDateCode(QString code) {
        static const QRegularExpression literals(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*."));
        static const QRegularExpression brackets(QStringLiteral("\\[(?![hHmMsS]+\\])[^\\]]*\\]"));
        static const QRegularExpression dateLetters(QStringLiteral("[dmyhs]"));
        code.remove(literals);
        code.remove(brackets);
        return code.section(QLatin1Char(';'), 0, 0).toLower().contains(dateLetters);
    }

    // Fonts, fills and borders are listed separately and the cell formats point into those lists
    // by position, so the lists are read first. Each element adds exactly one entry, even if
    // nothing in it was understood: skipping one would shift the later ones. The same holds for
    // m_looks, whose positions are the style numbers that cells carry.
    static void readStyles(SheetContent& sc, const XlsxPackage& book, const QString& part) {
        std::map<int, QString> numFmts;
        std::vector<SheetContent::Look> fonts, fills, borders; // partial looks, merged per cell format
        pugi::xml_document doc;
        load(doc, book, part);
        const pugi::xml_node ss = doc.child("styleSheet");
        for (pugi::xml_node f : ss.child("numFmts").children("numFmt"))
            numFmts[f.attribute("numFmtId").as_int()] = str(f.attribute("formatCode").value());
        for (pugi::xml_node f : ss.child("fonts").children("font")) {
            SheetContent::Look l;
            if (const auto name = f.child("name").attribute("val"))
                l.fontName = str(name.value());
            l.fontSize = number(f.child("sz").attribute("val"), 11);
            // The bare element switches the property on and val="0" switches it off, so the
            // default of as_bool has to be true here.
            l.bold = f.child("b") && f.child("b").attribute("val").as_bool(true);
            l.italic = f.child("i") && f.child("i").attribute("val").as_bool(true);
            l.strike = f.child("strike") && f.child("strike").attribute("val").as_bool(true);
            // A bare "u" means a single underline. Other kinds, such as a double one, are reduced
            // to a plain underline; only "none" turns it off.
            l.underline = f.child("u") && qstrcmp(f.child("u").attribute("val").as_string("single"), "none");
            l.fontColor = color(f.child("color"));
            fonts.push_back(l);
        }
        for (pugi::xml_node f : ss.child("fills").children("fill")) {
            SheetContent::Look l;
            const pugi::xml_node p = f.child("patternFill");
            // Only solid fills are kept, and their visible colour is the foreground one; other
            // patterns leave the fill invalid, that is, absent.
            if (qstrcmp(p.attribute("patternType").value(), "solid") == 0)
                l.fill = p.child("fgColor") ? color(p.child("fgColor")) : QColor(Qt::black);
            fills.push_back(l);
        }
        for (pugi::xml_node b : ss.child("borders").children("border")) {
            SheetContent::Look l;
            // Some books name the side edges "start" and "end" instead of "left" and "right".
            l.left = edge(b.child("left") ? b.child("left") : b.child("start"));
            l.right = edge(b.child("right") ? b.child("right") : b.child("end"));
            l.top = edge(b.child("top"));
            l.bottom = edge(b.child("bottom"));
            borders.push_back(l);
        }
        // An index outside the list gives null and leaves that portion of the look at its
        // defaults. A missing attribute reads as 0 and so takes the first entry. The pointers stay
        // good because the three lists no longer grow at this point.
        auto pick = [](const std::vector<SheetContent::Look>& v, int i) -> const SheetContent::Look* {
            return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
        };
        for (pugi::xml_node x : ss.child("cellXfs").children("xf")) {
            SheetContent::Look l;
            if (const auto* f = pick(fonts, x.attribute("fontId").as_int())) {
                l.fontName = f->fontName;
                l.fontSize = f->fontSize;
                l.bold = f->bold;
                l.italic = f->italic;
                l.underline = f->underline;
                l.strike = f->strike;
                l.fontColor = f->fontColor;
            }
            if (const auto* f = pick(fills, x.attribute("fillId").as_int()))
                l.fill = f->fill;
            if (const auto* b = pick(borders, x.attribute("borderId").as_int())) {
                l.left = b->left;
                l.right = b->right;
                l.top = b->top;
                l.bottom = b->bottom;
            }
            const int fmt = x.attribute("numFmtId").as_int();
            const auto custom = numFmts.find(fmt);
            // A code defined in the book wins over the built-in one with the same id. Whether it
            // is a date is then judged from its text, while a built-in format is judged by its id
            // alone.
            l.numberFormat = custom != numFmts.end() ? custom->second : builtinFormat(fmt);
            l.dateFormat = custom != numFmts.end() ? isDateCode(l.numberFormat)
                                                   : ((fmt >= 14 && fmt <= 22) || (fmt >= 45 && fmt <= 47));
            if (const pugi::xml_node a = x.child("alignment")) {
                static const std::map<QString, HAlign> hs = {
                    {QStringLiteral("left"), HAlign::Left},
                    {QStringLiteral("center"), HAlign::Center},
                    {QStringLiteral("right"), HAlign::Right},
                    {QStringLiteral("fill"), HAlign::Fill},
                    {QStringLiteral("justify"), HAlign::Justify},
                    {QStringLiteral("distributed"), HAlign::Justify},
                    {QStringLiteral("centerContinuous"), HAlign::CenterAcross}};
                static const std::map<QString, VAlign> vs = {
                    {QStringLiteral("top"), VAlign::Top},
                    {QStringLiteral("center"), VAlign::Center},
                    {QStringLiteral("justify"), VAlign::Justify},
                    {QStringLiteral("distributed"), VAlign::Justify}};
                const auto h = hs.find(str(a.attribute("horizontal").value()));
                l.hAlign = h == hs.end() ? HAlign::General : h->second;
                const auto v = vs.find(str(a.attribute("vertical").value()));
                l.vAlign = v == vs.end() ? VAlign::Bottom : v->second;
                l.wrap = flag(a, "wrapText");
                l.shrink = flag(a, "shrinkToFit");
                l.indent = a.attribute("indent").as_int();
                // The file keeps 1 to 90 for text turned upwards and 91 to 180 for 1 to 90 degrees
                // downwards, so 135 becomes 90 - 135 = -45. Values above 180, such as 255 for
                // stacked letters, pass unchanged.
                const int r = a.attribute("textRotation").as_int();
                l.rotation = r > 90 && r <= 180 ? 90 - r : r;
            }
            sc.m_looks.push_back(l);
        }
    }

    // "Лист1!$A$1:$H$20,Лист1!$A$30:$H$40" -> its parts without the sheet.
    static QStringList nameParts(const QString& text) {
        QStringList out;
        QString cur;
        bool quoted = false;
        // A comma inside quotes belongs to a sheet name, as in "'A,B'!$A$1", and must not split
        // the list. An apostrophe within a name is doubled in the file; the two toggles cancel
        // out, so it does no harm.
        for (QChar ch : text) {
            if (ch == u'\'')
                quoted = !quoted;
            if (ch == u',' && !quoted) {
                out.append(cur);
                cur.clear();
            } else {
                cur += ch;
            }
        }
        out.append(cur);
        for (QString& p : out) {
            // "'A,B'!$A$1:$H$20" becomes "A1:H20". Without a "!" lastIndexOf gives -1 and the text
            // is kept from position 0.
            p = p.mid(p.lastIndexOf(QLatin1Char('!')) + 1).remove(QLatin1Char('$')).trimmed();
        }
        return out;
    }

    // Takes the print areas and repeated titles that belong to this sheet. localSheetId is the
    // sheet's position from 0, the same count as index; a name without it applies to the whole
    // book, reads as -1 and is passed over.
    static void readNames(SheetContent& sc, const pugi::xml_node& workbook, int index) {
        static const QRegularExpression rowsRe(QStringLiteral("^(\\d+):(\\d+)$"));
        static const QRegularExpression colsRe(QStringLiteral("^([A-Za-z]+):([A-Za-z]+)$"));
        // CellRef::parse wants a full reference, so a row is added to the bare letters: "H"
        // becomes "H1" and gives 8. Letters that do not parse give 0.
        auto colOf = [](const QString& name) {
            int row = 0, col = 0;
            return CellRef::parse(QString(name + QLatin1Char('1')), &row, &col) ? col : 0;
        };
        for (pugi::xml_node n : workbook.child("definedNames").children("definedName")) {
            if (n.attribute("localSheetId").as_int(-1) != index)
                continue;
            const QString name = str(n.attribute("name").value());
            const QStringList parts = nameParts(str(n.child_value()));
            if (name.compare(QLatin1String("_xlnm.Print_Area"), Qt::CaseInsensitive) == 0) {
                for (const QString& p : parts) {
                    CellRange r = CellRange::parse(p);
                    // An area may name whole rows or columns, which CellRange::parse rejects:
                    // "1:20" becomes columns 1 to 16384 of these rows, and "A:H" becomes rows 1 to
                    // 1048576 of columns 1 to 8. Anything still invalid after that is dropped.
                    if (const auto m = rowsRe.match(p); m.hasMatch())
                        r = {m.captured(1).toInt(), 1, m.captured(2).toInt(), 16384};
                    else if (const auto c = colsRe.match(p); c.hasMatch())
                        r = {1, colOf(c.captured(1)), 1048576, colOf(c.captured(2))};
                    if (r.isValid())
                        sc.m_setup.printAreas.append(r);
                }
            } else if (name.compare(QLatin1String("_xlnm.Print_Titles"), Qt::CaseInsensitive) == 0) {
                // Rows and columns may both be repeated, in either order: "$A:$B" and "$1:$3" in
                // one name set columns 1 to 2 and rows 1 to 3. If two parts are of the same kind,
                // the later one wins.
                for (const QString& p : parts) {
                    if (const auto m = rowsRe.match(p); m.hasMatch()) {
                        sc.m_setup.titleFirstRow = m.captured(1).toInt();
                        sc.m_setup.titleLastRow = m.captured(2).toInt();
                    } else if (const auto c = colsRe.match(p); c.hasMatch()) {
                        sc.m_setup.titleFirstCol = colOf(c.captured(1));
                        sc.m_setup.titleLastCol = colOf(c.captured(2));
                    }
                }
            }
        }
    }

    // The elements read here may be absent: a null node gives the defaults written beside each
    // attribute, so a sheet without page settings still gets a complete setup.
    static void readPageSetup(SheetContent& sc, const pugi::xml_node& ws) {
        SheetContent::PageSetup& p = sc.m_setup;
        const pugi::xml_node m = ws.child("pageMargins");
        p.margins = QMarginsF(number(m.attribute("left"), 0.7), number(m.attribute("top"), 0.75),
                              number(m.attribute("right"), 0.7), number(m.attribute("bottom"), 0.75));
        const pugi::xml_node s = ws.child("pageSetup");
        p.landscape = qstrcmp(s.attribute("orientation").value(), "landscape") == 0;
        p.paperSize = s.attribute("paperSize").as_int(9);
        // Out-of-range scales are pulled to the nearest limit, so a stored 0 prints at 10 percent
        // and can't reduce the page to nothing.
        p.scale = std::clamp(s.attribute("scale").as_int(100), 10, 400);
        // The page counts are read even when fitting is off, and default to 1 each. They mean
        // something only together with fitToPage, read below.
        p.fitToWidth = s.attribute("fitToWidth").as_int(1);
        p.fitToHeight = s.attribute("fitToHeight").as_int(1);
        p.overThenDown = qstrcmp(s.attribute("pageOrder").value(), "overThenDown") == 0;
        p.fitToPage = flag(ws.child("sheetPr").child("pageSetUpPr"), "fitToPage");
        p.headerMargin = number(m.attribute("header"), 0.3);
        p.footerMargin = number(m.attribute("footer"), 0.3);
        // Without the flag the number in the file is ignored and firstPageNumber keeps the value
        // PageSetup starts with.
        if (flag(s, "useFirstPageNumber"))
            p.firstPageNumber = s.attribute("firstPageNumber").as_int(1);
        const pugi::xml_node hf = ws.child("headerFooter");
        p.header = str(hf.child_value("oddHeader"));
        p.footer = str(hf.child_value("oddFooter"));
        p.headerScales = hf.attribute("scaleWithDoc").as_bool(true);
        const pugi::xml_node o = ws.child("printOptions");
        p.centerHorizontally = flag(o, "horizontalCentered");
        p.centerVertically = flag(o, "verticalCentered");
        // The breaks come out ascending and without repeats whatever the file's order: 40, 20, 40
        // gives 20, 40. A missing id reads as 0 and is dropped, as there is nothing before the
        // first row or column to break after.
        auto breaks = [](const pugi::xml_node& list) {
            QVector<int> out;
            for (pugi::xml_node b : list.children("brk"))
                if (b.attribute("id").as_int() > 0)
                    out.append(b.attribute("id").as_int());
            std::sort(out.begin(), out.end());
            out.erase(std::unique(out.begin(), out.end()), out.end());
            return out;
        };
        p.rowBreaks = breaks(ws.child("rowBreaks"));
        p.colBreaks = breaks(ws.child("colBreaks"));
    }

    // Characters XML cannot hold are written as "_xHHHH_" (a carriage return as "_x000D_").
    static QString unescaped(QString s) {
        static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
        // Most texts have no escape at all, and this test spares them the regular expression.
        if (!s.contains(QLatin1String("_x")))
            return s;
        QString out;
        qsizetype pos = 0;
        // One pass over the source, so decoded characters are not looked at again. That matters
        // for an escaped underscore: "_x005F_x000D_" gives "_" followed by the untouched "x000D_",
        // which is the literal text "_x000D_" and not a carriage return.
        for (auto it = escape.globalMatch(s); it.hasNext();) {
            const auto m = it.next();
            out += QStringView(s).mid(pos, m.capturedStart() - pos);
            out += QChar(static_cast<char16_t>(m.captured(1).toUShort(nullptr, 16)));
            pos = m.capturedEnd();
        }
        return out + QStringView(s).mid(pos);
    }

    // The cell's type attribute decides how its text is read, and an untyped cell is a number.
    // Missing or empty content gives a null Value, which lets addCell() drop the cell. Shared
    // strings were unescaped when their table was loaded, so only inline text is unescaped here. A
    // date or number that doesn't convert is kept as text, so nothing in the cell is lost.
    static Value cellValue(const pugi::xml_node& c, const std::vector<QString>& shared) {
        const char* t = c.attribute("t").value();
        if (qstrcmp(t, "inlineStr") == 0) {
            QString s;
            const pugi::xml_node is = c.child("is");
            // A formatted run "r" keeps its text one level deeper, in its own "t"; a plain "t"
            // holds it directly. The runs are joined and their formatting is not kept.
            for (pugi::xml_node n : is.children())
                s += qstrcmp(n.name(), "r") == 0 ? str(n.child("t").child_value()) : str(n.child_value());
            return s.isEmpty() ? Value() : Value(unescaped(s));
        }
        const pugi::xml_node v = c.child("v");
        if (!v)
            return Value();
        const QString text = str(v.child_value());
        if (qstrcmp(t, "s") == 0) {
            const int i = text.toInt();
            return i >= 0 && i < static_cast<int>(shared.size()) ? Value(shared[static_cast<size_t>(i)])
                                                                 : Value();
        }
        if (qstrcmp(t, "b") == 0)
            return Value(text.trimmed() == QLatin1String("1"));
        if (qstrcmp(t, "str") == 0 || qstrcmp(t, "e") == 0)
            return text.isEmpty() ? Value() : Value(text);
        if (qstrcmp(t, "d") == 0) {
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
            return dt.isValid() ? Value(DateTime::fromQDateTime(dt)) : Value(text);
        }
        bool ok = false;
        const double d = text.toDouble(&ok);
        return ok ? Value(d) : Value(text);
    }

    // A cell held as a value, read as its element would be.
    static Value cellValue(const SheetRows& rs, const SheetRows::Cell& c,
                           const std::vector<QString>& shared) {
        using K = SheetRows::Kind;
        using T = SheetRows::Type;
        // Raw cells still have their XML element and take the path above. The rest of this method
        // repeats that path's rules for cells already split into kind and type, so a change to one
        // has to be made in the other.
        if (c.kind == K::Raw)
            return cellValue(rs.raw(c), shared);
        if (c.type == T::Inline) {
            const QString s = rs.isText(c);
            return s.isEmpty() ? Value() : Value(unescaped(s));
        }
        // The number is already converted, so no text is built. With another type the number is
        // not the value itself, for instance an index into the shared strings, and has to go
        // through the switch below.
        if (c.kind == K::Number && (c.type == T::None || c.type == T::Number))
            return Value(c.number);
        if (c.kind != K::Text && c.kind != K::Number)
            return Value();
        const QString text = rs.vText(c);
        switch (c.type) {
        case T::Shared: {
            const int i = text.toInt();
            return i >= 0 && i < static_cast<int>(shared.size()) ? Value(shared[static_cast<size_t>(i)])
                                                                 : Value();
        }
        case T::Bool:
            return Value(text.trimmed() == QLatin1String("1"));
        case T::Str:
        case T::Error:
            return text.isEmpty() ? Value() : Value(text);
        case T::Date: {
            const QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
            return dt.isValid() ? Value(DateTime::fromQDateTime(dt)) : Value(text);
        }
        default: {
            bool ok = false;
            const double d = text.toDouble(&ok);
            return ok ? Value(d) : Value(text);
        }
        }
    }

    static void addCell(SheetContent& sc, SheetContent::Row& row, SheetContent::Cell&& cell) {
        // A style number outside the table falls back to the first look, which exists because
        // read() adds one when the book has none. The corrected number is stored, so later
        // look-ups by the cell agree with what is decided here.
        if (cell.look < 0 || cell.look >= static_cast<int>(sc.m_looks.size()))
            cell.look = 0;
        const SheetContent::Look& look = sc.look(cell.look);
        // The file stores a date as an ordinary number and only the format tells them apart: 1.5
        // under "0.00" stays a number and under "dd.mm.yyyy" becomes a DateTime.
        if (cell.value.kind() == Value::Kind::Float && look.dateFormat)
            cell.value = Value(DateTime::fromOle(cell.value.toDouble()));
        // An empty cell matters to printing by its fill or border, or as room for a centred title.
        if (cell.value.isNull() && !look.visible() && look.hAlign != HAlign::CenterAcross)
            return;
        // Only kept cells extend the used area, so empty cells without fill or border beyond the
        // data do not add pages.
        sc.m_lastRow = std::max(sc.m_lastRow, row.row);
        sc.m_lastCol = std::max(sc.m_lastCol, cell.col);
        row.cells.push_back(std::move(cell));
    }

    // The cells of a row may arrive in any column order, while findCell() needs them ascending. A
    // row is added even with no cells left, because its height or hidden flag still affects the
    // page.
    static void addRow(SheetContent& sc, SheetContent::Row&& row) {
        std::sort(row.cells.begin(), row.cells.end(),
                  [](const SheetContent::Cell& a, const SheetContent::Cell& b) { return a.col < b.col; });
        sc.m_rows.push_back(std::move(row));
    }

    // Row numbers have to rise strictly, which keeps m_rows sorted for findRow() without a sort.
    // After row 3 nextRow is 4, so a second row 3 or a row 2 raises an error, as does a row 0 at
    // the start or one beyond the sheet's last.
    static void rowNumber(SheetContent::Row& row, int r, int& nextRow) {
        row.row = r;
        if (row.row < nextRow || row.row > 1048576)
            throw SheetError(QStringLiteral("Книга повреждена: строки листа не по порядку"));
        nextRow = row.row + 1;
    }

    static void readRow(SheetContent& sc, const pugi::xml_node& r, const std::vector<QString>& shared,
                        int& nextRow) {
        SheetContent::Row row;
        rowNumber(row, r.attribute("r") ? r.attribute("r").as_int() : nextRow, nextRow);
        row.customHeight = flag(r, "customHeight");
        row.hidden = flag(r, "hidden");
        row.height = number(r.attribute("ht"), sc.m_defaultRowHeight);
        row.cells.reserve(static_cast<size_t>(std::distance(r.children("c").begin(), r.children("c").end())));
        // A cell without a usable reference stands right after the one before it: after "C1" it is
        // column 4. From a valid reference only the column is used, since the row is already known
        // from its element.
        int nextCol = 1;
        for (pugi::xml_node c : r.children("c")) {
            SheetContent::Cell cell;
            int rr = 0;
            if (!c.attribute("r") || !CellRef::parse(str(c.attribute("r").value()), &rr, &cell.col))
                cell.col = nextCol;
            nextCol = cell.col + 1;
            cell.look = c.attribute("s").as_int();
            cell.value = cellValue(c, shared);
            addCell(sc, row, std::move(cell));
        }
        addRow(sc, std::move(row));
    }

    // The counterpart for rows held by SheetRows. The row attributes come from the row's look, and
    // r.r has to be the real row number already, because nothing falls back to nextRow here. Both
    // overloads go through rowNumber(), addCell() and addRow(), which keeps the order and the
    // dropping of empty cells the same.
    static void readRow(SheetContent& sc, const SheetRows& rs, const SheetRows::Row& r,
                        const std::vector<QString>& shared, int& nextRow) {
        SheetContent::Row row;
        rowNumber(row, r.r, nextRow);
        const SheetRows::RowLook& l = rs.look(r);
        row.customHeight = flag(l.attr("customHeight"));
        row.hidden = flag(l.attr("hidden"));
        row.height = number(l.attr("ht"), sc.m_defaultRowHeight);
        row.cells.reserve(r.count);
        int nextCol = 1;
        const SheetRows::Cell* cells = rs.cellsOf(r);
        for (quint32 k = 0; k < r.count; ++k) {
            const SheetRows::Cell& c = cells[k];
            SheetContent::Cell cell;
            // A column of 0 marks a cell that came without a reference; it follows its neighbour
            // as in the other overload.
            cell.col = c.col > 0 ? c.col : nextCol;
            nextCol = cell.col + 1;
            cell.look = c.kind == SheetRows::Kind::Raw ? rs.raw(c).attribute("s").as_int() : c.style;
            cell.value = cellValue(rs, c, shared);
            addCell(sc, row, std::move(cell));
        }
        addRow(sc, std::move(row));
    }

    // Rows come from exactly one source: rows when given, else xml, which must then not be null.
    // The default row height has to be set before them, since a row without a height of its own
    // copies it.
    static void readSheet(SheetContent& sc, const pugi::xml_node& ws, const std::vector<QString>& shared,
                          const SheetXml* xml, const SheetRows* rows) {
        const pugi::xml_node pr = ws.child("sheetFormatPr");
        sc.m_defaultRowHeight = number(pr.attribute("defaultRowHeight"), 15);
        // Without a default width it is worked out from the base width: 8 digits give (8 * 7 + 5)
        // / 8 = 7.625, rounded up to 8, so 64 pixels or 48 points.
        sc.m_defaultWidth = pr.attribute("defaultColWidth")
                                ? SheetContent::widthToPoints(number(pr.attribute("defaultColWidth"), 8.43))
                                // the base width in digits and the padding, rounded up to whole 8 pixels
                                : std::ceil((number(pr.attribute("baseColWidth"), 8) * 7 + 5) / 8) * 8 * 0.75;
        for (pugi::xml_node c : ws.child("cols").children("col")) {
            // The bounds are cut to the sheet's columns, because they size m_widths and index it
            // below. An entry that ends up reversed is skipped.
            const int first = std::max(1, c.attribute("min").as_int());
            const int last = std::min(16384, c.attribute("max").as_int());
            if (last < first)
                continue;
            // -1 marks a column whose width is not given, either in a gap between entries or in an
            // entry without a width. The loop further down turns it into the default width. A
            // hidden column gets 0, which that loop leaves alone.
            if (static_cast<int>(sc.m_widths.size()) < last)
                sc.m_widths.resize(static_cast<size_t>(last), -1);
            const double w = flag(c, "hidden") ? 0
                             : c.attribute("width")
                                 ? SheetContent::widthToPoints(number(c.attribute("width"), 0))
                                 : -1;
            for (int i = first; i <= last; ++i)
                sc.m_widths[static_cast<size_t>(i - 1)] = w;
        }
        for (double& w : sc.m_widths)
            if (w < 0)
                w = sc.m_defaultWidth;

        int nextRow = 1;
        if (rows)
            for (const SheetRows::Row& r : rows->rows)
                readRow(sc, *rows, r, shared, nextRow);
        else
            xml->forEachRow([&](const pugi::xml_node& r) { readRow(sc, r, shared, nextRow); });
        // A merge of a single cell changes nothing and is left out. The others extend the used
        // area, since the merged block may reach past the last cell that was kept.
        for (pugi::xml_node m : ws.child("mergeCells").children("mergeCell")) {
            const CellRange r = CellRange::parse(str(m.attribute("ref").value()));
            if (!r.isValid() || (r.firstRow == r.lastRow && r.firstCol == r.lastCol))
                continue;
            sc.m_merges.append(r);
            sc.m_lastRow = std::max(sc.m_lastRow, r.lastRow);
            sc.m_lastCol = std::max(sc.m_lastCol, r.lastCol);
        }
    }
};

// Tells whether a cell shows something even without a value. A line's colour does not matter, only
// that there is a line.
bool SheetContent::Look::visible() const {
    return fill.isValid() || left.line != Line::None || right.line != Line::None || top.line != Line::None ||
           bottom.line != Line::None;
}

// QFont refuses a size of zero or less, so a look without a size gets 11 points, the same size
// readStyles() assumes when a font names none.
QFont SheetContent::Look::font() const {
    QFont f(fontName);
    f.setPointSizeF(fontSize > 0 ? fontSize : 11);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strike);
    // Hinted glyphs differ by size, and a page is drawn scaled: the unhinted ones keep the measured widths.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double SheetContent::widthToPoints(double chars) {
    constexpr double digit = 7; // pixels of the default fonts' "0" at 96 pixels per inch
    // The width is rounded down to whole pixels: 9.140625 characters give (2340 + 18) / 256 * 7 =
    // 64.48, so 64 pixels. The factor 0.75 below turns pixels at 96 per inch into points at 72 per
    // inch, here 48. A negative width ends as 0.
    const double px = std::floor((256 * chars + std::floor(128 / digit)) / 256 * digit);
    return std::max(0.0, px) * 0.75;
}

SheetContent SheetContent::read(const XlsxPackage& book, int index) {
    return SheetContentReader::read(book, index, nullptr, nullptr);
}

// For a caller that already holds the worksheet and its rows. index must still be that sheet's
// position, since the sheet's name, print areas and titles are looked up by it in the workbook.
SheetContent SheetContent::read(const XlsxPackage& book, int index, const pugi::xml_node& worksheet,
                                const SheetRows& rows) {
    return SheetContentReader::read(book, index, &worksheet, &rows);
}

// worksheet and rows are either both given or both null. A worksheet without rows would leave
// readSheet() with no source for them, because the sheet's own part is opened only when worksheet
// is null.
SheetContent SheetContentReader::read(const XlsxPackage& book, int index, const pugi::xml_node* worksheet,
                                      const SheetRows* rows) {
    using R = SheetContentReader;
    SheetContent sc;
    pugi::xml_document rels;
    // The workbook has no fixed place in the package and is found by the type of its relation.
    // Only the end of the type is compared, because the address before it differs between the
    // strict and the transitional form of the format.
    R::load(rels, book, QStringLiteral("_rels/.rels"));
    QString workbookPart;
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
        if (R::str(r.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
            workbookPart = XlsxPackage::resolve(QString(), R::str(r.attribute("Target").value()));
    if (workbookPart.isEmpty())
        throw SheetError(QStringLiteral("Книга повреждена: в ней нет книги Excel"));
    pugi::xml_document wb;
    R::load(wb, book, workbookPart);
    // The relations of a part lie beside it in "_rels": "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels".
    const QString relsPart = workbookPart.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/_rels/") +
                             workbookPart.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
    pugi::xml_document wbRels;
    R::load(wbRels, book, relsPart);
    std::map<QString, QString> targets;
    QString sstPart, stylesPart;
    for (pugi::xml_node r : wbRels.child("Relationships").children("Relationship")) {
        // Targets are given relative to the workbook part, so they are resolved against it before
        // they can serve as part names.
        const QString target = XlsxPackage::resolve(workbookPart, R::str(r.attribute("Target").value()));
        const QString type = R::str(r.attribute("Type").value());
        targets[R::str(r.attribute("Id").value())] = target;
        if (type.endsWith(QLatin1String("/sharedStrings")))
            sstPart = target;
        else if (type.endsWith(QLatin1String("/styles")))
            stylesPart = target;
    }
    QString sheetPart;
    int i = 0;
    for (pugi::xml_node s : wb.child("workbook").child("sheets").children("sheet")) {
        // Sheets are counted from 0 in the workbook's order. An id without a relation gives an
        // empty target, so it ends in the same error as an index past the last sheet; the message
        // counts from 1.
        if (i++ == index) {
            sheetPart = targets[R::str(s.attribute("r:id").value())];
            sc.m_sheetName = R::str(s.attribute("name").value());
        }
    }
    if (sheetPart.isEmpty())
        throw SheetError(QStringLiteral("В книге нет листа номер %1").arg(index + 1));

    // Styles are optional, and the has() test keeps load() from throwing when the part is missing.
    if (!stylesPart.isEmpty() && book.has(stylesPart))
        R::readStyles(sc, book, stylesPart);
    // look() falls back to the first look and addCell() to number 0, so there has to be at least
    // one even in a book without styles.
    if (sc.m_looks.empty())
        sc.m_looks.emplace_back();
    std::vector<QString> shared;
    if (!sstPart.isEmpty() && book.has(sstPart)) {
        pugi::xml_document sst;
        R::load(sst, book, sstPart);
        // Each "si" adds one string, even an empty one, because cells refer to the table by
        // position. Only "t" and "r" children are joined; other content, such as phonetic hints,
        // is not part of the text.
        for (pugi::xml_node si : sst.child("sst").children("si")) {
            QString s;
            for (pugi::xml_node n : si.children())
                if (qstrcmp(n.name(), "t") == 0)
                    s += R::str(n.child_value());
                else if (qstrcmp(n.name(), "r") == 0)
                    s += R::str(n.child("t").child_value());
            shared.push_back(R::unescaped(s));
        }
    }
    // A sheet read from its part is read a few hundred rows at a time, never as one tree.
    std::optional<SheetXml> xml;
    if (!worksheet) {
        if (!book.has(sheetPart))
            throw SheetError(QStringLiteral("Книга повреждена: нет части %1").arg(sheetPart));
        xml.emplace(book, sheetPart, pugi::parse_default);
    }
    // ws is only a handle into a tree owned by the caller or by xml, so xml has to live until the
    // page setup has been read.
    const pugi::xml_node ws = worksheet ? *worksheet : xml->shell().child("worksheet");
    if (!ws.child("sheetData"))
        throw SheetError(QStringLiteral("Книга повреждена: в листе %1 нет данных").arg(sheetPart));
    R::readSheet(sc, ws, shared, xml ? &*xml : nullptr, rows);
    R::readPageSetup(sc, ws);
    R::readNames(sc, wb.child("workbook"), index);
    return sc;
}

// Null means that the file has no such row, and callers then use the sheet's defaults. The search
// relies on the ascending order that rowNumber() enforces.
const SheetContent::Row* SheetContent::findRow(int row) const {
    const auto it =
        std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row& r, int n) { return r.row < n; });
    return it != m_rows.end() && it->row == row ? &*it : nullptr;
}

// Null also for a cell that is in the file but was dropped by addCell() as empty and without a
// visible look.
const SheetContent::Cell* SheetContent::findCell(int row, int col) const {
    const Row* r = findRow(row);
    if (!r)
        return nullptr;
    const auto it = std::lower_bound(r->cells.begin(), r->cells.end(), col,
                                     [](const Cell& c, int n) { return c.col < n; });
    return it != r->cells.end() && it->col == col ? &*it : nullptr;
}

const SheetContent::Look& SheetContent::look(int index) const {
    return index >= 0 && index < static_cast<int>(m_looks.size()) ? m_looks[static_cast<size_t>(index)]
                                                                  : m_looks.front();
}

// Columns past the last described one have no entry in m_widths and take the default. The result
// is in points, and 0 for a hidden column.
double SheetContent::columnWidth(int col) const {
    return col >= 1 && col <= static_cast<int>(m_widths.size()) ? m_widths[static_cast<size_t>(col - 1)]
                                                                : m_defaultWidth;
}

// A hidden row has height 0 even when the file also gives it a height.
double SheetContent::rowHeight(int row) const {
    const Row* r = findRow(row);
    if (!r)
        return m_defaultRowHeight;
    return r->hidden ? 0 : r->height;
}

namespace {

// A format code's section split into the literal text around the digits and the digits' own pattern,
// which DisplayFormat understands.
struct SheetNumberPattern {
    QString prefix, digits, suffix;
    bool percent = false;
    bool general = false;
    bool scientific = false;

    // Walks the section once. For example #,##0.00" pcs" gives the digits "#,##0.00" and the
    // suffix " pcs", while "("0")" gives prefix "(", digits "0" and suffix ")".
    explicit SheetNumberPattern(const QString& section) {
        bool seenDigit = false;
        QString pending; // literals met after the last digit placeholder
        // Before the first placeholder a literal belongs to the prefix. After it the place is
        // still unknown, so the literal waits in pending: another placeholder moves it into the
        // digits, and the end of the section makes it the suffix. That is how the point in "0.00"
        // gets into the pattern.
        auto literal = [&](const QString& s) { (seenDigit ? pending : prefix) += s; };
        for (qsizetype i = 0; i < section.size(); ++i) {
            const QChar ch = section[i];
            if (ch == u'"') {
                // A quote that is never closed takes the rest of the section as literal text and
                // ends the loop.
                const qsizetype end = section.indexOf(QLatin1Char('"'), i + 1);
                literal(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
                i = end < 0 ? section.size() : end;
            } else if (ch == u'\\' && i + 1 < section.size()) {
                literal(section.mid(++i, 1));
            } else if (ch == u'_' && i + 1 < section.size()) {
                // "_x" leaves a blank as wide as the character x, printed here as one space. "*x"
                // fills the cell with x; there is no cell width to fill here, so both characters
                // are skipped.
                literal(QStringLiteral(" "));
                ++i;
            } else if (ch == u'*' && i + 1 < section.size()) {
                ++i;
            } else if (ch == u'[') {
                // Colours, conditions and locale marks in brackets add no text to the number and
                // are skipped whole.
                const qsizetype end = section.indexOf(QLatin1Char(']'), i);
                i = end < 0 ? section.size() : end;
            } else if (ch == u'0' || ch == u'#' || ch == u'?') {
                // "?" differs from "#" only in padding with blanks, so it is passed on as "#".
                digits += pending + (ch == u'?' ? QLatin1Char('#') : ch);
                pending.clear();
                seenDigit = true;
            } else if ((ch == u'.' || ch == u',' || ch == u' ') && seenDigit) {
                pending += ch;
            } else if (ch == u'%') {
                // The sign is kept as text where it stands; the flag makes displayText() multiply
                // the number by 100.
                percent = true;
                literal(QStringLiteral("%"));
            } else if (ch == u'E' || ch == u'e') {
                scientific = true;
            } else if (ch == u'@') {
            } else if (section.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
                // Counts as the place of the digits, so that a literal after it goes to the
                // suffix: General" pcs" prints the number and then " pcs". The step of 6 and the
                // loop's own increment pass over all seven letters.
                general = true;
                seenDigit = true;
                i += 6;
            } else {
                literal(QString(ch));
            }
        }
        // A trailing "," scales by thousands in the spreadsheet; a trailing blank is text.
        suffix = pending;
        if (digits.endsWith(QLatin1Char(',')))
            digits.chop(1);
    }
};

// Rewrites a spreadsheet date code for DisplayFormat: double quotes and backslashes become single
// quotes and the remaining letters become lower case. [$-419]DD" x "MMMM gives dd' x 'mmmm, the
// locale mark being dropped, and "[h]:mm" gives "h:mm".
QString sheetDateCode(const QString& code) {
    QString out;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == u'"') {
            const qsizetype end = code.indexOf(QLatin1Char('"'), i + 1);
            out += QLatin1Char('\'') + code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1) +
                   QLatin1Char('\'');
            i = end < 0 ? code.size() : end;
        } else if (ch == u'\\' && i + 1 < code.size()) {
            out += QLatin1Char('\'') + code[++i] + QLatin1Char('\'');
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(QLatin1Char(']'), i);
            const QString inner = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1);
            if (!inner.startsWith(QLatin1Char('$')))
                out += inner.toLower(); // elapsed hours
            i = end < 0 ? code.size() : end;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            // The marker is left out, so "h:mm AM/PM" becomes "h:mm" once the trailing blank is
            // trimmed. The loop adds the fifth step.
            i += 4;
        } else {
            out += ch.toLower();
        }
    }
    return out.trimmed();
}

} // namespace

// Carriage returns go first, so that a final "\r\n" is recognised as a line end: "a\r\nb\r\n"
// becomes "a\nb". Line breaks inside the text stay, and a text of line breaks alone ends empty.
QString SheetContent::printedText(QString text) {
    text.remove(QLatin1Char('\r'));
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char('\n'))
        --end;
    text.truncate(end);
    return text;
}

// The kind of the value picks the path. Texts and booleans ignore the number format, dates use its
// first section, and numbers go on below the switch. A null value gives an empty text.
QString SheetContent::displayText(const Cell& c) const {
    const Value& v = c.value;
    const Look& l = look(c);
    switch (v.kind()) {
    case Value::Kind::String:
        return printedText(v.asString());
    case Value::Kind::Boolean:
        return v.asBool() ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
    case Value::Kind::DateTime: {
        const QString code = sheetDateCode(l.numberFormat.section(QLatin1Char(';'), 0, 0));
        // A value can be a date without having a date format, when the file stores it as a date
        // outright. Its code would then make no sense as a date pattern, so the usual day, month
        // and year are printed.
        return DisplayFormat::formatDateTime(
            v.asDateTime(), code.isEmpty() || !l.dateFormat ? QStringLiteral("dd.mm.yyyy") : code);
    }
    case Value::Kind::Float:
    case Value::Kind::Integer:
    case Value::Kind::Currency:
        break;
    default:
        return QString();
    }
    double d = v.toDouble();
    const QStringList sections = l.numberFormat.split(QLatin1Char(';'));
    QString section = sections.value(0);
    bool ownSign = false;
    // Sections stand for positive, negative and zero. The negative one brings its own sign, so the
    // number is made positive first: -5 under "0;(0)" prints as "(5)". With only two sections zero
    // uses the first.
    if (sections.size() >= 2 && d < 0) {
        section = sections[1];
        d = -d;
        ownSign = true;
    } else if (sections.size() >= 3 && d == 0) {
        section = sections[2];
    }
    const SheetNumberPattern p(section);
    // These cases have no usable digit pattern, so the number is printed in the plain form, still
    // between the section's literals. An exponent format thus loses its exponent layout.
    if (p.scientific || (p.digits.isEmpty() && p.general) || l.numberFormat.isEmpty())
        return p.prefix + DisplayFormat::formatFloat(d, QString()) + p.suffix;
    // A section of text alone replaces the number: zero under 0;-0;"none" prints "none", and under
    // ";;;" nothing is printed at all.
    if (p.digits.isEmpty())
        return p.prefix + p.suffix;
    if (p.percent)
        d *= 100;
    QString digits = DisplayFormat::formatFloat(d, p.digits);
    // The minus has to stand before the literal prefix: with the prefix "€ " and the digits "-5"
    // the result is "-€ 5" and not "€ -5". A negative section has already settled its sign, so it
    // is left out here.
    if (!ownSign && digits.startsWith(QLatin1Char('-')) && !p.prefix.isEmpty())
        return QLatin1Char('-') + p.prefix + digits.mid(1) + p.suffix;
    return p.prefix + digits + p.suffix;
}

} // namespace ravel
