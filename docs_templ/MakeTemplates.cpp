// Writes the document templates of this folder: build the target doctempl_gen and run it with the folder as
// its argument. The templates are ours: a layout around the markers each document fills.
#include "platform/sheet/WorkbookWriter.h"

#include <QDir>
#include <QString>
#include <cstdio>

using namespace ravel;

namespace {

CellFormat plain(double size = 10, bool bold = false) {
    CellFormat f;
    f.fontName = QStringLiteral("Arial");
    f.fontSize = size;
    f.bold = bold;
    return f;
}

void line(WorkbookWriter& w, int row, const QString& text, const CellFormat& f, int lastCol = 4) {
    w.setCell(row, 1, Value(text), f);
    for (int c = 2; c <= lastCol; ++c)
        w.setCell(row, c, Value(), f);
    w.merge({row, 1, row, lastCol});
}

void writeWHOrd(const QString& path) {
    WorkbookWriter w;
    w.setColumnWidth(1, 6);
    w.setColumnWidth(2, 48);
    w.setColumnWidth(3, 10);
    w.setColumnWidth(4, 12);
    line(w, 1, QStringLiteral("^Doc_NumAdv"), plain(14, true));
    w.setRowHeight(1, 18.75);
    line(w, 2, QStringLiteral("^DateAdv"), plain(11, true));
    line(w, 3, QStringLiteral("^PayerAdv"), plain());
    line(w, 4, QStringLiteral("^ExpeditorAdv"), plain());
    line(w, 5, QStringLiteral("^User"), plain());
    CellFormat head = plain(10, true);
    head.border = true;
    head.hAlign = HAlign::Center;
    head.vAlign = VAlign::Center;
    head.wrap = true;
    const QString titles[] = {QStringLiteral("№№"), QStringLiteral("Наименование"), QStringLiteral("Ед. изм"),
                              QStringLiteral("Кол-во")};
    for (int c = 1; c <= 4; ++c)
        w.setCell(7, c, Value(titles[c - 1]), head);
    CellFormat cell = plain();
    cell.border = true;
    cell.vAlign = VAlign::Top;
    CellFormat number = cell;
    number.hAlign = HAlign::Right;
    CellFormat text = cell;
    text.wrap = true;
    CellFormat amount = number;
    amount.numberFormat = QStringLiteral("0.00");
    w.setCell(8, 1, Value(QStringLiteral("^Numb")), number);
    w.setCell(8, 2, Value(QStringLiteral("^WareName")), text);
    w.setCell(8, 3, Value(QStringLiteral("^MesName")), cell);
    w.setCell(8, 4, Value(QStringLiteral("^Amount")), amount);
    line(w, 9, QStringLiteral("^TotalAmount"), plain(10, true));
    CellFormat comment = plain();
    comment.wrap = true;
    comment.vAlign = VAlign::Top;
    line(w, 11, QStringLiteral("^OpComment"), comment);
    line(w, 13, QStringLiteral("Отпустил ____________________      Получил ____________________"), plain());
    w.save(path);
}

} // namespace

int main(int argc, char** argv) {
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    writeWHOrd(QDir(dir).filePath(QStringLiteral("WHOrd.xlsx")));
    std::printf("written to %s\n", qPrintable(dir));
    return 0;
}
