/*
 * Runs the window of the empty operation, which stores its data while still open instead of
 * leaving that to the closing. InitEditor loads the frame and sets the buttons from the rights,
 * the visa date and the opening mode. OK and the visa button both go through storeInWindow, which
 * closes nothing itself and records success in m_stored. SaveProp reads that flag, so an operation
 * already stored is not stored twice.
 */
#include "operations/finance/TOperEmpty.h"

#include "common/Funcs.h"
#include "common/OperKinds.h"
#include "common/OperRights.h"
#include "core/TDM.h"
#include "operations/finance/TfOperEmpty.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QPushButton>

using namespace ravel;
namespace F = FinTexts;
using M = OperCloseModel;

TOperEmpty::TOperEmpty(QWidget* parent) : MoneyEditorWindow(operkind::caption(operkind::Empty), parent) {
    fOperEmpty1 = new TfOperEmpty(this);
    fOperEmpty1->setObjectName(QStringLiteral("fOperEmpty1"));
    EditorChrome chrome = placeFrame(fOperEmpty1, fOperEmpty1, nullptr);
    btnVisa = chrome.button(OperTexts::BtnVisa, "btnVisa");
    addClosingButtons(chrome, true, OperTexts::BtnCancel);
    connectGuarded(btnVisa, &QPushButton::clicked, this, &TOperEmpty::visaClicked);
}

void TOperEmpty::InitEditor(const TOperParamz& opened) {
    TOperParamz params = opened;
    fOperEmpty1->LoadOper(params);
    // Every store rewrites the operation: without the right of the kind, or once visaed, the server refuses.
    const bool creating = params.id_Oper == -1 || params.IsCopy;
    // CheckDate is tested only for an existing operation: for a new one or a copy the kind's right
    // alone decides. The date comes from the loaded header, so LoadOper has to run first.
    const bool closed = EditorChrome::lacksKindRight(operkind::Empty, creating) ||
                        (!creating && !fOperEmpty1->model().value("CheckDate").isNull());
    // This changes the local copy after the frame was loaded, so it steers only the buttons below.
    params.ReadOnly = params.ReadOnly || closed;
    btnOk->setEnabled(!closed);
    QString caption =
        params.id_Oper == -1 ? F::CapEmptyNew : F::CapEmptyNum + QString::number(params.id_Oper);
    // Opened read-only, it still saves all it shows; only a window that saves nothing says so.
    if (closed)
        caption += OperTexts::CapReadOnly;
    setWindowTitle(caption);
    btnVisa->setEnabled(!params.ReadOnly);
    // With id_Oper 15 and DelMode set, delete is shown while OK and the visa button are hidden;
    // with id_Oper -1 there is nothing to delete and the button stays hidden.
    btnDelete->setVisible(params.id_Oper != -1 && params.DelMode);
    btnOk->setVisible(!params.DelMode);
    btnVisa->setVisible(!(params.DelMode || params.ReadOnly) && DM->HasRight(func::CatalogApproval, Value()));
}

bool TOperEmpty::storeInWindow() {
    try {
        fOperEmpty1->StoreOper();
    } catch (const Error&) {
        // It reports the exception being handled, so the call has to stay inside this catch block.
        GuardedApplication::reportCurrentException([this](const QString& message) {
            DialogService::show(MessageKind::Error, OperTexts::CapSaveQuestion,
                                DialogService::joined(F::TxtEmptySaveFailed, message), MessageButton::Ok,
                                MessageButton::None, this);
        });
        return false;
    }
    m_stored = true;
    return true;
}

bool TOperEmpty::SaveProp() {
    if (m_stored)
        return true;
    return fOperEmpty1->StoreOper();
}

// The visa asks for no check, but only a stored operation is visaed.
void TOperEmpty::visaClicked() {
    if (storeInWindow())
        closeWith(M::Visa);
}

bool TOperEmpty::confirmOk() {
    // The order matters: a declined confirmation ends here and nothing is stored.
    return fOperEmpty1->SaveWithConfirm() && storeInWindow();
}

#include "moc_TOperEmpty.cpp"
