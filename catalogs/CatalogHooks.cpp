/*
 * Keeps each routine in a static local of its accessor, created empty on first use, so
 * registration does not depend on the initialisation order of other sources. The accessors return
 * references: the same call serves to set, test and invoke a routine.
 */
#include "catalogs/CatalogHooks.h"

CatalogHooks::SelectUnGroupFn& CatalogHooks::SelectUnGroup() {
    static SelectUnGroupFn fn;
    return fn;
}

CatalogHooks::ShowBusinessesFn& CatalogHooks::ShowBusinesses() {
    static ShowBusinessesFn fn;
    return fn;
}

CatalogHooks::ExportGridFn& CatalogHooks::ExportRxGridToExcel() {
    static ExportGridFn fn;
    return fn;
}

CatalogHooks::ReportFn& CatalogHooks::ShowAccCard_v2() {
    static ReportFn fn;
    return fn;
}

CatalogHooks::ReportFn& CatalogHooks::ShowAccCard_Adv() {
    static ReportFn fn;
    return fn;
}

CatalogHooks::ReportFn& CatalogHooks::ShowMovWH_Adv() {
    static ReportFn fn;
    return fn;
}

CatalogHooks::MovWHFn& CatalogHooks::ShowMovWH() {
    static MovWHFn fn;
    return fn;
}

// Every hook needs its line here; one left out would keep its routine, with whatever that
// captured, after the reset.
void CatalogHooks::clear() {
    SelectUnGroup() = nullptr;
    ShowBusinesses() = nullptr;
    ExportRxGridToExcel() = nullptr;
    ShowAccCard_v2() = nullptr;
    ShowAccCard_Adv() = nullptr;
    ShowMovWH_Adv() = nullptr;
    ShowMovWH() = nullptr;
}
