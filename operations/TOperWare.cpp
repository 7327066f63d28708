/*
 * Edits one ware operation in a window: the embedded fOperWare1 holds the model and the controls,
 * while this class decides which buttons are offered and how the window ends. InitEditor settles
 * the rights, loads the operation and then adjusts the visa button to what was loaded. OK, visa
 * and mark save first and then close with a result code, which the base class's closing cycle
 * receives. closeEvent steps in before that cycle when unsaved changes would be lost. The extra
 * menu is worked out anew at each opening and starts related operations from the current header.
 */
#include "operations/TOperWare.h"

#include "catalogs/TfCurSelector.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "operations/OperCloseModel.h"
#include "operations/TfExtDataVal.h"
#include "operations/TfOperWare.h"
#include "operations/WareTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace ravel;

TOperWare::TOperWare(QWidget* parent) : TOperEditor(parent) {
    setObjectName(QStringLiteral("OperWare"));
    setWindowTitle(WareTexts::CapWareOper);
    auto* layout = new QVBoxLayout(this);
    fOperWare1 = new TfOperWare(this);
    layout->addWidget(fOperWare1, 1);
    auto* bottom = new QHBoxLayout;
    btnVisa = new QPushButton(WareTexts::BtnVisa, this);
    btnDel = new QPushButton(WareTexts::BtnDelete, this);
    sbDocForm = new QPushButton(WareTexts::BtnPrint, this);
    btnAdvMenu = new QPushButton(WareTexts::BtnAdvMenu, this);
    btnCancel = new QPushButton(WareTexts::BtnCancel, this);
    btnOk = new QPushButton(WareTexts::BtnOk, this);
    for (QPushButton* b : {btnVisa, btnDel, sbDocForm, btnAdvMenu})
        bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnOk);
    layout->addLayout(bottom);

    // The documents are printed by their own subsystem; until it is part of the program its items stay
    // disabled.
    pmDoc = new QMenu(this);
    for (const QString& doc :
         {WareTexts::DocFinalAct, WareTexts::DocWarrant, WareTexts::DocWHOrd, WareTexts::DocPayIn,
          WareTexts::DocDAcc, WareTexts::DocAF, WareTexts::DocInv, WareTexts::DocWBill, WareTexts::DocHtml})
        pmDoc->addAction(doc)->setEnabled(false);
    sbDocForm->setMenu(pmDoc);

    pmAdv = new QMenu(this);
    advMark = pmAdv->addAction(WareTexts::BtnMark, this, &TOperWare::advMarkExecute);
    advUnViza = pmAdv->addAction(WareTexts::MnuUnVisa, this, &TOperWare::advUnVizaExecute);
    advCopy = pmAdv->addAction(WareTexts::MnuCopy, this, &TOperWare::advCopyExecute);
    advOff = pmAdv->addAction(WareTexts::MnuOff, this, &TOperWare::advOffExecute);
    // One handler serves both payment entries; false takes the operation's currency and sum, true
    // the offset ones.
    advPay = pmAdv->addAction(WareTexts::MnuPay, this, [this] { advPayExecute(false); });
    advPay_SYS = pmAdv->addAction(WareTexts::MnuPaySys, this, [this] { advPayExecute(true); });
    advAPGen = pmAdv->addAction(WareTexts::MnuGen, this, &TOperWare::advAPGenExecute);
    advBalance = pmAdv->addAction(WareTexts::MnuBalance, this,
                                  [this] { ShowCABalanceFromRow(fOperWare1->model.cdsOperFin); });
    advCard = pmAdv->addAction(WareTexts::MnuCard, this,
                               [this] { ShowAccCardFromRow(fOperWare1->model.cdsOperFin); });
    btnAdvMenu->setMenu(pmAdv);
    // Sums, marks and the id can change while the window is open, so the entries are updated just
    // before the menu appears.
    connect(pmAdv, &QMenu::aboutToShow, this, &TOperWare::updateAdvMenu);

    connect(btnOk, &QPushButton::clicked, this, &TOperWare::btnOkClick);
    connect(btnVisa, &QPushButton::clicked, this, &TOperWare::btnVisaClick);
    connect(btnDel, &QPushButton::clicked, this, [this] { closeWith(OperCloseModel::Delete); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { closeWith(OperCloseModel::Cancel); });
}

