/*
 * Editor for a money operation with an account, a recipient and an optional offset sum in a second
 * currency. LoadOper loads the model and sets the selectors and combo boxes, then showHeader
 * paints the rest from the header. User actions mostly run the other way round: syncEdits moves
 * typed values into the header, the model changes it, and showHeader paints the result. m_showing
 * is raised while code fills the controls and lowered before RefreshState runs. Choices kept in
 * widgets, such as the currencies, reach the model's rules through controls().
 */
#include "operations/finance/TfOperFin.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "core/model/TSelectedObj.h"
#include "operations/OperSelectors.h"
#include "operations/TfBJByOper.h"
#include "operations/TfExtDataVal.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/MoneyEdit.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/GuardedSlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;
namespace C = MoneyControl;
namespace F = FinTexts;

TfOperFin::TfOperFin(QWidget* parent) : MoneyOperFrame(parent) {
    QVBoxLayout* dl = addDataPage();
    QWidget* data = dl->parentWidget();
    pnlHeader = new QWidget(data);
    auto* hl = new QGridLayout(pnlHeader);
    hl->setContentsMargins(0, 0, 0, 0);
    // Called before the grid is filled because the layout below places cbType, which the base
    // class holds.
    makeTypeBox(pnlHeader);
    chkVatIn = new QCheckBox(OperTexts::LblVatIn, pnlHeader);
    edCorrect = EditorChrome::readOnlyEdit(pnlHeader);
    hl->addWidget(new QLabel(OperTexts::LblOperType, pnlHeader), 0, 0);
    hl->addWidget(cbType, 0, 1);
    hl->addWidget(chkVatIn, 0, 2);
    hl->addWidget(new QLabel(OperTexts::LblCorrective, pnlHeader), 0, 3);
    hl->addWidget(edCorrect, 0, 4);
    lblAccount = new QLabel(OperTexts::LblAccount, pnlHeader);
    edAccount = EditorChrome::readOnlyEdit(pnlHeader);
    btnAccount = EditorChrome::toolButton(QStringLiteral("..."), pnlHeader);
    hl->addWidget(lblAccount, 1, 0);
    hl->addWidget(edAccount, 1, 1, 1, 3);
    hl->addWidget(btnAccount, 1, 4);
    lblRecipient = new QLabel(OperTexts::LblOther, pnlHeader);
    edRecipient = EditorChrome::readOnlyEdit(pnlHeader);
    btnRecipient = EditorChrome::toolButton(QStringLiteral("..."), pnlHeader);
    hl->addWidget(lblRecipient, 2, 0);
    hl->addWidget(edRecipient, 2, 1, 1, 3);
    hl->addWidget(btnRecipient, 2, 4);
    edCounterparty = EditorChrome::readOnlyEdit(pnlHeader);
    edBusiness = EditorChrome::readOnlyEdit(pnlHeader);
    hl->addWidget(new QLabel(OperTexts::LblCA, pnlHeader), 3, 0);
    hl->addWidget(edCounterparty, 3, 1);
    hl->addWidget(new QLabel(OperTexts::LblBusiness, pnlHeader), 3, 2);
    hl->addWidget(edBusiness, 3, 3, 1, 2);
    dl->addWidget(pnlHeader);

    // The base builds the sum line and returns its layout, so this must run before pnlSum is used
    // as the parent of the extra buttons.
    QHBoxLayout* sl = addSumPanel(data, dl);
    auto* btnSumBox = EditorChrome::toolButton(QStringLiteral("..."), pnlSum);
    fCurSelector1 = new TfCurSelector(pnlSum);
    auto* btnConvertSum = EditorChrome::toolButton(QStringLiteral("="), pnlSum, F::HintOperSum);
    auto* btnPasteSum = EditorChrome::toolButton(OperTexts::CapPasteButton, pnlSum);
    sl->addWidget(btnSumBox);
    sl->addWidget(fCurSelector1, 1);
    sl->addWidget(btnConvertSum);
    sl->addWidget(btnPasteSum);

    grpOffset = new QGroupBox(F::GrpOffset, data);
    auto* ol = new QHBoxLayout(grpOffset);
    chkOtherCurrency = new QCheckBox(OperTexts::LblOffset, grpOffset);
    // The check box stays outside this panel: applyOtherCurrency disables the panel when the box
    // is cleared, and a box inside it could not be ticked again.
    pnlOffset = new QWidget(grpOffset);
    auto* pl = new QHBoxLayout(pnlOffset);
    pl->setContentsMargins(0, 0, 0, 0);
    edSysSum = new MoneyEdit(F::LblOffsetSum, pnlOffset);
    auto* btnSysBox = EditorChrome::toolButton(QStringLiteral("..."), pnlOffset);
    auto* btnConvertSys = EditorChrome::toolButton(QStringLiteral("="), pnlOffset, F::HintOffsetSum);
    auto* btnPasteSys = EditorChrome::toolButton(OperTexts::CapPasteButton, pnlOffset);
    pl->addWidget(edSysSum, 1);
    pl->addWidget(btnSysBox);
    pl->addWidget(btnConvertSys);
    pl->addWidget(btnPasteSys);
    fCurSelector2 = new TfCurSelector(grpOffset);
    ol->addWidget(chkOtherCurrency);
    ol->addWidget(pnlOffset, 1);
    ol->addWidget(fCurSelector2, 1);
    dl->addWidget(grpOffset);

    auto* kl = new QHBoxLayout;
    cbKoeff = new QComboBox(data);
    // The position is what counts: LoadOper selects by koeffIndex and controls() returns the
    // index, so settle is 0, profit 1 and cost 2. Reordering the items would change what the model
    // is told.
    cbKoeff->addItems({OperTexts::KoefSettle, OperTexts::KoefProfit, OperTexts::KoefCost});
    kl->addWidget(new QLabel(OperTexts::LblKoef, data));
    kl->addWidget(cbKoeff);
    addDistributionBoxes(data, kl, OperTexts::LblFormal, OperTexts::LblFunc);
    dl->addLayout(kl);
    addDocumentsAndPages(data, dl);

    EditorChrome::name({{chkVatIn, "chkVatIn"},
                        {edCorrect, "edCorrect"},
                        {lblAccount, "lblAccount"},
                        {edAccount, "edAccount"},
                        {btnAccount, "btnAccount"},
                        {lblRecipient, "lblRecipient"},
                        {edRecipient, "edRecipient"},
                        {btnRecipient, "btnRecipient"},
                        {edCounterparty, "edCounterparty"},
                        {edBusiness, "edBusiness"},
                        {pnlHeader, "pnlHeader"},
                        {fCurSelector1, "fCurSelector1"},
                        {grpOffset, "grpOffset"},
                        {chkOtherCurrency, "chkOtherCurrency"},
                        {pnlOffset, "pnlOffset"},
                        {edSysSum, "edSysSum"},
                        {fCurSelector2, "fCurSelector2"},
                        {cbKoeff, "cbKoeff"}});

    // Built this late because it takes the addresses of the extra data and budget line models, so
    // both frames must exist first.
    m_model = std::make_unique<FinOperModel>(*DM, &fExtDataVal1->model(), &fBJByOper1->model());
    // The base gets a plain pointer; ownership stays with m_model in this class.
    setModel(m_model.get());
    wireCommonControls();

    connectGuarded(btnAccount, &QToolButton::clicked, this, &TfOperFin::chooseAccount);
    connectGuarded(btnRecipient, &QToolButton::clicked, this, &TfOperFin::chooseRecipient);
    // In these four handlers false means the operation's sum, PriceOper, and true the offset sum,
    // SummSys.
    connectGuarded(btnSumBox, &QToolButton::clicked, this, [this] { enterSum(false); });
    connectGuarded(btnSysBox, &QToolButton::clicked, this, [this] { enterSum(true); });
    connectGuarded(btnPasteSum, &QToolButton::clicked, this, [this] { pasteSum(false); });
    connectGuarded(btnPasteSys, &QToolButton::clicked, this, [this] { pasteSum(true); });
    // Direction 1 belongs to the button beside the operation's sum, 0 to the one beside the offset
    // sum; the model receives the number as it is.
    connectGuarded(btnConvertSum, &QToolButton::clicked, this, [this] { ConvertSums(1); });
    connectGuarded(btnConvertSys, &QToolButton::clicked, this, [this] { ConvertSums(0); });
    // toggled fires only when the state really changes, also when code changes it. LoadOper
    // therefore calls applyOtherCurrency itself, for the case where the loaded state equals the
    // shown one.
    connectGuarded(chkOtherCurrency, &QCheckBox::toggled, this, [this] { applyOtherCurrency(); });
    connectGuarded(cbKoeff, &QComboBox::currentIndexChanged, this, [this] { RefreshState(); });
    connectGuarded(fCurSelector2, &TfCurSelector::currencyChanged, this, [this] { RefreshState(); });
    connectGuarded(edSysSum, &QLineEdit::editingFinished, this, [this] { syncEdits(); });
}

