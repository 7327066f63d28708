#pragma once

#include "core/settings/KeptPlacement.h"
#include "operations/TOperEditor.h"

class QLabel;
class QPushButton;
class TfOperWare_FFF;

/// "Складская операция" of kind 101: the ware opening-balance editor window. It is never visaed without
/// being shown, and after OK no visa is offered.
class TOperWare_FFF : public TOperEditor {
    Q_OBJECT
public:
    explicit TOperWare_FFF(QWidget* parent = nullptr);

    bool PrevViza(QString& message, QString& caption) override;
    bool SaveProp() override;
    int GetID_Oper() override;
    bool GetbtnVisaEnabled() override { return false; }
    ravel::ClientDataSet* GetOperCDS() override;
    bool CheckAmount(double&) override { return false; }
    bool holdsUnsavedWork() override;

protected:
    void InitEditor(const TOperParamz& params) override;
    void closeEvent(QCloseEvent* event) override;
    void markLoaded() override;

private:
    TfOperWare_FFF* fOperWare1 = nullptr;
    QLabel* lblHidden = nullptr;
    QPushButton* btnVisa = nullptr;
    QPushButton* btnError = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOk = nullptr;

    bool m_noRights = false;
    KeptPlacement m_placement{this, KeptPlacement::UnderClassName{QStringLiteral("qz26")}};
};