// May run again on the same window, as after a visa is removed, so it sets title, buttons and
// editability afresh. m_p is this class's own copy: the read-only state found below goes into it
// and not into params() of the base.
void TOperWare::InitEditor(const TOperParamz& params) {
    m_p = params;
    // A correction or a copy counts as new although it carries the id of its source: id 57 with
    // IsCopy gets the title of a new operation.
    const bool fresh = m_p.id_Oper == -1 || m_p.Correct || m_p.IsCopy;
    if (fresh) {
        setWindowTitle(m_p.IsRez ? WareTexts::CapNewRez : WareTexts::CapNewWare);
    } else {
        setWindowTitle((m_p.IsRez ? WareTexts::CapRezNo : WareTexts::CapWareNo) +
                       QString::number(m_p.id_Oper));
        // Whoever may only view the archive gets an existing operation read-only. This has to come
        // before the button states below, which are derived from the flag.
        if (!DM->HasRight(func::WareOps, Value()) && DM->HasRight(func::ArchiveView, Value()))
            m_p.ReadOnly = true;
    }
    btnOk->setEnabled(!m_p.ReadOnly);
    fOperWare1->fExtDataVal1->setEditable(!m_p.ReadOnly);
    if (m_p.ReadOnly)
        setWindowTitle(windowTitle() + WareTexts::CapReadOnly);
    btnVisa->setEnabled(!m_p.ReadOnly);
    btnDel->setVisible(m_p.id_Oper != -1 && m_p.DelMode);
    btnVisa->setVisible(!m_p.DelMode && !m_p.ReadOnly);
    btnOk->setVisible(!m_p.DelMode);
    fOperWare1->LoadOper(m_p);
    OperWareModel& m = fOperWare1->model;
    // Needs the loaded header, so it follows LoadOper. It only ever hides the button, leaving the
    // decision made above in place otherwise.
    if (m.header("HasViza").toBool() || !m.header("CheckDate").isNull())
        btnVisa->setVisible(false);
    btnVisa->setText(m.isRezHeader() ? WareTexts::BtnShip : WareTexts::BtnVisa);
    sbDocForm->setVisible(!m_p.DelMode && DM->HasRight(func::Documents, Value()));
}

bool TOperWare::HasVisaRight() {
    // isHidden is true only for a button hidden by itself, not for one whose window is not on
    // screen yet, so the answer holds before the window is shown. Read-only mode, delete mode and
    // a visa already given all hide it.
    if (btnVisa->isHidden())
        return false;
    return OperCloseModel::hasVisaRight(fOperWare1->model.cdsOperFin);
}

// Runs the checks before a visa and saves on the way. False with a message means the caller should
// show it; false with an empty message means there is nothing more to say. The right is checked
// before the save, so a user without it stores nothing. The checks after the save can still fail,
// and the operation stays saved then.
bool TOperWare::PrevViza(QString& message, QString& caption) {
    caption = WareTexts::CapVisaImpossible;
    message.clear();
    OperWareModel& m = fOperWare1->model;
    if (!HasVisaRight()) {
        message = WareTexts::TxtNoVisaRight;
        return false;
    }
    // A representative on either side needs a named contragent; focus goes to the button beside
    // that choice.
    if ((!m.header("id_Repr").isNull() || !m.header("id_Repr_Ex").isNull()) &&
        m.header("ContrAgentName").toString().isEmpty()) {
        message = WareTexts::TxtReprNoCA;
        fOperWare1->BitBtn4->setFocus();
        return false;
    }
    if (!fOperWare1->SaveWithConfirm())
        return false;
    if (!OperHasCA(m.cdsOperFin)) {
        message = WareTexts::TxtIncomplete;
        return false;
    }
    if (m.operCur.isNull()) {
        message = WareTexts::TxtNoCurVisa;
        fOperWare1->fCurSelector1->cbCur->setFocus();
        return false;
    }
    // Stock is compared only for a real ware operation; a reservation skips the check.
    if (!m.isRezHeader()) {
        double available = 0;
        double required = 0;
        if (!m.CheckAmount(&available, &required)) {
            message = m.stockMessage(available, required);
            caption.clear();
            fOperWare1->DBGridEh1->setCurrentColumn(3);
            fOperWare1->DBGridEh1->setFocus();
            // The operation was saved above even though the visa fails, so the owner is sent its
            // id. The owner may already be gone, hence the test.
            if (owner())
                sendWindowMessage(owner(), WM_USER + 14, m.GetOperID(), 0);
            return false;
        }
    } else {
        SetModalResult(OperCloseModel::Ok);
    }
    return true;
}

