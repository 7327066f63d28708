#pragma once

#include "costing/profit/PrfReportForm.h"

/// "Результат по контрагентам": the result of a business by counterparty groups and counterparties.
class TCAPrfLoss : public PrfReportForm {
    Q_OBJECT
public:
    explicit TCAPrfLoss(QWidget* parent = nullptr);
};

void ShowCAPrfLoss(const ravel::Value& business);
