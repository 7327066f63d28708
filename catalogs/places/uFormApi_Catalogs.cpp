/*
 * Opens the detail dialogs and the measure windows, turning the caller's arguments into form
 * fields and captions. The four Edit functions check the user's right, fill a form on the stack
 * and hand it to runDetail, which loads it, runs it modally and copies the id back. ShowMeasures
 * goes through ShowCatalogForm with a remembered window instead, and SelectMeasure runs a small
 * picker without a right check of its own.
 */
#include "catalogs/places/uFormApi_Catalogs.h"

#include "catalogs/base/TfGroupTree.h"
#include "catalogs/places/TAccDetailsForm.h"
#include "catalogs/places/TManufactDetailForm.h"
#include "catalogs/places/TMeasureDetailForm.h"
#include "catalogs/places/TMeasureSelector.h"
#include "catalogs/places/TMeasuresForm.h"
#include "catalogs/places/TMeasuresFrame.h"
#include "catalogs/places/TWareHouseDetailForm.h"
#include "common/Funcs.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/mainwindow/TMainForm.h"
#include "platform/ui/DialogService.h"

#include <QLineEdit>
#include <QPointer>

using namespace ravel;

namespace {

// The add captions end in a space, so CapWHAdd with a business named Север gives: Добавление
// нового склада - бизнес "Север".
QString addTitle(const QString& head, const Value& business) {
    QString name;
    DM->GetBsnName(business, name);
    return head + QLatin1Char('"') + name + QLatin1Char('"');
}

// Null and -1 both mean a record still to be created; 0 counts as an existing one.
bool isNew(const Value& id) {
    return id.isNull() || id.toInt() == -1;
}

// Loads, shows and frees the dialog; the id goes back also when it was cancelled.
bool runDetail(TDetailForm& form, Value& id, bool readOnly) {
    // The id has to be in the form before LoadData, which takes no argument and has only the
    // form's fields to go by.
    form.id = id;
    form.LoadData();
    form.setReadOnlyMode(readOnly);
    const bool ok = runModal(form) == QDialog::Accepted;
    id = form.id;
    return ok;
}

// The QPointer turns null by itself when Qt destroys the window, so a closed and deleted window is
// not mistaken for an open one.
QPointer<TCatalogForm>& measuresWindow() {
    static QPointer<TCatalogForm> window;
    return window;
}

} // namespace

bool EditAccDetails(Value& id, bool readOnly, int business, int group) {
    // The result of CheckRight is not looked at here, so a refusal can stop the opener only by an
    // exception; that is why it comes before the form is built.
    DM->CheckRight(FuncCatalogEdit, Value());
    TAccDetailsForm form;
    form.setWindowTitle(isNew(id) ? addTitle(CapAccAdd, business) : CapAccEdit);
    form.business = business;
    form.group = group;
    return runDetail(form, id, readOnly);
}

bool EditWareHouseDetails(Value& id, bool readOnly, const Value& business, const Value& group) {
    DM->CheckRight(FuncCatalogEdit, Value());
    TWareHouseDetailForm form;
    form.setWindowTitle(isNew(id) ? addTitle(CapWHAdd, business) : CapWHEdit);
    // The form gets -1 for a Null business, while the caption above is built from the value as
    // passed.
    form.business = business.isNull() ? Value(-1) : business;
    form.group = group;
    return runDetail(form, id, readOnly);
}

bool EditManufactDetails(Value& id, bool readOnly, const Value& business, const Value& group) {
    DM->CheckRight(FuncCatalogEdit, Value());
    TManufactDetailForm form;
    form.setWindowTitle(isNew(id) ? addTitle(CapMNAdd, business) : CapMNEdit);
    form.business = business.isNull() ? Value(-1) : business;
    form.group = group;
    return runDetail(form, id, readOnly);
}

bool EditMeasureDetails(Value& id, bool readOnly, int baseMeasure, const QString& baseName, int business) {
    DM->CheckRight(func::WaresArchiving, Value());
    TMeasureDetailForm form;
    form.setWindowTitle(isNew(id) ? CapMeasureAdd : CapMeasureEdit);
    // The opposite mapping to the business of the other forms: -1 from the caller becomes Null,
    // and 0 stays 0.
    form.baseMeasure = baseMeasure == -1 ? Value() : Value(baseMeasure);
    form.setBaseName(baseName);
    form.business = business;
    return runDetail(form, id, readOnly);
}

bool ShowMeasures(const Value& business, Value& id, QString& name, bool readOnly, bool toolBar, bool modal,
                  bool hideSecondList) {
    DM->CheckRight(func::WaresArchiving, Value());
    CatalogOpenRequest request;
    request.modal = modal;
    request.create = [](QWidget* owner) { return new TMeasuresForm(owner ? owner : MainWindowHandle); };
    // Captures by copy, so the request holds its own business and flags. The cast relies on create
    // making a TMeasuresForm and on measuresWindow() being used by this function alone.
    request.init = [=](TCatalogForm& form) {
        static_cast<TMeasuresForm&>(form).Init(business, readOnly, toolBar, hideSecondList);
    };
    return ShowCatalogForm(measuresWindow(), request, id, name);
}

bool SelectMeasure(int business, Value& id, QString& name) {
    TMeasureSelector picker(MainWindowHandle);
    picker.Init(business, id);
    // A cancel returns before id and name are touched, unlike runDetail, which writes the id back
    // either way.
    if (runModal(picker) != QDialog::Accepted)
        return false;
    id = picker.pickedId();
    name = picker.pickedName();
    return true;
}

void RegisterCatalogCommands() {
    // The handler runs when the command is triggered, not at registration. It opens the editable,
    // non-modal window with a tool bar for a Null business, and drops id and name because nothing
    // is being picked.
    Openers::get().command(MainCommand::aMeasures).set([](QWidget*) {
        Value id;
        QString name;
        ShowMeasures(Value(), id, name, false, true, false, false);
    });
}
