#pragma once

#include "core/settings/KeptPlacement.h"
#include "operations/finance/MoneyEditorWindow.h"

class TfOperCrnCh;

/// "Курсовая разница": the window of a saved rate difference over TfOperCrnCh; it has no visa button (the
/// archive visas rate differences automatically).
class TOperCrnCh : public MoneyEditorWindow {
    Q_OBJECT
public:
    explicit TOperCrnCh(QWidget* parent = nullptr);

    /// The automatic visa is offered only to a holder of the kind's visa right.
    bool GetbtnVisaEnabled() override;

protected:
    /// A new rate difference, a copy or a correction is refused with a message: nothing could fill it.
    void InitEditor(const TOperParamz& params) override;

private:
    TfOperCrnCh* fOperCrnCh1 = nullptr;
    KeptPlacement m_placement{this, KeptPlacement::UnderClassName{QString()}};
};
