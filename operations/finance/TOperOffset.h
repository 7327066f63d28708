#pragma once

#include "operations/TOperEditor.h"
#include "operations/finance/EditorChrome.h"
#include "operations/EditorPlacement.h"

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TfOperOffset;

/// "Взаимозачет": the window of the offset editor over TfOperOffset, with its rights, buttons and the menu
/// of further functions, among them the payment for the offset.
class TOperOffset : public TOperEditor {
    Q_OBJECT
public:
    explicit TOperOffset(QWidget* parent = nullptr);

    bool PrevViza(QString& message, QString& caption) override;
    bool SaveProp() override;
    int GetID_Oper() override;
    bool GetbtnVisaEnabled() override;
    ravel::ClientDataSet* GetOperCDS() override;
    /// An offset takes nothing from an account: no balance check.
    bool CheckAmount(double& available) override;

    void visaClicked();
    void okClicked();
    void markClicked();
    void payClicked();
    void unvisa();
    void updateMenu();
    void PrintDoc();

    TfOperOffset* fOperOffset1 = nullptr;
    QPushButton* btnVisa = nullptr;
    QToolButton* btnMore = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* pmMore = nullptr;
    QAction* aMark = nullptr;
    QAction* aUnvisa = nullptr;
    QAction* aCopy = nullptr;
    QAction* aOffSameDay = nullptr;
    QAction* aPay = nullptr;
    QAction* aGenerate = nullptr;
    QAction* aSettlements = nullptr;
    QAction* aAccCard = nullptr;

protected:
    void InitEditor(const TOperParamz& params) override;
    void closeEvent(QCloseEvent* event) override;

private:
    EditorPlacement m_placement{this, QStringLiteral("qz267")};
    EditorChrome::MoneyButtons m_buttons;
    TOperParamz m_params;
};
