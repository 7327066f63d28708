#include "operations/finance/TOperFin.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "operations/OperCloseModel.h"
#include "operations/TfExtDataVal.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/FinTexts.h"
#include "operations/finance/MoneyEdit.h"
#include "operations/finance/TfOperFin.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;
namespace F = FinTexts;
using M = OperCloseModel;

TOperFin::TOperFin(QWidget* parent) : TOperEditor(parent) {
    setWindowTitle(F::CapFin);
    auto* layout = new QVBoxLayout(this);
    fOperFin1 = new TfOperFin(this);
    layout->addWidget(fOperFin1, 1);
    EditorChrome chrome(this, layout);
    btnVisa = chrome.button(F::BtnVisa);
    btnMore = chrome.menuButton(F::BtnMore);
    btnPrint = chrome.button(F::BtnPrint);
    btnDelete = chrome.button(F::BtnDelete);
    btnOk = chrome.button(F::BtnOk);
    btnCancel = chrome.button(F::BtnCancel);
    pmMore = btnMore->menu();
    aMark = pmMore->addAction(F::MnuMark);
    aUnvisa = pmMore->addAction(F::MnuUnvisa);
    aCopy = pmMore->addAction(F::MnuCopy);
    aOffSameDay = pmMore->addAction(F::MnuOffSameDay);
    aGenerate = pmMore->addAction(F::MnuGenerate);
    aSettlements = pmMore->addAction(F::MnuSettlements);
    aAccCard = pmMore->addAction(F::MnuAccCard);
    connect(pmMore, &QMenu::aboutToShow, this, &TOperFin::updateMenu);
    connect(btnVisa, &QPushButton::clicked, this, &TOperFin::visaClicked);
    connect(btnOk, &QPushButton::clicked, this, &TOperFin::okClicked);
    connect(btnPrint, &QPushButton::clicked, this, &TOperFin::PrintDoc);
    connect(btnDelete, &QPushButton::clicked, this, [this] { closeWith(M::Delete); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { closeWith(M::Cancel); });
    connect(aMark, &QAction::triggered, this, &TOperFin::markClicked);
    connect(aUnvisa, &QAction::triggered, this, &TOperFin::unvisa);
    connect(aCopy, &QAction::triggered, this, &TOperFin::copyClicked);
    connect(aOffSameDay, &QAction::triggered, this, &TOperFin::offSameDayClicked);
    connect(aGenerate, &QAction::triggered, this, &TOperFin::generateClicked);
    connect(aSettlements, &QAction::triggered, this, [this] { ShowCABalanceFromRow(*GetOperCDS()); });
    connect(aAccCard, &QAction::triggered, this, [this] { ShowAccCardFromRow(*GetOperCDS()); });
}

void TOperFin::InitEditor(const TOperParamz& params) {
    m_params = params;
    const bool creating = m_params.id_Oper == -1 || m_params.Correct || m_params.IsCopy;
    QString caption = creating ? F::CapFinNew : F::CapFinNum + QString::number(m_params.id_Oper);
    btnOk->setEnabled(true);
    fOperFin1->fExtDataVal1->setEditable(true);
    if (!creating && !DM->HasRight(func::FinanceOps, Value()) && DM->HasRight(func::ArchiveView, Value())) {
        m_params.ReadOnly = true;
        btnOk->setEnabled(false);
        fOperFin1->fExtDataVal1->setEditable(false);
    }
    if (m_params.ReadOnly)
        caption += F::CapReadOnly;
    setWindowTitle(caption);
    fOperFin1->LoadOper(m_params);
    bool visaVisible = true;
    if (fOperFin1->model->value("HasViza").toBool()) {
        m_params.ReadOnly = true;
        visaVisible = false;
        // A visaed operation's figures are not edited: its panels go read-only with it.
        fOperFin1->setReadOnly(true);
    }
    btnVisa->setEnabled(!m_params.ReadOnly);
    btnDelete->setVisible(m_params.id_Oper != -1 && m_params.DelMode);
    visaVisible = visaVisible && !(m_params.DelMode || m_params.ReadOnly);
    btnOk->setVisible(!m_params.DelMode);
    btnVisa->setVisible(visaVisible && DM->HasRight(func::VisaFinance, Value()));
    btnPrint->setVisible(!m_params.DelMode && DM->HasRight(func::Documents, Value()));
    btnPrint->setEnabled(Openers::get().ShowPayInForOper.isSet());
}

bool TOperFin::PrevViza(QString& message, QString& caption) {
    caption = F::CapVisaImpossible;
    message.clear();
    if (!fOperFin1->SaveWithConfirm())
        return false;
    if (!OperHasCA(fOperFin1->model->cdsOperFin)) {
        message = F::TxtIncomplete;
        return false;
    }
    double balance = 0;
    if (fOperFin1->CheckAmount(balance))
        return true;
    QWidget* parent = isVisible() ? static_cast<QWidget*>(this) : owner();
    if (DialogService::show(MessageKind::Error, QString(), fOperFin1->model->overBalanceQuestion(),
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            parent) == MessageButton::No)
        return true;
    fOperFin1->edSum->setFocus();
    postWindowMessage(owner(), WM_USER + 14, fOperFin1->GetOperID(), 0);
    return false;
}

bool TOperFin::SaveProp() {
    return fOperFin1->StoreOper();
}

int TOperFin::GetID_Oper() {
    return fOperFin1->GetOperID();
}

bool TOperFin::GetbtnVisaEnabled() {
    return btnVisa->isEnabled() && !btnVisa->isHidden();
}

ClientDataSet* TOperFin::GetOperCDS() {
    return &fOperFin1->model->cdsOperFin;
}

bool TOperFin::CheckAmount(double& available) {
    return fOperFin1->CheckAmount(available);
}

void TOperFin::visaClicked() {
    QString text;
    QString caption;
    if (PrevViza(text, caption)) {
        closeWith(M::Visa);
        return;
    }
    if (!text.isEmpty())
        DialogService::show(MessageKind::Error, caption, text, MessageButton::Ok, MessageButton::None, this);
}

void TOperFin::okClicked() {
    if (fOperFin1->SaveWithConfirm())
        closeWith(M::Ok);
}

void TOperFin::markClicked() {
    if (fOperFin1->SaveWithConfirm())
        closeWith(M::Mark);
}

void TOperFin::closeEvent(QCloseEvent* event) {
    if (!EditorChrome::closeQuery(
            this, event, [this] { return fOperFin1->IsModified(); }, [this] { okClicked(); }))
        return;
    TOperEditor::closeEvent(event);
}

void TOperFin::updateMenu() {
    const FinOperModel& m = *fOperFin1->model;
    if (m.value("OperState").toInt() == -1 && aMark->text() == F::MnuMark)
        aMark->setText(F::MnuUnmark);
    aMark->setEnabled(!btnVisa->isHidden() && !m_params.ReadOnly);
    const bool saved = m.GetOperID() > 0;
    aCopy->setEnabled(saved);
    aOffSameDay->setEnabled(saved);
    aGenerate->setEnabled(Openers::get().GenerateAPOperations.isSet());
    aSettlements->setEnabled(m.value("id_ContrAgent").toInt() > 0);
    aAccCard->setEnabled(m.value("id_Acc").toInt() > 0);
    aUnvisa->setEnabled(!m.value("Blocked").toBool() && !m.value("CheckDate").isNull());
}

void TOperFin::copyClicked() {
    CopyOperFromRow(*GetOperCDS());
    close();
}

void TOperFin::offSameDayClicked() {
    TOperParamz p;
    p.id_Oper = static_cast<int>(fOperFin1->model->value("id_Oper").toInt());
    p.OffSameDay = true;
    p.IsCopy = true;
    ShowOperOffset(this, p);
}

void TOperFin::generateClicked() {
    const int id = GetID_Oper();
    if (id == -1)
        throw Error(F::TxtNotSavedNoGenerate);
    if (Openers::get().GenerateAPOperations)
        Openers::get().GenerateAPOperations(this, id, 0);
}

void TOperFin::unvisa() {
    if (DialogService::show(MessageKind::Warning, F::CapAskUnvisa, F::TxtAskUnvisa,
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) != MessageButton::Yes)
        return;
    if (DM->rsCA->call(names::method::OP_OperDelCheckDate_v2, {GetID_Oper()}).toInt() != 1) {
        DialogService::show(MessageKind::Error, F::CapUnvisaFailed, F::TxtUnvisaFailed,
                            MessageButton::Yes | MessageButton::No, MessageButton::None, this);
        return;
    }
    TOperParamz p = fOperFin1->model->params();
    p.ReadOnly = false;
    Initialize(owner(), p);
}

void TOperFin::PrintDoc() {
    fOperFin1->StoreControls();
    if (!Openers::get().ShowPayInForOper)
        return;
    TDocPrintParams doc;
    InitDocParams(doc);
    doc.id_Oper = GetID_Oper();
    doc.is_Mirr = fOperFin1->model->value("is_Mirr").toBool();
    Openers::get().ShowPayInForOper(this, doc, GetOperCDS(), nullptr);
}
