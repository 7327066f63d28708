/*
 * Reads currencies for lists and single lookups over the session's connection; bind and filter
 * only prepare a list, and opening it is left to the caller.
 */
#include "catalogs/currencies/model/CurrencyListModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

void CurrencyListModel::bind(ClientDataSet& list) const {
    list.setProvider(m_session.rsCA, names::provider::dsCur2);
}

void CurrencyListModel::filter(ClientDataSet& list, const Value& fastAccess, const Value& avForPay,
                               const Value& business) {
    list.setParam(QStringLiteral("@FastAccess"), fastAccess);
    list.setParam(QStringLiteral("@AvForPay"), avForPay);
    list.setParam(QStringLiteral("@id_Bsn"), business);
}

double CurrencyListModel::unitRate(ClientDataSet& list) {
    if (list.fieldByName(QStringLiteral("Base"))->asBoolean())
        return 1;
    const qint64 units = list.fieldByName(QStringLiteral("Value"))->asInteger();
    // A row of 100 units at rate 25 gives 25 / 100 = 0.25 for one unit; a count of zero or less
    // gives 0 instead of a division by it.
    return units > 0 ? list.fieldByName(QStringLiteral("Rate"))->asFloat() / static_cast<double>(units) : 0;
}

bool CurrencyListModel::byId(const Value& id, Found& found) const {
    // The three Null slots after the id are read back after the call as name, short name and rate;
    // found stays untouched unless the answer is 1.
    QVector<Value> args{id, Value(), Value(), Value()};
    if (m_session.rsCA->call(names::method::CurByID, args).toInt() != 1)
        return false;
    found = {args[1].toString(), args[2].toString(), args[3].toDouble()};
    return true;
}
