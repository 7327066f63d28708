#include "budgets/model/BJDetModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

BJDetModel::BJDetModel(DataModule& session) {
    m_rows.setProvider(session.rsCA, names::provider::dsBJDet);
    m_orderCosts.setProvider(session.rsCA, names::provider::dsInvCalc);
}

void BJDetModel::openCell(const BJDetRequest& request) {
    m_rows.close();
    m_rows.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    m_rows.setParam(QStringLiteral("@id_BJ_Obj"), request.budget);
    m_rows.setParam(QStringLiteral("@id_Acc"), request.acc);
    m_rows.setParam(QStringLiteral("@id_ContrAgent"), request.ca);
    m_rows.setParam(QStringLiteral("@id_BJ_Item"), request.item);
    m_rows.setParam(QStringLiteral("@id_Oper"), request.oper);
    m_rows.setParam(QStringLiteral("@DateRep"), request.dateRep);
    m_rows.open();
}

void BJDetModel::openOrderCosts(const QString& orderNumber, int mode) {
    m_orderCosts.close();
    m_orderCosts.setParam(QStringLiteral("@OPComment"), Value(orderNumber));
    m_orderCosts.setParam(QStringLiteral("@OrdN"), Value());
    m_orderCosts.setParam(QStringLiteral("@id_Manufact"), Value());
    m_orderCosts.setParam(QStringLiteral("@OperTypeIn"), Value());
    m_orderCosts.setParam(QStringLiteral("@Mode"), Value(mode));
    m_orderCosts.open();
    for (int i = 0; i < m_orderCosts.fieldCount(); ++i)
        if (Field* f = m_orderCosts.field(i); f->dataType() == FieldType::Float)
            f->setDisplayFormat(QStringLiteral("0.00"));
}
