#pragma once

#include "core/model/TSelectedObj.h"
#include "operations/finance/model/MoneyFormModel.h"

/// The finance opening balance (kind 102) without its frame: what an account or a representative held or
/// owed when the books of a business start; one object, a direction, a sum in one currency and a comment.
class FinFFFModel : public MoneyFormModel {
public:
    explicit FinFFFModel(DataModule& dm);

    /// Raises "Это не финансовая операция!!!" for a saved operation of another kind.
    void LoadOper(const TOperParamz& params) override;
    /// The object line: the chosen object's name, else the account's.
    QString objectText() const;

    void recipientPreselection(TSelectedObj& obj) const;
    /// The object chosen: an account (kind 2) or a representative (7) with its business; any other kind
    /// raises "Неверный тип возвращаемого значения".
    void chooseObject(const TSelectedObj& obj);

    void StoreControls(const MoneyControls& c) override;
    ModelCheck CheckData(const MoneyControls& c) override;
    QStringList changeList(const MoneyControls& c) override;
    bool StoreOper() override;
    QSet<QString> requiredMissing(const MoneyControls& c) const override;
};
