#pragma once

#include "core/model/TSelectedObj.h"
#include "operations/wizards/model/WizBackModel.h"

/// The return-to-supplier wizard without its window: a receipt from a counterparty sent back, and where
/// some of a returned ware stays in stock, that stock revalued (a write-off at the average price, a
/// receipt at the corrected one) with an offset of the difference, all visaed, in one server transaction.
class WizBackToCAModel : public WizBackModel {
public:
    using WizBackModel::WizBackModel;

    /// The representative of the revaluation operations.
    TSelectedObj FRepr;

    /// A receipt with a representative; anything else raises "Это не приход от контрагента...".
    void Init(qint64 id_Oper);
    ModelCheck Validate();
    /// rate: the operation currency's rate over the business currency's (1 when they are one).
    bool Save(double rate);

private:
    /// The revaluation of what stays in stock of the returned wares, and its offset; answers the offset's
    /// id, 0 when none was written.
    qint64 revalueRest(double rate, const ravel::Value& wh);
};
