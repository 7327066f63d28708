/*
 * Turns a model's loaded rows into the header and cells of a string grid. The side filler is
 * driven by constant tables, so both side grids share one routine and differ only in their
 * SideGrid record; the postings filler writes a fixed header and takes ready texts from its model.
 * Each tears the grid down, sizes it once, then walks the model's dataset by its cursor and puts
 * that back on the first row. opers runs parallel to the grid rows, header included, and rows
 * without an operation keep a default entry.
 */
#include "accounts/FirstCardGrid.h"

#include "accounts/model/ACardAdvModel.h"
#include "accounts/model/ACardModel.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/StringGrid.h"

#include <QColor>
#include <QTableView>

using namespace ravel;

namespace {

// The rows a column is fitted to: the widest of a long result's first screens is wide enough.
constexpr int FirstCardFitRows = 2000;
// An empty result shows the header and an empty row or two.
constexpr int FirstCardEmptyRows = 4;
const QString SideSumFormat = QStringLiteral("### ### ### ##0.00");

using acccard::PostingsCols;
using acccard::PostingsFixedRows;
using acccard::SideCell;
using acccard::SideHeaderCell;
using acccard::StyleHeader;
using acccard::StyleStrong;
using acccard::StyleValue;

// A column's text as it comes, a sum, a bold sum, a bold text; a settled currency waits for its amount.
constexpr SideCell sideText(const char* field) {
    return {field, false, StyleValue, nullptr};
}
constexpr SideCell sideSum(const char* field) {
    return {field, true, StyleValue, nullptr};
}
constexpr SideCell sideTotal(const char* field) {
    return {field, true, StyleStrong, nullptr};
}
constexpr SideCell sideNote(const char* field) {
    return {field, false, StyleStrong, nullptr};
}
// The amount is named only to be tested for null: column 6 of the settlements prints
// CurrencyShortName_D only in rows where SummSysCurABS_D, shown in column 5, has a value.
constexpr SideCell sideSettled(const char* field, const char* amount) {
    return {field, false, StyleValue, amount};
}

// clang-format off
// The cells of a row: the number, the outgoing side, the balance and the note, the incoming side.
const SideCell AccountSideCells[] = {
    sideText("OperNum"),
    sideSum("OperSummABS_D"), sideText("CurrencyOperShortName_D"), sideSum("SummSysCurABS_D"),
    sideTotal("TotalRez"), sideNote("Docz"),
    sideSum("OperSummABS_K"), sideText("CurrencyOperShortName_K"), sideSum("SummSysCurABS_K")};

// The header by rows: the whole columns and the sides, then the sides' columns.
const SideHeaderCell AccountSideHeader[] = {
    {0, 0, "", 1, 2}, {1, 0, "Тип", 1, 2}, {2, 0, "Номер", 1, 2}, {3, 0, "Расход", 3, 1},
    {6, 0, "Баланс", 1, 2}, {7, 0, "Доп. информация", 1, 2}, {8, 0, "Приход", 3, 1},
    {3, 1, "Сумма", 1, 1}, {4, 1, "Валюта", 1, 1}, {5, 1, "Эквивалент", 1, 1},
    {8, 1, "Сумма", 1, 1}, {9, 1, "Валюта", 1, 1}, {10, 1, "Эквивалент", 1, 1}};

// Each side also shows what was settled, and the outgoing side its cost and profit.
const SideCell CounterpartySideCells[] = {
    sideText("OperNum"),
    sideSum("OperSummABS_D"), sideText("CurrencyOperShortName_D"), sideSum("SummSysCurABS_D"),
    sideSettled("CurrencyShortName_D", "SummSysCurABS_D"), sideSum("OperSummSysCurABS_D"),
    sideSum("OperSum_InvCur_D"), sideSum("DeltaInv_D"),
    sideTotal("TotalRez"), sideText("Docz"),
    sideSum("OperSummABS_K"), sideText("CurrencyOperShortName_K"), sideSum("SummSysCurABS_K"),
    sideSettled("CurrencyShortName_K", "SummSysCurABS_K"), sideSum("OperSummSysCurABS_K")};

// The spans must tile the table's columns without overlap: "Расход" starts at 3 and is 7 wide, so
// it covers 3 to 9, the balance and the note take 10 and 11, and "Приход" covers 12 to 16. A cell
// that ends above the last header row needs cells below it, which is why "Эквивалент" at 16 is two
// rows high.
const SideHeaderCell CounterpartySideHeader[] = {
    {0, 0, "", 1, 3}, {1, 0, "Тип", 1, 3}, {2, 0, "Номер", 1, 3}, {3, 0, "Расход", 7, 1},
    {10, 0, "Баланс", 1, 3}, {11, 0, "Доп. информация", 1, 3}, {12, 0, "Приход", 5, 1},
    {3, 1, "Операция", 2, 1}, {5, 1, "Зачтено", 2, 1}, {7, 1, "Эквивалент", 3, 1},
    {12, 1, "Операция", 2, 1}, {14, 1, "Зачтено", 2, 1}, {16, 1, "Эквивалент", 1, 2},
    {3, 2, "Сумма", 1, 1}, {4, 2, "Валюта", 1, 1}, {5, 2, "Сумма", 1, 1}, {6, 2, "Валюта", 1, 1},
    {7, 2, "Сумма", 1, 1}, {8, 2, "Себестоимость", 1, 1}, {9, 2, "Прибыль", 1, 1},
    {12, 2, "Сумма", 1, 1}, {13, 2, "Валюта", 1, 1}, {14, 2, "Сумма", 1, 1}, {15, 2, "Валюта", 1, 1}};
// clang-format on

// The first extended card's running total.
constexpr int PostingsTotalCol = 6;

// The object of column 0 of a row and its operation's kind and side.
void readOperation(TAccCardOperDate& op, Field* fId, Field* fVid, Field* fMirr) {
    // A result without the id column yields -1; a missing kind gives 0 and a missing side flag
    // gives false, so the three fields are set in any case.
    op.id_Oper = fId ? fId->asInteger() : -1;
    op.OperVid = fVid ? static_cast<int>(fVid->asInteger()) : 0;
    op.is_Mirr = fMirr && fMirr->asBoolean();
}

} // namespace

