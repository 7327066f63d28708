#pragma once

#include "operations/finance/model/MoneyOperModel.h"

#include <QSet>

/// The rate difference (kind -1) without its frame: written by the balance closing, shown read-only but for
/// its comment, extra data and budget lines, which the editor stores.
class CrnChModel : public MoneyOperModel {
public:
    CrnChModel(DataModule& dm, OperExtDataModel* ext, OperBudgetLinesModel* budget);

    /// Only a saved rate difference opens: a new one, a copy or a correction has nothing to fill it with.
    static bool mayOpen(const TOperParamz& params);
    void LoadOper(const TOperParamz& params);
    /// The object is an account (its name shown as "Счет") rather than a counterparty.
    bool onAccount() const;
    QString objectText() const;

    ModelCheck CheckData();
    QStringList changeList();
    /// The header with its extra data and budget lines; false when nothing changed.
    bool StoreOper() override;
    QSet<QString> requiredMissing() const;
};
