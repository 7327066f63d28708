#include "costing/profit/ProfitOpeners.h"

#include "core/Openers.h"
#include "costing/profit/TCAByDateLastBay.h"
#include "costing/profit/TCAPrfLoss.h"
#include "costing/profit/TCAPrfLoss_Det.h"
#include "costing/profit/TWarePrfLoss.h"

void RegisterProfitOpeners() {
    Openers& o = Openers::get();
    o.markLinked(Subsystem::Costing);
    // From the menu the reports open without a business: nothing is read until one is chosen.
    o.command(MainCommand::aCAPrfLoss).set([](QWidget*) { ShowCAPrfLoss(ravel::Value()); });
    o.command(MainCommand::aWarePrfLoss).set([](QWidget*) { ShowWarePrfLoss(ravel::Value()); });
    o.command(MainCommand::aCAByDateLastBay).set([](QWidget*) { ShowCAByDateLastBay(ravel::Value()); });
    o.ShowCAPrfLossDet.set([](const QString& caption, const TPL_DetailData& data, bool skipKinds) {
        ShowCAPrfLossDet(caption, data, skipKinds);
    });
}