namespace acccard {

const SideGrid& accountSides() {
    // The nine cells start at column 2 and so fill columns 2 to 10 of the eleven. The record holds
    // only spans, which stay valid because the tables are static. With -1 as the note column no
    // row is resized to its text.
    static const SideGrid layout{11, 2, AccountSideCells, AccountSideHeader, -1, true, false};
    return layout;
}

const SideGrid& counterpartySides() {
    // Fifteen cells from column 2 end at column 16. The note column 11 is the "Docz" cell, index 9
    // plus 2; adding a cell before it shifts this number, the column count and the header table
    // alike.
    static const SideGrid layout{17, 3, CounterpartySideCells, CounterpartySideHeader, 11, false, true};
    return layout;
}

void fillSideCard(StringGrid& grid, const SideGrid& layout, ACardModel& model, bool byNumber,
                  const QString& widthsKey, QVector<TAccCardOperDate>& opers) {
    // Must come before the teardown, while the columns still have the user's widths; they are read
    // back under the same key once the rows are filled.
    SaveGridColWidths(&grid, widthsKey);
    grid.clearRowGroups();
    grid.clearMerges();
    grid.setRowCount(0);
    grid.setFixedRows(0);
    ClientDataSet& rows = model.rows();
    // Five records under a two-row header make seven rows. No result and an empty result both get
    // four rows, which leaves two blank ones under the account header and one under the three-row
    // counterparty header.
    const bool any = model.hasResult() && !rows.isEmpty();
    grid.setColCount(layout.cols);
    // Sized once: every growth of the grid resets its model.
    grid.setRowCount(any ? rows.recordCount() + layout.fixedRows : FirstCardEmptyRows);
    grid.setFixedRows(layout.fixedRows);
    grid.setDefaultRowHeight(21);
    // Sized to the whole grid so that a grid row indexes it directly, without subtracting the
    // header; the reference taken in the loop stays valid because nothing resizes it afterwards.
    opers.fill(TAccCardOperDate{}, grid.rowCount());
    for (const SideHeaderCell& h : layout.header) {
        setCell(grid, h.col, h.row, StyleHeader, QString::fromUtf8(h.text));
        if (h.width > 1 || h.height > 1)
            grid.mergeCells(h.col, h.row, h.width, h.height);
    }
    // Without a result the fields are not looked up and no groups are asked for, but the widths
    // are still restored, since the columns were rebuilt above.
    if (!model.hasResult()) {
        LoadGridColWidths(&grid, widthsKey);
        fitColumns(grid, FirstCardFitRows);
        return;
    }

    // Looked up once by name instead of in every row. Both lists keep the index of layout.cells,
    // with null for a column the result lacks or a cell that waits for nothing.
    QVector<Field*> cells;
    QVector<Field*> onlyWith;
    for (const SideCell& c : layout.cells) {
        cells.append(rows.findField(QString::fromLatin1(c.field)));
        onlyWith.append(c.onlyWith ? rows.findField(QString::fromLatin1(c.onlyWith)) : nullptr);
    }
    Field* fRes = rows.findField(QStringLiteral("isRes"));
    Field* fExt = rows.findField(QStringLiteral("ExtInfo"));
    Field* fId = rows.findField(QStringLiteral("id_Oper"));
    Field* fVid = rows.findField(QStringLiteral("OperVid"));
    Field* fMirr = rows.findField(QStringLiteral("is_Mirr"));
    int row = layout.fixedRows;
    for (rows.first(); !rows.eof(); rows.next(), ++row) {
        // A text row uses up a grid row like an operation does, which keeps grid rows and record
        // positions in step for the runs below. Its text is merged from column 1 to the last one,
        // and its opers entry stays at the default.
        if (fRes && fRes->asBoolean()) {
            setCell(grid, 0, row, StyleValue, QString());
            setCell(grid, 1, row, StyleText, fExt ? fExt->asString() : QString());
            grid.mergeCells(1, row, layout.cols - 1, 1);
            continue;
        }
        TAccCardOperDate& op = opers[row];
        readOperation(op, fId, fVid, fMirr);
        setCell(grid, 1, row, StyleValue, QString());
        grid.setCellAlignment(1, row, Qt::AlignCenter);
        // Column 0 carries the operation's id as its object, so the row can be traced to its
        // operation from the grid alone.
        grid.setObject(0, row, static_cast<qint64>(op.id_Oper));
        for (int i = 0; i < cells.size(); ++i) {
            Field* f = cells[i];
            // A cell is left blank when its field is missing or the amount it waits for is null.
            // If the awaited column itself is missing from the result, its pointer is null and the
            // text is shown regardless.
            if (!f || (onlyWith[i] && onlyWith[i]->isNull()))
                continue;
            const SideCell& c = layout.cells[i];
            setCell(grid, 2 + i, row, c.style,
                    c.sum ? DisplayFormat::formatValue(f->value(), SideSumFormat) : f->asString());
        }
    }
    rows.first();
    // After the loop row is one past the last filled row; the comparison keeps an empty result
    // from stretching the last header row.
    if (layout.tallLast && row > layout.fixedRows)
        grid.setRowHeight(row - 1, grid.defaultRowHeight() + 5);
    // Only a text on several lines makes its row taller; asking every row of a long result is slow.
    for (int r = layout.fixedRows; layout.noteCol >= 0 && r < row; ++r) {
        if (grid.cell(1, r).contains(QLatin1Char('\n')) ||
            grid.cell(layout.noteCol, r).contains(QLatin1Char('\n')))
            grid.view()->resizeRowToContents(r);
    }
    // The widths the user set survive the rebuild; none is narrower than its widest figure.
    LoadGridColWidths(&grid, widthsKey);
    fitColumns(grid, FirstCardFitRows);

    QVector<CardRun> runs;
    if (byNumber)
        runs = model.numberGroups();
    // Appended to the number runs rather than replacing them, so rate differences fold whether or
    // not byNumber is set.
    runs += model.rateDifferenceGroups();
    for (const CardRun& run : runs) {
        // Runs count records from zero and the grid counts its header too: first 4 with span 3
        // under three header rows gives head 7, and rows 8 and 9 are the ones shaded. The head
        // keeps its colour because it stays visible when the group is folded.
        const int head = layout.fixedRows + run.first;
        grid.addRowGroup(head, run.span);
        for (int r = head + 1; layout.greyFolded && r < head + run.span; ++r) {
            for (int c = 0; c < layout.cols; ++c)
                grid.setCellColor(c, r, QColor(0xEE, 0xEE, 0xEE));
        }
    }
    // Done after the last group is added, so that one call folds them all.
    grid.setAllGroupsExpanded(false);
}

// No widths key is taken here: the columns are fitted anew at each fill, and widths set by hand
// are not saved.
void fillPostingsCard(StringGrid& grid, ACardAdvModel& model, QVector<TAccCardOperDate>& opers) {
    grid.clearRowGroups();
    grid.clearMerges();
    grid.setRowCount(0);
    grid.setFixedRows(0);
    grid.setFixedCols(0);
    ClientDataSet& rows = model.rows();
    const bool any = model.hasResult() && !rows.isEmpty();
    grid.setColCount(PostingsCols);
    grid.setRowCount(any ? rows.recordCount() + PostingsFixedRows : FirstCardEmptyRows);
    grid.setFixedRows(PostingsFixedRows);
    grid.setFixedCols(1);
    grid.setDefaultRowHeight(21);
    opers.fill(TAccCardOperDate{}, grid.rowCount());

    setCell(grid, 0, 0, StyleHeader, QString());
    // The header is two rows deep: columns 0 to 3 and the total span both, while each side's title
    // spans two columns with its sum and currency below, at 4 and 5 and at 7 and 8.
    grid.mergeCells(0, 0, 1, PostingsFixedRows);
    const QStringList whole{QStringLiteral("Номер"), QStringLiteral("Счет"),
                            QStringLiteral("В учетной валюте")};
    for (int c = 0; c < whole.size(); ++c) {
        setCell(grid, 1 + c, 0, StyleHeader, whole[c]);
        grid.mergeCells(1 + c, 0, 1, PostingsFixedRows);
    }
    setCell(grid, 4, 0, StyleHeader, QStringLiteral("Расход"));
    grid.mergeCells(4, 0, 2, 1);
    setCell(grid, PostingsTotalCol, 0, StyleHeader, QStringLiteral("Итого"));
    grid.mergeCells(PostingsTotalCol, 0, 1, PostingsFixedRows);
    setCell(grid, 7, 0, StyleHeader, QStringLiteral("Приход"));
    grid.mergeCells(7, 0, 2, 1);
    for (int side : {4, 7}) {
        setCell(grid, side, 1, StyleHeader, QStringLiteral("Сумма"));
        setCell(grid, side + 1, 1, StyleHeader, QStringLiteral("Валюта"));
    }

    if (model.hasResult()) {
        Field* fId = rows.findField(QStringLiteral("id_Oper"));
        Field* fVid = rows.findField(QStringLiteral("OperVid"));
        Field* fMirr = rows.findField(QStringLiteral("is_Mirr"));
        int row = PostingsFixedRows;
        for (rows.first(); !rows.eof(); rows.next(), ++row) {
            // The model's row methods read the record the cursor stands on, so they have to be
            // called inside this walk and not after it.
            if (model.isTextRow()) {
                setCell(grid, 1, row, StyleText, model.textOfRow());
                grid.mergeCells(1, row, PostingsCols - 1, 1);
                continue;
            }
            readOperation(opers[row], fId, fVid, fMirr);
            // The list's order is the column order from column 1, so index 5 lands in column 6,
            // the bold running total. A change to the order in the model moves the grid's columns
            // too.
            const QStringList cells = model.operationCells();
            for (int i = 0; i < cells.size(); ++i)
                setCell(grid, 1 + i, row, 1 + i == PostingsTotalCol ? StyleStrong : StyleValue, cells[i]);
        }
        rows.first();
    }
    // Column 0 is left out of the fitting, as it holds no text and gets a fixed narrow width.
    fitColumns(grid, FirstCardFitRows, 1, PostingsCols - 1);
    grid.setColWidth(0, 8);
}

} // namespace acccard
