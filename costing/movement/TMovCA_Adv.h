#pragma once

#include "costing/movement/MovAdvForm.h"

/// "Движение товаров и сырья по контрагентам": the goods movement over chosen counterparties and
/// counterparty groups, narrowed to chosen wares and categories.
class TMovCA_Adv : public MovAdvForm {
    Q_OBJECT
public:
    explicit TMovCA_Adv(QWidget* parent = nullptr);
};

/// Checks right 6, opens a new counterparty-list window for the record and shows it; the kind changes
/// nothing.
void ShowMovCA_Adv(int kind, const TParamBlnc& params);
