/*
 * Edits a saved workbook in place: it loads the package, parses the first sheet's XML, puts the
 * given elements in, adds the print names to the workbook part if there are any, and saves over
 * the same path. A worksheet's elements have a fixed order, so most are placed after a neighbour
 * that an earlier call may just have added; the calls must keep their sequence.
 */
#include "SheetFixture.h"

#include "platform/sheet/XlsxPackage.h"

#include <QtTest>
#include <pugixml.hpp>

namespace ravel::test {

namespace {

struct XmlBytes : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

QByteArray xmlOf(const pugi::xml_document& doc) {
    XmlBytes w;
    doc.save(w, "", pugi::format_raw);
    return w.out;
}

// Puts the element given as text in place of the sheet's own of that name, or after `after`.
void putElement(pugi::xml_node ws, const QString& xml, const char* after) {
    if (xml.isEmpty())
        return;
    pugi::xml_document frag;
    const QByteArray bytes = xml.toUtf8();
    QVERIFY2(frag.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())), bytes.constData());
    // A node belongs to its document, and frag is gone on return, so the element is copied into
    // the sheet.
    const pugi::xml_node el = frag.first_child();
    if (pugi::xml_node old = ws.child(el.name())) {
        // The copy goes in before the old element is removed, since the old one marks the place.
        ws.insert_copy_before(el, old);
        ws.remove_child(old);
    } else if (qstrcmp(el.name(), "sheetPr") == 0) {
        ws.prepend_copy(el);
    } else if (pugi::xml_node prev = ws.child(after)) {
        ws.insert_copy_after(el, prev);
    } else {
        ws.insert_copy_after(el, ws.child("sheetData"));
    }
}

} // namespace

void addSheetExtras(const QString& path, const SheetExtras& x) {
    XlsxPackage book = XlsxPackage::load(path);
    const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
    pugi::xml_document sheet;
    const QByteArray data = book.entry(part);
    QVERIFY(sheet.load_buffer(data.constData(), static_cast<size_t>(data.size())));
    pugi::xml_node ws = sheet.child("worksheet");
    putElement(ws, x.sheetPr, "");
    // Gives putElement() a placeholder to replace: cols has to stand before sheetData, while the
    // fallback there inserts after it.
    if (!x.cols.isEmpty() && !ws.child("cols")) {
        ws.insert_child_before("cols", ws.child("sheetData"));
    }
    putElement(ws, x.cols, "sheetFormatPr");
    putElement(ws, x.printOptions, "mergeCells");
    putElement(ws, x.pageMargins, "printOptions");
    putElement(ws, x.pageSetup, "pageMargins");
    putElement(ws, x.headerFooter, "pageSetup");
    putElement(ws, x.rowBreaks, ws.child("headerFooter") ? "headerFooter" : "pageSetup");
    putElement(ws, x.colBreaks, "rowBreaks");
    book.setEntry(part, xmlOf(sheet));

    if (!x.printArea.isEmpty() || !x.printTitles.isEmpty()) {
        const QString wbPart = QStringLiteral("xl/workbook.xml");
        pugi::xml_document wb;
        const QByteArray wbData = book.entry(wbPart);
        QVERIFY(wb.load_buffer(wbData.constData(), static_cast<size_t>(wbData.size())));
        pugi::xml_node w = wb.child("workbook");
        pugi::xml_node names = w.child("definedNames");
        if (!names)
            names = w.insert_child_after("definedNames", w.child("sheets"));
        auto add = [&](const char* name, const QString& ref) {
            if (ref.isEmpty())
                return;
            pugi::xml_node n = names.append_child("definedName");
            n.append_attribute("name").set_value(name);
            // A zero-based sheet index: the name applies to the first sheet.
            n.append_attribute("localSheetId").set_value(0);
            // The sheet's name is put before the start of ref alone. In a list such as
            // $A$1:$C$2,'Лист1'!$B$10:$C$11 the later areas must bring their own.
            n.text().set(QString(QStringLiteral("'Лист1'!") + ref).toUtf8().constData());
        };
        add("_xlnm.Print_Area", x.printArea);
        add("_xlnm.Print_Titles", x.printTitles);
        book.setEntry(wbPart, xmlOf(wb));
    }
    book.save(path);
}

} // namespace ravel::test
