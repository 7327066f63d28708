/*
 * Turns an order's time, raw-material and operation lines into a fact and a preliminary costing
 * held in TInvObj, and lays each out as table rows. Sections are addressed by index: 0 plates, 1
 * printing, 2 lamination, 3 cutting. The fact path fills hours, quantities and raw costs first,
 * then the statistical costs that depend on them, then chains the model; refreshPlateCosts
 * supplies the plate figure that factRows shows. The preliminary path fills the model from the
 * plan lines, and planUnitCost and preliminaryRows read it, keeping plate-making out of the
 * product's unit cost.
 */
#include "costing/orders/model/CostCalc.h"

#include <cmath>

using namespace costnum;
using costsum::SemiFigure;

namespace costcalc {

namespace {

// Time kinds of a section's hours.
constexpr int WorkKind = 0;
constexpr int MountingKind = 1;
// Hours of this kind go to tuneTime, while mounting hours go to mountTime, which the fact costing
// fills for the plates alone.
constexpr int MakeReadyKind = 2;

// The sums answer none when they find nothing; here that becomes 0, and a negative figure loses
// its sign, so fact hours and quantities are never none or below 0.
double absF(const CostNum& v) {
    return std::fabs(F(v));
}

void setFactHours(TLineObj& s, const QVector<CostTimeLine>& times) {
    s.workTime = absF(costsum::timeFact(times, s.lineId, WorkKind));
    s.tuneTime = absF(costsum::timeFact(times, s.lineId, MakeReadyKind));
}

} // namespace

FactHeader computeFact(TInvObj& fact, const QVector<CostTimeLine>& times, const QVector<CostRawLine>& raws,
                       const QVector<CostOperRow>& opers, const FactTariffs& tariffs) {
    // Quantities must come first: the printing expense depends on printing's raw cost and the
    // staples and tapes on cutting's output, both set here.
    const FactHeader h = computeFactQuantities(fact, times, raws, opers);
    applyFactTariffs(fact, tariffs);
    return h;
}

FactHeader computeFactQuantities(TInvObj& fact, const QVector<CostTimeLine>& times,
                                 const QVector<CostRawLine>& raws, const QVector<CostOperRow>& opers) {
    TLineObj& plates = fact.sections[0];
    TLineObj& printing = fact.sections[1];
    TLineObj& lamination = fact.sections[2];
    TLineObj& cutting = fact.sections[3];
    setFactHours(plates, times);
    plates.mountTime = absF(costsum::timeFact(times, plates.lineId, MountingKind));
    printing.outQty = absF(costsum::ware2Qty(opers, printing.mnId, PrintedWord));
    setFactHours(printing, times);
    // Lamination's input is the printed film received under its own manufacture, so the word is
    // the one used for printing's output but the id differs.
    lamination.semiQty = absF(costsum::ware2Qty(opers, lamination.mnId, PrintedWord));
    lamination.outQty = absF(costsum::ware2Qty(opers, lamination.mnId, LaminatedWord));
    setFactHours(lamination, times);
    cutting.semiQty = absF(costsum::ware2Qty(opers, cutting.mnId, LaminatedWord));
    cutting.outQty = 0.0;
    // The first finished-product row decides and later ones are ignored. Without such a row the
    // output stays 0, and so do the header's amount2 and the staples and tapes cost.
    for (const CostOperRow& r : opers)
        if (r.goods == FinishedProductRow) {
            cutting.outQty = std::fabs(r.amountOper);
            break;
        }
    setFactHours(cutting, times);
    // Plates take no cost from the raw lines here; refreshPlateCosts brings in their semi-finished
    // lines as statCost.
    plates.rawCost = 0.0;
    for (int i = 1; i < TInvObj::SectionCount; ++i) {
        TLineObj& s = fact.sections[static_cast<size_t>(i)];
        double raw = 0;
        // A section can draw on two manufactures, and ids of 0 or below are skipped. With fact
        // sums of 300 for mnId and 50 for mnId2, rawCost is 350.
        for (qint64 mn : {s.mnId, s.mnId2})
            if (mn > 0)
                raw += F(costsum::rawFact(raws, mn));
        s.rawCost = raw;
    }
    FactHeader h;
    h.amount2 = F(cutting.outQty);
    h.inv1 = costsum::semiLines(raws, SemiFigure::PlanSum);
    h.klisheAmount = costsum::semiLines(raws, SemiFigure::PlanAmount);
    h.inv2 = costsum::semiLines(raws, SemiFigure::FactSum);
    h.klisheAmount2 = costsum::semiLines(raws, SemiFigure::FactAmount);
    return h;
}

void applyFactTariffs(TInvObj& fact, const FactTariffs& tariffs) {
    TLineObj& printing = fact.sections[1];
    TLineObj& cutting = fact.sections[3];
    // The printing expense is charged whole, not per unit, and only when printing used raw
    // material.
    printing.statCost = F(printing.rawCost) > 0 ? F(tariffs.printExpense) : 0.0;
    // Both tariffs are per unit of output: staples 0.02 and tapes 0.03 over 1000 units give 50. A
    // missing tariff counts as 0.
    cutting.statCost = (F(tariffs.staples) + F(tariffs.tapes)) * F(cutting.outQty);
    // The chain runs last so that it works on the statistical costs just set.
    fact.chain(false);
}

void refreshPlateCosts(TInvObj& fact, const QVector<CostRawLine>& raws) {
    fact.sections[0].statCost = costsum::semiLines(raws, SemiFigure::FactSum);
}

void computePreliminary(TInvObj& plan, const std::array<SectionLine, TInvObj::SectionCount>& lines,
                        const QVector<CostTimeLine>& times, const QVector<CostRawLine>& raws) {
    for (int i = 0; i < TInvObj::SectionCount; ++i) {
        TLineObj& s = plan.sections[static_cast<size_t>(i)];
        const SectionLine& line = lines[static_cast<size_t>(i)];
        s.hourPrice = line.hourPrice;
        // Without a production line the hours keep the value they had; only the hour price is
        // written.
        if (line.line) {
            const auto id = static_cast<qint64>(*line.line);
            // Plates keep mounting apart in mountTime, so it is left out of their work time and
            // not counted in both. The other sections have no separate mounting figure here and
            // take every kind.
            s.workTime = costsum::timePlan(times, id, i == 0 ? costsum::AllButMounting : costsum::AllTimes);
            if (i == 0)
                s.mountTime = costsum::timePlan(times, id, MountingKind);
        }
        // A quantity of 1 lets semiPrice carry the whole plan sum of the section's materials
        // instead of a price per kilogram.
        s.semiQty = 1.0;
        switch (i) {
        case 0:
            s.semiPrice = costsum::semiLines(raws, SemiFigure::PlanSum);
            break;
        case 1:
            // Ordinary raw lines booked to the plates' manufacture are charged to printing. Plates
            // themselves take the semi-finished lines, which rawPlan skips, so no line counts
            // twice.
            s.semiPrice =
                F(costsum::rawPlan(raws, s.mnId)) + F(costsum::rawPlan(raws, plan.sections[0].mnId));
            break;
        default:
            s.semiPrice = costsum::rawPlan(raws, s.mnId);
        }
    }
}

// Plate work and plate materials are taken off the total before dividing, and the markup is added
// per unit afterwards. With a total of 1200, plate work 100, plate materials 100, quantity 500 and
// markup 0.5, the answer is 1000 / 500 + 0.5 = 2.5.
CostNum planUnitCost(const TInvObj& plan, const CostNum& amount1) {
    if (!amount1 || *amount1 == 0.0)
        return {};
    const TLineObj& plates = plan.sections[0];
    const double total = (plan.totalCost() - F(plates.workCost())) - plates.rawTotal();
    return total / *amount1 + plan.markup;
}

namespace {

// A row with each section's value of one figure and a total.
template <typename Figure>
GridRow sectionsRow(const TInvObj& inv, const QString& label, int kind, Figure figure, CostNum total) {
    GridRow r{label, kind, {}};
    for (int i = 0; i < TInvObj::SectionCount; ++i)
        r.cells[static_cast<size_t>(i)] = figure(inv.sections[static_cast<size_t>(i)]);
    // The total takes the last cell, right after the sections; callers pass an empty one where a
    // sum has no meaning, as for prices.
    r.cells[TInvObj::SectionCount] = total;
    return r;
}

} // namespace

// The order of the rows matters, because two of them are patched by index at the end.
QVector<GridRow> factRows(const TInvObj& f) {
    using S = const TLineObj&;
    QVector<GridRow> rows{
        sectionsRow(f, QStringLiteral("кол-во п/фабриката"), 1, [](S s) { return s.semiQty; }, {}),
        sectionsRow(f, QStringLiteral("ст-ть 1 кг п/фабриката"), 2, [](S s) { return s.semiPrice; }, {}),
        sectionsRow(f, QStringLiteral("Ст-ть п/фабриката"), 11, [](S s) { return s.semiCost(); }, {}),
        sectionsRow(
            f, QStringLiteral("Ст-ть сырья и материалов"), 3, [](S s) { return s.rawCost; }, f.rawCost()),
        sectionsRow(
            f, QStringLiteral("Ст-ть среднестат. затрат"), 4, [](S s) { return s.statCost; }, f.statCost()),
        sectionsRow(
            f, QStringLiteral("Суммарные затраты на сырье и материалы"), 5,
            [](S s) { return CostNum(s.rawSum()); }, f.rawSum()),
        sectionsRow(f, QStringLiteral("Итого стоимость сырьевых затрат"), 12,
                    [](S s) { return CostNum(s.rawTotal()); }, {}),
        sectionsRow(
            f, QStringLiteral("Время факт вып-я заказа (часов)"), 6, [](S s) { return s.workTime; },
            f.workTime()),
        sectionsRow(
            f, QStringLiteral("Время приладки (часов)"), 7, [](S s) { return s.tuneTime; }, f.tuneTime()),
        sectionsRow(
            f, QStringLiteral("Время монтажа клише (часов)"), 8, [](S s) { return s.mountTime; },
            f.mountTime()),
        sectionsRow(
            f, QStringLiteral("Итого время выполнения заказа (часов)"), 13,
            [](S s) { return CostNum(s.hours()); }, f.hours()),
        sectionsRow(f, QStringLiteral("Стоимость часа работы"), 9, [](S s) { return s.hourPrice; }, {}),
        sectionsRow(
            f, QStringLiteral("Стоимость работ"), 14, [](S s) { return s.workCost(); }, f.workCost()),
        sectionsRow(
            f, QStringLiteral("Итого стоимость выполнения заказа"), 15,
            [](S s) { return CostNum(s.totalCost()); }, f.totalCost()),
        sectionsRow(f, QStringLiteral("Количество готовой продукции (полуфабриката)"), 10,
                    [](S s) { return s.outQty; }, {}),
        sectionsRow(f, QStringLiteral("Себестоимость единицы готовой продукции (полуфабриката)"), 16,
                    [](S s) { return s.unitCost(); }, {}),
    };
    // The plate-making section's raw materials are its semi-finished products, shown as its raw cost.
    rows[3].cells[0] = f.sections[0].statCost;
    // The plates' statCost has just been shown in the raw-material row, so its own cell is emptied
    // to avoid showing the amount twice.
    rows[4].cells[0].reset();
    return rows;
}

QVector<GridRow> preliminaryRows(const TInvObj& p, const CostNum& amount1) {
    using S = const TLineObj&;
    const TLineObj& plates = p.sections[0];
    // The same total as in planUnitCost; the two must change together, or the order's cost and the
    // unit cost in one table would disagree.
    const double total = (p.totalCost() - F(plates.workCost())) - plates.rawTotal();
    const auto none = [](S) { return CostNum(); };
    GridRow plateCost{QStringLiteral("Себестоимость клише"), 17, {}};
    // Plate cost stands in its own row, in the plates' column with no total. Missing hours or a
    // missing hour price make the work part 0, leaving the materials.
    plateCost.cells[0] = F(mul(plates.workTime, plates.hourPrice)) + plates.rawTotal();
    return {
        sectionsRow(
            p, QStringLiteral("Ст-ть сырья и материалов"), 3, [](S s) { return s.semiCost(); }, p.semiCost()),
        sectionsRow(
            p, QStringLiteral("Ст-ть среднестат. затрат"), 4, [](S s) { return s.statCost; }, p.statCost()),
        sectionsRow(
            p, QStringLiteral("Итого стоимость сырьевых затрат"), 12,
            [](S s) { return CostNum(s.rawTotal()); }, p.rawTotal() - plates.rawTotal()),
        sectionsRow(p, QStringLiteral("Время работы участка (часов)"), 6, [](S s) { return s.workTime; }, {}),
        sectionsRow(p, QStringLiteral("Время монтажа клише (часов)"), 8, [](S s) { return s.mountTime; }, {}),
        sectionsRow(p, QStringLiteral("Стоимость часа работы"), 9, [](S s) { return s.hourPrice; }, {}),
        sectionsRow(
            p, QStringLiteral("Стоимость работ"), 14, [](S s) { return s.workCost(); },
            p.workCost() - F(plates.workCost())),
        sectionsRow(p, QStringLiteral("Итого стоимость выполнения заказа"), 15, none, total),
        sectionsRow(p, QStringLiteral("Итого стоимость единицы продукции"), 16, none,
                    planUnitCost(p, amount1)),
        plateCost,
    };
}

} // namespace costcalc
