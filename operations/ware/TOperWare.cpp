/*
 * Hosts the ware operation frame in a window and turns its buttons and menus into closing codes,
 * printed documents and follow-up operations. InitEditor sets the buttons from the parameters and
 * the user's rights and then loads the frame; the window reads and saves the operation through the
 * frame's model. OK, mark and visa reach closeWith only after the frame's SaveWithConfirm has
 * agreed, while delete and cancel go to it directly. The extra menu is brought up to date just
 * before it opens, because its captions carry sums that change while the operation is edited.
 */
#include "operations/ware/TOperWare.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "operations/TfExtDataVal.h"
#include "operations/model/OperCloseModel.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperStateService.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/TfOperWare.h"
#include "operations/ware/model/WareTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

using namespace ravel;

// Builds the window once and without any operation: what depends on the operation is applied by
// InitEditor. The widgets, menus and actions get the window or one of its children as parent, so
// Qt frees them with it.
TOperWare::TOperWare(QWidget* parent) : TOperEditor(parent) {
    setObjectName(QStringLiteral("OperWare"));
    setWindowTitle(WareTexts::CapWareOper);
    auto* layout = new QVBoxLayout(this);
    fOperWare1 = new TfOperWare(this);
    layout->addWidget(fOperWare1, 1);
    auto* bottom = new QHBoxLayout;
    btnVisa = new QPushButton(OperTexts::BtnVisa, this);
    btnDel = new QPushButton(OperTexts::BtnDelete, this);
    sbDocForm = new QPushButton(OperTexts::BtnPrint, this);
    btnAdvMenu = new QPushButton(OperTexts::BtnAdvMenu, this);
    btnCancel = new QPushButton(OperTexts::BtnCancel, this);
    btnOk = new QPushButton(OperTexts::BtnOk, this);
    for (const auto& [button, name] :
         {std::pair{btnVisa, "btnVisa"}, std::pair{btnDel, "btnDel"}, std::pair{sbDocForm, "sbDocForm"},
          std::pair{btnAdvMenu, "btnAdvMenu"}, std::pair{btnCancel, "btnCancel"}, std::pair{btnOk, "btnOk"}})
        button->setObjectName(QLatin1String(name));
    for (QPushButton* b : {btnVisa, btnDel, sbDocForm, btnAdvMenu})
        bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnOk);
    layout->addLayout(bottom);

    // Printing the documents is the documents subsystem's: an item whose document has no opener in the
    // program shows disabled.
    pmDoc = new QMenu(this);
    // Pairs each caption with a pointer to the member of Openers that opens the document, so one
    // loop can both test whether the opener is set and bind it to its item. The entry with nullptr
    // gives an item that is disabled and connected to nothing.
    const std::pair<QString, Opener<Openers::DocOpener> Openers::*> documents[] = {
        {WareTexts::DocFinalAct, &Openers::OpenDocFinalAct},
        {WareTexts::DocWarrant, &Openers::OpenDocWarrant},
        {WareTexts::DocWHOrd, &Openers::OpenDocWHOrd},
        {WareTexts::DocPayIn, &Openers::ShowPayInForOper},
        {OperTexts::LblAccount, &Openers::OpenDocDAcc},
        {WareTexts::DocAF, &Openers::OpenDocAF},
        {WareTexts::DocInv, &Openers::OpenDocInv},
        {WareTexts::DocWBill, &Openers::OpenDocWBill},
        {WareTexts::DocHtml, nullptr}};
    for (const auto& [caption, opener] : documents) {
        QAction* item = pmDoc->addAction(caption);
        item->setEnabled(opener && (Openers::get().*opener).isSet());
        // The init capture copies the member pointer into the slot, which runs long after this
        // local table is gone.
        if (opener)
            connectGuarded(item, &QAction::triggered, this,
                           [this, opener = opener] { PrintDocument(opener); });
    }
    sbDocForm->setMenu(pmDoc);

    pmAdv = new QMenu(this);
    m_actions.advMark = pmAdv->addAction(OperTexts::BtnMark, this, &TOperWare::advMarkExecute);
    m_actions.advUnViza = pmAdv->addAction(OperTexts::MnuUnVisa, this, &TOperWare::advUnVizaExecute);
    m_actions.advCopy = pmAdv->addAction(OperTexts::MnuCopy, this, &TOperWare::advCopyExecute);
    m_actions.advOff = pmAdv->addAction(OperTexts::MnuOff, this, &TOperWare::advOffExecute);
    m_actions.advPay = pmAdv->addAction(WareTexts::MnuPay, this, [this] { advPayExecute(false); });
    m_actions.advPay_SYS = pmAdv->addAction(WareTexts::MnuPaySys, this, [this] { advPayExecute(true); });
    m_actions.advAPGen = pmAdv->addAction(OperTexts::MnuGen, this, &TOperWare::advAPGenExecute);
    m_actions.advBalance = pmAdv->addAction(OperTexts::MnuBalance, this,
                                            [this] { ShowCABalanceFromRow(operation().cdsOperFin); });
    m_actions.advCard =
        pmAdv->addAction(OperTexts::MnuCard, this, [this] { ShowAccCardFromRow(operation().cdsOperFin); });
    for (const auto& [action, name] :
         {std::pair{m_actions.advMark, "advMark"}, std::pair{m_actions.advUnViza, "advUnViza"},
          std::pair{m_actions.advCopy, "advCopy"}, std::pair{m_actions.advOff, "advOff"},
          std::pair{m_actions.advPay, "advPay"}, std::pair{m_actions.advPay_SYS, "advPay_SYS"},
          std::pair{m_actions.advAPGen, "advAPGen"}, std::pair{m_actions.advBalance, "advBalance"},
          std::pair{m_actions.advCard, "advCard"}})
        action->setObjectName(QLatin1String(name));
    btnAdvMenu->setMenu(pmAdv);
    connectGuarded(pmAdv, &QMenu::aboutToShow, this, &TOperWare::updateAdvMenu);

    connectGuarded(btnOk, &QPushButton::clicked, this, &TOperWare::btnOkClick);
    connectGuarded(btnVisa, &QPushButton::clicked, this, &TOperWare::btnVisaClick);
    connectGuarded(btnDel, &QPushButton::clicked, this, [this] { closeWith(OperCloseModel::Delete); });
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] { closeWith(OperCloseModel::Cancel); });
}

