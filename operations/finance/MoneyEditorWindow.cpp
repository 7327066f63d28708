/*
 * Answers the closing cycle for a money editor by passing its questions to the frame and its
 * storing to the model. A derived window first calls placeFrame(), then addClosingButtons(),
 * because the methods here rely on the pointers those two set. The buttons end in closeWith() with
 * their result; OK and the mark get there only after the frame's confirmation.
 */
#include "operations/finance/MoneyEditorWindow.h"

#include "operations/finance/MoneyFrame.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/finance/model/MoneyOperModel.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/GuardedSlot.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

using M = OperCloseModel;

MoneyEditorWindow::MoneyEditorWindow(const QString& title, QWidget* parent) : TOperEditor(parent) {
    setWindowTitle(title);
}

EditorChrome MoneyEditorWindow::placeFrame(QWidget* frame, MoneyFrame* ops, MoneyOperModel* operation) {
    m_frame = ops;
    m_operation = operation;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    return EditorChrome(this, layout);
}

void MoneyEditorWindow::addClosingButtons(EditorChrome& chrome, bool withDelete, const QString& cancelText) {
    if (withDelete) {
        btnDelete = chrome.button(OperTexts::BtnDelete, "btnDelete");
        connectGuarded(btnDelete, &QPushButton::clicked, this, [this] { closeWith(M::Delete); });
    }
    btnOk = chrome.button(OperTexts::BtnOk, "btnOk");
    btnCancel = chrome.button(cancelText, "btnCancel");
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] { okClicked(); });
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { closeWith(M::Cancel); });
}

bool MoneyEditorWindow::PrevViza(QString& message, QString& caption) {
    message.clear();
    caption.clear();
    return true;
}

bool MoneyEditorWindow::SaveProp() {
    // Without a model this reports false, so an editor that passed null has to override it.
    return m_operation && m_operation->StoreOper();
}

int MoneyEditorWindow::GetID_Oper() {
    return m_frame->GetOperID();
}

bool MoneyEditorWindow::GetbtnVisaEnabled() {
    // isHidden() looks at the button's own state, so a shown button counts even while its window
    // is not on screen.
    return btnVisa && btnVisa->isEnabled() && !btnVisa->isHidden();
}

ravel::ClientDataSet* MoneyEditorWindow::GetOperCDS() {
    return m_frame->operCDS();
}

bool MoneyEditorWindow::CheckAmount(double&) {
    return true;
}

void MoneyEditorWindow::okClicked() {
    if (confirmOk())
        closeWith(M::Ok);
}

bool MoneyEditorWindow::confirmOk() {
    return m_frame->SaveWithConfirm();
}

bool MoneyEditorWindow::holdsUnsavedWork() {
    // With OK disabled there is nothing to save, and the frame is not asked.
    return btnOk->isEnabled() && m_frame->IsModified() && !m_frame->untouched();
}

void MoneyEditorWindow::markLoaded() {
    if (m_frame)
        m_frame->markLoaded();
}

void MoneyEditorWindow::markClicked() {
    if (m_frame->SaveWithConfirm())
        closeWith(M::Mark);
}

void MoneyEditorWindow::closeEvent(QCloseEvent* event) {
    // closeQuery() gets the same confirmation as OK; when it returns false, the base class does
    // not receive the event.
    if (!closeQuery(event, [this] { return confirmOk(); }))
        return;
    TOperEditor::closeEvent(event);
}

#include "moc_MoneyEditorWindow.cpp"