TfOperFin::~TfOperFin() = default;

// The model is loaded first, since the business, the currencies and the combo positions all come
// from it. The header is painted after the selectors are set, so the closing RefreshState sees the
// final controls.
void TfOperFin::LoadOper(const TOperParamz& params) {
    m_showing = true;
    m_model->LoadOper(params);
    const int bsn = static_cast<int>(m_model->businessId());
    fCurSelector1->SetBusiness(bsn, true, false);
    fCurSelector2->SetBusiness(bsn, true, false);
    const MoneyControls c = m_model->loadedControls();
    // A plain new operation keeps whatever currencies the selectors hold after SetBusiness. A
    // stored one, or a new one made as a correction, copy or payment, takes the loaded currencies:
    // new with IsCopy set enters here, new with all three flags off does not.
    if (!m_model->isNew() || params.Correct || params.IsCopy || params.MakePay) {
        fCurSelector1->SetCurID(c.currency);
        fCurSelector2->SetCurID(c.sysCurrency);
    }
    cbType->setCurrentIndex(c.typeIndex);
    cbKoeff->setCurrentIndex(c.koeffIndex);
    chkOtherCurrency->setChecked(c.otherCurrency);
    setReadOnly(params.ReadOnly);
    m_showing = false;
    applyOtherCurrency();
    showHeader();
    pages->setCurrentIndex(0);
    // Marking looks only at null main ids, and a new operation may simply have no account or
    // recipient chosen yet.
    if (!m_model->isNew())
        MarkUnlinkedObjects();
}

