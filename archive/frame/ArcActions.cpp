/*
 * Connects an archive frame's actions to work on the current or selected rows and decides which of
 * them are enabled. The constructor wires the frame's actions, buildMenus adds the submenus and
 * creates the document items, and updateStates sets the states from the row, the rules and the
 * openers present. Commands on one row mostly open an editor through openRow, while batch commands
 * ask first, let m_model pick the operations and run over them under a progress form. The current
 * row is read from the frame's dataset at each call and is not cached here.
 */
#include "archive/frame/ArcActions.h"

#include "archive/TOperRepl.h"
#include "archive/frame/ActionItems.h"
#include "archive/frame/ArcConfirm.h"
#include "archive/frame/ArcRowCommands.h"
#include "archive/frame/BatchVisaView.h"
#include "archive/frame/TfArc.h"
#include "archive/model/ArcActionRules.h"
#include "archive/model/ArcActionTexts.h"
#include "common/OperKinds.h"
#include "common/OperRights.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "operations/TChangeOper.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "operations/wizards/uFormApi_Wiz.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FlowToolBar.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

using namespace ravel;
namespace T = ArcActionTexts;

namespace {

// The documents of an operation, each through its opener; a document whose window is not in the program
// yet has none and its item stays disabled.
struct DocumentItem {
    // Becomes the object name of the menu item.
    const char* name;
    ArcAction rule;
    const char* caption;
    // A pointer to a member of Openers and not the opener itself, so each use looks up what is set
    // at that moment.
    Opener<Openers::DocOpener> Openers::*opener;
};
// The order here is the order of the items in the documents menu.
const DocumentItem DocumentItems[] = {
    {"aDoc_ShowActCL", ArcAction::aDoc_ShowActCL, "Акт взаимозачета", &Openers::ShowActCLForOper},
    {"aDoc_ShowFinalAct", ArcAction::aDoc_ShowFinalAct, "Акт приемки", &Openers::OpenDocFinalAct},
    {"aDoc_ShowWarrant", ArcAction::aDoc_ShowWarrant, "Доверенность", &Openers::OpenDocWarrant},
    {"aDoc_ShowWHOrd", ArcAction::aDoc_ShowWHOrd, "Заявка на склад", &Openers::OpenDocWHOrd},
    {"aDoc_ShowPayIn", ArcAction::aDoc_ShowPayIn, "Приходный кассовый ордер", &Openers::ShowPayInForOper},
    {"aDoc_ShowDAcc", ArcAction::aDoc_ShowDAcc, "Счет", &Openers::OpenDocDAcc},
    {"aDoc_ShowAF", ArcAction::aDoc_ShowAF, "Счет-фактура", &Openers::OpenDocAF},
    {"aDoc_ShowInv", ArcAction::aDoc_ShowInv, "Товарная накладная", &Openers::OpenDocInv},
    {"aDoc_ShowWBill", ArcAction::aDoc_ShowWBill, "Товарно-транспортная накладная", &Openers::OpenDocWBill},
};

// The frame's commands the rules decide on, each by its member; the others keep the frame's own state.
struct RuledAction {
    // A pointer to member lets one static table serve the Actions of whichever frame is being
    // updated.
    QAction* TfArc::Actions::*member;
    ArcAction rule;
};
// updateStates walks this table, so a command has to be listed here for its rule to take effect.
const RuledAction RuledActions[] = {
    {&TfArc::Actions::aProperty, ArcAction::aProperty},
    {&TfArc::Actions::aRefreshe, ArcAction::aRefreshe},
    {&TfArc::Actions::aDelete, ArcAction::aDelete},
    {&TfArc::Actions::aNewCopyOper2, ArcAction::aNewCopyOper2},
    {&TfArc::Actions::aNewCor, ArcAction::aNewCor},
    {&TfArc::Actions::aMakeRez, ArcAction::aMakeRez},
    {&TfArc::Actions::aOperByRez, ArcAction::aOperByRez},
    {&TfArc::Actions::aNewRez, ArcAction::aNewRez},
    {&TfArc::Actions::aCrOff, ArcAction::aCrOff},
    {&TfArc::Actions::Action2, ArcAction::Action2},
    {&TfArc::Actions::aDoChangeOper, ArcAction::aDoChangeOper},
    {&TfArc::Actions::aGen, ArcAction::aGen},
    {&TfArc::Actions::aSetViza, ArcAction::aSetViza},
    {&TfArc::Actions::aVizaSelected, ArcAction::aVizaSelected},
    {&TfArc::Actions::aUnViza, ArcAction::aUnViza},
    {&TfArc::Actions::aUnVizaSel, ArcAction::aUnVizaSel},
    {&TfArc::Actions::ADelSel, ArcAction::ADelSel},
    {&TfArc::Actions::aSetError, ArcAction::aSetError},
    {&TfArc::Actions::aUnSetError, ArcAction::aUnSetError},
    {&TfArc::Actions::aGetMi, ArcAction::aGetMi},
    {&TfArc::Actions::aCancelSeted, ArcAction::aCancelSeted},
    {&TfArc::Actions::aSetUser, ArcAction::aSetUser},
    {&TfArc::Actions::aUnSetUser, ArcAction::aUnSetUser},
    {&TfArc::Actions::aKoeff0, ArcAction::aKoeff0},
    {&TfArc::Actions::aKoeff1, ArcAction::aKoeff1},
    {&TfArc::Actions::aKoeffn1, ArcAction::aKoeffn1},
    {&TfArc::Actions::aShowOperRepl, ArcAction::aShowOperRepl},
    {&TfArc::Actions::aA2, ArcAction::aA2},
    {&TfArc::Actions::aB2, ArcAction::aB2},
    {&TfArc::Actions::aWHRep, ArcAction::aWHRep},
    {&TfArc::Actions::aBackToCA, ArcAction::aBackToCA},
    {&TfArc::Actions::aBackFromCA, ArcAction::aBackFromCA},
    {&TfArc::Actions::aReplaceWare, ArcAction::aReplaceWare},
};

// The rights the single unvisa asks in any business, by kind; other kinds are not asked.
int unvisaKindRight(int kind) {
    // 0 tells unvisaOne to skip the right check altogether.
    switch (kind) {
    case operkind::Ware:
    case operkind::Finance:
    case operkind::Offset:
    case operkind::Reservation:
        return opright::newOperFunc(kind);
    default:
        return 0;
    }
}

} // namespace

