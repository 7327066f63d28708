#include "operations/finance/TOperFin.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperRights.h"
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
    m_buttons = chrome.moneyButtons(false);
    btnVisa = m_buttons.visa;
    btnMore = m_buttons.more;
    btnPrint = m_buttons.print;
    btnDelete = m_buttons.del;
    btnOk = m_buttons.ok;
    btnCancel = m_buttons.cancel;
    pmMore = m_buttons.menu;
    aMark = m_buttons.mark;
    aUnvisa = m_buttons.unvisa;
    aCopy = m_buttons.copy;
    aOffSameDay = m_buttons.offSameDay;
    aGenerate = m_buttons.generate;
    aSettlements = m_buttons.settlements;
    aAccCard = m_buttons.accCard;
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
    if (EditorChrome::lacksKindRight(opright::KindFinance, creating)) {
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
        // A visaed operation is closed to changes: the server refuses its save.
        fOperFin1->setReadOnly(true);
        btnOk->setEnabled(false);
        if (!caption.endsWith(F::CapReadOnly))
            setWindowTitle(caption + F::CapReadOnly);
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
    EditorChrome::visaClicked(this);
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
            this, event, [this] { return btnOk->isEnabled() && fOperFin1->IsModified(); },
            [this] { okClicked(); }))
        return;
    TOperEditor::closeEvent(event);
}

void TOperFin::updateMenu() {
    EditorChrome::updateMoneyMenu(m_buttons, *fOperFin1->model, m_params.ReadOnly);
    aOffSameDay->setEnabled(fOperFin1->model->GetOperID() > 0);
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
    EditorChrome::generate(this, GetID_Oper());
}

void TOperFin::unvisa() {
    EditorChrome::unvisa(this, fOperFin1->model->params());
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
