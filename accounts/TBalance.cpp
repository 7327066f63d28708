/*
 * Binds CardWindow to the settlements kind and opens it through balanceview::show, unlike the
 * account cards.
 */
#include "accounts/TBalance.h"

#include "accounts/BalanceView.h"

TBalance::TBalance(QWidget* parent) : CardWindow(cardkinds::Settlements, parent) {
    setUp();
}

void ShowBalance(const TParamBlnc& params) {
    balanceview::show<TBalance>(params);
}

#include "moc_TBalance.cpp"
