/*
 * Assembles the main server object by handing one registry to the families in turn, so that each
 * can add its own entries. The function holds no logic of its own: what a client can call, and
 * with which access, is decided inside the families. The calls run unconditionally and one after
 * another. A new family needs both its include above and its call below; with the include alone
 * the program still builds, but nothing of that family reaches the registry from here.
 */
#include "server/main/MainService.h"

#include "server/main/archive/ArcFamily.h"
#include "server/main/archive/ArcOperFamily.h"
#include "server/main/archive/BalanceFamily.h"
#include "server/main/archive/BankImportFamily.h"
#include "server/main/archive/DChFamily.h"
#include "server/main/archive/OpListFamily.h"
#include "server/main/archive/RezFamily.h"
#include "server/main/autoposting/ApFamily.h"
#include "server/main/autoposting/ApnListFamily.h"
#include "server/main/autoposting/ApnRunFamily.h"
#include "server/main/autoposting/CnstItemFamily.h"
#include "server/main/autoposting/DoFilterFamily.h"
#include "server/main/budgets/BudgetFamily.h"
#include "server/main/catalogs/AccountFamily.h"
#include "server/main/catalogs/BsnCopyFamily.h"
#include "server/main/catalogs/CatalogDetailFamily.h"
#include "server/main/catalogs/CatalogObjectFamily.h"
#include "server/main/catalogs/CounterpartyFamily.h"
#include "server/main/catalogs/CurrencyCatalogFamily.h"
#include "server/main/catalogs/CurrencyFamily.h"
#include "server/main/catalogs/DictionaryFamily.h"
#include "server/main/catalogs/MeasureFamily.h"
#include "server/main/catalogs/ObjectGroupFamily.h"
#include "server/main/catalogs/ReplicatorFamily.h"
#include "server/main/catalogs/UnSelFamily.h"
#include "server/main/catalogs/WareCatalogFamily.h"
#include "server/main/catalogs/WareFamily.h"
#include "server/main/costing/CostCatFamily.h"
#include "server/main/costing/InvFamily.h"
#include "server/main/costing/InvRepFamily.h"
#include "server/main/costing/MovFamily.h"
#include "server/main/costing/PrfFamily.h"
#include "server/main/costing/TreeRptFamily.h"
#include "server/main/documents/DdFamily.h"
#include "server/main/documents/DocFamily.h"
#include "server/main/documents/DocListFamily.h"
#include "server/main/documents/InvoiceFamily.h"
#include "server/main/documents/ServiceDocFamily.h"
#include "server/main/documents/WarehouseOrderFamily.h"
#include "server/main/operations/EmptyOperFamily.h"
#include "server/main/operations/OpBuffFamily.h"
#include "server/main/operations/OpCheckerFamily.h"
#include "server/main/operations/OpDataFamily.h"
#include "server/main/operations/OpSaveFamily.h"
#include "server/main/operations/OpStateFamily.h"
#include "server/main/operations/SettleFamily.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/operations/WizardLineFamily.h"
#include "server/main/rights/AdminFamily.h"
#include "server/main/rights/LoginFamily.h"
#include "server/main/rights/RightsFamily.h"
#include "server/main/rights/UserAdminFamily.h"

namespace ravel::server {

// The registry belongs to the caller and is filled in place. No exception is caught here, so one
// thrown by a family ends the function with the earlier families already registered and the later
// ones not.
void registerMainService(ServiceRegistry& reg) {
    // Login differs from the rest in two ways. It has a separate registerFilter for the filter
    // object, so the main object has to name registerMain. It also takes WareStockRule::judgeHeld,
    // which is passed on without being called here; this line is what ties the login code to the
    // stock rule.
    LoginFamily::registerMain(reg, WareStockRule::judgeHeld);
    RightsFamily::registerIn(reg);
    AdminFamily::registerIn(reg);
    UserAdminFamily::registerIn(reg);
    ReplicatorFamily::registerIn(reg);
    DictionaryFamily::registerIn(reg);
    CatalogObjectFamily::registerIn(reg);
    CounterpartyFamily::registerIn(reg);
    CurrencyFamily::registerIn(reg);
    CurrencyCatalogFamily::registerIn(reg);
    DdFamily::registerIn(reg);
    BsnCopyFamily::registerIn(reg);
    WareFamily::registerIn(reg);
    ObjectGroupFamily::registerIn(reg);
    CatalogDetailFamily::registerIn(reg);
    MeasureFamily::registerIn(reg);
    WareCatalogFamily::registerIn(reg);
    UnSelFamily::registerIn(reg);
    DocFamily::registerIn(reg);
    DocListFamily::registerIn(reg);
    WarehouseOrderFamily::registerIn(reg);
    InvoiceFamily::registerIn(reg);
    ServiceDocFamily::registerIn(reg);
    // An example of what one such call brings: two providers, "dsBuffList" and "dsOPBuff", and the
    // four "OP_Buff..." methods, each method with its argument counts and access.
    OpBuffFamily::registerIn(reg);
    OpSaveFamily::registerIn(reg);
    OpDataFamily::registerIn(reg);
    WizardLineFamily::registerIn(reg);
    OpStateFamily::registerIn(reg);
    OpCheckerFamily::registerIn(reg);
    ArcFamily::registerIn(reg);
    RezFamily::registerIn(reg);
    ArcOperFamily::registerIn(reg);
    DChFamily::registerIn(reg);
    OpListFamily::registerIn(reg);
    EmptyOperFamily::registerIn(reg);
    BankImportFamily::registerIn(reg);
    InvFamily::registerIn(reg);
    MovFamily::registerIn(reg);
    InvRepFamily::registerIn(reg);
    PrfFamily::registerIn(reg);
    TreeRptFamily::registerIn(reg);
    AccountFamily::registerIn(reg);
    BalanceFamily::registerIn(reg);
    SettleFamily::registerIn(reg);
    BudgetFamily::registerIn(reg);
    ApFamily::registerIn(reg);
    CnstItemFamily::registerIn(reg);
    ApnListFamily::registerIn(reg);
    ApnRunFamily::registerIn(reg);
    DoFilterFamily::registerIn(reg);
    CostCatFamily::registerIn(reg);
}

} // namespace ravel::server
