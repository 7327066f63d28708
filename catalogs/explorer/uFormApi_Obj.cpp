#include "catalogs/explorer/uFormApi_Obj.h"

#include "catalogs/base/TfGroupTree.h"
#include "catalogs/counterparties/TfCAGroupList.h"
#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/counterparties/TfReprList.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "catalogs/explorer/TCAGroupSelect.h"
#include "catalogs/explorer/TCASelector.h"
#include "catalogs/explorer/TEForm.h"
#include "catalogs/explorer/TNewObj.h"
#include "catalogs/explorer/TReLink.h"
#include "catalogs/explorer/TUnGroupSelect.h"
#include "catalogs/explorer/TUnivSelector.h"
#include "catalogs/explorer/TfEForm.h"
#include "catalogs/explorer/TfNewObj.h"
#include "catalogs/wares/TfWare.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TMainForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using ravel::Value;
namespace names = ravel::names;

namespace {

QWidget* mainWindow() {
    return MainWindowHandle;
}

// The window a chooser stays above: the given control's window, else the active one, else the main window.
QWidget* ownerWindow(QObject* owner) {
    if (auto* w = qobject_cast<QWidget*>(owner))
        return w->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return mainWindow();
}

enum class SelectMode { Business, Function, WareHouse };

bool selectObject(QObject* owner, SelectMode mode, const Value& bsnOrFunc, int warehouse, TSelectedObj& obj,
                  ObjKinds mask) {
    ApplyHideMask(mask);
    const QString prompt = SelectorPrompt(mask);
    TUnivSelector dlg(ownerWindow(owner));
    TfEForm* explorer = dlg.fEForm1;
    const Value disabled(0);
    if (mode == SelectMode::Function)
        explorer->InitForFunction(obj, bsnOrFunc, disabled, mask);
    else if (mode == SelectMode::WareHouse)
        explorer->InitWithWareHouse(obj, bsnOrFunc, Value(warehouse), disabled, mask);
    else if (bsnOrFunc.isNumeric() && bsnOrFunc.toInt() == -1)
        explorer->InitForFunction(obj, Value(), disabled, mask);
    else
        explorer->Init(obj, bsnOrFunc, disabled, mask);
    dlg.Label2->setText(prompt);
    if (explorer->fWare)
        explorer->fWare->FilterEdit->setFocus();
    else
        dlg.btnOk->setFocus();
    dlg.updateActions();
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;

    obj.ID = explorer->GetSelectedID();
    obj.Name = explorer->GetSelectedName();
    obj.ObjType = explorer->GetSelectedKind();
    if (obj.ObjType == 7 && explorer->fCaNavigator) {
        const ravel::ClientDataSet* repr = explorer->fCaNavigator->fReprList1->cdsPepr;
        obj.CAName = repr->fieldByName(QStringLiteral("CAName"))->asString();
        obj.id_ContrAgent = repr->fieldByName(QStringLiteral("id_ContrAgent"))->value();
    }
    if (obj.ObjType == 8 && explorer->fWare)
        obj.id_Ctg_Goods = static_cast<int>(explorer->fWare->GetCtgID().toInt());
    if (obj.CAName.isNull() || obj.CAName.toString().isEmpty())
        obj.CAName = Value();
    const Value bsn = explorer->GetSelectedBsn();
    obj.id_Bsn = bsn.isNumeric() && bsn.toInt() == -1 ? Value() : bsn;
    obj.BsnName = explorer->GetSelectedBsnName();
    return true;
}

void showChild(QWidget* form) {
    QMdiArea* area = MainWindowHandle ? MainWindowHandle->mdiArea() : nullptr;
    if (!area) {
        form->showMaximized();
        return;
    }
    QMdiSubWindow* sub = area->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
}

} // namespace

bool SelectUnivObject(QObject* owner, int bsn, TSelectedObj& obj, const Value&, quint16 mask, bool,
                      int warehouse) {
    const SelectMode mode = warehouse != -1 ? SelectMode::WareHouse : SelectMode::Business;
    return selectObject(owner, mode, Value(bsn), warehouse, obj, mask);
}

bool SelectUnivObjectEx(QObject* owner, const Value& func, TSelectedObj& obj, const Value&, quint16 mask,
                        bool) {
    return selectObject(owner, SelectMode::Function, func, -1, obj, mask);
}

