/*
 * Registers how the reference window and both organisation selectors are opened, so callers reach
 * them through Openers without including them.
 */
#include "documents/orgs/DocOrgOpeners.h"

#include "core/Openers.h"
#include "documents/orgs/TDocDict.h"
#include "documents/orgs/TSelectorDocOrg.h"
#include "documents/orgs/TSelectorDocOrgBank.h"

void RegisterDocOrgOpeners() {
    Openers& o = Openers::get();
    o.command(MainCommand::aDocDict).set([](QWidget*) { ShowDocDict(); });
    o.SelectDocOrg.set(SelectDocOrg);
    o.SelectDocOrgBank.set(SelectDocOrgBank);
}
