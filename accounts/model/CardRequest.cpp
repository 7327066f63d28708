#include "accounts/model/CardRequest.h"

#include "accounts/model/AccNames.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

namespace {

Value CardDayStart(const QDate& d) {
    return d.isValid() ? Value(DateTime::fromDate(d.year(), d.month(), d.day())) : Value();
}

Value CardDayEnd(const QDate& d) {
    return d.isValid() ? Value(DateTime::fromDate(d.year(), d.month(), d.day(), 23, 59, 59, 999)) : Value();
}

} // namespace

void CardPrepareRows(ClientDataSet& rows, DataModule& session, const QString& provider, const Value& id_Acc,
                     const QDate& dateFrom, const QDate& dateTo, const Value& id_Currency) {
    rows.setProvider(session.rsCA, provider);
    rows.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    rows.setParam(acc_names::pDateFrom, CardDayStart(dateFrom));
    rows.setParam(acc_names::pDateTo, CardDayEnd(dateTo));
    rows.setParam(acc_names::pIdAcc, id_Acc);
    rows.setParam(acc_names::pIdUser, session.id_User);
    rows.setParam(acc_names::pIdCurrency, id_Currency);
}

void CardReadBusiness(DataModule& session, const Value& business, ClientDataSet& currencies,
                      ClientDataSet& extData) {
    currencies.setProvider(session.rsCA, names::provider::dsCur2);
    currencies.setParam(QStringLiteral("@FastAccess"), true);
    currencies.setParam(QStringLiteral("@AvForPay"), true);
    currencies.setParam(QStringLiteral("@id_Bsn"), business);
    currencies.open();
    extData.setProvider(session.rsCA, names::provider::dsExtDataDict);
    extData.setParam(QStringLiteral("@id_business"), business);
    extData.open();
}

void CardTakeCurrencies(ClientDataSet& into, ClientDataSet& read) {
    into.close();
    into.params() = read.params();
    into.setData(read.data());
}
