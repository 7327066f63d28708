#pragma once

#include "operations/TOperEditor.h"
#include "operations/finance/EditorChrome.h"

class MoneyFrame;
class MoneyOperModel;
class QPushButton;

/// The window shell the money editors share: the frame above the bottom button row, what the closing cycle
/// asks of the editor answered by the frame, "OK" and "Пометить" through the frame's checks and
/// confirmation, and the close query while the frame holds changes. An editor without a check before its
/// visa and without an account to charge keeps the defaults.
class MoneyEditorWindow : public TOperEditor {
    Q_OBJECT
public:
    bool PrevViza(QString& message, QString& caption) override;
    bool SaveProp() override;
    int GetID_Oper() override;
    /// The visa button is there, enabled and shown.
    bool GetbtnVisaEnabled() override;
    ravel::ClientDataSet* GetOperCDS() override;
    bool CheckAmount(double& available) override;

    /// The frame's checks and confirmation, then the window closes with OK.
    void okClicked();
    /// What OK runs before the window closes with it; false keeps the window.
    virtual bool confirmOk();
    bool holdsUnsavedWork() override;
    void markClicked();

protected:
    MoneyEditorWindow(const QString& title, QWidget* parent);

    /// Puts the frame (a widget implementing ops) above the button row and answers the row; the closing
    /// cycle stores operation (null: the editor stores in its own SaveProp).
    EditorChrome placeFrame(QWidget* frame, MoneyFrame* ops, MoneyOperModel* operation);
    /// "Удалить" (withDelete), "OK" and cancelText at the row's end, each closing with its result.
    void addClosingButtons(EditorChrome& chrome, bool withDelete, const QString& cancelText);
    void closeEvent(QCloseEvent* event) override;
    void markLoaded() override;

    QPushButton* btnVisa = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    MoneyFrame* m_frame = nullptr;
    MoneyOperModel* m_operation = nullptr;
};
