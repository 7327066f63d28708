#pragma once

#include "operations/wizards/model/NoDeptCAModel.h"
#include "operations/wizards/money/TWizListWindow.h"

struct TParamBlnc;
class TfBsnSelector;
class TfCaNavigator;
class TfCurSelector;

/// "Списание остатков с контрагентов": the window over NoDeptCAModel, in settling or payment-offset mode.
class TWizNoDeptCA : public TWizListWindow {
    Q_OBJECT
public:
    TWizNoDeptCA();
    ~TWizNoDeptCA() override;

    NoDeptCAModel& model() { return m_model; }

    /// The mode, and with the record's counterparty its business and the counterparty chosen already.
    void SetParams(const TParamBlnc& params, bool offPayment);

protected:
    ModelCheck check() override;
    QString confirmText() const override;
    Outcome run() override;
    void addOne() override;
    void addAll() override;

private:
    void businessChanged();
    void updateSourceActions();
    void addRow(int visibleRow);

    TfBsnSelector* fBsnSelector1 = nullptr;
    TfCurSelector* fCurSelector1 = nullptr;
    TfCaNavigator* fCaNavigator1 = nullptr;
    NoDeptCAModel m_model;
};
