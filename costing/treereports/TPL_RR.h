#pragma once

#include "costing/treereports/MonthRptWindow.h"

/// "Расход расходных материалов": the consumption of the consumable materials month by month, with the
/// monthly average, the stock at a date and what is missing to last a month.
class TPL_RR : public MonthRptWindow {
    Q_OBJECT
public:
    explicit TPL_RR(QWidget* parent = nullptr);

protected:
    QVector<FixedColumn> fixedColumns() const override;
    QStringList hiddenColumns() const override;
    void addMiddleBands() override;
};

void ShowPL_RR();
