// Writes the document templates of this folder: build the target doctempl_gen and run it with the folder as
// its argument. The templates are ours: a layout around the markers each document fills.
#include "platform/sheet/WorkbookWriter.h"

#include <QDir>
#include <QString>
#include <cstdio>
#include <initializer_list>

using namespace ravel;

namespace {

// A line's quantity and price: the third and fourth decimals they hold are printed, so that the quantity
// times the price as printed is the line's sum as printed ("10 x 80,508 = 805,08", not "80,51").
constexpr const char* UnitFormat = "#,##0.00##";

// The base of all the cell formats here: the others are copies of it with a border, an alignment
// or a number format added, so a change of font in this place reaches all nine templates.
CellFormat plain(double size = 10, bool bold = false) {
    CellFormat f;
    f.fontName = QStringLiteral("Arial");
    f.fontSize = size;
    f.bold = bold;
    return f;
}

// Puts the text in column 1 and the same format in the blank cells up to lastCol, then merges them
// into one. The default of 4 suits the four-column sheets; a wider sheet passes its own last
// column, or the text is held to the first four.
void line(WorkbookWriter& w, int row, const QString& text, const CellFormat& f, int lastCol = 4) {
    w.setCell(row, 1, Value(text), f);
    for (int c = 2; c <= lastCol; ++c)
        w.setCell(row, c, Value(), f);
    w.merge({row, 1, row, lastCol});
}

// The line a signature goes on: as long as the narrowest column pair it is put in holds.
QString signLine() {
    return QStringLiteral("__________");
}

// Printed on A4 portrait over the template's columns 1..lastCol, as wide as the page: the spreadsheet and
// the sheet printer set a wider sheet smaller to fit, and as many pages down as the lines need. The table's
// head row, when there is one, is printed again atop each page the lines run on to.
void fitToPageWidth(WorkbookWriter& w, int lastCol, int headRow = 0) {
    WorkbookWriter::PageSetup page;
    page.fit = true;
    page.fitToWidth = 1;
    page.fitToHeight = 0;
    // The print area ends at the last row written so far, so this function is called after the
    // last cell is set and before save; a row added later would fall outside the printed area.
    page.printArea = {1, 1, w.lastRow(), lastCol};
    // With the default of 0 no row is repeated, which is how the two templates without a lines
    // table, writePayIn and writeOffset, call it.
    page.titleFirstRow = page.titleLastRow = headRow;
    w.setPageSetup(page);
}

// Signature rows from `row` on: the title, a line to sign on and the signer's marker.
void signatureRows(WorkbookWriter& w, int row,
                   std::initializer_list<std::pair<const char*, const char*>> signs) {
    // The rows take columns 1 to 7, so the sheet needs at least that many: the callers have 9 and
    // 8. The labels are Cyrillic and go through fromUtf8, while the markers are plain ASCII.
    for (const auto& [label, marker] : signs) {
        w.setCell(row, 1, Value(QString::fromUtf8(label)), plain());
        w.merge({row, 1, row, 2});
        w.setCell(row, 3, Value(signLine()), plain());
        w.merge({row, 3, row, 4});
        w.setCell(row, 5, Value(QString::fromLatin1(marker)), plain());
        w.merge({row, 5, row, 7});
        // This row is the function's own copy, so the caller's counter stays where it was. Both
        // callers write their signatures last and don't need the row after them.
        ++row;
    }
}

// Lays out a four-column list at fixed row numbers: the heading in rows 1 to 5, the titles in 7,
// the line markers in 8, the total in 9, the comment in 11 and the signatures in 13. To insert a
// row means to renumber those below it, and the head row given to fitToPageWidth as well.
void writeWHOrd(const QString& path) {
    WorkbookWriter w;
    w.setColumnWidth(1, 6);
    w.setColumnWidth(2, 48);
    w.setColumnWidth(3, 10);
    w.setColumnWidth(4, 12);
    // A text that starts with ^ is a marker, and its spelling is the tie to the document that
    // fills it. To rename one here without the document breaks that tie, though the template still
    // builds.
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
    // Formats are copied by value, so the order counts: number takes the border and top alignment
    // already set on cell, and amount below takes the right alignment from number. A change to
    // cell after these lines would not reach them.
    CellFormat number = cell;
    number.hAlign = HAlign::Right;
    CellFormat text = cell;
    text.wrap = true;
    CellFormat amount = number;
    // The format already lies on the marker's cell and takes effect once a number is filled in:
    // 12.5 shows with two decimals, as 12.50. The marker itself is text and is not changed by it.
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
    // Both signatures are one text in one merged row, so their spacing depends on the blanks and
    // underscores in it and not on the column widths.
    line(w, 13, QStringLiteral("Отпустил ____________________      Получил ____________________"), plain());
    fitToPageWidth(w, 4, 7);
    w.save(path);
}

// Counts its rows as it goes instead of fixing them. The five parties take rows 3 to 7, the VAT
// rate 8, the titles 10, the line markers 11, the totals 12, the counts and the sum in words 14 to
// 16, and the signatures 18 to 20. One more party moves everything below it down by one.
void writeInv(const QString& path) {
    WorkbookWriter w;
    // The money columns as wide as the words of their titles ("Сумма с учетом НДС, руб.").
    const double widths[] = {4, 24, 6, 7, 8, 10, 11, 10, 11};
    // Sheet columns count from 1 and the array from 0, hence c - 1 here and in the like loops
    // below. The bound of the loop is written by hand, so it has to change together with the
    // array.
    for (int c = 1; c <= 9; ++c)
        w.setColumnWidth(c, widths[c - 1]);
    const CellFormat bold = plain(10, true);
    CellFormat title = plain(13, true);
    w.setCell(1, 1, Value(QStringLiteral("Товарная накладная №")), title);
    w.merge({1, 1, 1, 3});
    w.setCell(1, 4, Value(QStringLiteral("^Doc_Num")), title);
    w.setCell(1, 5, Value(QStringLiteral("от")), title);
    CellFormat date = title;
    date.numberFormat = QStringLiteral("dd.mm.yyyy");
    // Spreadsheets set a date to the right of its cell by default; aligned left it stands next to
    // the word before it.
    date.hAlign = HAlign::Left;
    w.setCell(1, 6, Value(QStringLiteral("^Doc_Date")), date);
    w.merge({1, 6, 1, 7});
    w.setRowHeight(1, 18);
    CellFormat wide = plain();
    wide.wrap = true;
    wide.vAlign = VAlign::Top;
    const std::pair<const char*, const char*> parties[] = {{"Грузоотправитель", "^OrgNameAdv"},
                                                           {"Грузополучатель", "^RCAdv"},
                                                           {"Поставщик", "^OrgNameAdv2"},
                                                           {"Плательщик", "^PayerAdv"},
                                                           {"Основание", "^Base"}};
    // A party's name stands beside the first line of its requisites, however many lines they take.
    CellFormat partyLabel = bold;
    partyLabel.vAlign = VAlign::Top;
    int row = 3;
    for (const auto& [label, marker] : parties) {
        w.setCell(row, 1, Value(QString::fromUtf8(label)), partyLabel);
        w.merge({row, 1, row, 2});
        w.setCell(row, 3, Value(QString::fromUtf8(marker)), wide);
        // The blank cells get the same format as the first one before the merge, so the whole
        // merged range looks alike.
        for (int c = 4; c <= 9; ++c)
            w.setCell(row, c, Value(), wide);
        w.merge({row, 3, row, 9});
        w.setRowHeight(row, 26);
        ++row;
    }
    w.setCell(row, 1, Value(QStringLiteral("Ставка НДС, %")), bold);
    w.merge({row, 1, row, 2});
    w.setCell(row, 3, Value(QStringLiteral("^VAT")), plain());
    row += 2;
    CellFormat head = bold;
    head.border = true;
    head.hAlign = HAlign::Center;
    head.vAlign = VAlign::Center;
    head.wrap = true;
    // Four of the titles are markers themselves, so their wording comes with the document. The
    // column widths and the row height have to suit the filled words, not the short marker names.
    const char* titles[] = {"№",         "Наименование",  "Ед. изм",  "Код по ОКЕИ", "Кол-во",
                            "^PriceCol", "^SummColwoVAT", "^SummVat", "^SummCol"};
    // Kept apart because row moves on from here, while fitToPageWidth needs the row of the titles
    // at the very end.
    const int headRow = row;
    for (int c = 1; c <= 9; ++c)
        w.setCell(row, c, Value(QString::fromUtf8(titles[c - 1])), head);
    w.setRowHeight(row, 54);
    ++row;
    CellFormat cell = plain();
    cell.border = true;
    cell.vAlign = VAlign::Top;
    CellFormat text = cell;
    text.wrap = true;
    CellFormat number = cell;
    number.hAlign = HAlign::Right;
    CellFormat money = number;
    money.numberFormat = QStringLiteral("#,##0.00");
    CellFormat unit = number;
    unit.numberFormat = QString::fromLatin1(UnitFormat);
    // Goes column by column with the widths and the titles above, so a column added or moved has
    // to change in all three. The entries point to the local formats, which therefore have to stay
    // declared before this array and live as long as it is used.
    const std::pair<const char*, const CellFormat*> wares[] = {
        {"^Numb", &number},  {"^WareName", &text}, {"^MesName", &cell},
        {"^MesCode", &cell}, {"^Amount", &unit},   {"^Price", &unit},
        {"^woVAT", &money},  {"^VATVal", &money},  {"^SummWare", &money}};
    for (int c = 1; c <= 9; ++c)
        w.setCell(row, c, Value(QString::fromLatin1(wares[c - 1].first)), *wares[c - 1].second);
    ++row;
    CellFormat total = money;
    total.bold = true;
    // The caption covers columns 1 to 4, up to the quantity, and takes the head format so that its
    // border closes the table on the left.
    w.setCell(row, 1, Value(QStringLiteral("Итого")), head);
    for (int c = 2; c <= 4; ++c)
        w.setCell(row, c, Value(), head);
    w.merge({row, 1, row, 4});
    // Starts at column 5, hence the index c - 5: column 5 reads entry 0 and column 9 entry 4. The
    // nullptr stands under the price, where a sum has no meaning; that cell is still written,
    // blank, to keep its border.
    const char* totals[] = {"^AmountTT", nullptr, "^woVATTT", "^TotalVAT", "^SummOper2TT"};
    for (int c = 5; c <= 9; ++c)
        w.setCell(row, c, totals[c - 5] ? Value(QString::fromLatin1(totals[c - 5])) : Value(), total);
    row += 2;
    w.setCell(row, 1, Value(QStringLiteral("Всего наименований:")), plain());
    w.merge({row, 1, row, 2});
    w.setCell(row, 3, Value(QStringLiteral("^WareCount")), bold);
    w.merge({row, 3, row, 5});
    ++row;
    // The last column is passed on because this sheet is nine columns wide and the default would
    // merge only four.
    line(w, row, QStringLiteral("^TotalSummAdv"), bold, 9);
    ++row;
    w.setCell(row, 1, Value(QStringLiteral("Приложение на")), plain());
    w.merge({row, 1, row, 2});
    w.setCell(row, 3, Value(QStringLiteral("^PageCount")), plain());
    w.merge({row, 3, row, 5});
    w.setCell(row, 6, Value(QStringLiteral("листах")), plain());
    row += 2;
    signatureRows(
        w, row,
        {{"Отпуск разрешил", "^Chif_FIO"}, {"Главный бухгалтер", "^Buh"}, {"Отпустил", "^Puter_Name"}});
    // Comes after the signatures, so the printed area takes them in: they end in row 20.
    fitToPageWidth(w, 9, headRow);
    w.save(path);
}

// A value over the columns first to last of a row, merged when it spans more than one.
void span(WorkbookWriter& w, int row, int first, int last, const QString& text, const CellFormat& f) {
    // An empty text is written as an empty Value, so the cell is blank and not a cell with an
    // empty string in it. writeAF uses this to close its total row under the last two columns.
    w.setCell(row, first, text.isEmpty() ? Value() : Value(text), f);
    // A border belongs to each cell, also within a merged range, so the blank cells take the
    // format too; otherwise the frame would be drawn around the first cell only.
    for (int c = first + 1; c <= last; ++c)
        w.setCell(row, c, Value(), f);
    if (last > first)
        w.merge({row, first, row, last});
}

// The head of the two widest tables, in writeAF and writeWayBill. It is set in 9 points, one less
// than the default of plain, as eleven or twelve titles have to stand side by side.
CellFormat tableHead() {
    CellFormat head = plain(9, true);
    head.border = true;
    head.hAlign = HAlign::Center;
    head.vAlign = VAlign::Center;
    head.wrap = true;
    return head;
}

// The cell formats of a line row: plain, wrapped text, money, and a quantity or price.
struct LineFormats {
    CellFormat cell, text, money, unit;
    // Each format is a copy of an earlier one, so the order of the assignments counts: money takes
    // its border and top alignment from cell, and unit takes everything from money except the
    // number format.
    LineFormats() {
        cell = plain(9);
        cell.border = true;
        cell.vAlign = VAlign::Top;
        text = cell;
        text.wrap = true;
        money = cell;
        money.hAlign = HAlign::Right;
        money.numberFormat = QStringLiteral("#,##0.00");
        unit = money;
        // Two decimals are always shown and up to two more when the value has them: 2 shows as
        // 2.00 and 80.508 as 80.508, where the money format would round the latter to 80.51.
        unit.numberFormat = QString::fromLatin1(UnitFormat);
    }
};

// Builds an eleven-column sheet. The ten heading rows run from 3 to 12, the VAT rate is in 13, the
// titles in 15, the line markers in 16, the totals in 17, the second tax figure in 18 and the
// signatures in 20 to 22.
void writeAF(const QString& path) {
    WorkbookWriter w;
    // The money columns are as wide as the longest word of their titles, the declaration's as its number.
    const double widths[] = {13, 5, 5, 6, 8, 10, 7, 7, 10, 6, 22};
    // The one column count for the widths, the titles, the line markers and the print area. The
    // three arrays need at least this many entries, since the loops go by it and not by the
    // arrays' own sizes.
    constexpr int last = 11;
    for (int c = 1; c <= last; ++c)
        w.setColumnWidth(c, widths[c - 1]);
    line(w, 1, QStringLiteral("^Doc_NumAdv"), plain(13, true), last);
    w.setRowHeight(1, 18);
    CellFormat wide = plain();
    wide.wrap = true;
    wide.vAlign = VAlign::Top;
    // Unlike the parties in writeInv these have no label in the template: each row shows just what
    // its marker is filled with, across the full width of the sheet.
    const char* parties[] = {"^OrgNameAdv",  "^AddressAdv",   "^INNAdv",   "^SenderAdv",
                             "^RCAdv",       "^DocAdv",       "^BayerAdv", "^BayerAddressAdv",
                             "^BayerINNAdv", "^DocCurNameAdv"};
    int row = 3;
    for (const char* marker : parties) {
        line(w, row, QString::fromLatin1(marker), wide, last);
        w.setRowHeight(row, 26);
        ++row;
    }
    span(w, row, 1, 1, QStringLiteral("Ставка НДС:"), plain(10, true));
    // The line row below has a cell with the same marker name, so ^VAT stands in this sheet twice:
    // here under the heading, and there in the column of the rates.
    span(w, row, 2, 3, QStringLiteral("^VAT"), plain());
    row += 2;
    const CellFormat head = tableHead();
    const char* titles[] = {"Наименование товара",
                            "Ед. изм., код",
                            "Ед. изм.",
                            "Кол-во",
                            "Цена за единицу",
                            "Стоимость без налога",
                            "Ставка",
                            "Сумма налога",
                            "Стоимость с налогом",
                            "Страна",
                            "Номер ГТД"};
    const int headRow = row;
    for (int c = 1; c <= last; ++c)
        w.setCell(row, c, Value(QString::fromUtf8(titles[c - 1])), head);
    w.setRowHeight(row, 52);
    ++row;
    const LineFormats lf;
    // Right-aligned like a number but without a number format, so a rate of 20 stays 20 and does
    // not become 20.00 as it would in the money format.
    CellFormat rate = lf.cell;
    rate.hAlign = HAlign::Right;
    const std::pair<const char*, const CellFormat*> wares[] = {{"^WareName", &lf.text},
                                                               {"^MesName_Code", &lf.cell},
                                                               {"^MesName_calc", &lf.cell},
                                                               {"^Amount", &lf.unit},
                                                               {"^Price", &lf.unit},
                                                               {"^woVAT", &lf.money},
                                                               {"^VAT", &rate},
                                                               {"^VatVal", &lf.money},
                                                               {"^SummWare", &lf.money},
                                                               {"^Country_calc", &lf.text},
                                                               {"^GTD", &lf.text}};
    for (int c = 1; c <= last; ++c)
        w.setCell(row, c, Value(QString::fromLatin1(wares[c - 1].first)), *wares[c - 1].second);
    ++row;
    CellFormat total = lf.money;
    total.bold = true;
    // The caption runs over columns 1 to 7, the net sum included, so just the tax and the sum with
    // tax are totalled, each under its own column.
    span(w, row, 1, 7, QStringLiteral("Всего к оплате"), head);
    w.setCell(row, 8, Value(QStringLiteral("^VATValTT")), total);
    w.setCell(row, 9, Value(QStringLiteral("^SummOper2TT")), total);
    span(w, row, 10, 11, QString(), head);
    ++row;
    span(w, row, 1, 7, QStringLiteral("Налог от суммы по ставке документа"), plain());
    // By its caption this is the tax reckoned from the total at the document's rate. It has its
    // own marker, apart from ^VATValTT above it, which stands as the total of the tax column; the
    // two need not agree to the last decimal when lines are rounded one by one.
    w.setCell(row, 8, Value(QStringLiteral("^TotalVAT")), lf.money);
    row += 2;
    const std::pair<const char*, const char*> signs[] = {{"Руководитель организации", "^Chif"},
                                                         {"Главный бухгалтер", "^Buh"},
                                                         {"Индивидуальный предприниматель", "^PBUL"}};
    // Written here and not through signatureRows, because the longer titles need five columns: 1
    // to 5 give a width of 37, where the first two would give 18.
    for (const auto& [label, marker] : signs) {
        span(w, row, 1, 5, QString::fromUtf8(label), plain());
        span(w, row, 6, 7, signLine(), plain());
        span(w, row, 8, 11, QString::fromLatin1(marker), plain());
        ++row;
    }
    fitToPageWidth(w, last, headRow);
    w.save(path);
}

// Builds a twelve-column sheet. The parties stand in rows 3 to 5, the code below them in 6, the
// titles in 8, the line markers in 9 and the totals in 10. Rows 12 to 17 hold the counts, the mass
// and the sum in words, and 19 to 21 the signatures.
void writeWayBill(const QString& path) {
    WorkbookWriter w;
    // Twelve columns across a portrait page: each as wide as the longest word of its title at the table's
    // small print.
    const double widths[] = {8, 11, 7, 6, 6, 12, 5, 7, 5, 6, 8, 8};
    constexpr int last = 12;
    for (int c = 1; c <= last; ++c)
        w.setColumnWidth(c, widths[c - 1]);
    const CellFormat title = plain(12, true);
    span(w, 1, 1, 6, QStringLiteral("Товарно-транспортная накладная №"), title);
    w.setCell(1, 7, Value(QStringLiteral("^Doc_Num")), title);
    w.setCell(1, 8, Value(QStringLiteral("от")), title);
    span(w, 1, 9, 12, QStringLiteral("^Doc_DateAdv2"), title);
    w.setRowHeight(1, 18);
    span(w, 2, 1, 5, QStringLiteral("Дата составления (дд мм гггг)"), plain());
    span(w, 2, 6, 8, QStringLiteral("^Doc_DateAdv1"), plain());
    CellFormat wide = plain();
    wide.wrap = true;
    wide.vAlign = VAlign::Top;
    const std::pair<const char*, const char*> parties[] = {
        {"Грузоотправитель", "^OrgNameAdv"}, {"Грузополучатель", "^RCAdv"}, {"Плательщик", "^PayerAdv"}};
    int row = 3;
    CellFormat partyLabel = plain(10, true);
    partyLabel.vAlign = VAlign::Top;
    for (const auto& [label, marker] : parties) {
        span(w, row, 1, 2, QString::fromUtf8(label), partyLabel);
        span(w, row, 3, last, QString::fromLatin1(marker), wide);
        w.setRowHeight(row, 26);
        ++row;
    }
    span(w, row, 1, 2, QStringLiteral("ОКПО"), plain(10, true));
    span(w, row, 3, 5, QStringLiteral("^OKPO"), plain());
    row += 2;
    CellFormat head = tableHead();
    // One point smaller than the line cells, which stay at 9, so that the longest words of the
    // twelve titles fit their narrow columns.
    head.fontSize = 8;
    const char* titles[] = {"Код продукции", "Номер прейскуранта", "Артикул",  "Кол-во",
                            "^PriceCol",     "Наименование",       "Ед. изм.", "Вид упаковки",
                            "Кол-во мест",   "Масса, т",           "^SummCol", "Номер по картотеке"};
    const int headRow = row;
    for (int c = 1; c <= last; ++c)
        w.setCell(row, c, Value(QString::fromUtf8(titles[c - 1])), head);
    w.setRowHeight(row, 52);
    ++row;
    const LineFormats lf;
    CellFormat number = lf.cell;
    number.hAlign = HAlign::Right;
    // Here the quantity and the price come before the name, unlike in writeInv, so the order of
    // these entries cannot be taken over from there. It has to follow the titles above.
    const std::pair<const char*, const CellFormat*> wares[] = {
        {"^Code", &lf.cell},       {"^PRCNum", &lf.cell},   {"^Articul", &lf.cell},   {"^Amount", &lf.unit},
        {"^Price", &lf.unit},      {"^WareName", &lf.text}, {"^MesName", &lf.cell},   {"^PackType", &lf.text},
        {"^PalaceCount", &number}, {"^Brutto", &number},    {"^SummWare", &lf.money}, {"^CardNum", &lf.cell}};
    for (int c = 1; c <= last; ++c)
        w.setCell(row, c, Value(QString::fromLatin1(wares[c - 1].first)), *wares[c - 1].second);
    ++row;
    CellFormat total = lf.money;
    total.bold = true;
    CellFormat totalNumber = number;
    totalNumber.bold = true;
    // The caption covers columns 1 to 8, so the totals start with the number of places in column
    // 9. The blank cell in column 12 only closes the frame of the row.
    span(w, row, 1, 8, QStringLiteral("Итого"), head);
    w.setCell(row, 9, Value(QStringLiteral("^PalaceCountSS")), totalNumber);
    w.setCell(row, 10, Value(QStringLiteral("^Brutto1")), totalNumber);
    w.setCell(row, 11, Value(QStringLiteral("^SummOper2TT")), total);
    w.setCell(row, 12, Value(), head);
    row += 2;
    // This row and the next read as one sentence, its words and its two numbers set in separate
    // spans, so the spans have to keep their order from left to right.
    span(w, row, 1, 5, QStringLiteral("Накладная имеет продолжение на"), plain());
    span(w, row, 6, 8, QStringLiteral("^PageCount"), plain());
    span(w, row, 9, 10, QStringLiteral("листах"), plain());
    ++row;
    span(w, row, 1, 2, QStringLiteral("и содержит"), plain());
    span(w, row, 3, 6, QStringLiteral("^NumCount"), plain());
    span(w, row, 7, last, QStringLiteral("порядковых номеров записей"), plain());
    ++row;
    span(w, row, 1, 3, QStringLiteral("Всего наименований"), plain());
    span(w, row, 4, 8, QStringLiteral("^NameCount"), plain());
    ++row;
    CellFormat mass = plain();
    // The mass is in tonnes, so the third decimal is the kilogram: 1.25 shows as 1.250, that is 1
    // t 250 kg, in step with the mass in words in the row below.
    mass.numberFormat = QStringLiteral("0.000");
    mass.hAlign = HAlign::Left;
    span(w, row, 1, 3, QStringLiteral("Масса груза (брутто), т"), plain());
    span(w, row, 4, 5, QStringLiteral("^Brutto2"), mass);
    span(w, row, 6, last, QStringLiteral("^BruttoAdv1"), plain());
    ++row;
    span(w, row, 1, 3, QStringLiteral("Масса прописью, т и кг"), plain());
    span(w, row, 4, last, QStringLiteral("^BruttoAdv2"), plain());
    ++row;
    line(w, row, QStringLiteral("^TotalSummAdv"), plain(10, true), last);
    row += 2;
    // The second entry is not a marker but the stem of two: Checker becomes ^Checker_post and
    // ^Checker_Name. The accountant has no stem, so that row shows no post and takes the single
    // marker ^Buh.
    const std::pair<const char*, const char*> signs[] = {
        {"Отпуск разрешил", "Checker"}, {"Главный бухгалтер", nullptr}, {"Отпуск произвел", "Puter"}};
    for (const auto& [label, who] : signs) {
        span(w, row, 1, 2, QString::fromUtf8(label), plain());
        // Without this check the accountant's row would get the marker ^_post, a name made of the
        // suffix alone.
        if (who)
            span(w, row, 3, 4, QStringLiteral("^") + QLatin1String(who) + QStringLiteral("_post"), plain());
        span(w, row, 5, 6, signLine(), plain());
        span(w, row, 7, 10,
             who ? QStringLiteral("^") + QLatin1String(who) + QStringLiteral("_Name")
                 : QStringLiteral("^Buh"),
             plain());
        ++row;
    }
    fitToPageWidth(w, last, headRow);
    w.save(path);
}

// One line column of a lines table: its title, its marker and how the filled cells look.
struct LineColumn {
    const char* title;
    const char* marker;
    const char* numberFormat; // nullptr: a text
};

// The titles at row, the lines marker row below them; the row after the table is returned.
int linesTable(WorkbookWriter& w, int row, std::initializer_list<LineColumn> columns) {
    // Columns are numbered by their order in the list, from 1, and the widths are left to the
    // caller. With row 8, as in writeFinalAct, the titles go to row 8, the markers to row 9, and
    // 10 is returned for the totals.
    CellFormat head = plain(10, true);
    head.border = true;
    head.hAlign = HAlign::Center;
    head.vAlign = VAlign::Center;
    head.wrap = true;
    CellFormat cell = plain();
    cell.border = true;
    cell.vAlign = VAlign::Top;
    int col = 1;
    for (const LineColumn& c : columns) {
        w.setCell(row, col, Value(QString::fromUtf8(c.title)), head);
        CellFormat f = cell;
        // The number format also decides the alignment: a column with one is set to the right, a
        // column without one is taken as text and wrapped, so that a long name grows downwards and
        // is not cut at the next cell.
        if (c.numberFormat) {
            f.hAlign = HAlign::Right;
            f.numberFormat = QString::fromLatin1(c.numberFormat);
        } else {
            f.wrap = true;
        }
        w.setCell(row + 1, col, Value(QString::fromLatin1(c.marker)), f);
        ++col;
    }
    w.setRowHeight(row, 28);
    return row + 2;
}

// A label in the first columns and a marker merged over the rest of the row.
void labelled(WorkbookWriter& w, int row, const char* label, const char* marker, int split, int lastCol) {
    // Beside the first line of its value, however many lines the value wraps to.
    CellFormat caption = plain(10, true);
    caption.vAlign = VAlign::Top;
    w.setCell(row, 1, Value(QString::fromUtf8(label)), caption);
    // The value split is the last column of the label. With split 2 and lastCol 8 the label takes
    // columns 1 and 2 and the value 3 to 8; with split 1 the label is a single cell and needs no
    // merge.
    if (split > 1)
        w.merge({row, 1, row, split});
    CellFormat f = plain();
    f.wrap = true;
    f.vAlign = VAlign::Top;
    f.hAlign = HAlign::Left; // a code filled in as a number stands by its label too
    w.setCell(row, split + 1, Value(QString::fromLatin1(marker)), f);
    for (int c = split + 2; c <= lastCol; ++c)
        w.setCell(row, c, Value(), f);
    w.merge({row, split + 1, row, lastCol});
}

// The heading stands at fixed rows up to the titles in row 16. From there the row comes from
// linesTable: it returns 18, one row is left blank, and the signatures go to 19 and 20.
void writeWarrant(const QString& path) {
    WorkbookWriter w;
    // The first column holds the labels of the parties as well as the line numbers.
    const double widths[] = {19, 35, 12, 14};
    for (int c = 1; c <= 4; ++c)
        w.setColumnWidth(c, widths[c - 1]);
    // The parties' rows grow to their requisites as they are filled.
    labelled(w, 1, "Организация", "^OrgNameAdv", 1, 4);
    labelled(w, 2, "ИНН", "^INN", 1, 2);
    labelled(w, 3, "Потребитель", "^OrgNameAdv2", 1, 4);
    labelled(w, 4, "Реквизиты", "^AccAdv", 1, 4);
    line(w, 6, QStringLiteral("^Doc_NumAdv"), plain(14, true));
    w.setRowHeight(6, 18.75);
    CellFormat date = plain();
    date.numberFormat = QStringLiteral("dd.mm.yyyy");
    date.hAlign = HAlign::Left;
    w.setCell(7, 1, Value(QStringLiteral("Дата выдачи:")), plain());
    w.setCell(7, 2, Value(QStringLiteral("^Doc_Date")), date);
    w.merge({7, 2, 7, 4});
    labelled(w, 8, "Действительна по", "^DateToAdv", 1, 4);
    // The trustee once, with the position, then the passport.
    line(w, 10, QStringLiteral("^FIOAdv2"), plain(10, true));
    line(w, 11, QStringLiteral("^Psp"), plain());
    line(w, 12, QStringLiteral("^Psp2"), plain());
    line(w, 13, QStringLiteral("^Psp3"), plain());
    line(w, 14, QStringLiteral("^customerAdv"), plain());
    // Passed both to linesTable and to fitToPageWidth, so the row repeated on each page stays the
    // row the titles are in.
    constexpr int headRow = 16;
    int row = linesTable(w, headRow,
                         {{"№№", "^Numb", "0"},
                          {"Наименование", "^WareName", nullptr},
                          {"Ед. изм", "^MesName", nullptr},
                          {"Кол-во", "^Amount", "0.00"}});
    row += 1;
    const std::pair<const char*, const char*> signs[] = {{"Руководитель предприятия", "^ChifAdv"},
                                                         {"Главный бухгалтер", "^BuhAdv"}};
    // No line to sign on is written here: the marker has columns 3 and 4 to itself.
    for (const auto& [label, marker] : signs) {
        w.setCell(row, 1, Value(QString::fromUtf8(label)), plain());
        w.merge({row, 1, row, 2});
        w.setCell(row, 3, Value(QString::fromLatin1(marker)), plain());
        w.merge({row, 3, row, 4});
        ++row;
    }
    fitToPageWidth(w, 4, headRow);
    w.save(path);
}

void writeFinalAct(const QString& path) {
    WorkbookWriter w;
    const double widths[] = {5, 36, 8, 9, 11, 12, 11, 12};
    for (int c = 1; c <= 8; ++c)
        w.setColumnWidth(c, widths[c - 1]);
    CellFormat title = plain(13, true);
    title.hAlign = HAlign::Center;
    title.wrap = true;
    line(w, 1, QStringLiteral("^Doc_NumAdv"), title, 8);
    // Twice the height of a one-line title, since this one is wrapped and may take two lines.
    w.setRowHeight(1, 36);
    // The label takes two columns because the first is only 5 wide, made for the line numbers of
    // the table below. writeWarrant, with a first column of 19, gets by with one.
    labelled(w, 3, "Исполнитель", "^OrgName", 2, 8);
    line(w, 4, QStringLiteral("^AddressAdv"), plain(), 8);
    line(w, 5, QStringLiteral("^customerAdv"), plain(), 8);
    w.setCell(6, 1, Value(QStringLiteral("Ставка НДС, %")), plain());
    w.merge({6, 1, 6, 2});
    w.setCell(6, 3, Value(QStringLiteral("^VAT")), plain());
    int row = linesTable(w, 8,
                         {{"№", "^Numb", "0"},
                          {"Наименование работ (услуг)", "^WareName", nullptr},
                          {"Ед. изм", "^MesName", nullptr},
                          {"Кол-во", "^Amount", UnitFormat},
                          {"Цена без НДС", "^Price", UnitFormat},
                          {"Сумма без НДС", "^woVAT", "#,##0.00"},
                          {"Сумма НДС", "^VATVal", "#,##0.00"},
                          {"Сумма с НДС", "^SummWare", "#,##0.00"}});
    CellFormat total = plain(10, true);
    total.border = true;
    total.hAlign = HAlign::Right;
    total.numberFormat = QStringLiteral("#,##0.00");
    w.setCell(row, 1, Value(QStringLiteral("Итого")), total);
    for (int c = 2; c <= 3; ++c)
        w.setCell(row, c, Value(), total);
    w.merge({row, 1, row, 3});
    // Starts at column 4, hence c - 4. The nullptr leaves the price column without a total but
    // keeps its border, as in writeInv.
    const char* totals[] = {"^AmSum", nullptr, "^TotalwoVAT", "^TotalVAT", "^TotalSumm"};
    for (int c = 4; c <= 8; ++c)
        w.setCell(row, c, totals[c - 4] ? Value(QString::fromLatin1(totals[c - 4])) : Value(), total);
    row += 2;
    CellFormat words = plain(10, true);
    words.wrap = true;
    line(w, row, QStringLiteral("^TotalSummAdv"), words, 8);
    w.setRowHeight(row, 26);
    ++row;
    // The caption of this sum is a marker too, so its wording is filled in with the document. The
    // sum beside it is aligned left to stand close to the caption.
    w.setCell(row, 1, Value(QStringLiteral("^TotalSummCaption")), plain());
    w.merge({row, 1, row, 2});
    CellFormat sum = plain(10, true);
    sum.numberFormat = QStringLiteral("#,##0.00");
    sum.hAlign = HAlign::Left;
    w.setCell(row, 3, Value(QStringLiteral("^TotalSumm2")), sum);
    w.merge({row, 3, row, 4});
    row += 2;
    line(w, row,
         QStringLiteral("Вышеперечисленные услуги выполнены полностью и в срок. Заказчик претензий по "
                        "объему, качеству и срокам оказания услуг не имеет."),
         words, 8);
    w.setRowHeight(row, 26);
    row += 2;
    // A full name beside the signature line wraps under it rather than run off the paper.
    CellFormat signer = plain();
    signer.wrap = true;
    signer.vAlign = VAlign::Top;
    // The two sides share one row, the first in columns 1 to 4 and the second in 5 to 8. Without a
    // fixed row height here, a name that wraps depends on the height the row is given later.
    w.setCell(row, 1, Value(QStringLiteral("^performerAdv")), signer);
    w.merge({row, 1, row, 4});
    w.setCell(row, 5, Value(QStringLiteral("^CusPersonAdv")), signer);
    w.merge({row, 5, row, 8});
    // The two eights mean different things: the first is the last column, the second the row of
    // the titles given to linesTable above. A change of one does not touch the other.
    fitToPageWidth(w, 8, 8);
    w.save(path);
}

// Rows 1 to 11 hold the payee, the bank and the payer, 13 the titles and 14 the line markers. The
// three sums follow in 15 to 17, the count and the sum in words in 19 and 20, and the signatures
// in 22 and 23.
void writeDAcc(const QString& path) {
    WorkbookWriter w;
    const double widths[] = {5, 38, 8, 9, 12, 12, 12, 13};
    for (int c = 1; c <= 8; ++c)
        w.setColumnWidth(c, widths[c - 1]);
    labelled(w, 1, "Получатель", "^OrgName", 2, 8);
    line(w, 2, QStringLiteral("^AddressAdv"), plain(), 8);
    w.setCell(3, 1, Value(QStringLiteral("ИНН")), plain());
    CellFormat code = plain();
    code.hAlign = HAlign::Left;
    w.setCell(3, 2, Value(QStringLiteral("^INN")), code);
    w.setCell(3, 3, Value(QStringLiteral("^KPPAdv")), plain());
    w.merge({3, 3, 3, 6});
    // The value ends at column 5 so that the same row has room for a second label in column 6 and
    // its value in 7 and 8. The account row below is divided in the same way, which keeps the two
    // pairs aligned.
    labelled(w, 4, "Банк получателя", "^Bank", 2, 5);
    w.setCell(4, 6, Value(QStringLiteral("БИК")), plain());
    w.setCell(4, 7, Value(QStringLiteral("^BIK")), plain());
    w.merge({4, 7, 4, 8});
    labelled(w, 5, "Сч. №", "^Acc1", 2, 5);
    w.setCell(5, 6, Value(QStringLiteral("Корр. сч.")), plain());
    w.setCell(5, 7, Value(QStringLiteral("^Acc2")), plain());
    w.merge({5, 7, 5, 8});
    CellFormat title = plain(13, true);
    title.hAlign = HAlign::Center;
    line(w, 7, QStringLiteral("^Doc_NumAdv"), title, 8);
    w.setRowHeight(7, 18);
    line(w, 9, QStringLiteral("^customerAdv"), plain(), 8);
    line(w, 10, QStringLiteral("^PayerAdv"), plain(), 8);
    w.setCell(11, 1, Value(QStringLiteral("Ставка НДС, %")), plain());
    w.merge({11, 1, 11, 2});
    CellFormat rate = plain();
    rate.hAlign = HAlign::Left;
    w.setCell(11, 3, Value(QStringLiteral("^VAT")), rate);
    // The tax column comes before the net sum here, the reverse of writeFinalAct, and by its title
    // the price includes VAT. Title and marker sit in one entry, so they move together when the
    // order changes.
    int row = linesTable(w, 13,
                         {{"№", "^Numb", "0"},
                          {"Наименование товара", "^WareName", nullptr},
                          {"Ед. изм", "^MesName", nullptr},
                          {"Кол-во", "^Amount", UnitFormat},
                          {"Цена с НДС", "^Price", UnitFormat},
                          {"Сумма НДС", "^VATVal", "#,##0.00"},
                          {"Без НДС", "^woVAT", "#,##0.00"},
                          {"Сумма", "^SummWare", "#,##0.00"}});
    CellFormat total = plain(10, true);
    total.hAlign = HAlign::Right;
    total.numberFormat = QStringLiteral("#,##0.00");
    // Under the sums: the lines' total, the VAT it holds (or that there is none), and what is to be paid.
    CellFormat label = plain(10, true);
    label.hAlign = HAlign::Right;
    const std::pair<const char*, const char*> totals[] = {
        {"Итого:", "^TotalSumm"}, {"^VATCaption", "^TotalVAT"}, {"Всего к оплате:", "^TotalSumm2"}};
    for (const auto& [caption, marker] : totals) {
        // The captions end at column 7, right beside the sums in column 8, which is the column of
        // the line sums. The middle caption is a marker, as its wording depends on whether there
        // is VAT.
        span(w, row, 5, 7, QString::fromUtf8(caption), label);
        w.setCell(row, 8, Value(QString::fromLatin1(marker)), total);
        ++row;
    }
    ++row;
    line(w, row, QStringLiteral("^TotalAmount"), plain(), 8);
    ++row;
    CellFormat words = plain(10, true);
    words.wrap = true;
    line(w, row, QStringLiteral("^TotalSummAdv"), words, 8);
    w.setRowHeight(row, 26);
    row += 2;
    signatureRows(w, row, {{"Руководитель предприятия", "^ChifAdv"}, {"Главный бухгалтер", "^BuhAdv"}});
    fitToPageWidth(w, 8, 13);
    w.save(path);
}

// A text over columns first..last of a row, wrapped from the top.
void wrapped(WorkbookWriter& w, int row, int first, int last, const QString& text, CellFormat f) {
    // The format comes in by value, so the wrap and the top alignment are set on a copy, and the
    // caller can go on using its own format unchanged.
    f.wrap = true;
    f.vAlign = VAlign::Top;
    w.setCell(row, first, Value(text), f);
    for (int c = first + 1; c <= last; ++c)
        w.setCell(row, c, Value(), f);
    if (last > first)
        w.merge({row, first, row, last});
}

// The order on the left (columns 1-4), its receipt on the right (columns 6-8), cut along column 5.
void writePayIn(const QString& path) {
    // Both halves share the same rows, so a row that grows on one side grows on the other. No cell
    // is written in column 5, which stays a narrow empty strip between them.
    WorkbookWriter w;
    const double widths[] = {18, 12, 14, 12, 3, 18, 14, 12};
    for (int c = 1; c <= 8; ++c)
        w.setColumnWidth(c, widths[c - 1]);
    const CellFormat text = plain();
    const CellFormat bold = plain(10, true);
    wrapped(w, 1, 1, 4, QStringLiteral("^OrgName"), bold);
    wrapped(w, 1, 6, 8, QStringLiteral("^OrgName2"), bold);
    w.setCell(2, 1, Value(QStringLiteral("ОКПО")), text);
    w.setCell(2, 2, Value(QStringLiteral("^OKPO")), text);
    wrapped(w, 3, 1, 3, QStringLiteral("ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР №"), plain(11, true));
    w.setCell(3, 4, Value(QStringLiteral("^Doc_Num")), plain(11, true));
    wrapped(w, 3, 6, 8, QStringLiteral("КВИТАНЦИЯ"), plain(11, true));
    w.setCell(4, 1, Value(QStringLiteral("Дата составления")), text);
    CellFormat date = text;
    date.numberFormat = QStringLiteral("dd.mm.yyyy");
    date.hAlign = HAlign::Left;
    w.setCell(4, 2, Value(QStringLiteral("^Doc_Date")), date);
    wrapped(w, 4, 6, 8, QStringLiteral("^Doc_NumAdv2"), text);
    CellFormat money = text;
    money.numberFormat = QStringLiteral("#,##0.00");
    w.setCell(5, 1, Value(QStringLiteral("Сумма")), text);
    w.setCell(5, 2, Value(QStringLiteral("^Summ")), money);
    w.setCell(5, 3, Value(QStringLiteral("^DocCurName")), text);
    w.setCell(6, 1, Value(QStringLiteral("НДС, %")), text);
    w.setCell(6, 2, Value(QStringLiteral("^VAT")), text);
    w.setCell(6, 3, Value(QStringLiteral("^VatVal")), money);
    // Mind the names: here the order on the left takes ^From2 and the receipt ^From, while for the
    // organization's name and the signers the 2 belongs to the receipt.
    wrapped(w, 8, 1, 4, QStringLiteral("^From2"), text);
    wrapped(w, 8, 6, 8, QStringLiteral("^From"), text);
    wrapped(w, 9, 6, 8, QStringLiteral("^Doc_DateAdv2"), text);
    const std::pair<const char*, const char*> signs[] = {{"Главный бухгалтер", "^Buh"},
                                                         {"Получил кассир", "^Casser"}};
    int row = 11;
    for (const auto& [label, marker] : signs) {
        w.setCell(row, 1, Value(QString::fromUtf8(label)), text);
        w.setCell(row, 2, Value(signLine()), text);
        w.setCell(row, 3, Value(QString::fromLatin1(marker)), text);
        w.merge({row, 3, row, 4});
        w.setCell(row, 6, Value(QString::fromUtf8(label)), text);
        // The receipt's marker is the order's with a 2 added, ^Buh2 beside ^Buh, so a signer added
        // to the list needs both names filled. The receipt has no cell with a line to sign on.
        w.setCell(row, 7, Value(QString::fromLatin1(marker) + QLatin1Char('2')), text);
        w.merge({row, 7, row, 8});
        ++row;
    }
    // There is no lines table, so no head row is passed and nothing is repeated at the top of a
    // page.
    fitToPageWidth(w, 8);
    w.save(path);
}

// Four equal columns make two equal halves, one for each side of the offset. The texts on top run
// over the full width, and from row 12 on the sides stand next to each other in columns 1 to 2 and
// 3 to 4.
void writeOffset(const QString& path) {
    WorkbookWriter w;
    const double widths[] = {22, 22, 22, 22};
    for (int c = 1; c <= 4; ++c)
        w.setColumnWidth(c, widths[c - 1]);
    const CellFormat text = plain();
    CellFormat title = plain(13, true);
    title.hAlign = HAlign::Center;
    line(w, 1, QStringLiteral("^Doc_Num"), title);
    w.setRowHeight(1, 18);
    CellFormat centred = text;
    centred.hAlign = HAlign::Center;
    line(w, 2, QStringLiteral("^Doc_DateAdv"), centred);
    wrapped(w, 4, 1, 4, QStringLiteral("^OrgNameAdv1"), text);
    wrapped(w, 5, 1, 4, QStringLiteral("^Doc1"), text);
    wrapped(w, 7, 1, 4, QStringLiteral("^OrgNameAdv2"), text);
    wrapped(w, 8, 1, 4, QStringLiteral("^Doc2"), text);
    w.setCell(10, 1, Value(QStringLiteral("Сумма взаимозачета:")), plain(10, true));
    wrapped(w, 10, 2, 4, QStringLiteral("^SummAdv"), plain(10, true));
    wrapped(w, 12, 1, 2, QStringLiteral("^OrgName1"), plain(10, true));
    wrapped(w, 12, 3, 4, QStringLiteral("^OrgName2"), plain(10, true));
    // Each pair is one row, left side and right side, and not one signer: the posts go to row 13
    // and the names to row 14.
    const std::pair<const char*, const char*> signs[] = {{"^Post1", "^Post2"}, {"^Name1", "^Name2"}};
    int row = 13;
    for (const auto& [left, right] : signs) {
        wrapped(w, row, 1, 2, QString::fromLatin1(left), text);
        wrapped(w, row, 3, 4, QString::fromLatin1(right), text);
        ++row;
    }
    // Each side signs under its own name, whatever the column widths.
    const QString signature = QStringLiteral("____________________");
    // After the loop row is 15, so the lines to sign on go to row 16 with a blank row above them.
    line(w, row + 1, signature, text, 2);
    // The right half is written cell by cell, because line starts at column 1 and cannot begin at
    // column 3.
    w.setCell(row + 1, 3, Value(signature), text);
    w.setCell(row + 1, 4, Value(), text);
    w.merge({row + 1, 3, row + 1, 4});
    fitToPageWidth(w, 4);
    w.save(path);
}

} // namespace

// Takes the target folder from the first argument, or the current folder without one. Each
// template is built in its own workbook and shares nothing with the others, so their order here is
// free, and a new template needs its function and one more call.
int main(int argc, char** argv) {
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    writeWHOrd(QDir(dir).filePath(QStringLiteral("WHOrd.xlsx")));
    writeInv(QDir(dir).filePath(QStringLiteral("Inv.xlsx")));
    writeAF(QDir(dir).filePath(QStringLiteral("AF.xlsx")));
    writeWayBill(QDir(dir).filePath(QStringLiteral("WayBill.xlsx")));
    writeWarrant(QDir(dir).filePath(QStringLiteral("Warrant.xlsx")));
    writeFinalAct(QDir(dir).filePath(QStringLiteral("FinalAct.xlsx")));
    writeDAcc(QDir(dir).filePath(QStringLiteral("DAcc.xlsx")));
    writePayIn(QDir(dir).filePath(QStringLiteral("PayIn.xlsx")));
    writeOffset(QDir(dir).filePath(QStringLiteral("Offset.xlsx")));
    std::printf("written to %s\n", qPrintable(dir));
    return 0;
}
