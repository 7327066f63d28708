#pragma once

#include "costing/profit/PrfReportForm.h"

/// "Результат по товарам и группам": the result of a business by ware categories and wares.
class TWarePrfLoss : public PrfReportForm {
    Q_OBJECT
public:
    explicit TWarePrfLoss(QWidget* parent = nullptr);
};

void ShowWarePrfLoss(const ravel::Value& business);
