#pragma once

#include "accounts/CardWindow.h"
#include "accounts/model/AccCardModel.h"

/// "Расчет с контрагентом", the second version: the settlements with one counterparty in all currencies
/// at once, a pair of columns per currency, the opening and closing states and the columns the user chose
/// for the counterparty's business; a card window over AccCardModel of a counterparty.
class TBalance_v2 : public CardWindow {
    Q_OBJECT
public:
    explicit TBalance_v2(QWidget* parent = nullptr);
    AccCardModel& model() { return currencyModel(); }
};

/// Checks right 2002, opens a new window for the record's counterparty and period and loads it; an error
/// while it opens is shown and leaves no window.
void ShowBalance_v2(const TParamBlnc& params);
