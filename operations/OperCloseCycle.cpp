/*
 * Finishes an operation editor: it reads how the editor was closed, saves if that result calls for
 * it, runs the chosen server action and posts a notice to the owner. OperEditorClosed drives the
 * sequence and hands the action to DoOperAction, which may ask the visa question through
 * AskVisaOper. Refusals of server actions go through failed(), which shows the message and makes
 * the caller stop before the notice.
 */
#include "operations/OperCloseCycle.h"

#include "core/IOper.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "core/model/OptionFlags.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"

#include <QApplication>

using namespace ravel;

namespace {

using M = OperCloseModel;

// Shows the failure of a server action; true when there was one.
bool failed(QWidget* owner, const M::Failure& f) {
    if (!f.failed())
        return false;
    DialogService::show(MessageKind::Error, f.caption, f.text,
                        f.yesNo ? (MessageButton::Yes | MessageButton::No)
                                : MessageButtons(MessageButton::Ok),
                        MessageButton::None, owner);
    return true;
}

} // namespace

bool AskVisaOper(QWidget* owner, const ClientDataSet& row) {
    if (!M::mayOfferVisa(*DM, row))
        return false;
    QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : owner;
    // No is the default button, and an answer other than Yes counts as No, so a stray Enter does
    // not visa the operation.
    return DialogService::show(MessageKind::Confirmation, OperTexts::CapAskVisa, OperTexts::TxtAskVisa,
                               MessageButton::Yes | MessageButton::No, MessageButton::No,
                               parent) == MessageButton::Yes;
}

bool DoOperAction(QWidget* owner, ClientDataSet* header, const TOperParamz& params, int action,
                  bool mayVisa) {
    const int id = params.id_Oper;
    switch (action) {
    case M::Delete:
        if (failed(owner, M::deleteOper(*DM, id)))
            return false;
        break;
    case M::Visa:
        if (failed(owner, M::removesVisa(header) ? M::delVisa(*DM, id) : M::setVisa(*DM, id)))
            return false;
        break;
    case M::Mark:
        if (failed(owner, M::setState(*DM, id, M::newState(header))))
            return false;
        break;
    // The ware editor gets fresh parameters with just the id, so flags such as Correct or IsRez of
    // the closed editor do not carry over.
    case M::Ship: {
        TOperParamz ship;
        ship.id_Oper = id;
        ShowOperWare(owner, ship);
        break;
    }
    case M::Ok:
        // The order matters: the user is asked only when the question is due, and the server is
        // called only after a Yes. A No falls through to the notice, as the operation itself is
        // saved.
        if (M::visaQuestionDue(*DM, header, mayVisa) && AskVisaOper(owner, *header) &&
            failed(owner, M::setVisa(*DM, id)))
            return false;
        break;
    // An action without a case does nothing on the server but is still announced as WM_SAVED.
    default:
        break;
    }
    postWindowMessage(owner, action == M::Delete ? WM_DELETED : WM_SAVED,
                      M::noticeId(params, Options().FStayHere_Copy), 0);
    if (owner) {
        QWidget* form = owner->window();
        form->raise();
        form->activateWindow();
    }
    return true;
}

// The result says whether the editor may close, not whether the action succeeded: a refused visa
// after a good save still returns true, with *acted false.
bool OperEditorClosed(QWidget* owner, TOperParamz params, IOper* editor, bool* acted) {
    bool done = false;
    if (!acted)
        acted = &done;
    *acted = false;
    const int result = editor->ModalResult();
    ClientDataSet* header = editor->GetOperCDS();
    // Deletion skips the save and uses the id the caller put into params.
    if (result == M::Delete) {
        *acted = DoOperAction(owner, header, params, M::Delete, true);
        return true;
    }
    if (!M::savesFirst(result))
        return true;
    bool saved = false;
    // The wait cursor lives inside the try block, so it is gone before the handler shows the
    // error. Exceptions other than Error pass on to the caller.
    try {
        WaitCursor busy;
        saved = editor->SaveProp();
    } catch (const Error&) {
        // The save wrote nothing: the user corrects what the server refused instead of typing it again.
        GuardedApplication::reportCurrentException(editor);
        return false;
    }
    // Read again after the save, because params was filled before it and a new operation gets its
    // id only then.
    params.id_Oper = editor->GetID_Oper();
    if (!M::countsAsSaved(result, saved, params.id_Oper)) {
        // A visa, a mark or a shipment asked for an operation the server never received.
        if (result != M::Ok && params.id_Oper <= 0)
            DialogService::show(MessageKind::Error, OperTexts::CapNotSaved, OperTexts::TxtNotSaved,
                                MessageButton::Ok, MessageButton::None, owner);
        return true;
    }
    // CheckAmount needs a place for the amount; only its result is used here, to decide on the
    // visa question.
    double available = 0;
    const bool mayVisa = editor->CheckAmount(available);
    *acted = DoOperAction(owner, header, params, result, mayVisa);
    return true;
}
