/*
 * Lays out a sheet with the materials of an order, the products made from them and the closing
 * cost and hours lines, then saves and opens it. Every row position is derived from the two record
 * counts, so the blocks slide down as the tables grow. WriteMaterialNorms only fills the workbook
 * it is given; MaterialNormsToExcel adds the file around it. Both tables go through
 * writeNormsTable, which takes each cell's value from normsCell.
 */
#include "costing/invreports/model/MaterialNorms.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/sheet/WorkbookWriter.h"

using ravel::CellFormat;
using ravel::Value;

namespace {

constexpr double NormsFontSize = 8;
constexpr double NormsTitleSize = 10;
constexpr int NormsFittedColumns = 11;
constexpr double NormsMaxWidth = 55;
const QString NormsNumberFormat = QStringLiteral("0.00");
const QString NormsDateFormat = QStringLiteral("dd.mm.yyyy");

// One column of a written table: its title and field; no field leaves the column empty (the materials'
// hidden third column).
struct NormsColumn {
    // An empty title together with an empty field still takes up a column, which keeps the
    // quantity fourth in both tables.
    QString title;
    QString field;
};

const QVector<NormsColumn> MaterialColumns = {{QStringLiteral("Наименование"), QStringLiteral("GName")},
                                              {QStringLiteral("Ед. изм"), QStringLiteral("MSName")},
                                              {QString(), QString()},
                                              {QStringLiteral("Кол-во"), QStringLiteral("Amount")},
                                              {QStringLiteral("Сумма"), QStringLiteral("Summ")}};
const QVector<NormsColumn> ProductColumns = {{QStringLiteral("Наименование"), QStringLiteral("GName")},
                                             {QStringLiteral("Ед. изм"), QStringLiteral("MSName")},
                                             {QStringLiteral("Дата"), QStringLiteral("DateCreate")},
                                             {QStringLiteral("Кол-во"), QStringLiteral("Amount")}};

CellFormat normsLook() {
    CellFormat f;
    f.fontSize = NormsFontSize;
    f.vAlign = ravel::VAlign::Top;
    f.wrap = true;
    return f;
}

// A cell as the grid shows it: a fraction rounded by its display format and read back as a number, a date
// as its shown day.
Value normsCell(const ravel::ClientDataSet& ds, int row, const ravel::Field& f) {
    const Value v = ds.valueAt(row, f.index());
    if (v.isNull())
        return v;
    if (f.dataType() == ravel::FieldType::Float || f.dataType() == ravel::FieldType::Currency) {
        // A field without a format of its own falls back to two optional decimals, so 1.239 is
        // written as the number 1.24 and the sheet holds what the grid shows.
        const QString format = f.displayFormat().isEmpty() ? QStringLiteral("0.##") : f.displayFormat();
        double n = 0;
        ravel::NumberParser().readDouble(ravel::DisplayFormat::formatValue(v, format), &n);
        return Value(n);
    }
    // Cutting the time off makes the cell a plain day, matching the date format it is given.
    if (f.dataType() == ravel::FieldType::DateTime)
        return Value(v.toDateTime().dayStart());
    return v;
}

// The table of one grid at row r with its title above it; answers the rows it took, its header included.
int writeNormsTable(ravel::WorkbookWriter& book, int r, const QString& title, const ravel::ClientDataSet* ds,
                    const QVector<NormsColumn>& columns, bool materials) {
    CellFormat titleLook = normsLook();
    titleLook.bold = true;
    titleLook.fontSize = NormsTitleSize;
    // The title sits one row above r, so r must be at least 2.
    book.setCell(r - 1, 1, Value(title), titleLook);
    const int n = static_cast<int>(columns.size());
    // A missing or closed set counts as empty: no field is looked up, the loop below writes the
    // header alone, and ds is never dereferenced.
    const int count = ds && ds->active() ? ds->recordCount() : 0;
    QVector<const ravel::Field*> fields;
    for (const NormsColumn& c : columns)
        fields << (c.field.isEmpty() || count == 0 ? nullptr : ds->fieldByName(c.field));
    // Row -1 is the header of titles.
    for (int i = -1; i < count; ++i)
        for (int c = 0; c < n; ++c) {
            CellFormat look = normsLook();
            look.bold = i < 0;
            // The materials' sums stand out, and their empty third column has no frame.
            look.border = !(materials && c == 2);
            // The last materials column is the sum; its header gets the larger size too.
            if (materials && c == n - 1)
                look.fontSize = NormsTitleSize;
            // Index 3 is the quantity in both column lists, so reordering either list means
            // changing this test.
            if (c == 3)
                look.numberFormat = NormsNumberFormat;
            else if (i >= 0 && fields[c] && fields[c]->dataType() == ravel::FieldType::DateTime)
                look.numberFormat = NormsDateFormat;
            const Value v = i < 0       ? Value(columns[c].title)
                            : fields[c] ? normsCell(*ds, i, *fields[c])
                                        : Value();
            // Row -1 lands on r itself and record 0 on r + 1.
            book.setCell(r + 1 + i, c + 1, v, look);
        }
    return count + 1;
}

} // namespace