// The order matters: ReadOnly is decided before the buttons and the frame that use it, and
// HasViza, CheckDate and the reservation test come after LoadOper, because they read the loaded
// header.
void TOperWare::InitEditor(const TOperParamz& params) {
    m_p = params;
    // A correction or a copy counts as new even when id_Oper holds an id: id_Oper 57 with IsCopy
    // gets the title of a new operation, and the check of rights below is skipped.
    const bool fresh = m_p.id_Oper == -1 || m_p.Correct || m_p.IsCopy;
    if (fresh) {
        setWindowTitle(m_p.IsRez ? WareTexts::CapNewRez : WareTexts::CapNewWare);
    } else {
        setWindowTitle((m_p.IsRez ? WareTexts::CapRezNo : WareTexts::CapWareNo) +
                       QString::number(m_p.id_Oper));
        // A user who may view the archive but not work with ware operations gets a stored
        // operation read-only. With neither right, ReadOnly stays as the caller passed it.
        if (!DM->HasRight(func::WareOps, Value()) && DM->HasRight(func::ArchiveView, Value()))
            m_p.ReadOnly = true;
    }
    btnOk->setEnabled(!m_p.ReadOnly);
    fOperWare1->setReadOnly(m_p.ReadOnly);
    if (m_p.ReadOnly)
        setWindowTitle(windowTitle() + OperTexts::CapReadOnly);
    btnVisa->setEnabled(!m_p.ReadOnly);
    btnDel->setVisible(m_p.id_Oper != -1 && m_p.DelMode);
    btnVisa->setVisible(!m_p.DelMode && !m_p.ReadOnly);
    btnOk->setVisible(!m_p.DelMode);
    fOperWare1->LoadOper(m_p);
    OperWareModel& m = operation();
    // A visaed or checked operation is not offered the visa again. Hiding the button also makes
    // HasVisaRight answer false and switches off the mark item in updateAdvMenu.
    if (m.header("HasViza").toBool() || !m.header("CheckDate").isNull())
        btnVisa->setVisible(false);
    // A reservation is shipped, not visaed; btnVisaClick chooses the closing code by the same
    // test.
    btnVisa->setText(m.isRezHeader() ? WareTexts::BtnShip : OperTexts::BtnVisa);
    sbDocForm->setVisible(!m_p.DelMode && DM->HasRight(func::Documents, Value()));
}

OperWareModel& TOperWare::operation() {
    return fOperWare1->model();
}

bool TOperWare::HasVisaRight() {
    // isHidden tells whether the button itself was hidden. isVisible would also be false while the
    // window is not shown, and the visa can be given without showing it.
    if (btnVisa->isHidden())
        return false;
    return OperCloseModel::hasVisaRight(*DM, operation().cdsOperFin);
}

