/*
 * Connects three commands of the main window to the windows they open; it has to run before those
 * commands are used. The handlers work out their arguments when invoked, so "today" is the day of
 * the click.
 */
#include "costing/invreports/InvRepOpeners.h"

#include "common/Names.h"
#include "core/Openers.h"
#include "costing/invreports/TInvDict.h"
#include "costing/invreports/TInvRep.h"
#include "costing/invreports/TInvRepList.h"

#include <QDate>

void RegisterInvRepOpeners() {
    Openers& o = Openers::get();
    o.markLinked(Subsystem::Costing);
    // Every order of the last 30 days.
    o.command(MainCommand::aInvRepList).set([](QWidget*) {
        const QDate today = QDate::currentDate();
        ShowInvRepList(-1, today.addDays(-30), today);
    });
    o.command(MainCommand::aInvRep).set([](QWidget*) { ShowInvRep(); });
    o.command(MainCommand::aInvDict).set([](QWidget*) { ShowInvDict(ravel::names::id::CostingBusiness); });
}
