/*
 * Binds CardWindow to the second listed-accounts kind; acccard::show opens it from the record.
 */
#include "accounts/TAccCard_adv_v2.h"

TAccCard_adv_v2::TAccCard_adv_v2(QWidget* parent) : CardWindow(cardkinds::AccountsCardV2, parent) {
    setUp();
}

void ShowAccCardAdvV2(const TParamBlnc& params) {
    acccard::show<TAccCard_adv_v2>(params);
}

#include "moc_TAccCard_adv_v2.cpp"