void WriteMaterialNorms(const MaterialNormsInput& in, ravel::WorkbookWriter& book) {
    // Counted by the same rule as in writeNormsTable; if the two differed, the blocks below would
    // overlap or drift apart.
    const int n1 = in.materials && in.materials->active() ? in.materials->recordCount() : 0;
    const int n2 = in.products && in.products->active() ? in.products->recordCount() : 0;
    writeNormsTable(book, 2, QStringLiteral("Нормы расхода сырья на заказ №") + in.orderNumber, in.materials,
                    MaterialColumns, true);
    // With 3 materials the first table fills rows 2 to 5, so this header goes to row 9 and its
    // title to row 8, leaving rows 6 and 7 blank.
    writeNormsTable(book, n1 + 6, QStringLiteral("Произведено"), in.products, ProductColumns, false);

    CellFormat total = normsLook();
    total.bold = true;
    total.border = true;
    total.numberFormat = NormsNumberFormat;
    // Without products the aggregate is not asked for, and the total stays an empty framed cell.
    const Value amount = n2 > 0 ? in.products->aggregate(QStringLiteral("SUM(Amount)")) : Value();
    // Directly under the last product, in the quantity column: 3 materials and 2 products put the
    // products in rows 10 and 11 and the total in row 12.
    book.setCell(n1 + n2 + 7, 4, amount, total);

    CellFormat label = normsLook();
    label.hAlign = ravel::HAlign::Right;
    CellFormat cost = label;
    cost.numberFormat = NormsNumberFormat;
    // The closing lines continue from the same counts: in that example the costs take rows 14 and
    // 15 and the hours row 17.
    book.setCell(n1 + n2 + 9, 1, Value(QStringLiteral("Стоимость клише")), label);
    book.setCell(n1 + n2 + 9, 3, Value(in.plateCost), cost);
    book.setCell(n1 + n2 + 10, 1, Value(QStringLiteral("Стоимость пленки")), label);
    book.setCell(n1 + n2 + 10, 3, Value(in.filmCost), cost);
    book.setCell(n1 + n2 + 12, 1,
                 Value(QStringLiteral("Сумма временных затрат в долях часов ") + in.factHoursText),
                 normsLook());
    // Comes after the cells are set, so that the widths can follow their contents up to the limit.
    book.autoFitColumns(1, NormsFittedColumns, NormsMaxWidth);
}

QString MaterialNormsToExcel(const MaterialNormsInput& in) {
    ravel::WorkbookWriter book;
    WriteMaterialNorms(in, book);
    const QString path =
        ravel::SpreadsheetOpener::newWorkbookPath(QStringLiteral("Нормы расхода сырья ") + in.orderNumber);
    // The workbook has to be on disk before the opener is handed its path.
    book.save(path);
    ravel::SpreadsheetOpener::open(path);
    return path;
}
