#pragma once

#include "operations/TOperEditor.h"
#include "operations/EditorPlacement.h"

class QPushButton;
class TfOperFin_FFF;

/// "Ввод финансовых остатков": the window of the finance opening-balance editor over TfOperFin_FFF.
class TOperFin_FFF : public TOperEditor {
    Q_OBJECT
public:
    explicit TOperFin_FFF(QWidget* parent = nullptr);

    /// An opening balance needs no check before its visa.
    bool PrevViza(QString& message, QString& caption) override;
    bool SaveProp() override;
    int GetID_Oper() override;
    /// The visa button is there and enabled: it is shown only to a holder of the visa right.
    bool GetbtnVisaEnabled() override;
    ravel::ClientDataSet* GetOperCDS() override;
    bool CheckAmount(double& available) override;

    void visaClicked();
    void markClicked();
    void okClicked();

    TfOperFin_FFF* fOperFin_FFF1 = nullptr;
    QPushButton* btnVisa = nullptr;
    QPushButton* btnMark = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void InitEditor(const TOperParamz& params) override;
    void closeEvent(QCloseEvent* event) override;

private:
    EditorPlacement m_placement{this, QStringLiteral("q")};
};
