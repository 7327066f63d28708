#pragma once

#include "accounts/CardWindow.h"
#include "accounts/model/ACardModel.h"

/// "Расчет с контрагентом", the first version: the server's rows of the settlements with one counterparty
/// over a period, the outgoing side with its cost and profit left of the balance and the incoming side
/// right of it, the server's text rows between them; a card window over ACardModel of a counterparty.
class TBalance : public CardWindow {
    Q_OBJECT
public:
    explicit TBalance(QWidget* parent = nullptr);
    ACardModel& model() { return sideModel(); }
};

/// Checks right 2002, opens a new window for the record's counterparty and period and loads it; an error
/// while it opens is shown and leaves no window.
void ShowBalance(const TParamBlnc& params);