void TfOperFin::setReadOnly(bool on) {
    // The casts give the braced list a single element type, without which the loop does not
    // compile. Disabling a panel disables its children too; cbKoeff is listed by itself because it
    // sits directly on the data page.
    for (QWidget* w : {pnlHeader, pnlSum, static_cast<QWidget*>(grpOffset), static_cast<QWidget*>(cbKoeff)})
        w->setEnabled(!on);
}

OperBudgetLinesModel& TfOperFin::budgetLines() {
    return fBJByOper1->model();
}

// Repaints from the header, so a typed value that has not been through syncEdits is replaced.
// Callers that follow a user action copy the edits first.
void TfOperFin::showHeader() {
    m_showing = true;
    FinOperModel& m = *m_model;
    showCommon();
    chkVatIn->setChecked(m.value("VatIn").toBool());
    edAccount->setText(m.text("SrcName"));
    edRecipient->setText(m.text("ReprName"));
    edSysSum->setValue(m.value("SummSys"));
    fillDistributions();
    m_showing = false;
    RefreshState();
}

// False means a sum was not taken. The steps stop at the first refusal: if PriceOper fails,
// SummSys, the texts and the VAT flag are not copied; if SummSys fails, PriceOper has already been
// handled.
bool TfOperFin::syncEdits() {
    // With no open dataset there is nothing to copy into, and that counts as success.
    if (!m_model->cdsOperFin.active())
        return true;
    if (!takeSum(edSum, "PriceOper") || !takeSum(edSysSum, "SummSys"))
        return false;
    takeTexts();
    // Written only on a difference, so an untouched box causes no write to the header.
    if (chkVatIn->isChecked() != m_model->value("VatIn").toBool())
        m_model->set({{"VatIn", chkVatIn->isChecked()}});
    return true;
}

MoneyControls TfOperFin::controls() const {
    MoneyControls c = MoneyOperFrame::controls();
    c.otherCurrency = chkOtherCurrency->isChecked();
    c.sysCurrency = fCurSelector2->GetCurID();
    c.sysCurrencyText = fCurSelector2->GetCurName().toString();
    // A combo box without a selection reports -1, which becomes 0, the first item; 2 stays 2.
    c.koeffIndex = qMax(0, cbKoeff->currentIndex());
    return c;
}

// Turns a control name used in the model's checks into the widget here; names this frame does not
// add go to the base class.
QWidget* TfOperFin::control(const QString& name) const {
    if (name == C::Account)
        return edAccount;
    if (name == C::Recipient)
        return edRecipient;
    if (name == C::OtherCurrency)
        return chkOtherCurrency;
    if (name == C::SysSum)
        return edSysSum;
    if (name == C::SysCurrency)
        return fCurSelector2;
    if (name == C::Koeff)
        return cbKoeff;
    return MoneyOperFrame::control(name);
}

