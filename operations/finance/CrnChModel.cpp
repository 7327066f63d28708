/*
 * Loads one operation's header with its extra data and budget lines, lists the changed fields and
 * saves the header only when something was modified. LoadOper comes first, as it sets the
 * parameters and the highlight flag used later. CheckData never refuses: it switches the highlight
 * on, and requiredMissing then names the empty controls.
 */
#include "operations/finance/CrnChModel.h"

#include "operations/OperBudgetLinesModel.h"
#include "operations/OperExtDataModel.h"
#include "operations/finance/FinTexts.h"
#include "operations/finance/MoneyControls.h"

using namespace ravel;

CrnChModel::CrnChModel(OperExtDataModel* ext, OperBudgetLinesModel* budget) : MoneyOperModel(ext, budget) {}

bool CrnChModel::mayOpen(const TOperParamz& params) {
    // Only a stored operation opens: ids 0 and -1 are refused, and so are corrections and copies.
    return params.id_Oper > 0 && !params.Correct && !params.IsCopy;
}

void CrnChModel::LoadOper(const TOperParamz& params) {
    m_params = params;
    // With id -1 the empty fields stay unmarked until CheckData runs; with another id they are
    // marked at once.
    m_highlight = m_params.id_Oper != -1;
    openHeader(m_params.id_Oper, false);
    if (m_ext)
        m_ext->LoadExtDataVal(Value(m_params.id_Oper), Value());
    if (m_budget)
        m_budget->Load(m_params.id_Oper, businessId(), -1);
}

bool CrnChModel::onAccount() const {
    return !value("id_Acc").isNull();
}

QString CrnChModel::objectText() const {
    return text(onAccount() ? "SrcName" : "ContrAgentName");
}

ModelCheck CrnChModel::CheckData() {
    m_highlight = true;
    cdsOperFin.checkBrowseMode();
    return ModelCheck::ok();
}

QStringList CrnChModel::changeList() {
    cdsOperFin.checkBrowseMode();
    namespace F = FinTexts;
    return changeLines({{"Correct", F::ChgCorrect},
                        {"SrcName", F::ChgAccount},
                        {"ReprName", F::ChgRecipient},
                        {"BusinessName", F::ChgBusiness},
                        {"PriceOper", F::ChgSum},
                        {"CurrencyOperName", F::ChgCurrency},
                        {"CurrencyInvName", F::ChgInvCurrency},
                        {"FormalDistribName", F::ChgFormal},
                        {"FuncDistribName", F::ChgFunc},
                        {"Koeff", F::ChgKoeff, false},
                        {"OpComment", F::ChgComments, false}});
}

bool CrnChModel::StoreOper() {
    // False also means that nothing was modified: storeHeader is not called then.
    return IsModified() && storeHeader(true, true);
}

QSet<QString> CrnChModel::requiredMissing() const {
    QSet<QString> out;
    if (!m_highlight)
        return out;
    // A sum of 0 counts as missing, just like Null.
    if (value("PriceOper").isNull() || value("PriceOper").toDouble() == 0)
        out << MoneyControl::Sum;
    if (value("Id_CurrencyOper").isNull())
        out << MoneyControl::Currency;
    return out;
}
