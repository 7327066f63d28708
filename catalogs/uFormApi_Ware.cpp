/*
 * Opens the ware and category dialogs, the category selector, the ware finder and the
 * bulk-creation memo. The modal openers share one path: initialize the dialog, run it, and only
 * after OK save or read the result from the dialog, which is still alive on the stack. FindWare
 * differs: it reuses or creates one modeless window and returns at once, with the choice delivered
 * through the callback.
 */
#include "catalogs/uFormApi_Ware.h"

#include "catalogs/TWareCtgProp.h"
#include "catalogs/TWareCtgSelector.h"
#include "catalogs/TWareFinder.h"
#include "catalogs/TWareMemo.h"
#include "catalogs/TWareProp.h"
#include "catalogs/TfWareCtgProp.h"
#include "catalogs/TfWareCtgTree.h"
#include "catalogs/TfWareProp.h"
#include "catalogs/uFormApi_Catalogs.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"

#include <QApplication>

using ravel::Value;

// Returns a changeable reference, so another routine can be assigned. The default is set on the
// first call; it ignores the widget, since SelectMeasure uses the main window as parent, and
// narrows the business id to int.
WareMeasurePicker& wareMeasurePicker() {
    static WareMeasurePicker picker = [](QWidget*, qint64 business, Value& id, QString& name) {
        return SelectMeasure(int(business), id, name);
    };
    return picker;
}

bool EditWare(const Value& category, qint64& id, const Value& business) {
    DM->CheckRight(WareRight, Value());
    TWareProp dialog(QApplication::activeWindow());
    dialog.Initialize(category, id, business.toInt());
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    // OK only closes the dialog; the ware is stored here. The id is written back even when Save
    // returns false, whereas a cancel leaves it alone.
    const bool saved = dialog.fWareProp1->Save();
    id = dialog.fWareProp1->GetID().toInt();
    return saved;
}

bool EditWareCtg(Value& id, const Value& business, const Value& parent) {
    DM->CheckRight(WareRight, Value());
    TWareCtgProp dialog(QApplication::activeWindow());
    // Null becomes -1, the id by which Initialize recognizes a new category.
    dialog.Initialize(id.isNull() ? -1 : id.toInt(), business.toInt(), parent);
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    const bool saved = dialog.fWareCtgProp1->Save();
    id = dialog.fWareCtgProp1->GetID();
    return saved;
}

bool SelectWareCtg(const Value& business, Value& id, QString& name, bool onlyWithoutWares,
                   bool onlyWithoutChildren, const Value& excluded, bool dblClickChooses) {
    TWareCtgSelector dialog(QApplication::activeWindow());
    // Must come before Init: the tree's nodes are grayed by these rules, and earlier they would be
    // judged by the defaults. The same id is the preselection and the category that accepts()
    // refuses.
    dialog.setRules(id, onlyWithoutWares, onlyWithoutChildren, excluded, dblClickChooses);
    dialog.fWareCtgTree1->Init(id, business, Value(false));
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    // Detaching also returns true, so the caller tells it from a cancel by the result and from a
    // choice by the Null id.
    if (dialog.detached()) {
        id = Value();
        name.clear();
    } else {
        id = dialog.fWareCtgTree1->GetCategoryID();
        name = dialog.fWareCtgTree1->GetCategoryName();
    }
    return true;
}

void FindWare(const Value& category, const Value& business, QWidget* owner, WareChosen callback,
              bool closeAfterChoice) {
    TWareFinder* finder = TWareFinder::instance();
    if (finder) {
        finder->raise();
        finder->activateWindow();
    } else {
        finder = new TWareFinder(nullptr);
    }
    // Runs for a reused window too, so the latest caller's category, business and callback are
    // handed to the finder that is already open.
    finder->Initialize(category, business, std::move(callback));
    finder->FCloseAfterChoice = closeAfterChoice;
    finder->show();
}

bool ShowWareMemo(qint64 business, qint64 category, qint64& firstId) {
    TWareMemo dialog(QApplication::activeWindow());
    dialog.FBsn = business;
    dialog.FCategory = category;
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    // The wares are created after the dialog has closed, from the text its memo still holds;
    // firstId is set even if that fails.
    const bool created = dialog.CreateWares();
    firstId = dialog.FFirstID;
    return created;
}
