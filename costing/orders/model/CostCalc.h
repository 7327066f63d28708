#pragma once

#include "costing/orders/model/CostLines.h"
#include "costing/orders/model/TInvObj.h"

#include <array>

// The fact and the preliminary costing of an order over its lines, and the tables that show them.

/// The tariffs the fact costing reads: the printing expense, staples and tapes per unit of product.
struct FactTariffs {
    CostNum printExpense;
    CostNum staples;
    CostNum tapes;
};

/// What the fact costing writes into the order record besides the model.
struct FactHeader {
    double amount2 = 0;       // finished product made
    double inv1 = 0;          // semi-finished products, plan sum
    double klisheAmount = 0;  // semi-finished products, plan quantity
    double inv2 = 0;          // semi-finished products, fact sum
    double klisheAmount2 = 0; // semi-finished products, fact quantity
};

/// A section's production line and hour price as "INV_LinesPrice" answers them (line none: no line).
struct SectionLine {
    CostNum line;
    CostNum hourPrice;
};

namespace costcalc {

/// The words of the operation rows the sections make: printed and laminated film.
inline const QString PrintedWord = QStringLiteral("печат");
inline const QString LaminatedWord = QStringLiteral("ламинир");
/// The operation row of the finished product.
inline constexpr qint64 FinishedProductRow = -1;

/// The fact costing: hours from the fact time lines, quantities from the operations, raw costs from the fact
/// raw lines, statistical costs from the tariffs. Chains the model (no copy) and answers the header figures.
FactHeader computeFact(TInvObj& fact, const QVector<CostTimeLine>& times, const QVector<CostRawLine>& raws,
                       const QVector<CostOperRow>& opers, const FactTariffs& tariffs);
/// The fact costing's part before the tariffs: hours, quantities and raw costs into the model, so that a
/// tariff that cannot be read leaves them computed.
FactHeader computeFactQuantities(TInvObj& fact, const QVector<CostTimeLine>& times,
                                 const QVector<CostRawLine>& raws, const QVector<CostOperRow>& opers);
/// The rest of it: the statistical costs from the tariffs, then the chain.
void applyFactTariffs(TInvObj& fact, const FactTariffs& tariffs);
/// Before the fact table is shown: the plate-making section's costs are the fact sum of the semi-finished
/// product lines.
void refreshPlateCosts(TInvObj& fact, const QVector<CostRawLine>& raws);
/// The preliminary costing from the plan lines with each section's line and hour price; statistical costs,
/// make-ready, raw costs and output stay as they are (none for a fresh model).
void computePreliminary(TInvObj& plan, const std::array<SectionLine, TInvObj::SectionCount>& lines,
                        const QVector<CostTimeLine>& times, const QVector<CostRawLine>& raws);
/// The planned cost price of a unit: the sections but the plate-making one over the plan quantity, plus the
/// markup; none without a plan quantity.
CostNum planUnitCost(const TInvObj& plan, const CostNum& amount1);

/// One row of a costing table: its label and kind, the four sections' cells and the total ("ИТОГО");
/// an empty cell is none.
struct GridRow {
    QString label;
    int kind = 0;
    std::array<CostNum, TInvObj::SectionCount + 1> cells;
};
QVector<GridRow> factRows(const TInvObj& fact);
QVector<GridRow> preliminaryRows(const TInvObj& plan, const CostNum& amount1);

} // namespace costcalc
