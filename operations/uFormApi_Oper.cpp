/*
 * Opens operation editors by kind number, by a function per kind or from a row to be copied, and
 * can visa an operation without the user pressing the button. The requests meet in openEditor,
 * which checks the right to create, takes an editor from the factory and passes it to
 * ShowOperEditor. That function initialises the editor and shows it or, with AutoViza, runs the
 * visa check and the closing cycle. When an exception leaves it, openEditor frees the editor. Two
 * further functions open the balance and the account card for a row's day.
 */
#include "operations/uFormApi_Oper.h"

#include "common/OperKinds.h"
#include "core/IOper.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "operations/OperCloseCycle.h"
#include "operations/OperEditorFactory.h"
#include "operations/OperKinds.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"

#include <QPointer>

using namespace ravel;

namespace {

// Every opener alike. An error while opening frees the editor and goes on unchanged: a silent abort stays
// silent, any other error keeps its own type for the application's handler.
void openEditor(OperEditorKind kind, QWidget* owner, const TOperParamz& params) {
    // A copy of its own, so the values stay the same even if the caller's object changes while the
    // editor opens.
    const TOperParamz p = params;
    // The right to create is asked only where a new operation would come of it: id -1, a
    // correction or a copy. Merely opening a stored one passes without this check.
    if (p.id_Oper == -1 || p.Correct || p.IsCopy)
        DM->CheckRight(OperKinds::newRight(kind, p.IsRez), Value());
    // Asked before create. The return is an ordinary one, so ShowOperOfKind still answers true
    // although no editor was opened.
    if (!OperEditorFactory::has(kind)) {
        DialogService::show(MessageKind::Warning, OperTexts::CapEditorMissing,
                            OperTexts::TxtEditorMissing.arg(OperKinds::caption(kind)), MessageButton::Ok,
                            MessageButton::None, owner);
        return;
    }
    IOper* editor = OperEditorFactory::create(kind);
    // Becomes null by itself if the editor is destroyed along the way, so the delete in the
    // handler cannot free it twice.
    QPointer<QWidget> guard(editor);
    try {
        ShowOperEditor(owner, p, editor);
    } catch (...) {
        delete guard.data();
        throw;
    }
}

// A field the row lacks reads as an empty Value instead of a null pointer being followed.
Value rowValue(const ClientDataSet& row, const char* name) {
    const Field* f = row.findField(QString::fromLatin1(name));
    return f ? f->value() : Value();
}

} // namespace

// The answer says whether the kind has an opener, not whether a window appeared. An unknown kind
// gives false without a message, which is left to the caller.
bool ShowOperOfKind(QWidget* owner, int kind, const TOperParamz& params) {
    switch (kind) {
    case ravel::operkind::Empty:
        ShowOperEmpty(owner, params);
        return true;
    // Both kinds share one editor and the kind is not passed on, so for a reservation the caller
    // must have set params.IsRez.
    case ravel::operkind::Ware:
    case ravel::operkind::Reservation:
        ShowOperWare(owner, params);
        return true;
    case ravel::operkind::Finance:
        ShowOperFin(owner, params);
        return true;
    case ravel::operkind::Offset:
        ShowOperOffset(owner, params);
        return true;
    case ravel::operkind::WareOpening:
        ShowOperWare_FFF(owner, params);
        return true;
    case ravel::operkind::FinanceOpening:
        ShowOperFin_FFF(owner, params);
        return true;
    case ravel::operkind::RateDifference:
        ShowOperCrnCh(owner, params);
        return true;
    default:
        return false;
    }
}

void ShowOperWare(QWidget* owner, const TOperParamz& params) {
    openEditor(OperEditorKind::Ware, owner, params);
}

void ShowOperFin(QWidget* owner, const TOperParamz& params) {
    openEditor(OperEditorKind::Fin, owner, params);
}

void ShowOperOffset(QWidget* owner, const TOperParamz& params) {
    openEditor(OperEditorKind::Offset, owner, params);
}

void ShowOperEmpty(QWidget* owner, const TOperParamz& params) {
    openEditor(OperEditorKind::Empty, owner, params);
}

void ShowOperCrnCh(QWidget* owner, const TOperParamz& params) {
    openEditor(OperEditorKind::CrnCh, owner, params);
}

void ShowOperWare_FFF(QWidget* owner, const TOperParamz& params) {
    openEditor(OperEditorKind::WareFFF, owner, params);
}

void ShowOperFin_FFF(QWidget* owner, const TOperParamz& params) {
    openEditor(OperEditorKind::FinFFF, owner, params);
}

