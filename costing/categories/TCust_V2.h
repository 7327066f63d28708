#pragma once

#include "costing/categories/CRepWindow.h"

/// The cost-category report, second version: compensations, costs, costs for the prime cost, plan and
/// its deviation per category, with the operations behind a category in the balance-detail window.
class TCust_V2 : public CRepWindow {
    Q_OBJECT
public:
    TCust_V2();

protected:
    bool editCategory(qint64 category, qint64 parent) override;
};

/// Opens a new window of the report variant; it is read on "Перечитать".
void ShowCust_V2(qint64 variant);
