#pragma once

#include "costing/treereports/MonthRptWindow.h"

/// "Отгрузки по контрагентам": the shipments of each counterparty in its group, month by month.
class TCA_W : public MonthRptWindow {
    Q_OBJECT
public:
    struct Actions {
        QAction* aBalance = nullptr; // "Взаиморасчеты"
    };
    explicit TCA_W(QWidget* parent = nullptr);
    const Actions& caActions() const { return m_caActions; }

protected:
    QVector<FixedColumn> fixedColumns() const override;
    QStringList hiddenColumns() const override;
    void cellLook(const ravel::TreeListNode* node, int col, bool selected,
                  ravel::TreeListCellLook& look) const override;
    void updateRecordCommands() override;

private:
    void showBalance();
    Actions m_caActions;
};

/// Opens the report for the business (-1: empty).
void ShowCA_W(const ravel::Value& business);
