/*
 * Binds CardWindow to the listed accounts' kind and opens it through acccard::show.
 */
#include "accounts/TAccCard_Adv.h"

TAccCard_Adv::TAccCard_Adv(QWidget* parent) : CardWindow(cardkinds::AccountsCard, parent) {
    setUp();
}

void ShowAccCard_Adv(const TParamBlnc& params) {
    acccard::show<TAccCard_Adv>(params);
}

#include "moc_TAccCard_Adv.cpp"
