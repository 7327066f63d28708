#pragma once

#include "core/settings/KeptPlacement.h"
#include "operations/finance/MoneyEditorWindow.h"

class TfOperFin_FFF;

/// "Ввод финансовых остатков": the window of the finance opening-balance editor over TfOperFin_FFF. An
/// opening balance needs no check before its visa; the visa button is shown only to a holder of the visa
/// right.
class TOperFin_FFF : public MoneyEditorWindow {
    Q_OBJECT
public:
    explicit TOperFin_FFF(QWidget* parent = nullptr);

    void visaClicked();

protected:
    void InitEditor(const TOperParamz& params) override;

private:
    TfOperFin_FFF* fOperFin_FFF1 = nullptr;
    QPushButton* btnMark = nullptr;
    KeptPlacement m_placement{this, KeptPlacement::UnderClassName{QStringLiteral("q")}};
};
