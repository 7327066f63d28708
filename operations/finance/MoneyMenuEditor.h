#pragma once

#include "core/Openers.h"
#include "operations/finance/MoneyEditorWindow.h"

class MoneyMenuFrame;
class QAction;
class QMenu;
class QToolButton;

/// What the finance and offset windows share on the money editors' shell: the row with "Завизировать",
/// "Доп. функции" and "Распечатать", the menu of further functions, the rights and states the opening sets,
/// the visa, the unvisa and the printed document.
class MoneyMenuEditor : public MoneyEditorWindow {
    Q_OBJECT
public:
    void visaClicked();
    void unvisa();
    void PrintDoc();
    /// The menu's states, as before it drops down.
    virtual void updateMenu();

    QToolButton* btnMore = nullptr;
    QPushButton* btnPrint = nullptr;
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
    /// What tells the two windows apart.
    struct Kind {
        QString title;
        int operKind;  // the kind whose right an existing operation needs to be changed
        int visaRight; // the function that shows the visa button
        QString capNew;
        QString capNum;
        /// The printed document of the operation.
        Opener<Openers::DocOpener> Openers::*print;
        bool withPay;
    };
    MoneyMenuEditor(const Kind& kind, QWidget* parent);
    /// Places the frame with the full button row under it and wires the buttons and the menu.
    void placeMenuFrame(QWidget* frame, MoneyMenuFrame* ops, MoneyOperModel* operation);

    void InitEditor(const TOperParamz& params) override;
    const TOperParamz& openedParams() const { return m_params; }

private:
    Kind m_kind;
    MoneyMenuFrame* m_frame = nullptr;
    EditorChrome::MoneyButtons m_buttons;
    TOperParamz m_params;
};
