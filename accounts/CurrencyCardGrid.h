#pragma once

#include "accounts/AccCardView.h"

#include <QDate>
#include <QVector>

class AccCardModel;
class TGridDate;

/// The grid of the cards that lay amounts out by currency (the second account card and the second
/// settlements): the node column, "Тип", "Дата", "Номер", a pair of columns per currency, then the shown
/// ordinary columns of the column model.
namespace acccard {

constexpr int CurrencyLeadCols = 4; // column 0 and "Тип", "Дата", "Номер"
constexpr int CurrencyFixedRows = 3;

/// Lays the model's last result out: the header, the opening lines, one row per operation, the turnover
/// and closing lines before the first rate difference, the rate differences folded per run and, with
/// byNumber, runs of one number folded too. The column layout is read from the model's key first. Nothing
/// is asked; without a result the grid keeps what it shows. opers gets each row's operation.
void fillCurrencyCard(ravel::StringGrid& grid, TGridDate& cols, AccCardModel& model, const QDate& from,
                      const QDate& to, bool byNumber, QVector<TAccCardOperDate>& opers);

} // namespace acccard
