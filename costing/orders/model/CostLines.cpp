/*
 * Derives the figures of single raw-material lines and sums an order's lines for the costing. Time
 * is selected by production line and mode, raw costs by manufacture, and semi-finished products
 * across the whole order. The raw sums skip semi-finished lines and semiLines takes only those, so
 * the two never overlap.
 */
#include "costing/orders/model/CostLines.h"

using namespace costnum;

RawLineFigures rawLineFigures(const CostRawLine& line) {
    RawLineFigures f;
    f.fpp = line.semi;
    // For example, 10 planned at 5 gives a plan sum of 50; with a fact sum of 45 for 9 units,
    // delta is 5 and priceAvg is 5.
    f.summOper2 = F(line.amountPlan) * F(line.pricePlan);
    f.delta = f.summOper2 - F(line.summ);
    f.priceAvg = F(line.amount) != 0.0 ? F(line.summ) / F(line.amount) : F(line.summ);
    if (line.semi) {
        f.pppPrice = F(line.summ);
        f.pppPricePlan = f.summOper2;
        f.kAmountPlan = F(line.amountPlan);
        f.kAmount = F(line.amount);
    }
    return f;
}

namespace costsum {

namespace {

bool timeOfMode(const CostTimeLine& t, qint64 line, int mode) {
    if (t.line != line)
        return false;
    if (mode == AllTimes)
        return true;
    // Kind 1 is mounting. The two special modes are negative so that they cannot be mistaken for a
    // kind, which starts at 0.
    if (mode == AllButMounting)
        return t.extId != 1;
    return t.extId == mode;
}

// No matching lines and lines that add up to exactly 0 both give none, so callers cannot tell them
// apart.
CostNum noneForZero(double sum) {
    return sum == 0.0 ? CostNum() : CostNum(sum);
}

CostNum timeSum(const QVector<CostTimeLine>& lines, qint64 line, int mode, CostNum CostTimeLine::*hours) {
    double sum = 0;
    for (const CostTimeLine& t : lines)
        if (timeOfMode(t, line, mode) && t.*hours)
            sum += *(t.*hours);
    return noneForZero(sum);
}

} // namespace

CostNum timeFact(const QVector<CostTimeLine>& lines, qint64 line, int mode) {
    return timeSum(lines, line, mode, &CostTimeLine::factHours);
}

CostNum timePlan(const QVector<CostTimeLine>& lines, qint64 line, int mode) {
    return timeSum(lines, line, mode, &CostTimeLine::planHours);
}

CostNum rawFact(const QVector<CostRawLine>& lines, qint64 manufact) {
    // Stops lines that carry no manufacture (0) from being summed as if they belonged to one.
    if (manufact == 0)
        return 0.0;
    double sum = 0;
    for (const CostRawLine& l : lines)
        if (l.manufact == manufact && !l.semi && l.summ)
            sum += *l.summ;
    return noneForZero(sum);
}

CostNum rawPlan(const QVector<CostRawLine>& lines, qint64 manufact) {
    if (manufact == 0)
        return 0.0;
    double sum = 0;
    for (const CostRawLine& l : lines)
        if (l.manufact == manufact && !l.semi)
            sum += rawLineFigures(l).summOper2;
    return noneForZero(sum);
}

double semiLines(const QVector<CostRawLine>& lines, SemiFigure figure) {
    double sum = 0;
    for (const CostRawLine& l : lines) {
        if (!l.semi)
            continue;
        const RawLineFigures f = rawLineFigures(l);
        switch (figure) {
        case SemiFigure::FactSum:
            sum += F(f.pppPrice);
            break;
        case SemiFigure::PlanSum:
            sum += F(f.pppPricePlan);
            break;
        case SemiFigure::PlanAmount:
            sum += F(f.kAmountPlan);
            break;
        case SemiFigure::FactAmount:
            sum += F(f.kAmount);
            break;
        }
    }
    return sum;
}

// Quantities are not added up: the first matching row wins, so the order of the rows matters.
CostNum ware2Qty(const QVector<CostOperRow>& rows, qint64 manufact, const QString& text) {
    for (const CostOperRow& r : rows)
        if (r.manufactExt == manufact && r.name.contains(text, Qt::CaseSensitive))
            return r.amountOper;
    return {};
}

} // namespace costsum
