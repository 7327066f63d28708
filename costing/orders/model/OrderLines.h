#pragma once

#include <QString>

namespace ravel {
class ClientDataSet;
}

// What an order's time and raw-material lines show beside their stored fields, computed as a row changes,
// and the narrowing of the raw-material page.
namespace orderlines {

/// The hours typed ("ValPlan2", "Val2") set the durations; the durations give the hours, their texts
/// ("ValPlanShown", "ValShown"), the sums at the hour price and the differences. Declared before the
/// first open.
void setUpTimeFields(ravel::ClientDataSet& times);
/// "FPP", "SummOper2", "Delta", "PriceAvg" and the semi-finished figures of a raw-material line.
void setUpWareFields(ravel::ClientDataSet& wares);

/// What the raw-material page shows: every line, the planned ones, the used ones.
enum class WareView { All, PlanOnly, FactOnly };
/// The filter text of a section's manufacture (0 or less: every section) and a view; empty shows all.
QString wareFilterText(qint64 manufact, WareView view);

} // namespace orderlines
