/*
 * Opens the administration windows: the catalogs of businesses, users, replicators and user
 * groups, their detail dialogs, the group rights and the table rebuild. Each catalog function
 * fills a CatalogOpenRequest with a create and an init callback and passes it to ShowCatalogForm
 * together with the pointer kept for that catalog. The detail functions build their dialog on the
 * stack and run it through runTitledDetail, which hands the id back. RegisterAdminCommands ties
 * these functions to the main commands, the user picker and the explorer, so it has to run before
 * those can reach them.
 */
#include "catalogs/admin/uFormApi_Admin.h"

#include "catalogs/admin/TBus_Func_Form.h"
#include "catalogs/admin/TBusinessDetailForm.h"
#include "catalogs/admin/TBusinessesFrame.h"
#include "catalogs/admin/TGroupDetailForm.h"
#include "catalogs/admin/TGroupsFrame.h"
#include "catalogs/admin/TReplicatorDetailForm.h"
#include "catalogs/admin/TReplicatorsFrame.h"
#include "catalogs/admin/TTableReIndex.h"
#include "catalogs/admin/TUserDetailsForm.h"
#include "catalogs/admin/TUsersFrame.h"
#include "catalogs/base/TCatalogForm.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"

#include <QPointer>
#include <QToolBar>
#include <functional>
#include <memory>

using namespace ravel;

namespace {

// One pointer per catalog outlives the calls, so ShowCatalogForm can tell whether that window
// exists. A QPointer turns null by itself when the form is destroyed, so it never points to a dead
// window.
QPointer<TCatalogForm> BusinessesForm;
QPointer<TCatalogForm> UsersForm;
QPointer<TCatalogForm> ReplicatorsForm;
QPointer<TCatalogForm> GroupsForm;

// The detail openers: the dialog titled for adding or editing, loaded, OK disabled when read-only; the id
// goes back also when the dialog was cancelled.
bool runTitledDetail(TDetailForm& form, Value& id, bool readOnly, const QString& editTitle,
                     const QString& addTitle) {
    // LoadData takes no argument, so the id has to be on the form before it runs. An id of -1
    // means a new record and picks the title for adding.
    form.id = id;
    form.setWindowTitle(id.toInt() == -1 ? addTitle : editTitle);
    form.LoadData();
    form.setReadOnlyMode(readOnly);
    const bool ok = runModal(form) == QDialog::Accepted;
    id = form.id;
    return ok;
}

// The users, replicators and groups windows: the frame takes the read-only flag and the tool bar, then its
// own initialisation.
template <class Frame>
bool showAdminCatalog(QPointer<TCatalogForm>& single, CatalogOpenRequest r, bool readOnly, bool toolBar,
                      const std::function<void(Frame&)>& init, Value& id, QString& name) {
    r.centred = true;
    // Copied out of the request so that the callback below captures a plain flag and not the whole
    // request.
    const bool modal = r.modal;
    // Captures by value, so the callback does not depend on this function's arguments still being
    // there when it runs. The id and name are references for the result and are not captured.
    r.init = [=](TCatalogForm& form) {
        form.setPicker(modal);
        // The cast is not checked at run time: Frame must be the type that the request's create
        // callback put into the form.
        auto* frame = static_cast<Frame*>(form.frame());
        frame->setReadOnly(readOnly);
        frame->setToolBarVisible(toolBar);
        init(*frame);
    };
    return ShowCatalogForm(single, r, id, name);
}

// The frame is created with the form as its parent, so Qt destroys the two together.
template <class Frame>
TCatalogForm* catalogForm(QWidget* owner, const QString& caption, const QString& name) {
    auto* form = new TCatalogForm(owner, caption);
    form->setObjectName(name);
    form->setFrame(new Frame(form));
    return form;
}

} // namespace

// Does not go through showAdminCatalog, because this frame takes the read-only flag and the tool
// bar in a single Init call and has a picker flag of its own to set before it.
bool ShowBusinesses(Value& id, QString& name, bool readOnly, bool toolBar, bool modal) {
    CatalogOpenRequest r;
    r.modal = modal;
    r.centred = true;
    r.create = [](QWidget* owner) {
        return catalogForm<TBusinessesFrame>(owner, QStringLiteral("Бизнесы"),
                                             QStringLiteral("TBusinessesForm"));
    };
    r.init = [readOnly, toolBar, modal](TCatalogForm& form) {
        form.setPicker(modal);
        auto* frame = static_cast<TBusinessesFrame*>(form.frame());
        frame->picker = modal;
        frame->Init(readOnly, toolBar);
    };
    return ShowCatalogForm(BusinessesForm, r, id, name);
}

// The first right is asked for in both modes, the second only when the form can be edited; both
// come before the dialog is built.
bool EditBusinessDetails(Value& id, bool readOnly) {
    DM->CheckRight(func::WaresArchiving, Value());
    // Businesses are saved by the administrator alone: ask before the user fills the form in, not after.
    if (!readOnly)
        DM->CheckRight(func::Admin, func::NoBusiness);
    TBusinessDetailForm form;
    return runTitledDetail(form, id, readOnly, QStringLiteral("Редактирование бизнеса"),
                           QStringLiteral("Добавление нового бизнеса"));
}

// The form is a TUsersPickForm instead of the plain catalog form, so the create callback builds it
// by hand and does not use catalogForm.
bool ShowUsers(Value& id, QString& name, bool readOnly, bool toolBar, bool modal, QWidget*) {
    DM->CheckRight(func::Users, Value());
    CatalogOpenRequest r;
    r.modal = modal;
    r.frontOnlyWhenOpen = true;
    r.create = [](QWidget* owner) {
        auto* form = new TUsersPickForm(owner);
        form->setFrame(new TUsersFrame(form));
        return form;
    };
    return showAdminCatalog<TUsersFrame>(
        UsersForm, r, readOnly, toolBar, [](TUsersFrame& frame) { frame.Init(-1); }, id, name);
}

