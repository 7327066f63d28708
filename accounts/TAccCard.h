#pragma once

#include "accounts/CardWindow.h"
#include "accounts/model/ACardModel.h"

/// "Карточка счета", the first version: the server's rows of one account over a period, eleven columns
/// with the outgoing side left of the balance and the incoming side right of it, text rows between them;
/// a card window over ACardModel.
class TAccCard : public CardWindow {
    Q_OBJECT
public:
    explicit TAccCard(QWidget* parent = nullptr);
    ACardModel& model() { return sideModel(); }
};

/// Checks right 2001, opens a new card for the record's account and period and loads it.
void ShowAccCard(const TParamBlnc& params);
