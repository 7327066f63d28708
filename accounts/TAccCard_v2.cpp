/*
 * Binds CardWindow to the second account card kind, opened through acccard::show.
 */
#include "accounts/TAccCard_v2.h"

TAccCard_v2::TAccCard_v2(QWidget* parent) : CardWindow(cardkinds::AccountCardV2, parent) {
    setUp();
}

void ShowAccCard_v2(const TParamBlnc& params) {
    acccard::show<TAccCard_v2>(params);
}

#include "moc_TAccCard_v2.cpp"
