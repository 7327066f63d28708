/*
 * Holds the dialogs around two single-row commands. Both report the outcome through their return
 * value and leave reloading to the caller.
 */
#include "archive/frame/ArcRowCommands.h"

#include "archive/frame/ArcConfirm.h"
#include "archive/model/ArcActionTexts.h"
#include "archive/model/ArcActionsModel.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "operations/model/OperTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"

using namespace ravel;

bool markRowError(QWidget* owner, ArcActionsModel& model, qint64 id, bool mark) {
    namespace T = ArcActionTexts;
    const bool asked =
        mark ? confirmed(owner, QString(), T::TxtAskMark, MessageKind::Confirmation, false)
             : confirmed(owner, T::CapConfirmUnmark, T::TxtAskUnmark, MessageKind::Confirmation, false);
    if (!asked)
        return false;
    // State -1 sets the mark and 0 clears it. A declined question and a refused call both end in
    // false, but only the refusal shows a message.
    if (model.setState(id, mark ? -1 : 0))
        return true;
    DialogService::show(MessageKind::Error, mark ? OperTexts::TxtMarkFailed : T::CapUnmarkFailed,
                        mark ? OperTexts::TxtMarkFailed : T::TxtUnmarkFailed,
                        MessageButton::Yes | MessageButton::No, MessageButton::None, owner);
    return false;
}

std::optional<Value> pickRowChecker(QWidget* owner, const ClientDataSet& rows) {
    Value user = rows.fieldByName(QStringLiteral("id_UserChecker"))->value();
    QString name;
    // user goes in as the row's present checker and comes out as the choice. A null left after the
    // list is accepted counts as no choice.
    if (ShowUsers(user, name, true, false, true, owner) && !user.isNull())
        return user;
    return std::nullopt;
}
