/*
 * Opens the catalog's dialogs for the rest of the program and hands their results back through
 * reference parameters. The modal ones share one path: build the dialog over the active window,
 * fill it, run it, and read the result after acceptance; a cancel returns false with the caller's
 * variables untouched. The ware finder is different: it is shown without blocking and reports
 * through a callback.
 */
#include "catalogs/wares/uFormApi_Ware.h"

#include "catalogs/places/uFormApi_Catalogs.h"
#include "catalogs/wares/TWareCtgProp.h"
#include "catalogs/wares/TWareCtgSelector.h"
#include "catalogs/wares/TWareFinder.h"
#include "catalogs/wares/TWareMemo.h"
#include "catalogs/wares/TWareProp.h"
#include "catalogs/wares/TfWareCtgProp.h"
#include "catalogs/wares/TfWareCtgTree.h"
#include "catalogs/wares/TfWareProp.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"

#include <QApplication>

using ravel::Value;

// Returns a reference to one static function object, so assigning to it replaces the picker for
// later calls across the program.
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
    const bool saved = dialog.Save();
    // The id is copied back even when the save failed, so callers should go by the returned flag
    // and not by the id.
    id = dialog.GetID().toInt();
    return saved;
}

bool EditWareCtg(Value& id, const Value& business, const Value& parent) {
    DM->CheckRight(WareRight, Value());
    TWareCtgProp dialog(QApplication::activeWindow());
    // A Null id is treated like -1, a new category.
    dialog.Initialize(id.isNull() ? -1 : id.toInt(), business.toInt(), parent);
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    const bool saved = dialog.Save();
    id = dialog.GetID();
    return saved;
}

bool SelectWareCtg(const Value& business, Value& id, QString& name, bool onlyWithoutWares,
                   bool onlyWithoutChildren, const Value& excluded, bool dblClickChooses) {
    TWareCtgSelector dialog(QApplication::activeWindow());
    dialog.setRules(id, onlyWithoutWares, onlyWithoutChildren, excluded, dblClickChooses);
    dialog.Init(id, business);
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    // Detaching is also an accepted result: true comes back with a Null id, so callers must handle
    // Null after success.
    if (dialog.detached()) {
        id = Value();
        name.clear();
    } else {
        id = dialog.GetCategoryID();
        name = dialog.GetCategoryName();
    }
    return true;
}

void FindWare(const Value& category, const Value& business, QWidget* owner, WareChosen callback,
              bool closeAfterChoice) {
    // An open finder is reused and initialised again with the new category, business and callback.
    TWareFinder* finder = TWareFinder::instance();
    if (finder) {
        finder->raise();
        finder->activateWindow();
    } else {
        finder = new TWareFinder(nullptr);
    }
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
    const bool created = dialog.CreateWares();
    firstId = dialog.FFirstID;
    return created;
}

void RegisterWareCommands() {
    Openers::get()
        .picker(MainPicker::SelectWareCtg)
        .set([](QWidget*, int, const Value& bsn, int& id, QString& name) {
            // The hook works with plain ints where 0 stands for no category: 0 goes in as Null, 15
            // as Value(15), and a detached choice comes back as 0 with true.
            Value category = id > 0 ? Value(id) : Value();
            if (!SelectWareCtg(bsn, category, name, false, false, Value(), true))
                return false;
            id = category.isNull() ? 0 : static_cast<int>(category.toInt());
            return true;
        });
}
