/*
 * Drives a window with a visa, print and further-functions row. placeMenuFrame() builds and wires
 * it; InitEditor() then settles the rights, loads the operation and sets which buttons are shown
 * and enabled. The opening parameters stay in m_params, whose ReadOnly may be raised on the way
 * and later decides the visa button and the menu. Commands on the operation read the header
 * dataset or the model.
 */
#include "operations/finance/MoneyMenuEditor.h"

#include "common/Funcs.h"
#include "core/TDM.h"
#include "operations/finance/MoneyMenuFrame.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/finance/model/MoneyOperModel.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

using namespace ravel;
namespace F = FinTexts;

MoneyMenuEditor::MoneyMenuEditor(const Kind& kind, QWidget* parent)
    : MoneyEditorWindow(kind.title, parent), m_kind(kind) {}

void MoneyMenuEditor::placeMenuFrame(QWidget* frame, MoneyMenuFrame* ops, MoneyOperModel* operation) {
    // The base class has a private m_frame of its own, set by placeFrame(); both point at the same
    // frame.
    m_frame = ops;
    EditorChrome chrome = placeFrame(frame, ops, operation);
    m_buttons = chrome.moneyButtons(m_kind.withPay);
    addClosingButtons(chrome, true, OperTexts::BtnCancel);
    btnVisa = m_buttons.visa;
    const Actions& a = m_buttons.actions;
    connectGuarded(m_buttons.menu, &QMenu::aboutToShow, this, [this] { updateMenu(); });
    connectGuarded(btnVisa, &QPushButton::clicked, this, &MoneyMenuEditor::visaClicked);
    connectGuarded(m_buttons.print, &QPushButton::clicked, this, &MoneyMenuEditor::PrintDoc);
    connectGuarded(a.aMark, &QAction::triggered, this, &MoneyMenuEditor::markClicked);
    connectGuarded(a.aUnvisa, &QAction::triggered, this, &MoneyMenuEditor::unvisa);
    connectGuarded(a.aCopy, &QAction::triggered, this, [this] {
        CopyOperFromRow(*GetOperCDS());
        close();
    });
    connectGuarded(a.aGenerate, &QAction::triggered, this,
                   [this] { EditorChrome::generate(this, GetID_Oper()); });
    connectGuarded(a.aSettlements, &QAction::triggered, this,
                   [this] { ShowCABalanceFromRow(*GetOperCDS()); });
    connectGuarded(a.aAccCard, &QAction::triggered, this, [this] { ShowAccCardFromRow(*GetOperCDS()); });
}

void MoneyMenuEditor::InitEditor(const TOperParamz& params) {
    m_params = params;
    // A correction or a copy opens as new even with an existing number: 15 with IsCopy gets
    // capNew, without it capNum and 15.
    const bool creating = m_params.id_Oper == -1 || m_params.Correct || m_params.IsCopy;
    const QString caption = creating ? m_kind.capNew : m_kind.capNum + QString::number(m_params.id_Oper);
    btnOk->setEnabled(true);
    m_frame->setExtDataEditable(true);
    // A missing right locks the window before loading, so LoadOper() already receives ReadOnly.
    if (EditorChrome::lacksKindRight(m_kind.operKind, creating)) {
        m_params.ReadOnly = true;
        btnOk->setEnabled(false);
        m_frame->setExtDataEditable(false);
    }
    setWindowTitle(caption + OperTexts::readOnlyEnding(m_params.ReadOnly, btnOk->isEnabled()));
    m_frame->LoadOper(m_params);
    // Known only once the operation is loaded, hence the second pass over the read-only state and
    // the caption.
    const bool visaed = m_frame->moneyModel().value("HasViza").toBool();
    // A visaed operation is closed to changes: the server refuses its save.
    if (visaed) {
        m_params.ReadOnly = true;
        m_frame->setReadOnly(true);
        btnOk->setEnabled(false);
        setWindowTitle(caption + OperTexts::CapReadOnly);
    }
    btnVisa->setEnabled(!m_params.ReadOnly);
    // Delete and OK exclude each other: DelMode shows the first for a stored operation and hides
    // the second.
    btnDelete->setVisible(m_params.id_Oper != -1 && m_params.DelMode);
    btnOk->setVisible(!m_params.DelMode);
    btnVisa->setVisible(!visaed && !(m_params.DelMode || m_params.ReadOnly) &&
                        DM->HasRight(m_kind.visaRight, Value()));
    m_buttons.print->setVisible(!m_params.DelMode && DM->HasRight(func::Documents, Value()));
    // Shown by right, enabled only when a print handler is set; m_kind.print is a member pointer
    // that picks the opener.
    m_buttons.print->setEnabled((Openers::get().*m_kind.print).isSet());
}

void MoneyMenuEditor::visaClicked() {
    EditorChrome::visaClicked(this);
}

void MoneyMenuEditor::updateMenu() {
    EditorChrome::updateMoneyMenu(m_buttons, m_frame->moneyModel(), m_params.ReadOnly);
}

void MoneyMenuEditor::unvisa() {
    TOperEditor::unvisa(m_frame->moneyModel().params());
}

void MoneyMenuEditor::PrintDoc() {
    // The controls go into the header first, since the document is given that dataset.
    m_frame->StoreControls();
    const auto& print = Openers::get().*m_kind.print;
    if (!print)
        return;
    TDocPrintParams doc;
    InitDocParams(doc);
    doc.id_Oper = GetID_Oper();
    doc.is_Mirr = m_frame->moneyModel().value("is_Mirr").toBool();
    print(this, doc, GetOperCDS(), nullptr);
}

#include "moc_MoneyMenuEditor.cpp"