bool EditUserDetails(Value& id, bool readOnly) {
    TUserDetailsForm form;
    return runTitledDetail(form, id, readOnly, QStringLiteral("Редактирование пользователя системы"),
                           QStringLiteral("Добавление нового пользователя системы"));
}

bool ShowReplicators(const Value& bsn, Value& id, QString& name, bool readOnly, bool toolBar, bool modal) {
    DM->CheckRight(func::Replicators, Value());
    CatalogOpenRequest r;
    r.modal = modal;
    r.create = [](QWidget* owner) {
        TCatalogForm* form = catalogForm<TReplicatorsFrame>(owner, QStringLiteral("Репликаторы"),
                                                            QStringLiteral("TReplicatorsForm"));
        form->setOkText(QStringLiteral("Ok"));
        return form;
    };
    // The business is captured by value, as the argument is a reference that need not outlive this
    // call.
    return showAdminCatalog<TReplicatorsFrame>(
        ReplicatorsForm, r, readOnly, toolBar, [bsn](TReplicatorsFrame& frame) { frame.Init(bsn); }, id,
        name);
}

bool EditReplicatorDetails(Value& id, bool readOnly, int) {
    TReplicatorDetailForm form;
    return runTitledDetail(form, id, readOnly, QStringLiteral("Редактирование репликатора"),
                           QStringLiteral("Добавление нового репликатора"));
}

// Asks for the same right as the users window, so whoever may open one may open the other.
bool ShowUserGroups(Value& id, QString& name, bool readOnly, bool toolBar, bool modal) {
    DM->CheckRight(func::Users, Value());
    CatalogOpenRequest r;
    r.modal = modal;
    r.frontOnlyWhenOpen = true;
    r.create = [](QWidget* owner) {
        return catalogForm<TGroupsFrame>(owner, QStringLiteral("Группы пользователей"),
                                         QStringLiteral("TGroupsForm"));
    };
    return showAdminCatalog<TGroupsFrame>(
        GroupsForm, r, readOnly, toolBar, [](TGroupsFrame& frame) { frame.Init(); }, id, name);
}

bool EditGroupDetails(Value& id, bool readOnly) {
    TGroupDetailForm form;
    return runTitledDetail(form, id, readOnly, QStringLiteral("Редактирование группы"),
                           QStringLiteral("Добавление новой группы"));
}

// The result only tells whether the dialog was accepted; no id goes back, since the group and the
// business are fixed by the caller.
bool EditGroupRights(int group, int business) {
    // The dialog saves on OK and stays open while the server refuses.
    TBus_Func_Form form;
    form.Init(group, business);
    return runModal(form) == QDialog::Accepted;
}

// Only an explicit Yes confirms; whatever else the dialog answers counts as a refusal, so nothing
// is deleted by default.
bool ConfirmDeleteRecord() {
    return DialogService::show(MessageKind::Confirmation, QStringLiteral("Подтвердите удаление"),
                               QStringLiteral("Вы действительно хотите удалить запись?"),
                               MessageButton::Yes | MessageButton::No,
                               MessageButton::No) == MessageButton::Yes;
}

void ShowTableReIndex() {
    // The server refuses the measuring and the rebuilding to anyone but the administrator.
    TTableReIndex form;
    // The rows are filled in before the dialog runs, so the user sees the table list from the
    // start.
    form.FillTables();
    runModal(form);
}

// The three flags in the calls below are read-only, tool bar and modal, in that order. The main
// commands pass false, true, false: an editable window with its tool bar that does not block the
// others.
void RegisterAdminCommands() {
    Openers::get().command(MainCommand::aBusinesses).set([](QWidget*) {
        // The id and name are there only because the function wants somewhere to put a choice; a
        // window opened from a command picks nothing, so they are dropped.
        Value id;
        QString name;
        ShowBusinesses(id, name, false, true, false);
    });
    Openers::get().command(MainCommand::aUsers).set([](QWidget*) {
        Value id;
        QString name;
        ShowUsers(id, name, false, true, false);
    });
    Openers::get().command(MainCommand::aUserGroups).set([](QWidget*) {
        Value id;
        QString name;
        ShowUserGroups(id, name, false, true, false);
    });
    Openers::get().command(MainCommand::aReplicators).set([](QWidget*) {
        Value id;
        QString name;
        // The Null business is handed on to the frame's Init, as the command itself is not tied to
        // a business.
        ShowReplicators(Value(), id, name, false, true, false);
    });
    Openers::get().command(MainCommand::aTableReIndex).set([](QWidget*) { ShowTableReIndex(); });
    Openers::get()
        .picker(MainPicker::ShowUsers)
        .set([](QWidget* owner, int, const Value&, int& id, QString& name) {
            // The picker works with a plain int and ShowUsers with a Value, so the id is converted
            // both ways. It is written back only after a choice, so a cancelled picker leaves the
            // caller's id as it was. The flags are the reverse of the command's: read-only, no
            // tool bar, modal.
            Value v = id;
            if (!ShowUsers(v, name, true, false, true, owner))
                return false;
            id = static_cast<int>(v.toInt());
            return true;
        });
    // Hands the explorer the business editor through a replaceable function, so the rights asked
    // for in EditBusinessDetails apply there too.
    explorerBusinessEditor() = [](Value& id, bool readOnly) { return EditBusinessDetails(id, readOnly); };
    Openers::get().ShowBusinesses.set([](Value& id, QString& name, bool readOnly, bool toolBar, bool modal) {
        return ShowBusinesses(id, name, readOnly, toolBar, modal);
    });
}
