/*
 * Guards the export of the material norms: without an open materials data set it shows an error
 * and writes nothing. CheckExcel() runs before the wait cursor appears.
 */
#include "costing/invreports/MaterialNormsExport.h"

#include "core/export/ExcelExport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

void ShowMaterialNorms(const MaterialNormsInput& in, QWidget* parent) {
    if (!in.materials || !in.materials->active()) {
        ravel::DialogService::error(TxtRecalculateFirst, QString(), parent);
        return;
    }
    ravel::CheckExcel();
    ravel::WaitCursor wait;
    MaterialNormsToExcel(in);
}
