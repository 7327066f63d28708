/*
 * Fills the shared Openers registry with the functions that open the account cards and settlements
 * windows, and binds three main window commands to the same kind of opener, so callers can go
 * through the registry instead of including each window's header.
 */
#include "accounts/AccountOpeners.h"

#include "accounts/TAccCard.h"
#include "accounts/TAccCard_Adv.h"
#include "accounts/TAccCard_adv_v2.h"
#include "accounts/TAccCard_v2.h"
#include "accounts/TBalance.h"
#include "accounts/TBalance_v2.h"
#include "core/Openers.h"
#include "core/model/TParamBlnc.h"

void RegisterAccountOpeners() {
    Openers& openers = Openers::get();
    openers.ShowBalance.set(ShowBalance);
    openers.ShowBalance_v2.set(ShowBalance_v2);
    openers.ShowAccCard.set(ShowAccCard);
    openers.ShowAccCard_v2.set(ShowAccCard_v2);
    openers.ShowAccCard_Adv.set(ShowAccCard_Adv);
    // The menu opens each window empty, over its own default period: the user chooses what to see there.
    openers.command(MainCommand::aBalance_v2).set([](QWidget*) { ShowBalance_v2(TParamBlnc{}); });
    openers.command(MainCommand::aAccCard_v2).set([](QWidget*) { ShowAccCard_v2(TParamBlnc{}); });
    openers.command(MainCommand::aAccCardAdvV2).set([](QWidget*) { ShowAccCardAdvV2(TParamBlnc{}); });
    // Marked last, once the openers and commands above are set.
    openers.markLinked(Subsystem::Accounts);
}