void TfOperFin::MarkUnlinkedObjects() {
    if (m_model->value("SrcID_Main").isNull())
        markUnlinked(lblAccount);
    if (m_model->value("ReprID_Main").isNull())
        markUnlinked(lblRecipient);
}

bool TfOperFin::CheckAmount(double& balance) {
    // The currency is the one now shown in the selector, not the one last stored in the header.
    return m_model->CheckAmount(fCurSelector1->GetCurID(), balance);
}

void TfOperFin::applyOtherCurrency() {
    const bool on = chkOtherCurrency->isChecked();
    pnlOffset->setEnabled(on);
    // The second selector lies outside pnlOffset, so the panel's state does not reach it and it is
    // switched separately.
    fCurSelector2->setEnabled(on);
    fCurSelector2->SetCurEnabled(on);
    RefreshState();
}

// Opens with the current account preselected; cancelling leaves the header and the controls as
// they were.
void TfOperFin::chooseAccount() {
    TSelectedObj obj;
    obj.ID = m_model->value("id_Acc");
    obj.ObjType = objkind::Account;
    if (SelectUnivObjectEx(this, Value(func::FinanceOps), obj, Value(false), 4))
        applyAccount(obj);
}

void TfOperFin::applyAccount(const TSelectedObj& obj) {
    // Has to come first: showHeader at the end repaints from the header, and texts typed but not
    // yet copied would be lost.
    syncEdits();
    m_model->chooseAccount(obj);
    // Read after chooseAccount, because the new account can bring another business and both
    // currency selectors must follow it.
    const int bsn = static_cast<int>(m_model->businessId());
    fCurSelector1->SetBusiness(bsn, true, false);
    fCurSelector2->SetBusiness(bsn, true, false);
    showHeader();
}

void TfOperFin::chooseRecipient() {
    // Asked with the type now selected in the box, before a chooser opens, so a refusal costs the
    // user no selection.
    const ModelCheck allowed = m_model->recipientAllowed(cbType->currentIndex());
    if (!allowed.passed()) {
        showCheck(allowed);
        return;
    }
    TSelectedObj obj;
    m_model->recipientPreselection(obj);
    // The model picks the chooser. Either one fills obj, which already holds the preselection, so
    // obj is applied only when the answer is true.
    const bool chosen =
        m_model->recipientThroughReprSelector()
            ? SelectRepr(this, obj.ID, m_model->business(), obj, Value(false), 132, obj.ID)
            : SelectUnivObject(this, static_cast<int>(m_model->businessId()), obj, Value(false), 132);
    if (chosen)
        applyRecipient(obj);
}

void TfOperFin::applyRecipient(const TSelectedObj& obj) {
    syncEdits();
    try {
        m_model->chooseRecipient(obj);
    } catch (...) {
        // Repainted before rethrowing, so the controls show what the header holds after the
        // failure and the caller still gets the error.
        showHeader();
        throw;
    }
    showHeader();
}

void TfOperFin::enterSum(bool offset) {
    enterSumInto(offset ? "SummSys" : "PriceOper");
}

void TfOperFin::pasteSum(bool offset) {
    pasteSumInto(offset ? "SummSys" : "PriceOper");
}

// Works in a fixed order: the rule check, the typed sums into the header, the rates, then the
// conversion. A refusal, a sum not taken or a cancelled rate choice each ends it before
// convertSums, with no sum converted.
void TfOperFin::ConvertSums(int direction) {
    const MoneyControls c = controls();
    const ModelCheck allowed = FinOperModel::conversionAllowed(c);
    if (!allowed.passed()) {
        showCheck(allowed);
        return;
    }
    if (!syncEdits())
        return;
    double operRate = 0;
    double sysRate = 0;
    // The rates pair up with the currencies by position: operRate with the operation's currency,
    // sysRate with the offset currency.
    if (!SelectCrnRates(m_model->business(), c.currency, c.sysCurrency, operRate, sysRate))
        return;
    m_model->convertSums(direction, operRate, sysRate);
    showHeader();
}

ModelCheck TfOperFin::distributionAllowed() const {
    // Tests the account's name, not its id. The failure carries C::Account, which control() maps
    // to edAccount.
    return m_model->text("SrcName").isEmpty()
               ? ModelCheck::fail(F::CapChooseAccount, F::TxtNoAccount, C::Account)
               : ModelCheck::ok();
}

#include "moc_TfOperFin.cpp"
