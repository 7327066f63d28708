#pragma once

#include "operations/TOperEditor.h"
#include "operations/finance/EditorChrome.h"
#include "operations/EditorPlacement.h"

class QAction;
class QMenu;
class QPushButton;
class QToolButton;
class TfOperFin;

/// "Финансовая операция": the window of the finance operation editor over TfOperFin, with its rights,
/// buttons, the question about a sum above the account's balance and the menu of further functions.
class TOperFin : public TOperEditor {
    Q_OBJECT
public:
    explicit TOperFin(QWidget* parent = nullptr);

    bool PrevViza(QString& message, QString& caption) override;
    bool SaveProp() override;
    int GetID_Oper() override;
    bool GetbtnVisaEnabled() override;
    ravel::ClientDataSet* GetOperCDS() override;
    bool CheckAmount(double& available) override;

    void visaClicked();
    void okClicked();
    void PrintDoc();
    /// The menu's states, as before it drops down.
    void updateMenu();
    void unvisa();
    void markClicked();
    void copyClicked();
    void offSameDayClicked();
    void generateClicked();

    TfOperFin* fOperFin1 = nullptr;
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
