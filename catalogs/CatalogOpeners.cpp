#include "catalogs/CatalogOpeners.h"

#include "catalogs/uFormApi_Admin.h"
#include "catalogs/uFormApi_Catalogs.h"
#include "catalogs/uFormApi_Crn.h"
#include "catalogs/uFormApi_Obj.h"
#include "core/Openers.h"

void RegisterCatalogOpeners() {
    RegisterCatalogCommands();
    RegisterAdminCommands();
    RegisterCurrencyCommands();
    RegisterObjectCommands();
    Openers::get().markLinked(Subsystem::Catalogs);
}
