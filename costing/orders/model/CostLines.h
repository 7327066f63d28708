#pragma once

#include "costing/orders/model/CostNum.h"

#include <QString>
#include <QVector>

// An order's lines as the costing reads them, and the sums it takes over them.

/// A time line: the production line, the kind of time (0 work, 1 mounting of plates, 2 make-ready) and the
/// plan and fact hours.
struct CostTimeLine {
    qint64 line = 0;
    qint64 extId = 0;
    CostNum planHours;
    CostNum factHours;
};

/// A raw-material line: the section's manufacture, whether it is a semi-finished product ("ФПП"), the plan
/// quantity and price, the fact quantity and sum.
struct CostRawLine {
    qint64 manufact = 0;
    bool semi = false;
    CostNum amountPlan;
    CostNum pricePlan;
    CostNum amount;
    CostNum summ;
};

/// What a raw-material line shows beside its stored fields; missing fields count 0. The four semi-finished
/// figures are none on other lines.
struct RawLineFigures {
    bool fpp = false;
    double summOper2 = 0; // plan sum
    double delta = 0;     // plan sum less fact sum
    double priceAvg = 0;  // fact sum per unit, the sum itself without a quantity
    CostNum pppPrice;
    CostNum pppPricePlan;
    CostNum kAmountPlan;
    CostNum kAmount;
};
RawLineFigures rawLineFigures(const CostRawLine& line);

/// A row of the order's operations: a ware received by a manufacture, or (ware -1) the finished product.
struct CostOperRow {
    qint64 goods = 0;
    qint64 manufactExt = 0;
    double amountOper = 0;
    QString name;
};

namespace costsum {

/// Time modes: every kind, every kind but mounting; any other value keeps that kind.
inline constexpr int AllTimes = -1;
inline constexpr int AllButMounting = -2;

/// Fact or plan hours of a production line's time lines of a mode; none instead of 0.
CostNum timeFact(const QVector<CostTimeLine>& lines, qint64 line, int mode);
CostNum timePlan(const QVector<CostTimeLine>& lines, qint64 line, int mode);
/// Fact or plan sums of a manufacture's raw lines that are not semi-finished; none instead of 0, and 0 for
/// no manufacture.
CostNum rawFact(const QVector<CostRawLine>& lines, qint64 manufact);
CostNum rawPlan(const QVector<CostRawLine>& lines, qint64 manufact);

/// The semi-finished products' figures, summed over their lines (0 without any).
enum class SemiFigure { FactSum, PlanSum, PlanAmount, FactAmount };
double semiLines(const QVector<CostRawLine>& lines, SemiFigure figure);

/// The quantity of the first operation row of the manufacture whose ware name contains text (letter case
/// counts); none when there is none.
CostNum ware2Qty(const QVector<CostOperRow>& rows, qint64 manufact, const QString& text);

} // namespace costsum
