#pragma once

#include "budgets/TMultiSelectBase.h"

class TAccsFrame;

/// Gathers money accounts of a business for a budget from the accounts catalog.
class TMultiSelectAcc : public TMultiSelectBase {
    Q_OBJECT
public:
    explicit TMultiSelectAcc(QWidget* parent = nullptr);
    void Init(qint64 business);
    TAccsFrame& accounts() const { return *AccsFrame1; }

protected:
    void addSelected() override;
    void addEvery() override;
    bool sourceEmpty() const override;

private:
    void gatherRow(int visibleRow);

    TAccsFrame* AccsFrame1 = nullptr;
};

/// Shows the window over the business and, on "OK", hands each gathered account to add; true on "OK".
bool SelectAccountsForBJ(qint64 business, const TMultiSelectBase::Add& add);
