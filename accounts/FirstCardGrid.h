#pragma once

#include "accounts/AccCardView.h"

#include <QString>
#include <QVector>
#include <span>

class ACardAdvModel;
class ACardModel;

/// The grids of the first versions, which show the server's rows as they come: the outgoing side left of
/// the balance and the incoming side right of it (the first card and the first settlements), or one row
/// per posting of the listed accounts (the first extended card).
namespace acccard {

/// A column of an operation row: the field, whether it is a sum, its style, and the sum whose presence it
/// waits for (nullptr: none).
struct SideCell {
    const char* field;
    bool sum;
    int style;
    const char* onlyWith;
};

/// A header cell: its place, text and span (columns × rows).
struct SideHeaderCell {
    int col;
    int row;
    const char* text;
    int width;
    int height;
};

/// What the two side grids differ in.
struct SideGrid {
    int cols;
    int fixedRows;
    std::span<const SideCell> cells; // columns 2 onwards
    std::span<const SideHeaderCell> header;
    int noteCol;     // a row whose text here or in "Тип" runs over several lines grows to it; -1: none
    bool tallLast;   // the last row a little taller
    bool greyFolded; // the folded rows of a group shaded
};

/// The first card's eleven columns and the first settlements' seventeen.
const SideGrid& accountSides();
const SideGrid& counterpartySides();

/// Lays the model's last result out under the layout's header: a text row across the grid, an operation
/// row by the layout's cells; the rate differences folded and, with byNumber, runs of one number. The
/// widths the user set (kept under widthsKey) survive; none is narrower than its widest figure. opers gets
/// each row's operation.
void fillSideCard(ravel::StringGrid& grid, const SideGrid& layout, ACardModel& model, bool byNumber,
                  const QString& widthsKey, QVector<TAccCardOperDate>& opers);

constexpr int PostingsCols = 9;
constexpr int PostingsFixedRows = 2;

/// Lays the first extended card's last result out: the number, the account, the sum in the accounting
/// currency, each side's sum and currency and the running total; text rows across the grid.
void fillPostingsCard(ravel::StringGrid& grid, ACardAdvModel& model, QVector<TAccCardOperDate>& opers);

} // namespace acccard
