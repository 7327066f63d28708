/*
 * Turns a written workbook into lines of text and compares them with a stored golden file.
 * dumpWorkbook() reads the styles and shared strings first, because the cells of the sheet refer
 * to both by index, and then walks the sheet's XML once. sheetTextLines() gives a plainer view,
 * the cell texts alone in a grid. compareWithGolden() takes the lines of either, loads the
 * expected ones through readGolden() and fails the running test at the first difference.
 */
#include "tests/support/WorkbookDump.h"

#include "platform/data/Value.h"
#include "platform/sheet/XlsxPackage.h"
#include "platform/sheet/XlsxTemplate.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>
#include <algorithm>
#include <map>

namespace ravel::test {

namespace {

// An absent attribute gives an empty string, which toInt() turns into 0; so a cell without a style
// gets entry 0.
QString xmlAttr(const QXmlStreamReader& x, const char* name) {
    return x.attributes().value(QLatin1String(name)).toString();
}

// The look of one cellXfs entry in words, as the golden files spell it.
struct SheetStyles {
    // Indexed by a cell's "s" attribute. The words come in a fixed order, font, fill, border,
    // format, alignment, as in "bold size=14 border fmt=0.00 h=center".
    QStringList xfs;

    // Reads the part in one pass, resolving each xf as it comes. This relies on the number
    // formats, fonts, fills and borders standing before cellXfs, as the format orders them.
    explicit SheetStyles(const QByteArray& xml) {
        // Built-in formats are known by number and not spelled out in the file; those the file
        // declares are added by id below.
        std::map<int, QString> numFmts{{1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {14, "m/d/yy"}};
        QVector<QStringList> fonts, fills;
        QVector<bool> borders;
        QXmlStreamReader x(xml);
        QString section;
        while (!x.atEnd()) {
            x.readNext();
            // Closing the section keeps later font, fill and border elements, such as those of
            // conditional styles, from being added to the lists and shifting their indexes.
            if (x.isEndElement() && (x.name() == u"fonts" || x.name() == u"fills" || x.name() == u"borders" ||
                                     x.name() == u"cellXfs"))
                section.clear();
            if (!x.isStartElement())
                continue;
            const auto n = x.name();
            if (n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs" ||
                n == u"cellStyleXfs") {
                // cellStyleXfs holds xf elements as well; under a section name of its own they
                // stay out of xfs.
                section = n.toString();
            } else if (n == u"numFmt") {
                numFmts[xmlAttr(x, "numFmtId").toInt()] = xmlAttr(x, "formatCode");
            } else if (section == "fonts") {
                // Each font gets an entry even when it is plain, since the xf entries count them.
                // Size 11 is taken as the usual one and left unsaid.
                if (n == u"font")
                    fonts.append(QStringList());
                else if (n == u"b")
                    fonts.last().append("bold");
                else if (n == u"sz" && xmlAttr(x, "val") != "11")
                    fonts.last().append("size=" + xmlAttr(x, "val"));
            } else if (section == "fills") {
                // The last six digits drop the alpha: "FFD9E1F2" becomes "fill=#d9e1f2".
                if (n == u"fill")
                    fills.append(QStringList());
                else if (n == u"fgColor")
                    fills.last().append("fill=#" + xmlAttr(x, "rgb").right(6).toLower());
            } else if (section == "borders") {
                // The left edge stands for the whole border: a style with other edges but no left
                // one is not marked.
                if (n == u"border")
                    borders.append(false);
                else if (n == u"left" && !xmlAttr(x, "style").isEmpty())
                    borders.last() = true;
            } else if (section == "cellXfs") {
                if (n == u"xf") {
                    QStringList look = fonts.value(xmlAttr(x, "fontId").toInt());
                    look += fills.value(xmlAttr(x, "fillId").toInt());
                    if (borders.value(xmlAttr(x, "borderId").toInt()))
                        look.append("border");
                    if (const int id = xmlAttr(x, "numFmtId").toInt(); id != 0)
                        look.append("fmt=" + numFmts[id]);
                    xfs.append(look.join(' '));
                } else if (n == u"alignment") {
                    // The alignment is a child of its xf, so it arrives after the look was stored
                    // and is added to the last entry. Trimming removes the blank left in front
                    // when that entry was empty.
                    QStringList extra;
                    if (!xmlAttr(x, "horizontal").isEmpty())
                        extra.append("h=" + xmlAttr(x, "horizontal"));
                    if (!xmlAttr(x, "vertical").isEmpty())
                        extra.append("v=" + xmlAttr(x, "vertical"));
                    if (!xmlAttr(x, "textRotation").isEmpty())
                        extra.append("rot=" + xmlAttr(x, "textRotation"));
                    xfs.last() = (QStringList{xfs.last()} + extra).join(' ').trimmed();
                }
            }
        }
    }
};

// Rich text splits one string over several t elements, which are joined here. Each si adds an
// entry, even an empty one, so that the cells' indexes stay right.
QStringList sheetStrings(const XlsxPackage& pkg) {
    QStringList out;
    if (!pkg.has("xl/sharedStrings.xml"))
        return out;
    QXmlStreamReader x(pkg.entry("xl/sharedStrings.xml"));
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"si")
            out.append(QString());
        else if (x.isStartElement() && x.name() == u"t")
            out.last() += x.readElementText();
    }
    return out;
}

} // namespace

