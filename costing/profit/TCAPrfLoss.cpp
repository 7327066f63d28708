/*
 * Fixes the shared profit report window to its counterparty kind, with that kind's caption and
 * names, and opens it for a business.
 */
#include "costing/profit/TCAPrfLoss.h"

#include "costing/profit/PrfShow.h"
#include "costing/profit/model/PrfTexts.h"

TCAPrfLoss::TCAPrfLoss(QWidget* parent)
    : PrfReportForm(PrfReportModel::Kind::Counterparty, prftext::CAPrfLossCaption, prftext::CAPrfLossName,
                    QStringLiteral("TCAPrfLoss"), parent) {}

void ShowCAPrfLoss(const ravel::Value& business) {
    showPrfWindow<TCAPrfLoss>(business);
}

#include "moc_TCAPrfLoss.cpp"
