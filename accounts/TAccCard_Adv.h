#pragma once

#include "accounts/CardWindow.h"
#include "accounts/model/ACardAdvModel.h"

/// "Движение по счетам": the movements of the listed accounts and account groups of one business over a
/// period in one grid, the account named on each row, text rows among them; a card window over
/// ACardAdvModel.
class TAccCard_Adv : public CardWindow {
    Q_OBJECT
public:
    explicit TAccCard_Adv(QWidget* parent = nullptr);
    ACardAdvModel& model() { return postingsModel(); }
};

/// Checks right 2001, opens a new extended card and loads the record's business and objects.
void ShowAccCard_Adv(const TParamBlnc& params);
