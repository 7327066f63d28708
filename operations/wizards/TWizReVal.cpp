/*
 * Wraps the page TfWizReVal in a wizard window and adds a closing message to the usual steps.
 * SetParams passes the warehouse and the ware to the page; after a successful save, AfterSave
 * shows the text the page's model has prepared, and the opener is notified once that box is
 * closed.
 */
#include "operations/wizards/TWizReVal.h"

#include "operations/wizards/TfWizReVal.h"
#include "operations/wizards/model/WizReValModel.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/ui/DialogService.h"

#include <QVBoxLayout>

TWizReVal::TWizReVal(QObject* owner) : TWizForm(owner) {
    setWindowTitle(WizTexts::CapReVal);
    resize(750, 400);
    setMinimumSize(600, 400);
    fWizReVal1 = new TfWizReVal(this);
    body()->addWidget(fWizReVal1);
}

void TWizReVal::SetParams(const ravel::Value& warehouse, qint64 ware) {
    fWizReVal1->Init(warehouse, ware);
}

bool TWizReVal::Validate() {
    return fWizReVal1->Validate();
}

bool TWizReVal::SaveData() {
    return fWizReVal1->Save();
}

void TWizReVal::AfterSave() {
    // Three visaed operations appear in the archive at once: the user is told which and why.
    ravel::DialogService::information(fWizReVal1->model().doneText(), WizTexts::CapReVal, this);
}

qint64 TWizReVal::noticeId() const {
    return fWizReVal1->idOper();
}

#include "moc_TWizReVal.cpp"
