#include "operations/finance/TOperCrnCh.h"

#include "common/OperRights.h"
#include "operations/OperCloseModel.h"
#include "operations/finance/CrnChModel.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/FinTexts.h"
#include "operations/finance/TfOperCrnCh.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;
namespace F = FinTexts;
using M = OperCloseModel;

TOperCrnCh::TOperCrnCh(QWidget* parent) : TOperEditor(parent) {
    setWindowTitle(F::CapCrnCh);
    auto* layout = new QVBoxLayout(this);
    fOperCrnCh1 = new TfOperCrnCh(this);
    layout->addWidget(fOperCrnCh1, 1);
    EditorChrome chrome(this, layout);
    btnOk = chrome.button(F::BtnOk);
    btnClose = chrome.button(F::BtnClose);
    connect(btnOk, &QPushButton::clicked, this, &TOperCrnCh::okClicked);
    connect(btnClose, &QPushButton::clicked, this, [this] { closeWith(M::Cancel); });
}

void TOperCrnCh::InitEditor(const TOperParamz& params) {
    if (!CrnChModel::mayOpen(params)) {
        DialogService::show(MessageKind::Error, F::CapCrnCh, F::TxtNewRateDifference, MessageButton::Ok,
                            MessageButton::None, owner());
        throw SilentAbort();
    }
    fOperCrnCh1->LoadOper(params);
    // Its comment and extra data are all it lets change, and only while the server would take them.
    const bool readOnly = EditorChrome::lacksKindRight(opright::KindRateDifference, false) ||
                          fOperCrnCh1->model->value("HasViza").toBool();
    btnOk->setEnabled(!readOnly);
    setWindowTitle(readOnly ? F::CapCrnCh + F::CapReadOnly : F::CapCrnCh);
}

bool TOperCrnCh::PrevViza(QString& message, QString& caption) {
    message.clear();
    caption.clear();
    return true;
}

bool TOperCrnCh::SaveProp() {
    return fOperCrnCh1->StoreOper();
}

int TOperCrnCh::GetID_Oper() {
    return fOperCrnCh1->GetOperID();
}

bool TOperCrnCh::GetbtnVisaEnabled() {
    const ClientDataSet& header = fOperCrnCh1->model->cdsOperFin;
    return header.active() && !header.isEmpty() && OperCloseModel::hasVisaRight(header);
}

ClientDataSet* TOperCrnCh::GetOperCDS() {
    return &fOperCrnCh1->model->cdsOperFin;
}

bool TOperCrnCh::CheckAmount(double&) {
    return true;
}

void TOperCrnCh::okClicked() {
    if (fOperCrnCh1->SaveWithConfirm())
        closeWith(M::Ok);
}

void TOperCrnCh::closeEvent(QCloseEvent* event) {
    if (!EditorChrome::closeQuery(
            this, event, [this] { return btnOk->isEnabled() && fOperCrnCh1->IsModified(); },
            [this] { okClicked(); }))
        return;
    TOperEditor::closeEvent(event);
}
