/*
 * Runs the counterparty property frame as a modal window, for an existing record or a new one.
 * OpenCAProp checks the right, lets start() load the frame, and reads the id and business back
 * from it once the dialog is closed. The m_saved flag, set by accept() after a successful save,
 * decides whether the caller's values are replaced.
 */
#include "catalogs/counterparties/TCntrAgentProp.h"

#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/CaFormCommon.h"
#include "catalogs/counterparties/TfCntrAgentProp.h"
#include "catalogs/counterparties/uFormApi_CA.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

using ravel::Value;

TCntrAgentProp::TCntrAgentProp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CntrAgentProp"));
    setWindowTitle(QStringLiteral("Контрагент"));
    frame = new TfCntrAgentProp(this);
    CaForm::addOkCancel(this, frame, btnOk, btnCancel);
}

void TCntrAgentProp::accept() {
    if (!CaForm::checkAndSave(frame, this))
        return;
    m_saved = true;
    QDialog::accept();
}

// An id of -1 means a new record: Load runs first, then business, own flag and group are put into
// the loaded frame. For an existing id these three arguments are ignored and the title becomes the
// name, the code suffix and the id.
void TCntrAgentProp::start(int id, int business, bool own, const Value& group) {
    frame->Load(id);
    if (id == -1) {
        setWindowTitle(CapCaNewCA);
        frame->SetBusiness(business);
        QString name;
        DM->GetBsnName(Value(business), name);
        setWindowTitle(CapCaNewCA + QStringLiteral(" - бизнес \"") + name + QLatin1Char('"'));
        frame->SetIsOwn(own);
        frame->SetGroup(group);
    } else {
        setWindowTitle(frame->model().cdsCAProp.fieldByName(QStringLiteral("Name"))->asString() +
                       CaTexts::CodeSuffix + QString::number(id));
    }
    frame->focusName();
}

int TCntrAgentProp::id() const {
    return frame->id();
}

int TCntrAgentProp::business() const {
    return frame->GetBusiness();
}

// Both id and business go in and come out: a new record enters as -1 and leaves with the id the
// frame holds after saving. Without a save neither is changed.
bool OpenCAProp(int& id, int& business, bool own, const Value& group) {
    DM->CheckRight(ravel::func::WaresArchiving, Value());
    TCntrAgentProp dlg(QApplication::activeWindow());
    dlg.start(id, business, own, group);
    ravel::runModal(dlg);
    if (!dlg.saved())
        return false;
    id = dlg.id();
    business = dlg.business();
    return true;
}

#include "moc_TCntrAgentProp.cpp"
