/*
 * Runs the explorer's windows and choosers and publishes them to the rest of the program through
 * Openers. The choosers share one path: the dialog is built over an owner window, started with the
 * caller's values and run modally, and its choice is copied out only after acceptance. The
 * explorer window itself is different, being a single child window that is reused while it exists.
 * RegisterObjectCommands must run before other code can reach these functions through Openers.
 */
#include "catalogs/explorer/uFormApi_Obj.h"

#include "catalogs/counterparties/uFormApi_CA.h"
#include "catalogs/explorer/TCAGroupSelect.h"
#include "catalogs/explorer/TCASelector.h"
#include "catalogs/explorer/TEForm.h"
#include "catalogs/explorer/TNewObj.h"
#include "catalogs/explorer/TReLink.h"
#include "catalogs/explorer/TUnGroupSelect.h"
#include "catalogs/explorer/TUnivSelector.h"
#include "catalogs/explorer/model/ExplorerModel.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/mainwindow/TMainForm.h"
#include "platform/ui/DialogService.h"

#include <QApplication>

using ravel::Value;
namespace names = ravel::names;

namespace {

QWidget* mainWindow() {
    return MainWindowHandle;
}

// The window a chooser stays above: the given control's window, else the active one, else the main window.
QWidget* ownerWindow(QObject* owner) {
    // A control inside a form yields the top-level window around it, so the chooser is placed over
    // the whole form. A null owner fails the cast and falls through to the active window.
    if (auto* w = qobject_cast<QWidget*>(owner))
        return w->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return mainWindow();
}

using Scope = TUnivSelector::Scope;

bool selectObject(QObject* owner, Scope scope, const Value& bsnOrFunc, int warehouse, TSelectedObj& obj,
                  ObjKinds mask) {
    // The mask was passed by value, so what is hidden here does not reach the caller's own mask.
    ApplyHideMask(mask);
    TUnivSelector dlg(ownerWindow(owner));
    dlg.start(obj, scope, bsnOrFunc, Value(warehouse), mask);
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    // The choice is read while the dialog still exists, since dlg is destroyed on return.
    dlg.takeChoice(obj);
    return true;
}

} // namespace

bool SelectUnivObject(QObject* owner, int bsn, TSelectedObj& obj, const Value&, quint16 mask, bool,
                      int warehouse) {
    // A warehouse of 7 selects the WareHouse scope and -1 the Business scope. The business number
    // is passed on in both cases.
    const Scope scope = warehouse != -1 ? Scope::WareHouse : Scope::Business;
    return selectObject(owner, scope, Value(bsn), warehouse, obj, mask);
}

bool SelectUnivObjectEx(QObject* owner, const Value& func, TSelectedObj& obj, const Value&, quint16 mask,
                        bool) {
    // The function travels in the argument that carries the business for the other scopes, and
    // Scope::Function tells the dialog how to read it. The -1 stands for no warehouse, as in
    // SelectUnivObject.
    return selectObject(owner, Scope::Function, func, -1, obj, mask);
}

void ShowEForm(const TSelectedObj& preselection, const Value& bsn, quint16) {
    if (TEForm* form = TEForm::instance()) {
        TMainForm::BringChildToFront(form);
        // Without a preselected object the open window is only raised, so the user keeps the place
        // where he was working. The given business is then not applied either.
        if (!preselection.ID.isNull())
            form->Init(preselection, bsn);
        return;
    }
    // The window is created on the heap with the main window as parent, because it must live on
    // after this function returns. It is initialised before it is shown.
    auto* form = new TEForm(mainWindow());
    form->Init(preselection, bsn);
    TMainForm::ShowChildWindow(form);
}

bool SelectCA(QObject*, TSelectedObj& obj, const Value& disabled, const Value& bsn, int funcNumber) {
    TCASelector dlg(ownerWindow(nullptr));
    // Of obj only the ID goes in, as the starting counterparty. The record is filled by
    // takeChoice.
    dlg.start(obj.ID, disabled, bsn, funcNumber);
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    dlg.takeChoice(obj);
    return true;
}

bool SelectCAGroup(const Value& bsn, Value& group, QString& name, bool showFullList, bool showNoGroup,
                   bool showUndefined) {
    TCAGroupSelect dlg(ownerWindow(nullptr));
    dlg.start(group, bsn, showFullList, showNoGroup, showUndefined);
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    dlg.takeChoice(group, name);
    return true;
}

