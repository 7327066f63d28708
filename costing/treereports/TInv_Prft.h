#pragma once

#include "costing/treereports/TreeRptWindow.h"

/// "Рентабельность по отгрузкам и заказам": by ware category and ware, the shipments' quantity, cost and
/// profit by the warehouse and by the production orders, their profitability and difference.
class TInv_Prft : public TreeRptWindow {
    Q_OBJECT
public:
    explicit TInv_Prft(QWidget* parent = nullptr);
    /// Shows each pair of columns exactly when its settings item is checked.
    void ApplyColumnSettings();

    /// "Детализация": the operations behind the current ware, without the choice of kinds.
    void showDetail();

protected:
    void buildColumns() override;
    void updateRecordCommands() override;
    void settingsChanged() override { ApplyColumnSettings(); }
    void cellLook(const ravel::TreeListNode* node, int col, bool selected,
                  ravel::TreeListCellLook& look) const override;

private:
    QAction* aDetail = nullptr;
};

/// Opens the report for the business (Null: empty, no business chosen).
void ShowInvPrft(const ravel::Value& business);
