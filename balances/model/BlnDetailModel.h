#pragma once

#include "core/model/TBlnDetailData.h"
#include "platform/data/ClientDataSet.h"

#include <QString>

class DataModule;

/// The operations behind a balance figure for the detail windows that read them themselves: a category up
/// to a moment ("dsBlnDet2") and one balance row between two moments ("dsBalDet").
class BlnDetailModel {
public:
    explicit BlnDetailModel(DataModule& dm);

    /// Reads the category's operations up to asOf (Null: now); nothing without a business.
    bool loadCategory(const TBlnDetailData& record, const ravel::Value& asOf);
    /// Reads the row's operations between from and asOf; a Null start lists from the beginning.
    bool loadArticle(const TBlnDetailData& record, const ravel::Value& asOf, const ravel::Value& from);
    /// Reads the operations behind a cost-category report row: the record's period, variant ("id_Rep") and
    /// category ("id_X"; -1000 those of no category).
    void loadCostReport(const TBlnDetailData& record);

    ravel::ClientDataSet& categoryRows() { return cdsBlnDet2; }
    ravel::ClientDataSet& articleRows() { return cdsArcLite_v2; }
    ravel::ClientDataSet& costRows() { return cdsCRepDet; }

    /// Σ "WorkSum" over the dataset's visible rows as "Итого:" shows it: two decimals, no blanks.
    static QString totalText(const ravel::ClientDataSet& ds);
    /// Whether the record names a business to read.
    static bool hasBusiness(const ravel::Value& business);

private:
    ravel::ClientDataSet cdsBlnDet2;
    ravel::ClientDataSet cdsArcLite_v2;
    ravel::ClientDataSet cdsCRepDet;
};
