/*
 * Sets up the shared MovAdvForm for counterparties and opens it; the window is moved to 202, 70
 * before it takes the record and is shown.
 */
#include "costing/movement/TMovCA_Adv.h"

#include "common/Funcs.h"
#include "costing/movement/model/MovTexts.h"

TMovCA_Adv::TMovCA_Adv(QWidget* parent)
    : MovAdvForm(Objects::Counterparties, QStringLiteral("MovCA_Adv"), parent) {
    setObjectName(QStringLiteral("MovCA_Adv"));
    setWindowTitle(movtext::MovCAAdvCaption);
}

void ShowMovCA_Adv(int, const TParamBlnc& params) {
    showMovWindow<TMovCA_Adv>(ravel::func::AccountsWarehouses, [&](TMovCA_Adv& w) {
        w.move(202, 70);
        w.SetParams(params);
    });
}

#include "moc_TMovCA_Adv.cpp"