// Stops at the first obstacle and returns false. The message stays empty when SaveWithConfirm
// refused, since that call deals with the user itself, so a caller shows a box only when there is
// a text.
bool TOperWare::PrevViza(QString& message, QString& caption) {
    caption = OperTexts::CapVisaImpossible;
    message.clear();
    OperWareModel& m = operation();
    if (!HasVisaRight()) {
        message = OperTexts::TxtNoVisaRight;
        return false;
    }
    // Either representative id asks for a counterparty's name. With both null this check passes,
    // and OperHasCA decides after the save step.
    if ((!m.header("id_Repr").isNull() || !m.header("id_Repr_Ex").isNull()) &&
        m.header("ContrAgentName").toString().isEmpty()) {
        message = WareTexts::TxtReprNoCA;
        fOperWare1->focusOn(TfOperWare::Spot::Representative);
        return false;
    }
    if (!fOperWare1->SaveWithConfirm())
        return false;
    if (!OperHasCA(m.cdsOperFin)) {
        message = OperTexts::TxtIncomplete;
        return false;
    }
    if (m.operCur.isNull()) {
        message = WareTexts::TxtNoCurVisa;
        fOperWare1->focusOn(TfOperWare::Spot::Currency);
        return false;
    }
    // Only an operation that is not a reservation is checked against the stock. On a shortage the
    // caption is cleared, the focus goes to the lines and the owner, if there is one, gets a
    // message with the operation's id.
    if (!m.isRezHeader()) {
        double available = 0;
        double required = 0;
        if (!m.CheckAmount(&available, &required)) {
            message = m.stockMessage(available, required);
            caption.clear();
            fOperWare1->focusOn(TfOperWare::Spot::StockColumn);
            if (owner())
                sendWindowMessage(owner(), WM_USER + 14, m.GetOperID(), 0);
            return false;
        }
    } else {
        // A reservation gets its modal result here without being closed; btnVisaClick then closes
        // the window with Ship.
        SetModalResult(OperCloseModel::Ok);
    }
    return true;
}

bool TOperWare::SaveProp() {
    return operation().StoreOper();
}

int TOperWare::GetID_Oper() {
    return fOperWare1->GetOperID();
}

bool TOperWare::GetbtnVisaEnabled() {
    // isVisibleTo(this) leaves aside whether the window itself is shown, so the answer also holds
    // before the editor appears.
    return btnVisa->isVisibleTo(this) && btnVisa->isEnabled();
}

void TOperWare::PrintDocument(Opener<Openers::DocOpener> Openers::*opener) {
    const auto& open = Openers::get().*opener;
    if (!open)
        return;
    TDocPrintParams doc;
    InitDocParams(doc);
    const int id = GetID_Oper();
    // An operation without a positive id is passed as -1: both 0 and -1 give -1, while 42 stays
    // 42.
    doc.id_Oper = id > 0 ? id : -1;
    open(this, doc, GetOperCDS(), &operation().lines());
}

ClientDataSet* TOperWare::GetOperCDS() {
    return &operation().cdsOperFin;
}

bool TOperWare::CheckAmount(double& available) {
    double required = 0;
    return operation().CheckAmount(&available, &required);
}

// Without the frame's consent the modal result goes back to None, so a result set earlier, such as
// the Ok that PrevViza gives a reservation, does not linger.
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
        closeWith(operation().isRezHeader() ? OperCloseModel::Ship : OperCloseModel::Visa);
        return;
    }
    // The result is reset before the box is shown, and the box appears only if PrevViza left a
    // text, so what the frame has already reported is not reported twice.
    SetModalResult(OperCloseModel::None);
    if (!text.isEmpty())
        DialogService::show(MessageKind::Error, caption, text, MessageButton::Ok, MessageButton::None, this);
}

// Modified alone is not enough: while the model still calls itself untouched, its differences do
// not count as unsaved work.
bool TOperWare::holdsUnsavedWork() {
    return fOperWare1->IsModified() && !operation().untouched();
}

void TOperWare::markLoaded() {
    operation().markLoaded();
}

void TOperWare::closeEvent(QCloseEvent* event) {
    // closeQuery gets the save as a callback and decides whether to use it; on false the base
    // class does not see the event.
    if (!closeQuery(event, [this] { return fOperWare1->SaveWithConfirm(); }))
        return;
    TOperEditor::closeEvent(event);
}

