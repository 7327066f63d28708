#include "costing/movement/TMovWH_Adv.h"

#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "costing/movement/model/MovTexts.h"

#include <memory>

TMovWH_Adv::TMovWH_Adv(QWidget* parent)
    : MovAdvForm(Objects::Warehouses, RegKeyPath() + QStringLiteral("\\TMovWH_Adv"), parent) {
    setObjectName(QStringLiteral("MovWH_Adv"));
    setWindowTitle(movtext::MovWHAdvCaption);
}

void ShowMovWH_Adv(const TParamBlnc& params) {
    DM->CheckRight(ravel::func::AccountsWarehouses, ravel::Value());
    std::unique_ptr<TMovWH_Adv> w(new TMovWH_Adv);
    w->SetParams(params);
    w->show();
    w.release();
}

#include "moc_TMovWH_Adv.cpp"
