/*
 * Connects the main window's tree report commands to the functions that show the report windows,
 * once the costing subsystem is marked as linked. The handlers ignore the widget they are given.
 */
#include "costing/treereports/TreeRptOpeners.h"

#include "core/Openers.h"
#include "costing/treereports/TCA_W.h"
#include "costing/treereports/TInv_Prft.h"
#include "costing/treereports/TPL_RR.h"
#include "costing/treereports/TPL_VSP.h"
#include "costing/treereports/TPL_W.h"
#include "costing/treereports/TWHAvg.h"

void RegisterTreeReportOpeners() {
    Openers& o = Openers::get();
    o.markLinked(Subsystem::Costing);
    // TreeRptModel::load takes both a null business, as here, and -1, as below, for none chosen.
    o.command(MainCommand::aInvPrft).set([](QWidget*) { ShowInvPrft(ravel::Value()); });
    o.command(MainCommand::aWHAvg).set([](QWidget*) { ShowWHAvg(); });
    o.command(MainCommand::aCA_W).set([](QWidget*) { ShowCA_W(ravel::Value(-1)); });
    o.command(MainCommand::aPL_W).set([](QWidget*) { ShowPL_W(ravel::Value(-1)); });
    o.command(MainCommand::aPL_VSP).set([](QWidget*) { ShowPL_VSP(); });
    o.command(MainCommand::aPL_RR).set([](QWidget*) { ShowPL_RR(); });
}
