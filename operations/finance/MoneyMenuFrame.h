#pragma once

#include "core/model/TOperParamz.h"
#include "operations/finance/MoneyFrame.h"

class MoneyOperModel;

/// What the finance and offset windows ask more of their frames: loading, the read-only state, the controls
/// into the header, the model behind the menu and the extra data the window's rights lock.
class MoneyMenuFrame : public MoneyFrame {
public:
    virtual void LoadOper(const TOperParamz& params) = 0;
    virtual void setReadOnly(bool on) = 0;
    /// The controls into the header (before a print or a payment).
    virtual void StoreControls() = 0;
    virtual const MoneyOperModel& moneyModel() const = 0;
    /// Whether the extra data take edits; the window's rights decide.
    virtual void setExtDataEditable(bool on) = 0;
};
