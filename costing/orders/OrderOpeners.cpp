/*
 * Hooks the order list command and the costing window into the shared openers, through which other
 * windows reach them.
 */
#include "costing/orders/OrderOpeners.h"

#include "core/Openers.h"
#include "costing/orders/TInvList.h"
#include "costing/orders/TInvMain.h"

void RegisterOrderOpeners() {
    Openers& o = Openers::get();
    o.markLinked(Subsystem::Costing);
    o.command(MainCommand::aInvList).set([](QWidget*) { ShowInvList(); });
    o.ShowInvMain.set(ShowInvMain);
}