bool SelectUnGroup(quint8 kind, const Value& bsn, Value& group, QString& name, bool showFullList,
                   bool showNoGroup, int excludedGroup) {
    TUnGroupSelect dlg(kind, ownerWindow(nullptr));
    dlg.start(group, bsn, showFullList, showNoGroup, excludedGroup);
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    dlg.takeChoice(group, name);
    return true;
}

void ShowNewObj() {
    TNewObj form(mainWindow());
    // The list is loaded before the modal loop starts, because runModal returns only once the
    // window is closed.
    form.Refresh();
    ravel::runModal(form);
}

bool ShowReLink(int id, const QString& name, quint8 kind) {
    TReLink dlg(id, name, kind, ownerWindow(nullptr));
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    // Acceptance only confirms the target. The result is that of the relink itself, so a refusal
    // by the server gives false although the user pressed OK.
    return dlg.relink();
}

// The editor is created empty on the first call and returned by reference, so that start-up code
// can assign to it. Calling it while empty throws std::bad_function_call, so callers test it
// first.
BusinessEditor& explorerBusinessEditor() {
    static BusinessEditor editor;
    return editor;
}

void RegisterObjectCommands() {
    Openers::get().command(MainCommand::aCatalogs).set([](QWidget*) {
        TSelectedObj pre;
        // With a Null ID, ShowEForm leaves the content of an already open window alone.
        pre.ID = Value();
        ShowEForm(pre, Value(AllUserBusinesses), EFormKinds);
    });
    Openers::get().command(MainCommand::aNewObj).set([](QWidget*) { ShowNewObj(); });
    Openers::get()
        .picker(MainPicker::SelectUnivObject)
        .set([](QWidget* owner, int mask, const Value& bsn, int& id, QString& name) {
            TSelectedObj obj;
            obj.ID = Value();
            // A business that is not a number, such as Null, widens the choice to all businesses.
            // The warehouse is left at its default of -1, so the selector runs in the Business
            // scope.
            const int business = bsn.isNumeric() ? static_cast<int>(bsn.toInt()) : names::id::AllBusinesses;
            if (!SelectUnivObject(owner, business, obj, Value(), static_cast<quint16>(mask)))
                return false;
            // The caller's id and name are written only past the acceptance test, so a cancel
            // leaves both as they were.
            id = static_cast<int>(obj.ID.toInt());
            name = obj.Name;
            return true;
        });
    Openers::get()
        .picker(MainPicker::SelectCAGroup)
        .set([](QWidget*, int, const Value& bsn, int& id, QString& name) {
            // The picker interface holds the group as an int while the chooser works on a Value.
            // The current id goes in as the starting group and is converted back after acceptance.
            Value group(id);
            if (!SelectCAGroup(bsn, group, name, true, true, true))
                return false;
            id = static_cast<int>(group.toInt());
            return true;
        });
    Openers::get()
        .picker(MainPicker::SelectUnGroup)
        .set([](QWidget*, int kind, const Value& bsn, int& id, QString& name) {
            Value group(id);
            if (!SelectUnGroup(static_cast<quint8>(kind), bsn, group, name, true, true))
                return false;
            id = static_cast<int>(group.toInt());
            return true;
        });
    // These openers pass the group on as a Value and let the caller choose the flags, whereas the
    // pickers above fix them to true.
    Openers& openers = Openers::get();
    openers.SelectUnGroup.set(
        [](int kind, const Value& bsn, Value& group, QString& name, bool full, bool noGroup, int excluded) {
            return SelectUnGroup(static_cast<quint8>(kind), bsn, group, name, full, noGroup, excluded);
        });
    openers.SelectCAGroup.set(
        [](const Value& bsn, Value& group, QString& name, bool full, bool noGroup, bool undefined) {
            return SelectCAGroup(bsn, group, name, full, noGroup, undefined);
        });
    openers.SelectObject.set([](QWidget* owner, int mask, const Value& bsn, TSelectedObj& obj) {
        const int business = bsn.isNumeric() ? static_cast<int>(bsn.toInt()) : names::id::AllBusinesses;
        return SelectUnivObject(owner, business, obj, Value(), static_cast<quint16>(mask));
    });
    openers.SelectCA.set([](Value& id, QString& name, const Value& disabled, const Value& bsn, int func) {
        TSelectedObj obj;
        // Only the id is handed in. The name is purely a result and is written together with the
        // new id on acceptance.
        obj.ID = id;
        if (!SelectCA(nullptr, obj, disabled, bsn, func))
            return false;
        id = obj.ID;
        name = obj.Name;
        return true;
    });
}
