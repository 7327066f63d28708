/*
 * Requests the last shipments of a business for a user and period, and builds the settlement
 * request for one of the rows. The period covers whole days, from the start of the first to the
 * end of the last.
 */
#include "costing/profit/model/LastBayModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "costing/profit/model/PrfTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

LastBayModel::LastBayModel(DataModule& dm) : m_user(dm.id_User) {
    m_rows.setProvider(dm.rsCA, names::provider::dsCAByDateLastBay);
    m_rows.afterOpen = [](ClientDataSet& ds) {
        if (Field* f = ds.findField(prffield::LastDate))
            f->setDisplayFormat(DisplayFormat::DateShape);
    };
}

void LastBayModel::load(const Value& business, const QDate& from, const QDate& to) {
    // Closing comes before the Null check, so a Null business leaves the dataset closed instead of
    // showing the previous business's rows.
    m_rows.close();
    m_rows.setParam(QStringLiteral("@id_User"), m_user);
    m_rows.setParam(QStringLiteral("@id_business"), business);
    m_rows.setParam(QStringLiteral("@DateFrom"), Value(DateTime::fromQDate(from).dayStart()));
    m_rows.setParam(QStringLiteral("@DateTo"), Value(DateTime::fromQDate(to).dayEnd()));
    if (!business.isNull())
        m_rows.open();
}

TParamBlnc LastBayModel::balanceParams(const Value& counterparty, const Value& lastDate) {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = counterparty;
    // Both bounds take the same value, which narrows the settlements to the shipment's date.
    p.DateFrom = lastDate;
    p.DateTo = lastDate;
    return p;
}
