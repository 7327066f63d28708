#include "operations/finance/TOperFin_FFF.h"

#include "common/Funcs.h"
#include "common/OperRights.h"
#include "core/TDM.h"
#include "operations/OperCloseModel.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/FinTexts.h"
#include "operations/finance/TfOperFin_FFF.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;
namespace F = FinTexts;
using M = OperCloseModel;

TOperFin_FFF::TOperFin_FFF(QWidget* parent) : TOperEditor(parent) {
    setWindowTitle(F::CapFinFFF);
    auto* layout = new QVBoxLayout(this);
    fOperFin_FFF1 = new TfOperFin_FFF(this);
    layout->addWidget(fOperFin_FFF1, 1);
    EditorChrome chrome(this, layout);
    btnVisa = chrome.button(F::BtnVisa);
    btnMark = chrome.button(F::MnuMark);
    btnDelete = chrome.button(F::BtnDelete);
    btnOk = chrome.button(F::BtnOk);
    btnCancel = chrome.button(F::BtnCancel);
    connect(btnVisa, &QPushButton::clicked, this, &TOperFin_FFF::visaClicked);
    connect(btnMark, &QPushButton::clicked, this, &TOperFin_FFF::markClicked);
    connect(btnOk, &QPushButton::clicked, this, &TOperFin_FFF::okClicked);
    connect(btnDelete, &QPushButton::clicked, this, [this] { closeWith(M::Delete); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { closeWith(M::Cancel); });
}

void TOperFin_FFF::InitEditor(const TOperParamz& params) {
    TOperParamz p = params;
    const bool creating = p.id_Oper == -1 || p.Correct || p.IsCopy;
    QString caption = creating ? F::CapFinNew : F::CapFinNum + QString::number(p.id_Oper);
    btnOk->setEnabled(true);
    if (EditorChrome::lacksKindRight(opright::KindFinanceOpening, creating)) {
        p.ReadOnly = true;
        btnOk->setEnabled(false);
    }
    if (p.ReadOnly)
        caption += F::CapReadOnly;
    setWindowTitle(caption);
    btnVisa->setEnabled(!p.ReadOnly);
    btnMark->setEnabled(!p.ReadOnly);
    btnDelete->setVisible(p.id_Oper != -1 && p.DelMode);
    bool visaVisible = !(p.DelMode || p.ReadOnly);
    btnOk->setVisible(!p.DelMode);
    fOperFin_FFF1->LoadOper(p);
    // A visaed operation is closed to changes: the server refuses its save.
    if (fOperFin_FFF1->model->value("HasViza").toBool()) {
        visaVisible = false;
        if (!p.ReadOnly) {
            p.ReadOnly = true;
            fOperFin_FFF1->pnlObject->setEnabled(false);
            fOperFin_FFF1->pnlSum->setEnabled(false);
            setWindowTitle(caption + F::CapReadOnly);
        }
        btnOk->setEnabled(false);
        btnMark->setEnabled(false);
    }
    if (fOperFin_FFF1->model->value("OperState").toInt() == -1)
        btnMark->setText(F::MnuUnmark);
    btnVisa->setVisible(visaVisible && DM->HasRight(func::VisaFinanceOpening, Value()));
    btnMark->setVisible(!btnVisa->isHidden());
}

bool TOperFin_FFF::PrevViza(QString& message, QString& caption) {
    message.clear();
    caption.clear();
    return true;
}

bool TOperFin_FFF::SaveProp() {
    return fOperFin_FFF1->StoreOper();
}

int TOperFin_FFF::GetID_Oper() {
    return fOperFin_FFF1->GetOperID();
}

bool TOperFin_FFF::GetbtnVisaEnabled() {
    return btnVisa->isEnabled() && !btnVisa->isHidden();
}

ClientDataSet* TOperFin_FFF::GetOperCDS() {
    return &fOperFin_FFF1->model->cdsOperFin;
}

bool TOperFin_FFF::CheckAmount(double& available) {
    available = 0;
    return true;
}

void TOperFin_FFF::visaClicked() {
    if (!fOperFin_FFF1->SaveWithConfirm())
        return;
    QString text;
    QString caption;
    PrevViza(text, caption);
    closeWith(M::Visa);
}

void TOperFin_FFF::markClicked() {
    if (fOperFin_FFF1->SaveWithConfirm())
        closeWith(M::Mark);
}

void TOperFin_FFF::okClicked() {
    if (fOperFin_FFF1->SaveWithConfirm())
        closeWith(M::Ok);
}

void TOperFin_FFF::closeEvent(QCloseEvent* event) {
    if (!EditorChrome::closeQuery(
            this, event, [this] { return btnOk->isEnabled() && fOperFin_FFF1->IsModified(); },
            [this] { okClicked(); }))
        return;
    TOperEditor::closeEvent(event);
}
