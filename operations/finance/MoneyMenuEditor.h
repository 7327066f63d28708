#pragma once

#include "core/Openers.h"
#include "operations/finance/MoneyEditorWindow.h"

class MoneyMenuFrame;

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

    /// The commands of "Доп. функции"; aPay only in a window with the payment.
    using Actions = EditorChrome::MoneyActions;
    const Actions& actions() const { return m_buttons.actions; }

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
