/*
 * Binds CardWindow to the second settlements kind; like the first, it opens through
 * balanceview::show.
 */
#include "accounts/TBalance_v2.h"

#include "accounts/BalanceView.h"

TBalance_v2::TBalance_v2(QWidget* parent) : CardWindow(cardkinds::SettlementsV2, parent) {
    setUp();
}

void ShowBalance_v2(const TParamBlnc& params) {
    balanceview::show<TBalance_v2>(params);
}

#include "moc_TBalance_v2.cpp"
