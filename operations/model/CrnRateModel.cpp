/*
 * Supplies the currencies of a business and the rate of one unit of each. open has to run before
 * side, which searches the opened list; pastedRate depends on neither.
 */
#include "operations/model/CrnRateModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

CrnRateModel::CrnRateModel(DataModule& session) {
    cdsCur.setProvider(session.rsCA, names::provider::dsCur2);
}

void CrnRateModel::open(const Value& business) {
    cdsCur.close();
    cdsCur.setParam(QStringLiteral("@FastAccess"), Value());
    cdsCur.setParam(QStringLiteral("@AvForPay"), Value(true));
    cdsCur.setParam(QStringLiteral("@id_Bsn"), business);
    cdsCur.open();
}

// A successful search also moves the list's current row to the currency found.
CrnRateSide CrnRateModel::side(const Value& id_Currency) {
    CrnRateSide s;
    if (id_Currency.isNull() || !cdsCur.locate(QStringLiteral("Id_Currency"), id_Currency))
        return s;
    s.found = true;
    s.shortName = cdsCur.fieldByName(QStringLiteral("ShortName"))->asString();
    if (cdsCur.fieldByName(QStringLiteral("Base"))->value().toBool()) {
        s.rate = 1;
        return s;
    }
    // The listed rate is for a number of units: 90 for 10 units gives 9 for one. A count of zero
    // or below is taken as 1, which avoids dividing by zero.
    const double units = cdsCur.fieldByName(QStringLiteral("Value"))->value().toDouble();
    s.rate = cdsCur.fieldByName(QStringLiteral("Rate"))->value().toDouble() / (units > 0 ? units : 1);
    s.editable = true;
    return s;
}

// On false the caller's rate keeps its value.
bool CrnRateModel::pastedRate(const QString& clipboard, double& rate) {
    double v = 0;
    if (NumberParser().readDouble(clipboard, &v) != NumberParser::Status::Number || v == 0)
        return false;
    rate = v;
    return true;
}
