#pragma once

#include "operations/TOperEditor.h"

class QPushButton;
class TfOperEmpty;

/// "Пустая": the window of the empty operation editor over TfOperEmpty. It stores the operation before it
/// closes, so that a refused store keeps the window, and the user's text, open with the reason shown.
class TOperEmpty : public TOperEditor {
    Q_OBJECT
public:
    explicit TOperEmpty(QWidget* parent = nullptr);

    bool PrevViza(QString& message, QString& caption) override;
    /// What the window stored already counts; otherwise stores now (the automatic visa).
    bool SaveProp() override;
    int GetID_Oper() override;
    bool GetbtnVisaEnabled() override;
    ravel::ClientDataSet* GetOperCDS() override;
    bool CheckAmount(double& available) override;

    void visaClicked();
    void okClicked();

    TfOperEmpty* fOperEmpty1 = nullptr;
    QPushButton* btnVisa = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void InitEditor(const TOperParamz& params) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// Stores now; a refusal is shown and answers false with the window left as it was.
    bool storeInWindow();

    bool m_stored = false;
};
