#include "operations/TOperEditor.h"

#include "operations/OperCloseCycle.h"

#include <QCloseEvent>

TOperEditor::TOperEditor(QWidget* parent) : IOper(parent) {
    setWindowFlag(Qt::Window);
}

void TOperEditor::Initialize(QWidget* owner, const TOperParamz& params) {
    m_owner = owner;
    m_params = params;
    InitEditor(m_params);
}

void TOperEditor::closeWith(int result) {
    SetModalResult(result);
    close();
}

void TOperEditor::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    // The window goes whatever the cycle does; a failed save reaches the application's handler.
    setAttribute(Qt::WA_DeleteOnClose);
    TOperParamz params = m_params;
    params.id_Oper = GetID_Oper();
    OperEditorClosed(m_owner.data(), params, this);
}
