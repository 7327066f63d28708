#pragma once

#include "accounts/CardWindow.h"
#include "accounts/model/AccCardModel.h"

/// "Карточка счета": the movements of one account over a period, a pair of columns per currency, the
/// opening and closing states and the columns the user chose; a card window over AccCardModel.
class TAccCard_v2 : public CardWindow {
    Q_OBJECT
public:
    explicit TAccCard_v2(QWidget* parent = nullptr);
    AccCardModel& model() { return currencyModel(); }
};

/// Checks right 2001, opens a new card for the record's account and period and loads it.
void ShowAccCard_v2(const TParamBlnc& params);
