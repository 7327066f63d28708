#pragma once

#include "budgets/TMultiSelectBase.h"

class TfCaNavigator;

/// Gathers counterparties of a business for a budget from the counterparty navigator.
class TMultiSelectCA : public TMultiSelectBase {
    Q_OBJECT
public:
    explicit TMultiSelectCA(QWidget* parent = nullptr);
    void Init(qint64 business);
    TfCaNavigator& navigator() const { return *fCaNavigator1; }

protected:
    void addSelected() override;
    void addEvery() override;
    bool sourceEmpty() const override;

private:
    void gatherRow(int visibleRow);

    TfCaNavigator* fCaNavigator1 = nullptr;
};

/// Shows the window over the business and, on "OK", hands each gathered counterparty to add; true on "OK".
bool SelectCounterpartiesForBJ(qint64 business, const TMultiSelectBase::Add& add);