// Goes straight to StoreOper, while the buttons of this window save through SaveWithConfirm.
bool TOperWare::SaveProp() {
    return fOperWare1->StoreOper();
}

int TOperWare::GetID_Oper() {
    return fOperWare1->GetOperID();
}

bool TOperWare::GetbtnVisaEnabled() {
    // isVisibleTo asks whether the button would show if this window were shown, so the window's
    // own visibility doesn't matter.
    return btnVisa->isVisibleTo(this) && btnVisa->isEnabled();
}

ClientDataSet* TOperWare::GetOperCDS() {
    return &fOperWare1->model.cdsOperFin;
}

bool TOperWare::CheckAmount(double& available) {
    // The callee reports the required amount as well; this interface passes on only the available
    // one.
    double required = 0;
    return fOperWare1->CheckAmount(available, required);
}

void TOperWare::btnOkClick() {
    if (fOperWare1->SaveWithConfirm())
        closeWith(OperCloseModel::Ok);
    else
        SetModalResult(OperCloseModel::None);
}

void TOperWare::btnVisaClick() {
    QString text;
    QString caption;
    if (PrevViza(text, caption)) {
        // Replaces whatever result PrevViza has set: a reservation is shipped, any other operation
        // gets its visa.
        closeWith(fOperWare1->model.isRezHeader() ? OperCloseModel::Ship : OperCloseModel::Visa);
        return;
    }
    SetModalResult(OperCloseModel::None);
    if (!text.isEmpty())
        DialogService::show(MessageKind::Error, caption, text, MessageButton::Ok, MessageButton::None, this);
}

void TOperWare::closeEvent(QCloseEvent* event) {
    const int result = ModalResult();
    // Other results pass without a question: OK, visa, ship and mark are chosen after a save, and
    // delete has no use for one.
    if ((result == OperCloseModel::None || result == OperCloseModel::Cancel) && fOperWare1->IsModified()) {
        const MessageButton answer = DialogService::show(
            MessageKind::Confirmation, WareTexts::CapNotSaved, WareTexts::TxtAskSave,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel, this);
        if (answer == MessageButton::Cancel) {
            SetModalResult(OperCloseModel::None);
            event->ignore();
            return;
        }
        if (answer == MessageButton::Yes) {
            // Yes refuses this close and runs OK from the event loop once the event is done. If
            // the save passes, OK closes again with its own result, which skips the question; if
            // not, the window stays. The result is cleared so that a leftover Cancel doesn't
            // outlive the refused close.
            SetModalResult(OperCloseModel::None);
            event->ignore();
            QTimer::singleShot(0, this, &TOperWare::btnOkClick);
            return;
        }
    }
    TOperEditor::closeEvent(event);
}