void ShowOperEditor(QWidget* owner, const TOperParamz& params, IOper* editor) {
    TOperParamz p = params;
    // A copy must be editable even when its source was read-only. The source's id is noted in
    // id_OperSrc, while id_Oper still holds it too.
    if (p.IsCopy) {
        p.ReadOnly = false;
        p.id_OperSrc = p.id_Oper;
    }
    {
        // The inner block ends the wait cursor before any message or window is shown.
        WaitCursor wait;
        editor->Initialize(owner, p);
    }
    if (!p.AutoViza) {
        editor->show();
        return;
    }
    // In a batch the batch names a refusal with its operation and asks about the rest; alone, the refusal
    // is shown over the editor, which stays open for the user to correct.
    AutoVisaOutcome* batch = p.VisaOutcome;
    // The visa button may be offered where the server would refuse: the visa right is asked here as well.
    ClientDataSet* header = editor->GetOperCDS();
    // The order matters: header is tested for null before hasVisaRight dereferences it.
    if (!editor->GetbtnVisaEnabled() || !header || !OperCloseModel::hasVisaRight(*DM, *header)) {
        const ravel::Field* kind = header && !header->isEmpty() ? header->findField("OperVid") : nullptr;
        const QString reason = kind && kind->value().toInt() == operkind::WareOpening
                                   ? OperTexts::TxtVisaOnlyInEditor
                                   : OperTexts::TxtNoVisaRight;
        // The batch gets the bare reason, as it names the operation itself; the editor was never
        // shown and is freed here.
        if (batch) {
            batch->caption = OperTexts::CapVisaImpossible;
            batch->text = reason;
            delete editor;
            return;
        }
        QString text = OperTexts::TxtCannotVisa;
        const ravel::Field* dateField =
            header && !header->isEmpty() ? header->findField("DateCreate") : nullptr;
        if (dateField) {
            const ravel::DateTime date = dateField->value().toDateTime();
            // Named as the archive shows it: its number, else its id.
            const ravel::Field* shown = header->findField("OperNum");
            // An absent or empty OperNum falls back to the id, so the title always carries a
            // number.
            const QString number = shown && !shown->value().toString().isEmpty()
                                       ? shown->value().toString()
                                       : QString::number(editor->GetID_Oper());
            text += u' ' +
                    OperTexts::TxtOperTitle.arg(
                        number, ravel::DisplayFormat::formatDateTime(date, QStringLiteral("dd.mm.yyyy"))) +
                    QStringLiteral(".\r\n") + reason;
        }
        DialogService::show(MessageKind::Error, OperTexts::CapVisaImpossible, text, MessageButton::Ok,
                            MessageButton::None, owner);
        // The user has already read the reason, so the abort is silent; openEditor frees the
        // editor as it passes through.
        throw SilentAbort();
    }
    QString text;
    QString caption;
    // A check's refusal is kept, not shown over the hidden editor, and shown below over the editor shown.
    editor->keepRefusals(true);
    const bool passes = editor->PrevViza(text, caption);
    // The check's own text wins; a kept refusal only fills in when PrevViza failed without giving
    // one.
    if (!passes && text.isEmpty() && !editor->keptText().isEmpty()) {
        text = editor->keptText();
        caption = editor->keptCaption();
    }
    // Switched off before the editor is shown or closed, so later refusals appear at once again.
    editor->keepRefusals(false);
    if (passes) {
        // Stands in for the user's press of the visa button: the closing cycle reads its task from
        // the modal result.
        editor->SetModalResult(OperCloseModel::Visa);
        TOperParamz closing = p;
        // p.id_Oper may be -1 for a new operation or the source's id for a copy, so the cycle gets
        // the editor's own id.
        closing.id_Oper = editor->GetID_Oper();
        bool visaed = false;
        const bool closed = OperEditorClosed(owner, closing, editor, &visaed);
        if (batch)
            batch->visaed = visaed;
        // Closing and visaing are separate results: the editor is freed only when the cycle let it
        // close.
        if (closed) {
            delete editor;
            return;
        }
        // The refused save has been shown; the user corrects it in the editor.
        editor->SetModalResult(OperCloseModel::None);
        editor->show();
        return;
    }
    // The check refused, so the editor is shown for correction. A batch receives its pointer with
    // the texts and does the telling.
    editor->show();
    if (batch) {
        batch->caption = caption;
        batch->text = text;
        batch->editor = editor;
        return;
    }
    if (text.isEmpty())
        return;
    // Posted before the dialog, which waits for the user, so the owner need not wait for the
    // answer.
    postWindowMessage(owner, WM_USER + 14, p.id_Oper, p.is_Mirr ? 1 : 0);
    DialogService::show(MessageKind::Error, caption, text, MessageButton::Ok, MessageButton::None, editor);
}

void CopyOperFromRow(const ClientDataSet& row) {
    // Has a value only when editorOfRow returns true; a row of another kind is passed over
    // silently.
    OperEditorKind kind;
    if (!OperKinds::editorOfRow(static_cast<int>(rowValue(row, "OperVid").toInt()), kind))
        return;
    TOperParamz p;
    p.id_Oper = static_cast<int>(rowValue(row, "id_Oper").toInt());
    p.is_Mirr = rowValue(row, "is_Mirr").toBool();
    // Makes openEditor check the right to create and ShowOperEditor treat id_Oper as the source.
    p.IsCopy = true;
    openEditor(kind, DM->CurrentArcHandle(), p);
}

void ShowCABalanceFromRow(const ClientDataSet& row) {
    Openers& o = Openers::get();
    // The opener is optional: while none is set, the call does nothing.
    if (!o.ShowBalance_v2)
        return;
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = rowValue(row, "id_ContrAgent");
    // Both ends are the row's date, so the balance covers that one day. They are set after
    // InitParamBlnc, which would otherwise overwrite them.
    p.DateFrom = p.DateTo = rowValue(row, "DateCreate");
    o.ShowBalance_v2(p);
}

void ShowAccCardFromRow(const ClientDataSet& row) {
    Openers& o = Openers::get();
    if (!o.ShowAccCard_v2)
        return;
    TParamBlnc p;
    InitParamBlnc(p);
    // Selects by account where the balance selects by counterparty; a row without the field leaves
    // an empty Value here.
    p.id_Acc = rowValue(row, "id_Acc");
    p.DateFrom = p.DateTo = rowValue(row, "DateCreate");
    o.ShowAccCard_v2(p);
}
