/*
 * Opens a stored rate difference, lists its changes and saves it together with its extra data and
 * budget lines. LoadOper does not test its parameters, so the caller has to ask mayOpen first.
 * CheckData, changeList and StoreOper then work on the header row that LoadOper opened.
 */
#include "operations/finance/model/CrnChModel.h"

#include "operations/finance/model/FinTexts.h"
#include "operations/finance/model/MoneyControls.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/model/OperTexts.h"

using namespace ravel;

CrnChModel::CrnChModel(DataModule& dm, OperExtDataModel* ext, OperBudgetLinesModel* budget)
    : MoneyOperModel(dm, ext, budget) {}

bool CrnChModel::mayOpen(const TOperParamz& params) {
    return params.id_Oper > 0 && !params.Correct && !params.IsCopy;
}

void CrnChModel::LoadOper(const TOperParamz& params) {
    m_params = params;
    // A stored operation has its missing fields marked from the start; with id -1 that waits for
    // CheckData.
    m_highlight = m_params.id_Oper != -1;
    openHeader(m_params.id_Oper, false);
    // Either child model may be null, and its part is then skipped.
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

// Refuses nothing: a missing sum or currency is merely marked through requiredMissing, which
// m_highlight switches on.
ModelCheck CrnChModel::CheckData() {
    m_highlight = true;
    cdsOperFin.checkBrowseMode();
    return ModelCheck::ok();
}

QStringList CrnChModel::changeList() {
    cdsOperFin.checkBrowseMode();
    namespace F = FinTexts;
    return changeLines({{"Correct", OperTexts::LblCorrect},
                        {"SrcName", OperTexts::LblAccount},
                        {"ReprName", OperTexts::ChgRepr},
                        {"BusinessName", OperTexts::LblBusiness},
                        {"PriceOper", OperTexts::LblSumm},
                        {"CurrencyOperName", OperTexts::ChgCurrency},
                        {"CurrencyInvName", OperTexts::ChgCurrencyInv},
                        {"FormalDistribName", OperTexts::ChgFormal},
                        {"FuncDistribName", OperTexts::ChgFunc},
                        {"Koeff", OperTexts::LblKoef, false},
                        {"OpComment", OperTexts::ChgComment, false}});
}

// An unmodified operation returns false without reaching storeHeader.
bool CrnChModel::StoreOper() {
    return IsModified() && storeHeader(true, true);
}

QSet<QString> CrnChModel::requiredMissing() const {
    QSet<QString> out;
    if (!m_highlight)
        return out;
    // A sum of zero counts as missing, the same as Null.
    if (value("PriceOper").isNull() || value("PriceOper").toDouble() == 0)
        out << MoneyControl::Sum;
    if (value("Id_CurrencyOper").isNull())
        out << MoneyControl::Currency;
    return out;
}
