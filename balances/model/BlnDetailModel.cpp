#include "balances/model/BlnDetailModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/DisplayFormat.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

BlnDetailModel::BlnDetailModel(DataModule& dm) {
    cdsBlnDet2.setProvider(dm.rsCA, names::provider::dsBlnDet2);
    cdsArcLite_v2.setProvider(dm.rsCA, names::provider::dsBalDet);
    cdsCRepDet.setProvider(dm.rsCA, names::provider::dsCRep);
}

bool BlnDetailModel::hasBusiness(const Value& business) {
    return !business.isNull() && business.toInt() > 0;
}

bool BlnDetailModel::loadCategory(const TBlnDetailData& r, const Value& asOf) {
    if (!hasBusiness(r.id_business))
        return false;
    cdsBlnDet2.close();
    cdsBlnDet2.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    cdsBlnDet2.setParam(QStringLiteral("@id_business"), r.id_business);
    cdsBlnDet2.setParam(QStringLiteral("@Date"), asOf);
    cdsBlnDet2.setParam(QStringLiteral("@isRawZ"), r.isRawZ);
    cdsBlnDet2.setParam(QStringLiteral("@isNotRawZ"), r.isNotRawZ);
    cdsBlnDet2.setParam(QStringLiteral("@isCRN"), r.isCRN);
    cdsBlnDet2.setParam(QStringLiteral("@isUp"), r.isUp);
    cdsBlnDet2.setParam(QStringLiteral("@isDown"), r.isDown);
    cdsBlnDet2.setParam(QStringLiteral("@isInFromManuf"), r.isInFromManuf);
    cdsBlnDet2.setParam(QStringLiteral("@id_Manufact"), r.id_Manufact);
    cdsBlnDet2.open();
    return true;
}

bool BlnDetailModel::loadArticle(const TBlnDetailData& r, const Value& asOf, const Value& from) {
    if (!hasBusiness(r.id_business))
        return false;
    cdsArcLite_v2.close();
    cdsArcLite_v2.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    cdsArcLite_v2.setParam(QStringLiteral("@id_business"), r.id_business);
    cdsArcLite_v2.setParam(QStringLiteral("@Date"), asOf);
    // No start: every operation up to the moment, not the period after the last closing.
    cdsArcLite_v2.setParam(QStringLiteral("@DateFrom"),
                           from.isNull() ? Value(DateTime{DateTime::MinMs}) : from);
    cdsArcLite_v2.setParam(QStringLiteral("@OrdNum"), r.OrdNum);
    cdsArcLite_v2.setParam(QStringLiteral("@id_Acc"), r.id_Acc);
    cdsArcLite_v2.setParam(QStringLiteral("@id_Manufact"), r.id_Manufact);
    cdsArcLite_v2.setParam(QStringLiteral("@id_WareHouse"), Value());
    cdsArcLite_v2.setParam(QStringLiteral("@id_CA"), r.id_ContrAgent);
    cdsArcLite_v2.open();
    return true;
}

void BlnDetailModel::loadCostReport(const TBlnDetailData& r) {
    cdsCRepDet.close();
    cdsCRepDet.setParam(QStringLiteral("@DateFrom"), r.DateFrom);
    cdsCRepDet.setParam(QStringLiteral("@DateTo"), r.DateTo);
    cdsCRepDet.setParam(QStringLiteral("@id_Rep"), r.id_Rep);
    cdsCRepDet.setParam(QStringLiteral("@id_X"), r.id_X);
    cdsCRepDet.setParam(QStringLiteral("@V"), Value(2));
    cdsCRepDet.open();
}

QString BlnDetailModel::totalText(const ClientDataSet& ds) {
    double total = 0;
    const int f = ds.fieldIndex(QStringLiteral("WorkSum"));
    if (ds.active() && f >= 0)
        for (int r = 0; r < ds.visibleRowCount(); ++r)
            total += ds.valueAt(r, f).toDouble();
    return DisplayFormat::formatFloat(total, QStringLiteral("#0.00"));
}
