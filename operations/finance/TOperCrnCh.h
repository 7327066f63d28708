#pragma once

#include "operations/TOperEditor.h"
#include "operations/EditorPlacement.h"

class QPushButton;
class TfOperCrnCh;

/// "Курсовая разница": the window of a saved rate difference over TfOperCrnCh; it has no visa button (the
/// archive visas rate differences automatically).
class TOperCrnCh : public TOperEditor {
    Q_OBJECT
public:
    explicit TOperCrnCh(QWidget* parent = nullptr);

    bool PrevViza(QString& message, QString& caption) override;
    bool SaveProp() override;
    int GetID_Oper() override;
    /// The automatic visa is offered only to a holder of the kind's visa right.
    bool GetbtnVisaEnabled() override;
    ravel::ClientDataSet* GetOperCDS() override;
    bool CheckAmount(double& available) override;

    void okClicked();

    TfOperCrnCh* fOperCrnCh1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    /// A new rate difference, a copy or a correction is refused with a message: nothing could fill it.
    void InitEditor(const TOperParamz& params) override;
    void closeEvent(QCloseEvent* event) override;

private:
    EditorPlacement m_placement{this, QString()};
};
