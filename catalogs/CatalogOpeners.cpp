/*
 * Runs the registration of each catalog group and then reports the subsystem as linked. The mark
 * comes last, so an exception in a registration leaves the catalogs unmarked.
 */
#include "catalogs/CatalogOpeners.h"

#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/currencies/uFormApi_Crn.h"
#include "catalogs/dictionaries/uFormApi_Dict.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "catalogs/places/uFormApi_Catalogs.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "core/Openers.h"

void RegisterCatalogOpeners() {
    RegisterCatalogCommands();
    RegisterWareCommands();
    RegisterDictCommands();
    RegisterAdminCommands();
    RegisterCurrencyCommands();
    RegisterObjectCommands();
    Openers::get().markLinked(Subsystem::Catalogs);
}
