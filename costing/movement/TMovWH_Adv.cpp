/*
 * Sets up the shared MovAdvForm for warehouses and opens it on a record, under the
 * AccountsWarehouses right, where TMovWH asks for WarehouseMovement.
 */
#include "costing/movement/TMovWH_Adv.h"

#include "common/Funcs.h"
#include "costing/movement/model/MovTexts.h"

TMovWH_Adv::TMovWH_Adv(QWidget* parent)
    : MovAdvForm(Objects::Warehouses, QStringLiteral("TMovWH_Adv"), parent) {
    setObjectName(QStringLiteral("MovWH_Adv"));
    setWindowTitle(movtext::MovWHAdvCaption);
}

void ShowMovWH_Adv(const TParamBlnc& params) {
    showMovWindow<TMovWH_Adv>(ravel::func::AccountsWarehouses, [&](TMovWH_Adv& w) { w.SetParams(params); });
}

#include "moc_TMovWH_Adv.cpp"