// The frame is the QObject parent and so deletes this object. DM is dereferenced here, so the data
// module has to exist before a frame creates its actions.
ArcActions::ArcActions(TfArc& frame, DataGrid& grid)
    : QObject(&frame), m_frame(frame), m_grid(grid), m_model(*DM, frame.model()) {
    // The model counts steps from 0 and the form from 1: step 0 of 5 is shown as 1 of 5.
    m_model.progress = [this](int i, int n, const QString& text) { ShowPrgForm(&m_frame, i + 1, n, text); };
    connectActions();
}

// recNo counts from 1 and the result from 0; -1 stands for a closed or empty dataset, which is
// what the other methods test before they touch a row.
int ArcActions::currentRow() const {
    const ClientDataSet* ds = m_frame.model().dataSet();
    return ds->active() && !ds->isEmpty() ? ds->recNo() - 1 : -1;
}

// Answers -1 without a current row, so a caller that needs a real operation checks currentRow
// first.
qint64 ArcActions::currentId() const {
    const ClientDataSet* ds = m_frame.model().dataSet();
    return currentRow() < 0 ? -1 : ds->fieldByName("id_Oper")->value().toInt();
}

bool ArcActions::currentMirr() const {
    const ClientDataSet* ds = m_frame.model().dataSet();
    return currentRow() >= 0 && ds->fieldByName("is_Mirr")->value().toBool();
}

// -2 means no current row; it equals no kind that updateStates would accept, since that asks for a
// kind above 0.
int ArcActions::currentKind() const {
    const ClientDataSet* ds = m_frame.model().dataSet();
    return currentRow() < 0 ? -2 : static_cast<int>(ds->fieldByName("OperVid")->value().toInt());
}