void TOperWare::updateAdvMenu() {
    OperWareModel& m = fOperWare1->model;
    // An operation not yet stored has id -1, so the entries that start from a stored one stay off.
    const bool saved = m.GetOperID() > 0;
    const bool marked = m.header("OperState").toInt() == -1;
    advMark->setText(marked ? WareTexts::BtnUnmark : WareTexts::BtnMark);
    advMark->setEnabled(!btnVisa->isHidden() && !m_p.ReadOnly);
    advCopy->setEnabled(saved);
    advOff->setEnabled(saved);
    advPay->setEnabled(saved);
    // Read once, so the enabled state and the sum in the caption come from the same figure. An
    // offset payment needs a sum above 0.
    const Value sys = m.GetPaySummSys();
    advPay_SYS->setEnabled(saved && sys.toDouble() > 0);
    advBalance->setEnabled(m.header("id_ContrAgent").toInt() > 0);
    advCard->setEnabled(m.header("id_Acc").toInt() > 0);
    // Only an operation with a check date has a visa to remove, and a blocked one keeps it.
    advUnViza->setEnabled(!m.header("CheckDate").isNull() && !m.header("Blocked").toBool());
    const QString direction =
        fOperWare1->cbOperTypeIn->currentIndex() == 0 ? WareTexts::TypeOut : WareTexts::TypeIn;
    // Groups the digits in threes; the results are trimmed because a small sum can leave the
    // blanks of empty groups in front.
    const QString fmt = QStringLiteral("### ### ### ##0.##");
    if (advPay->isEnabled())
        advPay->setText(WareTexts::MnuPayPrefix + direction + QLatin1Char(' ') +
                        DisplayFormat::formatFloat(m.GetPaySumm().toDouble(), fmt).trimmed() +
                        QLatin1Char(' ') + fOperWare1->fCurSelector1->GetCurName().toString());
    else
        advPay->setText(WareTexts::MnuPay);
    if (advPay_SYS->isEnabled())
        advPay_SYS->setText(WareTexts::MnuPaySysPrefix + direction + QLatin1Char(' ') +
                            DisplayFormat::formatFloat(sys.toDouble(), fmt).trimmed() + QLatin1Char(' ') +
                            fOperWare1->fCurSelector2->GetCurName().toString());
    else
        advPay_SYS->setText(WareTexts::MnuPaySys);
}

void TOperWare::advMarkExecute() {
    // The same result serves marking and unmarking; only the menu caption differs. A refused save
    // leaves the window open.
    if (fOperWare1->SaveWithConfirm())
        closeWith(OperCloseModel::Mark);
}

void TOperWare::advUnVizaExecute() {
    if (DialogService::show(MessageKind::Warning, WareTexts::CapAskUnVisa, WareTexts::TxtAskUnVisa,
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) != MessageButton::Yes)
        return;
    const int id = fOperWare1->GetOperID();
    if (DM->rsCA->call(names::method::OP_OperDelCheckDate_v2, {Value(id)}).toInt() == 1) {
        // The window reloads in place. ReadOnly is cleared because an earlier load may have set
        // it, and Initialize and InitEditor set it again for delete mode or archive-only rights.
        TOperParamz p = m_p;
        p.ReadOnly = false;
        p.id_Oper = id;
        Initialize(owner(), p);
        return;
    }
    DialogService::show(MessageKind::Error, WareTexts::CapUnVisaFailed, WareTexts::TxtUnVisaFailed,
                        MessageButton::Yes | MessageButton::No, MessageButton::None, this);
}

void TOperWare::advCopyExecute() {
    // The copy is started first because its source row belongs to this window. The close that
    // follows sets no result of its own, so unsaved changes can still raise the question in
    // closeEvent.
    CopyOperFromRow(fOperWare1->model.cdsOperFin);
    close();
}

void TOperWare::advOffExecute() {
    TOperParamz p;
    p.id_Oper = static_cast<int>(fOperWare1->model.header("id_Oper").toInt());
    p.IsCopy = true;
    p.OffSameDay = true;
    ShowOperOffset(this, p);
}

void TOperWare::advPayExecute(bool offsetSum) {
    OperWareModel& m = fOperWare1->model;
    // Brings what is typed in the controls into the header first, since the currency and the sum
    // are taken from the model below.
    fOperWare1->StoreControls();
    TOperParamz p;
    p.id_Oper = static_cast<int>(m.header("id_Oper").toInt());
    p.IsCopy = true;
    p.MakePay = true;
    p.PayCurrency = offsetSum ? m.header("Id_CurrencySys") : m.header("Id_CurrencyOper");
    p.PaySumm = offsetSum ? m.GetPaySummSys() : m.GetPaySumm();
    // A payment runs opposite to the operation it settles: with OperTypeIn true and offsetSum
    // false, PayTypeIn is false and the sum is GetPaySumm in the operation's currency.
    p.PayTypeIn = Value(!m.header("OperTypeIn").toBool());
    ShowOperFin(this, p);
}

void TOperWare::advAPGenExecute() {
    if (fOperWare1->GetOperID() == -1)
        throw Error(WareTexts::TxtNotSavedNoGen);
    // The generation run belongs to the auto-posting subsystem, which opens it through the archive.
}