void TOperWare::updateAdvMenu() {
    OperWareModel& m = operation();
    const bool saved = m.GetOperID() > 0;
    // OperState -1 is the marked state, in which the item offers to unmark.
    const bool marked = m.header("OperState").toInt() == -1;
    m_actions.advMark->setText(marked ? OperTexts::BtnUnmark : OperTexts::BtnMark);
    m_actions.advMark->setEnabled(!btnVisa->isHidden() && !m_p.ReadOnly);
    m_actions.advCopy->setEnabled(saved);
    m_actions.advOff->setEnabled(saved);
    m_actions.advPay->setEnabled(saved);
    // Read once for both the state and the caption. The offset payment needs a saved operation and
    // a sum above zero.
    const Value sys = m.GetPaySummSys();
    m_actions.advPay_SYS->setEnabled(saved && sys.toDouble() > 0);
    m_actions.advBalance->setEnabled(m.header("id_ContrAgent").toInt() > 0);
    m_actions.advCard->setEnabled(m.header("id_Acc").toInt() > 0);
    m_actions.advUnViza->setEnabled(
        OperStateService::judge(OperStateService::Action::Unvisa, OperStateService::factsOf(m.cdsOperFin))
            .allowed);
    // The payment runs against the goods, so the caption names the opposite direction: index 0 of
    // the type combo is TypeIn and gives TypeOut here. advPayExecute negates OperTypeIn in the
    // same way.
    const QString direction = fOperWare1->chosenType() == 0 ? OperTexts::TypeOut : OperTexts::TypeIn;
    const QString fmt = DisplayFormat::MoneyShape;
    // Only an enabled item carries direction, sum and currency. A disabled one goes back to its
    // plain text, so no amount from an earlier opening remains.
    if (m_actions.advPay->isEnabled())
        m_actions.advPay->setText(OperTexts::MnuPayPrefix + direction + QLatin1Char(' ') +
                                  DisplayFormat::formatFloat(m.GetPaySumm().toDouble(), fmt).trimmed() +
                                  QLatin1Char(' ') + fOperWare1->currencyName(false));
    else
        m_actions.advPay->setText(WareTexts::MnuPay);
    if (m_actions.advPay_SYS->isEnabled())
        m_actions.advPay_SYS->setText(WareTexts::MnuPaySysPrefix + direction + QLatin1Char(' ') +
                                      DisplayFormat::formatFloat(sys.toDouble(), fmt).trimmed() +
                                      QLatin1Char(' ') + fOperWare1->currencyName(true));
    else
        m_actions.advPay_SYS->setText(WareTexts::MnuPaySys);
}

void TOperWare::advMarkExecute() {
    if (fOperWare1->SaveWithConfirm())
        closeWith(OperCloseModel::Mark);
}

void TOperWare::advUnVizaExecute() {
    unvisa(m_p);
}

void TOperWare::advCopyExecute() {
    // The copy is opened first, while this operation's row is still there to be read. close() then
    // passes through closeEvent and its closeQuery.
    CopyOperFromRow(operation().cdsOperFin);
    close();
}

void TOperWare::advOffExecute() {
    // The parameters carry the id and flags, not the values on screen.
    TOperParamz p;
    p.id_Oper = static_cast<int>(operation().header("id_Oper").toInt());
    p.IsCopy = true;
    p.OffSameDay = true;
    ShowOperOffset(this, p);
}

void TOperWare::advPayExecute(bool offsetSum) {
    OperWareModel& m = operation();
    // Runs before the header and the sums are read, so the payment is built from the model as it
    // stands after this step.
    m.StoreControls();
    TOperParamz p;
    p.id_Oper = static_cast<int>(m.header("id_Oper").toInt());
    p.IsCopy = true;
    p.MakePay = true;
    p.PayCurrency = offsetSum ? m.header("Id_CurrencySys") : m.header("Id_CurrencyOper");
    p.PaySumm = offsetSum ? m.GetPaySummSys() : m.GetPaySumm();
    // Goods received are paid for with money going out: OperTypeIn true gives PayTypeIn false.
    p.PayTypeIn = Value(!m.header("OperTypeIn").toBool());
    ShowOperFin(this, p);
}

void TOperWare::advAPGenExecute() {
    const int id = fOperWare1->GetOperID();
    if (id == -1)
        throw Error(OperTexts::TxtNotSavedNoGen);
    // With no generator set, nothing happens.
    if (const auto& generate = Openers::get().GenerateAPOperations)
        generate(this, id, 0);
}

#include "moc_TOperWare.cpp"
