/*
 * Connects the light archive frame's actions to server calls and report windows. A handler first
 * checks that there is a row or a user to work with, asks the user where needed, lets
 * ArcActionsModel do the call and reopens the frame's list when something changed. The rows are
 * not kept here: each step takes the frame's current data set anew.
 */
#include "archive/frame/ArcLiteActions.h"

#include "archive/TArcSumm.h"
#include "archive/frame/ArcConfirm.h"
#include "archive/frame/ArcRowCommands.h"
#include "archive/frame/TfArcLite.h"
#include "archive/model/ArcActionTexts.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "operations/TChangeOper.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>

using namespace ravel;
namespace T = ArcActionTexts;

namespace {

// Every kind of the sums window.
constexpr int AllSumKinds = 31;

} // namespace

// The model gets a function rather than a data set, so it follows the frame if the frame is given
// other rows. The frame is the QObject parent and outlives this object.
ArcLiteActions::ArcLiteActions(TfArcLite& frame)
    : QObject(&frame), m_frame(frame), m_model(*DM, [&frame] { return frame.model().dataSet(); }) {
    const TfArcLite::Actions& a = m_frame.actions();
    const auto on = [this](QAction* action, auto handler) {
        connectGuarded(action, &QAction::triggered, this, handler);
    };
    // Without DM there is no current user, and the null Value sent instead releases the checker.
    on(a.aGetMi, [this] { SetChecker(DM ? DM->id_User : Value()); });
    on(a.aCancelSeted, [this] { SetChecker(Value()); });
    on(a.aUnSetUser, [this] { SetChecker(Value()); });
    on(a.aSetUser, [this] { pickChecker(); });
    on(a.aSetViza, [this] { visaOne(); });
    on(a.aSetError, [this] { setError(true); });
    on(a.aUnSetError, [this] { setError(false); });
    on(a.aDoChangeOper, [this] {
        if (hasRows())
            ShowChangeOper(static_cast<int>(currentId()));
    });
    on(a.Action1, [this] { ShowArcSummLite(*m_frame.model().dataSet(), AllSumKinds); });
    // The row's reports: its account's card, its counterparty's settlements, its warehouse's movement,
    // each over the operation's day.
    using Over = ArcActionsModel::RowReport;
    // Does nothing when the opener is not set or there is no row to take parameters from. extra
    // carries what one opener needs beyond them, such as the true for ShowMovWH.
    const auto report = [this](Over over, auto& opener, auto... extra) {
        if (opener.isSet() && hasRows())
            opener(ArcActionsModel::reportParams(*m_frame.model().dataSet(), over), extra...);
    };
    on(a.aAccCard, [report] { report(Over::Account, Openers::get().ShowAccCard); });
    on(a.aBalance, [report] { report(Over::Counterparty, Openers::get().ShowBalance); });
    on(a.aWHRep, [report] { report(Over::Warehouse, Openers::get().ShowMovWH, true); });
}

// Only switches actions off: one whose opener is set keeps the state it had.
void ArcLiteActions::disableMissingReports() {
    const TfArcLite::Actions& a = m_frame.actions();
    const Openers& o = Openers::get();
    const std::pair<QAction*, bool> reports[] = {{a.aAccCard, o.ShowAccCard.isSet()},
                                                 {a.aBalance, o.ShowBalance.isSet()},
                                                 {a.aWHRep, o.ShowMovWH.isSet()}};
    for (const auto& [action, set] : reports)
        if (!set)
            action->setEnabled(false);
}

bool ArcLiteActions::hasRows() const {
    const ClientDataSet* ds = m_frame.model().dataSet();
    return ds->active() && !ds->isEmpty();
}

// Gives -1 when the list is closed or empty, so callers that need a real row test hasRows first.
qint64 ArcLiteActions::currentId() const {
    return hasRows() ? m_frame.model().dataSet()->fieldByName("id_Oper")->value().toInt() : -1;
}

void ArcLiteActions::SetChecker(const Value& user) {
    // The reload comes before the throw: if two of three rows are done and one is refused, the
    // list already shows the two when the error is raised.
    const ArcActionsModel::Outcome out = m_model.setChecker(user, currentId(), m_frame.selectedRows());
    if (!out.done.isEmpty())
        m_frame.Reopen(-1);
    if (!out.refused.isEmpty())
        throw Error(T::TxtCheckerFailed);
}

void ArcLiteActions::pickChecker() {
    if (!hasRows())
        return;
    // An empty optional means nobody was chosen and leaves the checker alone, whereas a null Value
    // passed to SetChecker would release it.
    if (const std::optional<Value> user = pickRowChecker(&m_frame, *m_frame.model().dataSet()))
        SetChecker(*user);
}

void ArcLiteActions::visaOne() {
    if (!hasRows() || !DM || !confirmed(&m_frame, T::CapConfirmVisa, T::TxtAskVisaOne))
        return;
    if (m_model.visaOne(currentId(), DM->id_User)) {
        m_frame.Reopen(-1);
        return;
    }
    DialogService::show(MessageKind::Confirmation, OperTexts::CapVisaFailed, OperTexts::TxtVisaFailed,
                        MessageButton::Yes | MessageButton::No, MessageButton::None, &m_frame);
}

void ArcLiteActions::setError(bool mark) {
    // Evaluated left to right: the question is asked only when there is a row, and the list is
    // reopened only when the mark was changed.
    if (hasRows() && markRowError(&m_frame, m_model, currentId(), mark))
        m_frame.Reopen(-1);
}

#include "moc_ArcLiteActions.cpp"
