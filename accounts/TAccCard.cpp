/*
 * Binds CardWindow to the account card kind and opens it through acccard::show.
 */
#include "accounts/TAccCard.h"

TAccCard::TAccCard(QWidget* parent) : CardWindow(cardkinds::AccountCard, parent) {
    setUp();
}

void ShowAccCard(const TParamBlnc& params) {
    acccard::show<TAccCard>(params);
}

#include "moc_TAccCard.cpp"
