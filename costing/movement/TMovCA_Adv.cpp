#include "costing/movement/TMovCA_Adv.h"

#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "costing/movement/model/MovTexts.h"

#include <memory>

TMovCA_Adv::TMovCA_Adv(QWidget* parent)
    : MovAdvForm(Objects::Counterparties, RegKeyPath() + QStringLiteral("\\MovCA_Adv"), parent) {
    setObjectName(QStringLiteral("MovCA_Adv"));
    setWindowTitle(movtext::MovCAAdvCaption);
}

void ShowMovCA_Adv(int, const TParamBlnc& params) {
    DM->CheckRight(ravel::func::AccountsWarehouses, ravel::Value());
    std::unique_ptr<TMovCA_Adv> w(new TMovCA_Adv);
    w->move(202, 70);
    w->SetParams(params);
    w->show();
    w.release();
}

#include "moc_TMovCA_Adv.cpp"
