/*
 * Reads a business's closings for a range of days and turns the current one into the moment a
 * second before or after it.
 */
#include "balances/model/BalanceArcModel.h"

#include "balances/model/BalanceMoment.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

BalanceArcModel::BalanceArcModel(DataModule& dm) {
    cdsRezGetList.setProvider(dm.rsCA, names::provider::dsRezGetList);
}

void BalanceArcModel::loadList(qint64 business, const QDate& from, const QDate& to) {
    m_business = business;
    cdsRezGetList.close();
    cdsRezGetList.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    cdsRezGetList.setParam(QStringLiteral("@id_business"), business);
    cdsRezGetList.setParam(QStringLiteral("@DateFrom"), Value(DateTime::fromQDate(from)));
    // The upper bound is the end of the day, so that closings made during the last day are within
    // the range.
    cdsRezGetList.setParam(QStringLiteral("@DateTo"), Value(DateTime::fromQDate(to).dayEnd()));
    cdsRezGetList.open();
}

Value BalanceArcModel::momentBeside(bool before) const {
    if (!hasRows())
        return Value();
    const Field* f = cdsRezGetList.findField(QStringLiteral("DateCreate"));
    // A closing at 18:00:00 gives 17:59:59 or 18:00:01; a dataset without the field gives Null.
    return f ? BalanceMoment::shifted(f->value(), before ? -1 : 1) : Value();
}
