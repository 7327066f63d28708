#pragma once

#include "platform/data/Value.h"

#include <QDate>
#include <QString>

class DataModule;
namespace ravel {
class ClientDataSet;
}

/// Whose movements a card lists: an account's (the account cards), a counterparty's (the settlements) or
/// those of the accounts and account groups listed for one business (the second extended card).
enum class CardOwnerKind { Account, Counterparty, AccountList };

/// What an extended card asks for: the listed accounts' and account groups' ids ("7,12", Null when none of
/// the kind) and the business (-1 when none).
struct CardAccountList {
    ravel::Value accList;
    ravel::Value groupList;
    ravel::Value business = ravel::Value(-1);
    bool isEmpty() const { return accList.isNull() && groupList.isNull(); }
};

/// Points the rows at an extended card's provider with the whole days of the period, the lists and the
/// business; not opened.
void CardPrepareListRows(ravel::ClientDataSet& rows, DataModule& session, const QString& provider,
                         const CardAccountList& list, const QDate& dateFrom, const QDate& dateTo);

/// Opens the business's currencies for paying.
void CardReadCurrencies(DataModule& session, const ravel::Value& business, ravel::ClientDataSet& currencies);

/// The parameter naming the owner: "@id_Acc" or "@id_ContrAgent".
QString CardOwnerParam(CardOwnerKind kind);

/// Points the rows at the provider with the owner, the session's user, the currency and the whole days of
/// the period; not opened.
void CardPrepareOwnerRows(ravel::ClientDataSet& rows, DataModule& session, const QString& provider,
                          CardOwnerKind kind, const ravel::Value& owner, const QDate& dateFrom,
                          const QDate& dateTo, const ravel::Value& id_Currency);

/// The owner's name and business ("Get_AccInfos" or "CA_CAGetProp" answers 1 with both); false for one
/// the user does not see.
bool CardOwnerInfo(DataModule& session, CardOwnerKind kind, qint64 id, QString* name, ravel::Value* business);

/// The user's only counterparty or account when he has exactly one: its id and name, and its business's
/// name when asked for.
bool CardSingleOwner(DataModule& session, CardOwnerKind kind, ravel::Value* id, QString* name,
                     QString* businessName = nullptr);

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
