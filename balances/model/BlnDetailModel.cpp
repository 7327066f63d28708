/*
 * Reads the operations behind balance and cost figures into three datasets, one for each kind of
 * detail. Each load reopens its own dataset with parameters taken from the record, so the three
 * results stand side by side, and totalText can sum whichever is passed to it. The category and
 * article loads first ask hasBusiness; the cost report load has no such condition.
 */
#include "balances/model/BlnDetailModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/DataSetOpening.h"
#include "platform/data/DisplayFormat.h"
#include "platform/net/ServerConnection.h"

using namespace ravel;

BlnDetailModel::BlnDetailModel(DataModule& dm) {
    cdsBlnDet2.setProvider(dm.rsCA, names::provider::dsBlnDet2);
    cdsArcLite_v2.setProvider(dm.rsCA, names::provider::dsBalDet);
    cdsCRepDet.setProvider(dm.rsCA, names::provider::dsCRep);
}

// Null, 0 and negative ids name no business.
bool BlnDetailModel::hasBusiness(const Value& business) {
    return !business.isNull() && business.toInt() > 0;
}

bool BlnDetailModel::loadCategory(const TBlnDetailData& r, const Value& asOf) {
    // On false the dataset is not touched, so the rows of an earlier load stay in it and the
    // caller has to look at the result.
    if (!hasBusiness(r.id_business))
        return false;
    reopenWith(cdsBlnDet2, OpenParams{{QStringLiteral("@RETURN_VALUE"), Value()},
                                      {QStringLiteral("@id_business"), r.id_business},
                                      {QStringLiteral("@Date"), asOf}} +
                               blnCategoryParams(r));
    return true;
}

bool BlnDetailModel::loadArticle(const TBlnDetailData& r, const Value& asOf, const Value& from) {
    if (!hasBusiness(r.id_business))
        return false;
    reopenWith(cdsArcLite_v2,
               {{QStringLiteral("@RETURN_VALUE"), Value()},
                {QStringLiteral("@id_business"), r.id_business},
                {QStringLiteral("@Date"), asOf},
                // No start: every operation up to the moment, not the period after the last closing.
                {QStringLiteral("@DateFrom"), from.isNull() ? Value(DateTime{DateTime::MinMs}) : from},
                {QStringLiteral("@OrdNum"), r.OrdNum},
                {QStringLiteral("@id_Acc"), r.id_Acc},
                {QStringLiteral("@id_Manufact"), r.id_Manufact},
                {QStringLiteral("@id_WareHouse"), Value()},
                {QStringLiteral("@id_CA"), r.id_ContrAgent}});
    return true;
}

void BlnDetailModel::loadCostReport(const TBlnDetailData& r) {
    reopenWith(cdsCRepDet, {{QStringLiteral("@DateFrom"), r.DateFrom},
                            {QStringLiteral("@DateTo"), r.DateTo},
                            {QStringLiteral("@id_Rep"), r.id_Rep},
                            {QStringLiteral("@id_X"), r.id_X},
                            {QStringLiteral("@V"), Value(2)}});
}

// A closed dataset or one without the field gives a total of 0. The sum is kept in a double and
// formatted once at the end: rows of 100.5 and -40.25 add up to 60.25.
QString BlnDetailModel::totalText(const ClientDataSet& ds) {
    double total = 0;
    const int f = ds.fieldIndex(QStringLiteral("WorkSum"));
    if (ds.active() && f >= 0)
        for (int r = 0; r < ds.visibleRowCount(); ++r)
            total += ds.valueAt(r, f).toDouble();
    return DisplayFormat::formatFloat(total, DisplayFormat::MoneyShape);
}
