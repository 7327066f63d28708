#include "operations/finance/TOperOffset.h"

#include "catalogs/TfCurSelector.h"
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
#include "operations/finance/TfOperOffset.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;
namespace F = FinTexts;
using M = OperCloseModel;

TOperOffset::TOperOffset(QWidget* parent) : TOperEditor(parent) {
    setWindowTitle(F::CapOffset);
    auto* layout = new QVBoxLayout(this);
    fOperOffset1 = new TfOperOffset(this);
    layout->addWidget(fOperOffset1, 1);
    EditorChrome chrome(this, layout);
    m_buttons = chrome.moneyButtons(true);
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
    aOffSameDay->setVisible(false);
    aPay = m_buttons.pay;
    aGenerate = m_buttons.generate;
    aSettlements = m_buttons.settlements;
    aAccCard = m_buttons.accCard;
    connect(pmMore, &QMenu::aboutToShow, this, &TOperOffset::updateMenu);
    connect(btnVisa, &QPushButton::clicked, this, &TOperOffset::visaClicked);
    connect(btnOk, &QPushButton::clicked, this, &TOperOffset::okClicked);
    connect(btnPrint, &QPushButton::clicked, this, &TOperOffset::PrintDoc);
    connect(btnDelete, &QPushButton::clicked, this, [this] { closeWith(M::Delete); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { closeWith(M::Cancel); });
    connect(aMark, &QAction::triggered, this, &TOperOffset::markClicked);
    connect(aUnvisa, &QAction::triggered, this, &TOperOffset::unvisa);
    connect(aCopy, &QAction::triggered, this, [this] {
        CopyOperFromRow(*GetOperCDS());
        close();
    });
    connect(aPay, &QAction::triggered, this, &TOperOffset::payClicked);
    connect(aGenerate, &QAction::triggered, this, [this] { EditorChrome::generate(this, GetID_Oper()); });
    connect(aSettlements, &QAction::triggered, this, [this] { ShowCABalanceFromRow(*GetOperCDS()); });
    connect(aAccCard, &QAction::triggered, this, [this] { ShowAccCardFromRow(*GetOperCDS()); });
}

void TOperOffset::InitEditor(const TOperParamz& params) {
    m_params = params;
    const bool creating = m_params.id_Oper == -1 || m_params.Correct || m_params.IsCopy;
    QString caption = creating ? F::CapOffsetNew : F::CapOffsetNum + QString::number(m_params.id_Oper);
    btnOk->setEnabled(true);
    fOperOffset1->fExtDataVal1->setEditable(true);
    if (EditorChrome::lacksKindRight(opright::KindOffset, creating)) {
        m_params.ReadOnly = true;
        btnOk->setEnabled(false);
        fOperOffset1->fExtDataVal1->setEditable(false);
    }
    if (m_params.ReadOnly)
        caption += F::CapReadOnly;
    setWindowTitle(caption);
    fOperOffset1->LoadOper(m_params);
    const bool visaed = fOperOffset1->model->value("HasViza").toBool();
    // A visaed operation is closed to changes: the server refuses its save.
    if (visaed) {
        m_params.ReadOnly = true;
        fOperOffset1->setReadOnly(true);
        btnOk->setEnabled(false);
        if (!caption.endsWith(F::CapReadOnly))
            setWindowTitle(caption + F::CapReadOnly);
    }
    btnVisa->setEnabled(!m_params.ReadOnly);
    btnDelete->setVisible(m_params.id_Oper != -1 && m_params.DelMode);
    btnOk->setVisible(!m_params.DelMode);
    btnVisa->setVisible(!visaed && !(m_params.DelMode || m_params.ReadOnly) &&
                        DM->HasRight(func::VisaOffset, Value()));
    btnPrint->setVisible(!m_params.DelMode && DM->HasRight(func::Documents, Value()));
    btnPrint->setEnabled(Openers::get().ShowActCLForOper.isSet());
}

bool TOperOffset::PrevViza(QString& message, QString& caption) {
    caption = F::CapVisaImpossible;
    message.clear();
    if (!fOperOffset1->SaveWithConfirm())
        return false;
    if (!OperHasCA(fOperOffset1->model->cdsOperFin)) {
        message = F::TxtIncomplete;
        return false;
    }
    return true;
}

bool TOperOffset::SaveProp() {
    return fOperOffset1->StoreOper();
}

int TOperOffset::GetID_Oper() {
    return fOperOffset1->GetOperID();
}

bool TOperOffset::GetbtnVisaEnabled() {
    return btnVisa->isEnabled() && !btnVisa->isHidden();
}

ClientDataSet* TOperOffset::GetOperCDS() {
    return &fOperOffset1->model->cdsOperFin;
}

bool TOperOffset::CheckAmount(double&) {
    return true;
}

void TOperOffset::visaClicked() {
    EditorChrome::visaClicked(this);
}

void TOperOffset::okClicked() {
    if (fOperOffset1->SaveWithConfirm())
        closeWith(M::Ok);
}

void TOperOffset::markClicked() {
    if (fOperOffset1->SaveWithConfirm())
        closeWith(M::Mark);
}

void TOperOffset::closeEvent(QCloseEvent* event) {
    if (!EditorChrome::closeQuery(
            this, event, [this] { return btnOk->isEnabled() && fOperOffset1->IsModified(); },
            [this] { okClicked(); }))
        return;
    TOperEditor::closeEvent(event);
}

void TOperOffset::updateMenu() {
    const OffsetModel& m = *fOperOffset1->model;
    EditorChrome::updateMoneyMenu(m_buttons, m, m_params.ReadOnly);
    const bool saved = m.GetOperID() > 0;
    aPay->setEnabled(saved);
    if (saved)
        aPay->setText(m.payCaption(fOperOffset1->fCurSelector1->GetCurName().toString()));
}

void TOperOffset::payClicked() {
    fOperOffset1->StoreControls();
    ShowOperFin(this, fOperOffset1->model->payParams());
}

void TOperOffset::unvisa() {
    EditorChrome::unvisa(this, fOperOffset1->model->params());
}

void TOperOffset::PrintDoc() {
    fOperOffset1->StoreControls();
    if (!Openers::get().ShowActCLForOper)
        return;
    TDocPrintParams doc;
    InitDocParams(doc);
    doc.id_Oper = GetID_Oper();
    doc.is_Mirr = fOperOffset1->model->value("is_Mirr").toBool();
    Openers::get().ShowActCLForOper(this, doc, GetOperCDS(), nullptr);
}