QVector<int> ArcActions::selectedRows() const {
    return m_frame.selectedRows();
}

// Triggers the frame's own action instead of calling Refresh, so the reload is the same one the
// user's command starts.
void ArcActions::refresh() {
    m_frame.actions().aRefreshe->trigger();
}

// The common way from a command on one row into the editor; the flags are handed to OpenOperation
// in the same order, followed by the row's id and mirrored flag. Without a current row it does
// nothing.
void ArcActions::openRow(bool readOnly, bool correction, bool copy, bool deleteRequest, bool reservation,
                         bool autoViza) {
    if (currentRow() < 0)
        return;
    m_frame.OpenOperation(readOnly, correction, copy, deleteRequest, currentId(), currentMirr(), reservation,
                          autoViza);
}

// The frame's own items have to be on the grid menu already, because the new ones are placed
// relative to three of them: the rates submenu, aNewCor and aDelete.
void ArcActions::buildMenus(QMenu& gridMenu, QMenu& ratesMenu, FlowToolBar& toolBar) {
    QMenu* grid = &gridMenu;
    const TfArc::Actions& a = m_frame.actions();
    // After the creation submenu: the items on the current operation and its documents.
    QAction* rates = ratesMenu.menuAction();
    // Repeated insertions before the same item keep the order of the calls, so these three come
    // out as written.
    grid->insertAction(rates, a.aDoChangeOper);
    grid->insertAction(rates, a.aMakeRez);
    grid->insertAction(rates, a.aOperByRez);
    auto* docs = new QMenu(QStringLiteral("Документы"), grid);
    docs->setObjectName(QStringLiteral("miDocs"));
    for (const DocumentItem& d : DocumentItems) {
        auto* a = docs->addAction(QString::fromUtf8(d.caption));
        a->setObjectName(QString::fromLatin1(d.name));
        // Stays off until updateStates finds a row and an opener for it.
        a->setEnabled(false);
        // An item skipped here never enters m_documents, so updateStates cannot enable it later.
        if (!d.opener)
            continue;
        m_documents.append({a, d.opener, d.rule});
        connectGuarded(a, &QAction::triggered, this, [this, opener = d.opener] { openDocument(opener); });
    }
    docs->addSeparator();
    // Kept apart from m_documents, because its opener takes other arguments and its state follows
    // no entry of the rules.
    m_docList = docs->addAction(QStringLiteral("Список документов по операции"));
    m_docList->setObjectName(QStringLiteral("aShowDocList"));
    m_docList->setEnabled(false);
    connectGuarded(m_docList, &QAction::triggered, this, [this] {
        const auto& open = Openers::get().OpenDocList;
        if (currentRow() < 0 || !open)
            return;
        // A SilentAbort ends the command without a message, while an Error is reported over the
        // frame.
        try {
            open(Value(currentId()), Value());
        } catch (const SilentAbort&) {
        } catch (const Error&) {
            GuardedApplication::reportCurrentException(&m_frame);
        }
    });
    grid->insertMenu(rates, docs);
    grid->insertAction(rates, a.aCrOff);
    grid->insertAction(rates, a.Action2);
    // Before the corrections: the checker.
    auto* work = new QMenu(QStringLiteral("Обработка"), grid);
    work->setObjectName(QStringLiteral("miWork"));
    addActionItems(work, {a.aGetMi, a.aCancelSeted, a.aSetUser, a.aUnSetUser});
    QAction* correction = a.aNewCor;
    grid->insertMenu(correction, work);
    // Added after the submenu but before the same item, so the separator falls between the submenu
    // and the corrections.
    grid->insertSeparator(correction);
    // Between the budget item and the deletion: the batches.
    auto* more = new QMenu(QStringLiteral("Дополнительно"), grid);
    more->setObjectName(QStringLiteral("miMore"));
    addActionItems(more, {a.aLCBuffAdd, a.aBuffAdd, a.aBuffDel, nullptr, a.ADelSel, a.aUnVizaSel, nullptr,
                          a.aKoeff0, a.aKoeff1, a.aKoeffn1, nullptr, a.aShowOperRepl});
    grid->insertMenu(a.aDelete, more);
    // The visa button drops down its two items; a click visas the current row.
    auto* visa = new QMenu(&m_frame);
    visa->setObjectName(QStringLiteral("pmAutoViza"));
    visa->addAction(a.aSetViza);
    visa->addAction(a.aVizaSelected);
    // The cast gives null when aSetViza has no tool button on this bar; the drop-down is then not
    // attached.
    if (auto* button = qobject_cast<QToolButton*>(toolBar.widgetForAction(a.aSetViza))) {
        button->setMenu(visa);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

// Handlers look at the current row when they run and not when they are connected, so one
// connection serves the frame for its whole life.
void ArcActions::connectActions() {
    const TfArc::Actions& a = m_frame.actions();
    const auto on = [this](QAction* action, auto fn) {
        connectGuarded(action, &QAction::triggered, this, fn);
    };
    // Deletion opens the editor with a delete request; nothing is deleted here. The reservation
    // flag follows the row's kind, here as in the copy below.
    on(a.aDelete,
       [this] { openRow(false, false, false, true, currentKind() == operkind::Reservation, false); });
    on(a.aNewCopyOper2,
       [this] { openRow(false, false, true, false, currentKind() == operkind::Reservation, false); });
    // A correction is a copy with the correction flag. Of the next two items, aMakeRez sets the
    // copy and reservation flags and aOperByRez sets neither, even on a reservation row.
    on(a.aNewCor, [this] { openRow(false, true, true, false, false, false); });
    on(a.aMakeRez, [this] { openRow(false, false, true, false, true, false); });
    on(a.aOperByRez, [this] { openRow(false, false, false, false, false, false); });
    // The ware editor is the one that edits reservations, whatever the current row.
    on(a.aNewRez, [this] {
        // Calls the frame directly, since openRow would stop without a current row; -1 is passed
        // as the source id because a new reservation has none.
        m_frame.OpenOperation(false, false, true, false, -1, false, true, false, operkind::Reservation);
    });
    on(a.aCrOff, [this] {
        TOperParamz p;
        // Has to run before the assignments, so that the fields not set here hold its defaults and
        // the ones set are not overwritten.
        InitOperParamz(p);
        p.id_Oper = static_cast<int>(currentId());
        p.IsCopy = true;
        p.OffSameDay = true;
        ShowOperOffset(&m_frame, p);
    });
    on(a.Action2, [this] {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = static_cast<int>(currentId());
        p.IsCopy = true;
        p.OneWare = true;
        ShowOperWare(&m_frame, p);
    });
    // Both transfers to and from CA have the same signature, so they share this row check and the
    // reporting of an Error.
    const auto wizard = [this](void (*show)(QObject*, qint64)) {
        if (currentRow() < 0)
            return;
        try {
            show(&m_frame, currentId());
        } catch (const Error&) {
            GuardedApplication::reportCurrentException(&m_frame);
        }
    };
    on(a.aBackToCA, [wizard] { wizard(ShowWizBackToCA); });
    on(a.aBackFromCA, [wizard] { wizard(ShowWizBackFromCA); });
    // The transfer wizard takes nothing from the row; the frame is its owner, so its save refreshes it.
    on(a.aReplaceWare, [this] {
        // Read when the command is used; an opener that is not set makes the click do nothing.
        const auto& open = Openers::get().command(MainCommand::aWizReplaceWare);
        if (!open || currentRow() < 0)
            return;
        try {
            open(&m_frame);
        } catch (const Error&) {
            GuardedApplication::reportCurrentException(&m_frame);
        }
    });
    on(a.aDoChangeOper, [this] {
        if (currentRow() >= 0)
            ShowChangeOper(static_cast<int>(currentId()));
    });
    on(a.aSetViza, [this] { visaOne(); });
    on(a.aVizaSelected, [this] { visaSelected(); });
    on(a.aUnViza, [this] { unvisaOne(); });
    on(a.aUnVizaSel, [this] { unvisaSelected(); });
    on(a.ADelSel, [this] { deleteSelected(); });
    on(a.aSetError, [this] { setError(true); });
    on(a.aUnSetError, [this] { setError(false); });
    // Names the signed-in user as the checker. The two commands after it both pass a null user, so
    // they have the same effect.
    on(a.aGetMi, [this] { setChecker(DM ? DM->id_User : Value()); });
    on(a.aCancelSeted, [this] { setChecker(Value()); });
    on(a.aUnSetUser, [this] { setChecker(Value()); });
    on(a.aSetUser, [this] { pickChecker(); });
    on(a.aKoeff0, [this] { setKoeffSelected(0); });
    on(a.aKoeff1, [this] { setKoeffSelected(1); });
    on(a.aKoeffn1, [this] { setKoeffSelected(-1); });
    on(a.aShowOperRepl, [this] { moveOperations(); });
    on(a.aGen, [this] {
        if (currentRow() >= 0 && Openers::get().GenerateAPOperations)
            Openers::get().GenerateAPOperations(&m_frame, currentId(), 0);
    });
    using Over = ArcActionsModel::RowReport;
    // over chooses what reportParams takes from the current row, and extra carries what an opener
    // wants besides it; only ShowMovWH gets such an argument.
    const auto report = [this](Over over, auto& opener, auto... extra) {
        if (opener.isSet() && currentRow() >= 0)
            opener(ArcActionsModel::reportParams(*m_frame.model().dataSet(), over), extra...);
    };
    on(a.aA2, [report] { report(Over::Account, Openers::get().ShowAccCard_v2); });
    on(a.aB2, [report] { report(Over::Counterparty, Openers::get().ShowBalance_v2); });
    on(a.aWHRep, [report] { report(Over::Warehouse, Openers::get().ShowMovWH, true); });
}

void ArcActions::updateStates() {
    // Gathered once, so that all the rules judge the same row and the same number of selected
    // rows.
    const ArcRowFacts row = ArcRowFacts::ofCurrent(*m_frame.model().dataSet(), selectedRows().size());
    const TfArc::Actions& a = m_frame.actions();
    for (const RuledAction& r : RuledActions)
        (a.*r.member)->setEnabled(ArcActionRules::enabled(r.rule, row));
    // Reports whose windows are not in the program stay off.
    Openers& o = Openers::get();
    const std::pair<QAction*, bool> reports[] = {
        {a.aA2, o.ShowAccCard_v2.isSet()},
        {a.aB2, o.ShowBalance_v2.isSet()},
        {a.aWHRep, o.ShowMovWH.isSet()},
        {a.aGen, o.GenerateAPOperations.isSet()},
        {a.aReplaceWare, o.command(MainCommand::aWizReplaceWare).isSet()}};
    // Has to follow the loop over the rules: this one only switches off, and in the opposite order
    // a rule could enable a report that has no opener.
    for (const auto& [action, set] : reports)
        if (!set)
            action->setEnabled(false);
    // A document needs three things at once: a current row, an opener that is set and a rule that
    // allows it.
    for (const DocumentAction& d : m_documents)
        d.action->setEnabled(currentRow() >= 0 && (o.*d.opener).isSet() &&
                             ArcActionRules::enabled(d.rule, row));
    // The item exists only once buildMenus has made it. It needs a positive kind, which also rules
    // out the -2 of a missing row.
    if (m_docList)
        m_docList->setEnabled(currentRow() >= 0 && currentKind() > 0 && o.OpenDocList.isSet());
}

// Checks the row and the opener again, whatever state the item was last given. The mirrored flag
// goes along with the id, as it does in openRow.
void ArcActions::openDocument(Opener<Openers::DocOpener> Openers::*opener) {
    const auto& open = Openers::get().*opener;
    if (currentRow() < 0 || !open)
        return;
    TDocPrintParams doc;
    InitDocParams(doc);
    doc.id_Oper = static_cast<int>(currentId());
    doc.is_Mirr = currentMirr();
    open(&m_frame, doc, nullptr, nullptr);
}

// The visa itself is the editor's work, which openRow starts with autoViza set; no outcome comes
// back here.
void ArcActions::visaOne() {
    if (currentRow() < 0 || !confirmed(&m_frame, T::CapConfirmVisa, T::TxtAskVisaOne))
        return;
    openRow(false, false, false, false, currentKind() == operkind::Reservation, true);
}

// A single operation is visaed in its own editor; several go through runVisaChecked, which opens
// an editor only where needed. What follows keeps a fixed order: the refusing editor is reopened,
// the rows are refreshed, the count is shown, and last a refusing editor is raised.
void ArcActions::visaSelected() {
    if (!confirmed(&m_frame, T::CapConfirmVisa, T::TxtAskVisaSelected))
        return;
    ClientDataSet& ds = *m_frame.model().dataSet();
    // Read before the run, because Refresh needs them afterwards, when the dataset's current row
    // may have moved.
    const qint64 id = currentId();
    const bool mirr = currentMirr();
    const auto autoVisa = [this](const ArcActionsModel::Oper& o) {
        m_frame.OpenOperation(false, false, false, false, o.id, false, false, true, o.kind);
    };
    ArcActionsModel::VisaRun run;
    // The last editor that refused, brought to the front once the count is read.
    QPointer<QWidget> refusing;
    bool batch = false;
    // Selected operations that visaList leaves out because their day is closed; they still count
    // in the total and are listed as not visaed.
    QVector<ArcActionsModel::Oper> closedDays;
    {
        // Both guards end with this block, so the progress form and the disabled dataset do not
        // last into the reopening of an editor and the refresh below.
        PrgFormCloser closer;
        ControlsDisabler disabled(ds);
        const QVector<ArcActionsModel::Oper> list = m_model.visaList(selectedRows(), &closedDays);
        // Closed days count as well: one operation to visa and one in a closed day make 2, so the
        // user gets the closing report that names the one left out.
        batch = list.size() + closedDays.size() > 1;
        if (batch) {
            // The server judges each operation as its editor would; only those whose check asks the user
            // open their editor. A refusal names the operation and its reason and asks about the rest.
            const auto goOn = [this](const ArcActionsModel::Oper& o, const QString& reason) {
                return batchvisaview::askGoOn(&m_frame, o, reason);
            };
            const auto inEditor = [this, &refusing](const ArcActionsModel::Oper& o) {
                AutoVisaOutcome outcome;
                // The last argument makes OpenOperation report its outcome, which runVisaChecked
                // needs in order to go on or ask. An editor returned in it is remembered, and a
                // later one replaces it.
                m_frame.OpenOperation(false, false, false, false, o.id, false, false, true, o.kind, &outcome);
                if (outcome.editor)
                    refusing = qobject_cast<QWidget*>(outcome.editor.data());
                return outcome;
            };
            run = m_model.runVisaChecked(list, inEditor, goOn);
        } else {
            // Takes down the progress form before the single operation's editor opens.
            ClosePrgForm();
            m_model.runVisa(list, autoVisa);
        }
    }
    // The refusing operation's editor stays open for the user, as after its own automatic visa.
    if (run.refused.id > 0 && run.editorStays)
        m_frame.OpenOperation(false, false, false, false, run.refused.id, false, false, false,
                              run.refused.kind);
    {
        // The rows show the visas stored before the count is read over them.
        PrgFormCloser closer;
        ShowPrgForm(&m_frame, -1, 0, T::TxtRefreshing);
        m_frame.Refresh(id, mirr);
    }
    if (batch) {
        // Added before showEnd, which receives the whole run. With a run total of 5, one closed
        // day and 4 done, the text gets 4 and 6.
        for (const ArcActionsModel::Oper& o : closedDays)
            run.notVisaed.append(o.title + QStringLiteral(": ") + T::TxtDayClosed);
        batchvisaview::showEnd(&m_frame, T::CapVisaDone,
                               T::TxtVisaCount.arg(run.done.size()).arg(run.total + closedDays.size()), run);
    }
    // The QPointer is null if the editor has been destroyed in the meantime, and a hidden one is
    // left alone.
    if (refusing && refusing->isVisible()) {
        refusing->raise();
        refusing->activateWindow();
    }
}

void ArcActions::unvisaOne() {
    if (currentRow() < 0)
        return;
    // Asked before the confirmation. The result of CheckRight is not used, so only an exception
    // from it can stop the unvisa.
    if (const int right = unvisaKindRight(currentKind()); right != 0 && DM)
        DM->CheckRight(right, Value());
    if (!confirmed(&m_frame, OperTexts::CapAskUnvisa, OperTexts::TxtAskUnvisa, MessageKind::Warning, false))
        return;
    // Works on the current row's id alone; the selection plays no part here.
    if (!m_model.unvisaOne(currentId()))
        DialogService::show(MessageKind::Error, OperTexts::CapUnvisaError, OperTexts::TxtUnvisaError,
                            MessageButton::Yes | MessageButton::No, MessageButton::None, &m_frame);
}

void ArcActions::unvisaSelected() {
    if (!confirmed(&m_frame, T::CapConfirmUnvisa, T::TxtAskUnvisaSelected))
        return;
    {
        PrgFormCloser closer;
        ControlsDisabler disabled(*m_frame.model().dataSet());
        // unvisaList chooses which of the selected rows qualify, and the run sees only those.
        m_model.runUnvisa(m_model.unvisaList(selectedRows()));
    }
    m_frame.clearSelection();
}

// Unlike aDelete, this opens no editor: the model deletes the operations deleteList picks from the
// selection. The inner block ends the progress form and the disabling before the selection is
// cleared.
void ArcActions::deleteSelected() {
    if (!confirmed(&m_frame, OperTexts::CapAskDelete, T::TxtAskDeleteSelected))
        return;
    {
        PrgFormCloser closer;
        ControlsDisabler disabled(*m_frame.model().dataSet());
        m_model.runDelete(m_model.deleteList(selectedRows()));
    }
    m_frame.clearSelection();
}

void ArcActions::setError(bool mark) {
    // When markRowError answers false, the rows are not reloaded and the selection is kept.
    if (currentRow() >= 0 && markRowError(&m_frame, m_model, currentId(), mark)) {
        refresh();
        m_frame.clearSelection();
    }
}

// Gives the model both the current id and the selection, together with the user to set. Some
// operations may succeed while others are refused, so the refresh comes before the throw:
// otherwise the rows already changed would go on showing the old checker.
void ArcActions::setChecker(const Value& user) {
    const ArcActionsModel::Outcome out = m_model.setChecker(user, currentId(), selectedRows());
    if (!out.done.isEmpty())
        refresh();
    if (!out.refused.isEmpty())
        throw Error(T::TxtCheckerFailed);
}

void ArcActions::pickChecker() {
    if (currentRow() < 0)
        return;
    // No value means that no choice was made and nothing is changed; a choice that holds a null
    // user still counts and is passed on.
    if (const std::optional<Value> user = pickRowChecker(&m_frame, *m_frame.model().dataSet()))
        setChecker(*user);
}

// value is 0, 1 or -1, depending on the command. It is applied only to the operations that
// unvisaedList picks from the selection.
void ArcActions::setKoeffSelected(int value) {
    if (!confirmed(&m_frame, T::CapConfirmAction, T::TxtAskKoeff))
        return;
    // Kept from before the run, so that Refresh gets the row the user stood on.
    const qint64 id = currentId();
    const bool mirr = currentMirr();
    {
        PrgFormCloser closer;
        ControlsDisabler disabled(*m_frame.model().dataSet());
        m_model.runKoeff(value, m_model.unvisaedList(selectedRows()));
    }
    // A second closer for the form shown during the refresh; it works at the end of the method,
    // also when Refresh throws.
    PrgFormCloser closer;
    ShowPrgForm(&m_frame, -1, 0, T::TxtRefreshing);
    m_frame.Refresh(id, mirr);
}

// Reloads the rows only if ShowOperRepl answers true.
void ArcActions::moveOperations() {
    if (ShowOperRepl(m_frame.model().FBusiness, m_grid))
        refresh();
}

#include "moc_ArcActions.cpp"