void ShowEForm(const TSelectedObj& preselection, const Value& bsn, quint16) {
    if (TEForm* form = TEForm::instance()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        QWidget* frame = sub ? static_cast<QWidget*>(sub) : form;
        frame->showMaximized();
        if (!preselection.ID.isNull())
            form->Init(preselection, bsn);
        if (sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        frame->raise();
        return;
    }
    auto* form = new TEForm(mainWindow());
    form->Init(preselection, bsn);
    showChild(form);
}

bool SelectCA(QObject*, TSelectedObj& obj, const Value& disabled, const Value& bsn, int funcNumber) {
    TCASelector dlg(ownerWindow(nullptr));
    dlg.Label2->setText(QStringLiteral("Выберите контрагента"));
    dlg.lbCA->clear();
    const Value business = bsn.isNull() ? Value(AllUserBusinesses) : bsn;
    if (!obj.ID.isNull())
        dlg.fCaNavigator1->InitByCA(obj.ID, Value(), disabled, Value(), false, true, funcNumber, false);
    else
        dlg.fCaNavigator1->InitByCA(Value(), business, disabled, Value(), false, true, funcNumber, false);
    dlg.listChanged();
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    obj.ID = dlg.fCaNavigator1->GetCAID();
    obj.Name = dlg.fCaNavigator1->GetCAName();
    obj.id_Bsn = dlg.fCaNavigator1->GetSelBsnID();
    obj.ObjType = 5;
    return true;
}

bool SelectCAGroup(const Value& bsn, Value& group, QString& name, bool showFullList, bool showNoGroup,
                   bool showUndefined) {
    TCAGroupSelect dlg(ownerWindow(nullptr));
    dlg.fCAGroupList1->Init(group, bsn, Value(), false, true, showFullList, showNoGroup, showUndefined, -1,
                            true);
    dlg.selectionChanged();
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    group = dlg.fCAGroupList1->GetSelectedGroupId();
    name = dlg.fCAGroupList1->GetSelectedGroupName();
    return true;
}

bool SelectUnGroup(quint8 kind, const Value& bsn, Value& group, QString& name, bool showFullList,
                   bool showNoGroup, int excludedGroup) {
    TUnGroupSelect dlg(kind, ownerWindow(nullptr));
    if (dlg.tree) {
        dlg.tree->Init(nullptr, group, bsn, true, showFullList, showNoGroup, kind == 10 ? excludedGroup : -1);
        dlg.treeChanged();
    }
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    if (!dlg.tree) {
        group = Value(0);
        name.clear();
        return true;
    }
    group = dlg.tree->GetSelectedGroupId();
    name = dlg.tree->GetSelectedGroupName();
    return true;
}

void ShowNewObj() {
    TNewObj form(mainWindow());
    form.fNewObj1->Refresh();
    ravel::runModal(form);
}

bool ShowReLink(int id, const QString& name, quint8 kind) {
    TReLink dlg(id, name, kind, ownerWindow(nullptr));
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    return dlg.relink();
}

BusinessEditor& explorerBusinessEditor() {
    static BusinessEditor editor;
    return editor;
}

void RegisterObjectCommands() {
    Openers::get().command(MainCommand::aCatalogs).set([](QWidget*) {
        TSelectedObj pre;
        pre.ID = Value();
        ShowEForm(pre, Value(AllUserBusinesses), EFormKinds);
    });
    Openers::get().command(MainCommand::aNewObj).set([](QWidget*) { ShowNewObj(); });
    Openers::get()
        .picker(MainPicker::SelectUnivObject)
        .set([](QWidget* owner, int mask, const Value& bsn, int& id, QString& name) {
            TSelectedObj obj;
            obj.ID = Value();
            const int business = bsn.isNumeric() ? static_cast<int>(bsn.toInt()) : names::id::AllBusinesses;
            if (!SelectUnivObject(owner, business, obj, Value(), static_cast<quint16>(mask)))
                return false;
            id = static_cast<int>(obj.ID.toInt());
            name = obj.Name;
            return true;
        });
    Openers::get()
        .picker(MainPicker::SelectCAGroup)
        .set([](QWidget*, int, const Value& bsn, int& id, QString& name) {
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
    Openers& openers = Openers::get();
    openers.SelectUnGroup.set(
        [](int kind, const Value& bsn, Value& group, QString& name, bool full, bool noGroup, int excluded) {
            return SelectUnGroup(static_cast<quint8>(kind), bsn, group, name, full, noGroup, excluded);
        });
    openers.SelectCAGroup.set(
        [](const Value& bsn, Value& group, QString& name, bool full, bool noGroup, bool undefined) {
            return SelectCAGroup(bsn, group, name, full, noGroup, undefined);
        });
    openers.SelectCA.set([](Value& id, QString& name, const Value& disabled, const Value& bsn, int func) {
        TSelectedObj obj;
        obj.ID = id;
        if (!SelectCA(nullptr, obj, disabled, bsn, func))
            return false;
        id = obj.ID;
        name = obj.Name;
        return true;
    });
}
