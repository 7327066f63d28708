#include "costing/categories/CostCategoryOpeners.h"

#include "core/Openers.h"
#include "costing/categories/TCust_DDD.h"
#include "costing/categories/TCust_V2.h"

namespace {

// The first version's report and the second version's variant the main window opens.
constexpr qint64 MainFirstReport = 1;
constexpr qint64 MainSecondVariant = 3;

} // namespace

void RegisterCostCategoryOpeners() {
    Openers& o = Openers::get();
    o.markLinked(Subsystem::Costing);
    o.command(MainCommand::aCust_DDD).set([](QWidget*) { ShowCust_DDD(MainFirstReport); });
    o.command(MainCommand::aCust_V2).set([](QWidget*) { ShowCust_V2(MainSecondVariant); });
}
