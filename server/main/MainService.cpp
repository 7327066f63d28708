#include "server/main/MainService.h"

#include "server/main/AccountFamily.h"
#include "server/main/AdminFamily.h"
#include "server/main/BankImportFamily.h"
#include "server/main/ArcFamily.h"
#include "server/main/ArcOperFamily.h"
#include "server/main/CatalogDetailFamily.h"
#include "server/main/CatalogObjectFamily.h"
#include "server/main/CounterpartyFamily.h"
#include "server/main/CurrencyCatalogFamily.h"
#include "server/main/CurrencyFamily.h"
#include "server/main/BsnCopyFamily.h"
#include "server/main/DChFamily.h"
#include "server/main/DdFamily.h"
#include "server/main/DocFamily.h"
#include "server/main/EmptyOperFamily.h"
#include "server/main/DictionaryFamily.h"
#include "server/main/LoginFamily.h"
#include "server/main/MeasureFamily.h"
#include "server/main/OpBuffFamily.h"
#include "server/main/OpListFamily.h"
#include "server/main/OpDataFamily.h"
#include "server/main/OpSaveFamily.h"
#include "server/main/OpCheckerFamily.h"
#include "server/main/OpStateFamily.h"
#include "server/main/ObjectGroupFamily.h"
#include "server/main/ReplicatorFamily.h"
#include "server/main/RezFamily.h"
#include "server/main/RightsFamily.h"
#include "server/main/SettleFamily.h"
#include "server/main/UnSelFamily.h"
#include "server/main/UserAdminFamily.h"
#include "server/main/WareCatalogFamily.h"
#include "server/main/WareFamily.h"
#include "server/main/WizardLineFamily.h"

namespace ravel::server {

void registerMainService(ServiceRegistry& reg) {
    LoginFamily::registerMain(reg);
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
    AccountFamily::registerIn(reg);
    SettleFamily::registerIn(reg);
}

} // namespace ravel::server
