#include "operations/TOperEditor.h"

#include "core/TDM.h"
#include "operations/OperCloseCycle.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/DialogService.h"

#include <QCloseEvent>
#include <QKeyEvent>

TOperEditor::TOperEditor(QWidget* parent) : IOper(parent) {
    setWindowFlag(Qt::Window);
}

void TOperEditor::Initialize(QWidget* owner, const TOperParamz& params) {
    m_owner = owner;
    m_params = params;
    // An operation opened to be deleted is only looked at: no OK stores a change made to it.
    if (m_params.DelMode && m_params.id_Oper != -1)
        m_params.ReadOnly = true;
    InitEditor(m_params);
    markLoaded();
}

void TOperEditor::closeWith(int result) {
    SetModalResult(result);
    close();
}

void TOperEditor::unvisa(TOperParamz params) {
    using namespace ravel;
    if (DialogService::show(MessageKind::Warning, OperTexts::CapAskUnvisa, OperTexts::TxtAskUnvisa,
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) != MessageButton::Yes)
        return;
    const int id = GetID_Oper();
    if (OperCloseModel::delVisa(*DM, id).failed()) {
        DialogService::show(MessageKind::Error, OperTexts::CapUnvisaError, OperTexts::TxtUnvisaError,
                            MessageButton::Yes | MessageButton::No, MessageButton::None, this);
        return;
    }
    params.ReadOnly = false;
    params.id_Oper = id;
    Initialize(owner(), params);
}

void TOperEditor::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    // The window goes whatever the action after the save does; a failure other than the save's refusal
    // reaches the application's handler.
    setAttribute(Qt::WA_DeleteOnClose);
    TOperParamz params = m_params;
    params.id_Oper = GetID_Oper();
    if (!OperEditorClosed(m_owner.data(), params, this)) {
        // A refused save keeps the window and what was typed in it.
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_closed = false;
        SetModalResult(OperCloseModel::None);
        event->ignore();
    }
}

void TOperEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeWith(OperCloseModel::Cancel);
        return;
    }
    IOper::keyPressEvent(event);
}

bool TOperEditor::closeQuery(QCloseEvent* event, const std::function<bool()>& saveOk) {
    using namespace ravel;
    const int result = ModalResult();
    if ((result != OperCloseModel::None && result != OperCloseModel::Cancel) || !holdsUnsavedWork())
        return true;
    const MessageButton answer = DialogService::show(
        MessageKind::Confirmation, OperTexts::CapSaveQuestion, OperTexts::TxtAskSave,
        MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel, this);
    if (answer == MessageButton::No)
        return true;
    // Yes saves within this close, so that whoever closed the window (the program's own close among them)
    // learns at once whether it went.
    if (answer == MessageButton::Yes && saveOk()) {
        SetModalResult(OperCloseModel::Ok);
        return true;
    }
    event->ignore();
    SetModalResult(OperCloseModel::None);
    return false;
}

#include "moc_TOperEditor.cpp"
