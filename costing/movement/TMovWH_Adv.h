#pragma once

#include "costing/movement/MovAdvForm.h"

/// "Движение товаров и сырья по складу": the goods state and movement over chosen warehouses and warehouse
/// groups, narrowed to chosen wares and categories.
class TMovWH_Adv : public MovAdvForm {
    Q_OBJECT
public:
    explicit TMovWH_Adv(QWidget* parent = nullptr);
};

/// Checks right 6, opens a new several-warehouse window for the record and shows it.
void ShowMovWH_Adv(const TParamBlnc& params);
