/*
 * Sets up the shared report form for the ware kind, with its caption and names, and opens it for a
 * given business.
 */
#include "costing/profit/TWarePrfLoss.h"

#include "costing/profit/PrfShow.h"
#include "costing/profit/model/PrfTexts.h"

TWarePrfLoss::TWarePrfLoss(QWidget* parent)
    : PrfReportForm(PrfReportModel::Kind::Ware, prftext::WarePrfLossCaption, prftext::WarePrfLossName,
                    QStringLiteral("TWarePrfLoss"), parent) {}

void ShowWarePrfLoss(const ravel::Value& business) {
    showPrfWindow<TWarePrfLoss>(business);
}

#include "moc_TWarePrfLoss.cpp"