// The first sheet as lines: "A1 "text" bold size=14", "B4 12.5 border", "merge A3:B3", "row 5 height=30".
// Column widths are left out: the writer's own estimate decides them.
QStringList dumpWorkbook(const QString& path) {
    const XlsxPackage pkg = XlsxPackage::load(path);
    const SheetStyles styles(pkg.entry("xl/styles.xml"));
    const QStringList strings = sheetStrings(pkg);
    QStringList out;
    QXmlStreamReader x(pkg.entry("xl/worksheets/sheet1.xml"));
    // Carried from a cell's start to its end, where the line is written; the elements in between
    // only fill in value.
    QString ref, type, look, value;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row" && !xmlAttr(x, "ht").isEmpty())
            out.append(QStringLiteral("row %1 height=%2").arg(xmlAttr(x, "r"), xmlAttr(x, "ht")));
        if (x.isStartElement() && x.name() == u"c") {
            ref = xmlAttr(x, "r");
            type = xmlAttr(x, "t");
            look = styles.xfs.value(xmlAttr(x, "s").toInt());
            // Stays for a cell without a value, so that a styled empty cell still shows in the
            // dump.
            value = "(blank)";
        } else if (x.isStartElement() && x.name() == u"v") {
            // What the text means depends on the cell's type and look: with "s" it is an index
            // into the strings. A format containing "yy" marks a date, so 45000.5 is written as
            // "date(15.03.2023 12:00)". Other numbers get 15 digits, which turns
            // 0.30000000000000004 into 0.3.
            const QString v = x.readElementText();
            if (type == "s")
                value = '"' + strings.value(v.toInt()) + '"';
            else if (type == "b")
                value = v == "1" ? "TRUE" : "FALSE";
            else if (look.contains("yy"))
                value = "date(" + DateTime::fromOle(v.toDouble()).toQDateTime().toString("dd.MM.yyyy hh:mm") +
                        ")";
            else
                value = QString::number(v.toDouble(), 'g', 15);
        } else if (x.isStartElement() && x.name() == u"t" && type == "inlineStr") {
            value = '"' + x.readElementText() + '"';
        } else if (x.isEndElement() && x.name() == u"c") {
            // A line break inside a cell is spelled as a backslash and n, so that each cell stays
            // one line of the golden file.
            value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            out.append(QString(ref + QLatin1Char(' ') + value + QLatin1Char(' ') + look).trimmed());
        } else if (x.isStartElement() && x.name() == u"mergeCell") {
            out.append("merge " + xmlAttr(x, "ref"));
        }
    }
    return out;
}

// Rows and columns count from 1. Empty cells keep their place, so a row with "a", nothing and "c"
// reads "a |  | c".
QStringList sheetTextLines(const QString& path) {
    const XlsxTemplate sheet(path);
    QStringList out;
    for (int r = 1; r <= sheet.lastRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= sheet.lastColumn(); ++c)
            cells << sheet.cellText(r, c);
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

QStringList readGolden(const QString& dataDir, const QString& name) {
    QFile f(dataDir + QLatin1Char('/') + name);
    // The message takes the place of the expected lines, so the comparison fails and shows which
    // file is absent.
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("missing golden file ") + name};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // The line break ending the file leaves an empty last piece after the split; it and blank
    // lines before it do not count.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Compares line by line so that a failure names the first differing line.
void compareWithGolden(const QStringList& actual, const QString& dataDir, const QString& golden) {
    // QFAIL returns from this function only: the calling test goes on after a difference unless it
    // checks for the failure itself.
    const QStringList expected = readGolden(dataDir, golden);
    for (int i = 0; i < std::min(actual.size(), expected.size()); ++i)
        if (actual[i] != expected[i])
            QFAIL(qPrintable(QStringLiteral("%1 line %2:\n  expected: %3\n  actual:   %4\nwhole output:\n%5")
                                 .arg(golden)
                                 .arg(i + 1)
                                 .arg(expected[i], actual[i], actual.join('\n'))));
    // Reached when the shared part agrees: 10 golden lines against 12 written ones with the same
    // beginning fail here, by their counts.
    if (actual.size() != expected.size())
        QFAIL(qPrintable(QStringLiteral("%1: %2 lines expected, %3 written:\n%4")
                             .arg(golden)
                             .arg(expected.size())
                             .arg(actual.size())
                             .arg(actual.join('\n'))));
}

} // namespace ravel::test
