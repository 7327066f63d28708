/*
 * Fetches the operations behind a budget figure through two server providers, each feeding a
 * dataset of its own. The constructor binds both datasets to the session's connection; either open
 * call then reopens its dataset with a full set of parameters and leaves the other one as it was.
 * The open calls return nothing, so callers read the result from the datasets.
 */
#include "budgets/model/BJDetModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/DataSetOpening.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

BJDetModel::BJDetModel(DataModule& session) {
    m_rows.setProvider(session.rsCA, names::provider::dsBJDet);
    m_orderCosts.setProvider(session.rsCA, names::provider::dsInvCalc);
}

void BJDetModel::openCell(const BJDetRequest& request) {
    reopenWith(m_rows, {{QStringLiteral("@RETURN_VALUE"), Value()},
                        {QStringLiteral("@id_BJ_Obj"), request.budget},
                        {QStringLiteral("@id_Acc"), request.acc},
                        {QStringLiteral("@id_ContrAgent"), request.ca},
                        {QStringLiteral("@id_BJ_Item"), request.item},
                        {QStringLiteral("@id_Oper"), request.oper},
                        {QStringLiteral("@DateRep"), request.dateRep}});
}

void BJDetModel::openOrderCosts(const QString& orderNumber, int mode) {
    reopenWith(m_orderCosts, {{QStringLiteral("@OPComment"), Value(orderNumber)},
                              {QStringLiteral("@OrdN"), Value()},
                              {QStringLiteral("@id_Manufact"), Value()},
                              {QStringLiteral("@OperTypeIn"), Value()},
                              {QStringLiteral("@Mode"), Value(mode)}});
    // The format is set on the fields of the opened result, so this loop has to follow the
    // reopening; only Float fields get it.
    for (int i = 0; i < m_orderCosts.fieldCount(); ++i)
        if (Field* f = m_orderCosts.field(i); f->dataType() == FieldType::Float)
            f->setDisplayFormat(DisplayFormat::MoneyShape);
}
