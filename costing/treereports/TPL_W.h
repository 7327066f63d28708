#pragma once

#include "costing/treereports/MonthRptWindow.h"

/// "Отгрузки по товарам": the shipments of each ware in its category, month by month.
class TPL_W : public MonthRptWindow {
    Q_OBJECT
public:
    explicit TPL_W(QWidget* parent = nullptr);

protected:
    QVector<FixedColumn> fixedColumns() const override;
    QStringList hiddenColumns() const override;
};

/// Opens the report for the business (-1: empty).
void ShowPL_W(const ravel::Value& business);
