/*
 * Turns the choices made in a card (owner, period, currency, lists) into parameters of client data
 * sets, and asks the server about owners through the session's connection. The CardPrepare
 * functions set the provider and parameters but leave opening the set to the caller, while the
 * CardRead functions open what they set up. Both kinds of rows request share the day helpers
 * below, so a period covers whole days whichever provider answers.
 */
#include "accounts/model/CardRequest.h"

#include "accounts/model/AccNames.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

// An invalid date becomes Null, so a period can be left open at either end.
Value CardDayStart(const QDate& d) {
    return d.isValid() ? Value(DateTime::fromDate(d.year(), d.month(), d.day())) : Value();
}

// The last millisecond of the day: a period from the 1st to the 3rd ends at 23:59:59.999 on the
// 3rd, so operations made during that day still fall inside.
Value CardDayEnd(const QDate& d) {
    return d.isValid() ? Value(DateTime::fromDate(d.year(), d.month(), d.day(), 23, 59, 59, 999)) : Value();
}

} // namespace

// Kinds other than Counterparty, AccountList included, get the account parameter.
QString CardOwnerParam(CardOwnerKind kind) {
    return kind == CardOwnerKind::Counterparty ? acc_names::pIdContrAgent : acc_names::pIdAcc;
}

void CardPrepareOwnerRows(ClientDataSet& rows, DataModule& session, const QString& provider,
                          CardOwnerKind kind, const Value& owner, const QDate& dateFrom, const QDate& dateTo,
                          const Value& id_Currency) {
    rows.setProvider(session.rsCA, provider);
    rows.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    rows.setParam(acc_names::pDateFrom, CardDayStart(dateFrom));
    rows.setParam(acc_names::pDateTo, CardDayEnd(dateTo));
    rows.setParam(CardOwnerParam(kind), owner);
    rows.setParam(acc_names::pIdUser, session.id_User);
    rows.setParam(acc_names::pIdCurrency, id_Currency);
}

void CardPrepareRows(ClientDataSet& rows, DataModule& session, const QString& provider, const Value& id_Acc,
                     const QDate& dateFrom, const QDate& dateTo, const Value& id_Currency) {
    CardPrepareOwnerRows(rows, session, provider, CardOwnerKind::Account, id_Acc, dateFrom, dateTo,
                         id_Currency);
}

// The outputs are written after the session has confirmed a single owner; on false the caller's
// values stay as they were.
bool CardSingleOwner(DataModule& session, CardOwnerKind kind, Value* id, QString* name,
                     QString* businessName) {
    Value n, found, bsnName, bsn;
    const bool one = kind == CardOwnerKind::Counterparty ? session.SingleCA(n, found, bsnName, bsn)
                                                         : session.SingleAcc(n, found, bsnName, bsn);
    if (!one)
        return false;
    *id = found;
    *name = n.toString();
    // The business's name is optional, so the pointer may be null, unlike the other two.
    if (businessName)
        *businessName = bsnName.toString();
    return true;
}

void CardPrepareListRows(ClientDataSet& rows, DataModule& session, const QString& provider,
                         const CardAccountList& list, const QDate& dateFrom, const QDate& dateTo) {
    rows.setProvider(session.rsCA, provider);
    rows.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    rows.setParam(acc_names::pDateFrom, CardDayStart(dateFrom));
    rows.setParam(acc_names::pDateTo, CardDayEnd(dateTo));
    rows.setParam(acc_names::pIdAccList, list.accList);
    rows.setParam(acc_names::pIdAccGroupList, list.groupList);
    // A Null business goes out as -1, the value a default CardAccountList holds for none.
    rows.setParam(acc_names::pIdBusiness, list.business.isNull() ? Value(-1) : list.business);
}

void CardReadCurrencies(DataModule& session, const Value& business, ClientDataSet& currencies) {
    currencies.setProvider(session.rsCA, names::provider::dsCur2);
    currencies.setParam(QStringLiteral("@FastAccess"), true);
    currencies.setParam(QStringLiteral("@AvForPay"), true);
    currencies.setParam(QStringLiteral("@id_Bsn"), business);
    currencies.open();
}

// Opens the currencies first; if the dictionary then fails to open, that set is already filled.
void CardReadBusiness(DataModule& session, const Value& business, ClientDataSet& currencies,
                      ClientDataSet& extData) {
    CardReadCurrencies(session, business, currencies);
    extData.setProvider(session.rsCA, names::provider::dsExtDataDict);
    extData.setParam(QStringLiteral("@id_business"), business);
    extData.open();
}

// Closes the target before replacing its parameters and data; the parameters come along so that
// they describe the rows now held.
void CardTakeCurrencies(ClientDataSet& into, ClientDataSet& read) {
    into.close();
    into.params() = read.params();
    into.setData(read.data());
}

bool CardOwnerInfo(DataModule& session, CardOwnerKind kind, qint64 id, QString* name, Value* business) {
    // Slot 0 carries the id in; the call puts the name into slot 1 and the business into slot 2.
    QVector<Value> args{Value(id), Value(), Value()};
    const QString method =
        kind == CardOwnerKind::Counterparty ? names::method::CA_CAGetProp : names::method::Get_AccInfos;
    // Answers other than 1 leave both outputs untouched.
    if (session.rsCA->call(method, args).toInt() != 1)
        return false;
    *name = args[1].toString();
    *business = args[2];
    return true;
}
