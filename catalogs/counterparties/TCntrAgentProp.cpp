#include "catalogs/counterparties/TCntrAgentProp.h"

#include "catalogs/base/CaTexts.h"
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

bool OpenCAProp(int& id, int& business, bool own, const Value& group) {
    DM->CheckRight(ravel::func::WaresArchiving, Value());
    TCntrAgentProp dlg(QApplication::activeWindow());
    dlg.frame->Load(id);
    if (id == -1) {
        dlg.setWindowTitle(CapCaNewCA);
        dlg.frame->SetBusiness(business);
        QString name;
        DM->GetBsnName(Value(business), name);
        dlg.setWindowTitle(CapCaNewCA + QStringLiteral(" - бизнес \"") + name + QLatin1Char('"'));
        dlg.frame->SetIsOwn(own);
        dlg.frame->SetGroup(group);
    } else {
        dlg.setWindowTitle(dlg.frame->cdsCAProp->fieldByName(QStringLiteral("Name"))->asString() +
                           CaTexts::CodeSuffix + QString::number(id));
    }
    dlg.frame->DBEdit1->setFocus();
    ravel::runModal(dlg);
    if (!dlg.saved())
        return false;
    id = dlg.frame->id();
    business = dlg.frame->GetBusiness();
    return true;
}
