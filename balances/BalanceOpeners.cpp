/*
 * Fills the shared Openers table with the balance windows, so that other code can open them
 * through it. Menu commands get small wrappers with fixed arguments, direct openers are registered
 * as they are, and the subsystem is marked linked last.
 */
#include "balances/BalanceOpeners.h"

#include "balances/TBalanceArc.h"
#include "balances/TBalanceBsn.h"
#include "balances/TBalanceSel.h"
#include "balances/TBlnDetail.h"
#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/TDM.h"

void RegisterBalanceOpeners() {
    Openers& o = Openers::get();
    o.command(MainCommand::aBalanceBsn).set([](QWidget*) {
        ShowBalanceBsn(ravel::Value(), ravel::Value(), 0);
    });
    // Opens the same window as aBalanceBsn, told apart only by the third argument.
    o.command(MainCommand::aCAState).set([](QWidget*) {
        ShowBalanceBsn(ravel::Value(), ravel::Value(), -1);
    });
    o.command(MainCommand::aBalanceArc).set([](QWidget*) { ShowBalanceArc(); });
    o.command(MainCommand::aOperListPribil).set([](QWidget*) {
        DM->CheckRight(ravel::func::AccountsWarehouses, ravel::Value());
        TBlnDetailData d;
        InitBlnDetailData(d);
        // Set after InitBlnDetailData, which prepares the structure and could overwrite it.
        d.isUp = true;
        ShowBlnDetail(d);
    });
    o.ShowBalanceBsn.set(ShowBalanceBsn);
    o.ShowBlnDetail.set(ShowBlnDetail);
    o.ShowBlnDetail2ForCRep.set(ShowBlnDetail2ForCRep);
    o.SelectBalanceObjects.set(SelectBalanceObjects);
    o.markLinked(Subsystem::Balances);
}
