#pragma once

#include "platform/data/Value.h"

#include <QDate>
#include <QString>

class DataModule;
namespace ravel {
class ClientDataSet;
}

/// Points the rows at the provider with the account, the session's user, the currency and the whole days
/// of the period; not opened.
void CardPrepareRows(ravel::ClientDataSet& rows, DataModule& session, const QString& provider,
                     const ravel::Value& id_Acc, const QDate& dateFrom, const QDate& dateTo,
                     const ravel::Value& id_Currency);

/// Opens the business's currencies for paying and its extra-data dictionary, each aside, so that a refused
/// read leaves what the card holds untouched.
void CardReadBusiness(DataModule& session, const ravel::Value& business, ravel::ClientDataSet& currencies,
                      ravel::ClientDataSet& extData);

/// Takes the currencies read aside into the card's own set.
void CardTakeCurrencies(ravel::ClientDataSet& into, ravel::ClientDataSet& read);
