#pragma once

#include "accounts/CardWindow.h"
#include "accounts/model/AccCardModel.h"

/// "Расширенное движение по счетам": the movements of the listed accounts and account groups of one
/// business laid out by currency like the second account card, with the standard columns the user can hide
/// and reorder; a card window over AccCardModel over the listed accounts.
class TAccCard_adv_v2 : public CardWindow {
    Q_OBJECT
public:
    explicit TAccCard_adv_v2(QWidget* parent = nullptr);
    AccCardModel& model() { return currencyModel(); }
};

/// Checks right 2001, opens a new second extended card for the record's business, objects and period and
/// loads it.
void ShowAccCardAdvV2(const TParamBlnc& params);
