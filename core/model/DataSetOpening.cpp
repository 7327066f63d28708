/*
 * Reopens a dataset under a list of named parameters and turns a balance category into such a
 * list.
 */
#include "core/model/DataSetOpening.h"

#include "core/model/TBlnDetailData.h"
#include "platform/data/ClientDataSet.h"

using namespace ravel;

void reopenWith(ClientDataSet& ds, const OpenParams& params) {
    ds.close();
    // A parameter missing from the list is not touched here, so callers pass each one that changes
    // between openings.
    for (const OpenParam& p : params)
        ds.setParam(p.name, p.value);
    ds.open();
}

OpenParams blnCategoryParams(const TBlnDetailData& r) {
    return {{QStringLiteral("@isRawZ"), r.isRawZ},
            {QStringLiteral("@isNotRawZ"), r.isNotRawZ},
            {QStringLiteral("@isCRN"), r.isCRN},
            {QStringLiteral("@isUp"), r.isUp},
            {QStringLiteral("@isDown"), r.isDown},
            {QStringLiteral("@isInFromManuf"), r.isInFromManuf},
            {QStringLiteral("@id_Manufact"), r.id_Manufact}};
}
