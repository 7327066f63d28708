/*
 * Lays the last result of a currency card out in the grid: merged header rows, then the opening,
 * operation, turnover and closing lines, with an income and an expense column for each currency
 * between the lead columns and the ordinary ones. The model gives the lines and the records,
 * TGridDate the currencies and the visible columns, and opers receives the operation of each grid
 * row for the caller. The columns must be settled before cells are written, and row groups come
 * last because they rest on final row numbers.
 */
#include "accounts/CurrencyCardGrid.h"

#include "accounts/model/AccCardModel.h"
#include "core/grid/TGridDate.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/StringGrid.h"

#include <QColor>
#include <QStringList>
#include <cstdlib>

using namespace ravel;

namespace acccard {

namespace {

// The rows a column is fitted to: the widest of a long card's first screens is wide enough.
constexpr int CurrencyCardFitRows = 2000;

} // namespace

// Rebuilds the whole grid on each call. Without a result it returns early and leaves the grid and
// opers as they were. It moves the cursor of the model's rows and does not put it back.
void fillCurrencyCard(StringGrid& grid, TGridDate& cols, AccCardModel& model, const QDate& from,
                      const QDate& to, bool byNumber, QVector<TAccCardOperDate>& opers) {
    cols.ClearCurrencies();
    if (!model.hasResult())
        return;
    // The currencies go in by the result's order. The operation rows count on this when they use
    // currencyIndex as the number of a column pair.
    for (const AccCardCurrency& c : model.resultCurrencies())
        cols.AddCurrency(c.id, c.name, c.s1, c.s2, c.sumIn, c.sumOut);
    const int ncur = cols.CurrencyCount();

    // Old groups, merges and rows go first, so that nothing of the former result survives under a
    // different set of columns.
    grid.clearRowGroups();
    grid.clearMerges();
    grid.setRowCount(0);
    grid.setFixedRows(0);
    grid.setColCount(cols.ColumnCount() + CurrencyLeadCols);
    grid.setRowCount(CurrencyFixedRows + 1);
    grid.setFixedRows(CurrencyFixedRows);
    grid.setDefaultRowHeight(21);
    cols.DetachColumns();
    if (cols.LoadLayout(model.layoutKey(RegKeyPath())))
        model.layoutRead();
    // Taken again, because the layout just read may have changed the number of columns.
    grid.setColCount(cols.ColumnCount() + CurrencyLeadCols);
    const int lastCol = grid.colCount() - 1;

    ClientDataSet& rows = model.rows();
    QVector<Field*> bound;
    // Ordinary columns follow the currency pairs. With four lead columns and two currencies, the
    // third visible column (k = 2) lands at 4 + 4 + 2 = 10.
    for (int k = 0; k < cols.VisibleColumnCount(); ++k) {
        TColObj* c = cols.VisibleColumn(k);
        c->GridColumn = CurrencyLeadCols + 2 * ncur + k;
        c->Field = rows.findField(c->Name);
        // A column the result has no field for is added as null, so that bound[k] still matches
        // visible column k.
        bound.append(c->Field);
    }
    // Read a second time now that the visible columns know their places in the grid; the first
    // reading came while they were detached.
    cols.LoadLayout(model.layoutKey(RegKeyPath()));

    // The header.
    setCell(grid, 0, 0, StyleHeader, QString());
    grid.mergeCells(0, 0, 1, CurrencyFixedRows);
    const QStringList lead{QStringLiteral("Тип"), QStringLiteral("Дата"), QStringLiteral("Номер")};
    for (int i = 0; i < lead.size(); ++i) {
        setCell(grid, i + 1, 0, StyleHeader, lead[i]);
        grid.mergeCells(i + 1, 0, 1, CurrencyFixedRows);
    }
    // Without currencies the merged title would span zero columns, so it is left out.
    if (ncur > 0) {
        setCell(grid, CurrencyLeadCols, 0, StyleHeader, QStringLiteral("Движение денежных средств"));
        grid.mergeCells(CurrencyLeadCols, 0, 2 * ncur, 1);
    }
    for (int k = 0; k < ncur; ++k) {
        // The currency's name spans its pair in the second header row; below it income stands on
        // the left and expense one column to the right.
        const int in = cols.CurrencyColIndex(cols.GetCurrency(k)->ID, true);
        setCell(grid, CurrencyLeadCols + 2 * k, 1, StyleHeader, cols.GetCurrency(k)->Name);
        grid.mergeCells(CurrencyLeadCols + 2 * k, 1, 2, 1);
        setCell(grid, in, 2, StyleHeader, QStringLiteral("Приход"));
        setCell(grid, in + 1, 2, StyleHeader, QStringLiteral("Расход"));
    }
    for (int k = 0; k < cols.VisibleColumnCount(); ++k) {
        const TColObj* c = cols.VisibleColumn(k);
        setCell(grid, c->GridColumn, 0, StyleHeader, c->Caption);
        grid.mergeCells(c->GridColumn, 0, 1, CurrencyFixedRows);
    }

    const QVector<AccCardLine> lines = model.lines();
    // Sized once: every growth of the grid resets its model.
    grid.setRowCount(CurrencyFixedRows + qMax<int>(1, lines.size()));
    // The header rows have entries too, so the grid row is the index: three header rows and ten
    // lines give 13 entries. An entry not filled below keeps id -1 and opens nothing.
    opers.fill(TAccCardOperDate{}, CurrencyFixedRows + lines.size());
    // The fields are looked up once for all lines. A result may lack some of them, so each pointer
    // is tested where it is used.
    Field* fVid = rows.findField(QStringLiteral("OperVid"));
    Field* fId = rows.findField(QStringLiteral("id_Oper"));
    Field* fMirr = rows.findField(QStringLiteral("is_Mirr"));
    Field* fIn = rows.findField(QStringLiteral("OperTypeIn"));
    Field* fCur = rows.findField(QStringLiteral("Id_Currency_Offer"));
    Field* fSum = rows.findField(QStringLiteral("OperSum_Offer"));
    Field* fDate = rows.findField(QStringLiteral("DateCreate"));
    Field* fNum = rows.findField(QStringLiteral("OperNum"));
    // Writes one amount or two per currency. A null text from amountOut means there is no second
    // amount, and the expense cell is then not written.
    auto byCurrency = [&](int row, const QString& caption, auto amountIn, auto amountOut) {
        setCell(grid, 1, row, StyleHeader, caption);
        grid.mergeCells(1, row, 3, 1);
        for (int k = 0; k < ncur; ++k) {
            const TCur_obj* c = cols.GetCurrency(k);
            const int in = CurrencyLeadCols + 2 * k;
            setCell(grid, in, row, StyleHeader, amountIn(*c));
            if (const QString out = amountOut(*c); !out.isNull())
                setCell(grid, in + 1, row, StyleHeader, out);
        }
    };
    int row = CurrencyFixedRows;
    for (const AccCardLine& line : lines) {
        switch (line.kind) {
        case AccCardLine::Kind::Opening:
            // The merge starts at column 1, so a span of lastCol reaches the right edge: with ten
            // columns lastCol is 9 and columns 1 to 9 are joined.
            setCell(grid, 1, row, StyleText,
                    AccCardModel::openingTitle(from, model.baseOpening(), model.baseCurrencyName()));
            grid.mergeCells(1, row, lastCol, 1);
            break;
        case AccCardLine::Kind::OpeningByCurrency:
            byCurrency(
                row, QStringLiteral("Входящее состояние повалютно"),
                [](const TCur_obj& c) { return AccCardModel::amountText(c.S1); },
                [](const TCur_obj&) { return QString(); });
            break;
        case AccCardLine::Kind::Turnover:
            byCurrency(
                row, QStringLiteral("Оборот"),
                [](const TCur_obj& c) { return AccCardModel::turnoverText(c.SumIN); },
                [](const TCur_obj& c) { return AccCardModel::turnoverText(c.SumOUT); });
            break;
        case AccCardLine::Kind::ClosingByCurrency:
            byCurrency(
                row, QStringLiteral("Исходящее состояние повалютно"),
                [](const TCur_obj& c) { return AccCardModel::amountText(c.S2); },
                [](const TCur_obj&) { return QString(); });
            break;
        case AccCardLine::Kind::Closing:
            setCell(grid, 1, row, StyleText,
                    AccCardModel::closingTitle(to, model.baseClosing(), model.baseCurrencyName()));
            grid.mergeCells(1, row, lastCol, 1);
            break;
        case AccCardLine::Kind::Operation: {
            // The field pointers read the current record, so the cursor must move before any of
            // them is used.
            rows.setRecNo(line.record);
            TAccCardOperDate& op = opers[row];
            op.id_Oper = fId ? fId->asInteger() : -1;
            op.OperVid = fVid ? static_cast<int>(fVid->asInteger()) : 0;
            op.is_Mirr = fMirr && fMirr->asBoolean();
            op.OperTypeIn = fIn && fIn->asBoolean();
            op.Id_Currency_Offer = fCur ? fCur->value() : Value();
            for (int c = 0; c <= 3; ++c)
                setCell(grid, c, row, StyleValue, QString());
            if (fDate && !fDate->isNull())
                setCell(grid, 2, row, StyleValue,
                        acccard::dateOf(fDate->value()).toString(QStringLiteral("dd.MM.yyyy")));
            if (fNum)
                setCell(grid, 3, row, StyleValue, fNum->asString());
            // The amount is shown without its sign, and the column tells the direction. With four
            // lead columns, an expense of -150 in the second currency (k = 1) shows as 150 in
            // column 4 + 2 + 1 = 7. A currency outside the result gets no amount.
            if (const int k = model.currencyIndex(op.Id_Currency_Offer); k >= 0 && fSum && !fSum->isNull()) {
                Currency sum = fSum->asCurrency();
                sum.units = std::abs(sum.units);
                setCell(grid, CurrencyLeadCols + 2 * k + (op.OperTypeIn ? 0 : 1), row, StyleValue,
                        AccCardModel::amountText(sum));
            }
            for (int k = 0; k < cols.VisibleColumnCount(); ++k) {
                const TColObj* c = cols.VisibleColumn(k);
                Field* f = bound[k];
                if (!f)
                    continue;
                const bool strong = c->Name.compare(QStringLiteral("TotalRez"), Qt::CaseInsensitive) == 0;
                if (isNumeric(f->dataType())) {
                    // A Null number leaves the cell unwritten, so that it is not taken for a zero
                    // amount.
                    if (!f->isNull())
                        setCell(grid, c->GridColumn, row, strong ? StyleStrong : StyleValue,
                                AccCardModel::amountText(f->asCurrency()));
                } else {
                    setCell(grid, c->GridColumn, row, StyleValue, f->asString());
                }
            }
            break;
        }
        }
        ++row;
    }
    // At least one row stays below the header even when there are no lines.
    grid.setRowCount(qMax(row, CurrencyFixedRows + 1));

    QVector<CardRun> runs;
    if (byNumber)
        runs = model.numberGroups(lines);
    // These groups are added whether or not grouping by number is on. Both kinds count in lines,
    // and each line took exactly one row, so adding the header rows gives the grid row.
    runs += model.rateDifferenceGroups(lines);
    for (const CardRun& run : runs) {
        // With three header rows, a run with first 2 and span 3 has its head in row 5; rows 6 and
        // 7 turn grey and the head keeps its colour.
        const int head = CurrencyFixedRows + run.first;
        grid.addRowGroup(head, run.span);
        for (int r = head + 1; r < head + run.span; ++r) {
            for (int c = 0; c <= lastCol; ++c)
                grid.setCellColor(c, r, QColor(0xEE, 0xEE, 0xEE));
        }
    }
    // Every fill starts with the groups closed, including those the user had opened before.
    grid.setAllGroupsExpanded(false);
    // The currency pairs change with the result and take their fit; the other columns keep a wider layout.
    fitColumns(grid, CurrencyCardFitRows, CurrencyLeadCols, CurrencyLeadCols + 2 * ncur - 1);
}

} // namespace acccard
