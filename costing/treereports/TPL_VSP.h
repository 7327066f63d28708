#pragma once

#include "costing/treereports/MonthRptWindow.h"

/// "Расход вспомогательных материалов": the consumption of the auxiliary materials month by month, with
/// the average per tonne of finished product and the stock at a date.
class TPL_VSP : public MonthRptWindow {
    Q_OBJECT
public:
    explicit TPL_VSP(QWidget* parent = nullptr);

protected:
    QVector<FixedColumn> fixedColumns() const override;
    QStringList hiddenColumns() const override;
};

void ShowPL_VSP();
