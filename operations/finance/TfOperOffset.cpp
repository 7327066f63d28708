/*
 * Shows one offset as a form and passes the user's actions on to its OffsetModel. The constructor
 * lays out the controls, creates the model and then connects the buttons. Handlers change the
 * model, and applyRepr and SumFromDebt then refill the form through showHeader, so typed input has
 * to reach the model through syncEdits before that refill.
 */
#include "operations/finance/TfOperOffset.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "operations/OperSelectors.h"
#include "operations/TfBJByOper.h"
#include "operations/TfExtDataVal.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/MoneyEdit.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/GuardedSlot.h"

#include <QComboBox>
#include <QGridLayout>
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

// The order of building matters: the base helpers have to provide cbType, pnlSum, fExtDataVal1 and
// fBJByOper1 before the lines that use them.
TfOperOffset::TfOperOffset(QWidget* parent) : MoneyOperFrame(parent) {
    QVBoxLayout* dl = addDataPage();
    QWidget* data = dl->parentWidget();
    pnlRepr = new QWidget(data);
    auto* hl = new QGridLayout(pnlRepr);
    hl->setContentsMargins(0, 0, 0, 0);
    lblRepr = new QLabel(OperTexts::LblRepr, pnlRepr);
    edRepr = EditorChrome::readOnlyEdit(pnlRepr);
    btnRepr = EditorChrome::toolButton(QStringLiteral("..."), pnlRepr);
    makeTypeBox(pnlRepr);
    edCounterparty = EditorChrome::readOnlyEdit(pnlRepr);
    edCorrect = EditorChrome::readOnlyEdit(pnlRepr);
    edBusiness = EditorChrome::readOnlyEdit(pnlRepr);
    hl->addWidget(lblRepr, 0, 0);
    hl->addWidget(edRepr, 0, 1, 1, 2);
    hl->addWidget(btnRepr, 0, 3);
    hl->addWidget(new QLabel(OperTexts::LblOperType, pnlRepr), 1, 0);
    hl->addWidget(cbType, 1, 1);
    hl->addWidget(new QLabel(OperTexts::LblCorrective, pnlRepr), 1, 2);
    hl->addWidget(edCorrect, 1, 3);
    hl->addWidget(new QLabel(OperTexts::LblCA, pnlRepr), 2, 0);
    hl->addWidget(edCounterparty, 2, 1);
    hl->addWidget(new QLabel(OperTexts::LblBusiness, pnlRepr), 2, 2);
    hl->addWidget(edBusiness, 2, 3);
    dl->addWidget(pnlRepr);
    QHBoxLayout* sl = addSumPanel(data, dl);
    auto* btnSumBox = EditorChrome::toolButton(QStringLiteral("..."), pnlSum);
    btnSumFromDebt = EditorChrome::toolButton(QStringLiteral("="), pnlSum, F::HintOffsetSum);
    auto* btnPasteSum = EditorChrome::toolButton(OperTexts::CapPasteButton, pnlSum);
    fCurSelector1 = new TfCurSelector(pnlSum);
    sl->addWidget(btnSumBox);
    sl->addWidget(btnSumFromDebt);
    sl->addWidget(btnPasteSum);
    sl->addWidget(fCurSelector1, 1);
    auto* kl = new QHBoxLayout;
    addDistributionBoxes(data, kl, F::LblFormalLong, F::LblFuncLong);
    dl->addLayout(kl);
    addDocumentsAndPages(data, dl);

    EditorChrome::name({{pnlRepr, "pnlRepr"},
                        {lblRepr, "lblRepr"},
                        {edRepr, "edRepr"},
                        {btnRepr, "btnRepr"},
                        {edCounterparty, "edCounterparty"},
                        {edCorrect, "edCorrect"},
                        {edBusiness, "edBusiness"},
                        {btnSumFromDebt, "btnSumFromDebt"},
                        {fCurSelector1, "fCurSelector1"}});

    // The model borrows the extra data and budget models of the child frames, so those frames must
    // exist by now. This frame owns the OffsetModel and hands the base a plain pointer.
    m_model = std::make_unique<OffsetModel>(*DM, &fExtDataVal1->model(), &fBJByOper1->model());
    setModel(m_model.get());
    wireCommonControls();
    connectGuarded(btnRepr, &QToolButton::clicked, this, &TfOperOffset::chooseRepr);
    connectGuarded(btnSumBox, &QToolButton::clicked, this, &TfOperOffset::enterSum);
    connectGuarded(btnSumFromDebt, &QToolButton::clicked, this, &TfOperOffset::SumFromDebt);
    connectGuarded(btnPasteSum, &QToolButton::clicked, this, &TfOperOffset::pasteSum);
}

TfOperOffset::~TfOperOffset() = default;

// Qt disables children together with their parent, so two calls cover the representative, the type
// and the sum with its buttons and currency selector.
void TfOperOffset::setReadOnly(bool on) {
    pnlRepr->setEnabled(!on);
    pnlSum->setEnabled(!on);
}

void TfOperOffset::LoadOper(const TOperParamz& params) {
    loadOneCurrency(params, false);
}

// m_showing stays raised while the edits are filled and is lowered before RefreshState, so that
// call runs outside the filling.
void TfOperOffset::showHeader() {
    m_showing = true;
    showCommon();
    edRepr->setText(m_model->text("ReprName"));
    fillDistributions();
    m_showing = false;
    RefreshState();
}

// The failure from distributionAllowed names C::Recipient; here that name leads to edRepr.
QWidget* TfOperOffset::control(const QString& name) const {
    if (name == C::Recipient)
        return edRepr;
    return MoneyOperFrame::control(name);
}

void TfOperOffset::MarkUnlinkedObjects() {
    if (m_model->value("ReprID_Main").isNull())
        markUnlinked(lblRepr);
}

// obj works both ways: it enters the selector holding the current choice and comes back with the
// new one. If nothing is chosen, applyRepr is skipped.
void TfOperOffset::chooseRepr() {
    TSelectedObj obj;
    m_model->reprPreselection(obj);
    const bool chosen = m_model->reprThroughReprSelector()
                            ? SelectRepr(this, obj.ID, m_model->business(), obj, Value(false), 128, obj.ID)
                            : SelectUnivObjectEx(this, Value(func::OffsetOps), obj, Value(false), 128);
    if (chosen)
        applyRepr(obj);
}

// Typed values are synced first because showHeader refills the edits at the end. The currency
// selector gets its business after chooseRepr, so it follows the business the model then holds.
void TfOperOffset::applyRepr(const TSelectedObj& obj) {
    syncEdits();
    m_model->chooseRepr(obj);
    fCurSelector1->SetBusiness(static_cast<int>(m_model->businessId()), true, false);
    showHeader();
}

// Stops if syncEdits fails, before the model is asked for the debt. A failed check is shown to the
// user, and the header is redrawn in either case.
void TfOperOffset::SumFromDebt() {
    if (!syncEdits())
        return;
    const ModelCheck check = m_model->SumFromDebt(controls());
    if (!check.passed())
        showCheck(check);
    showHeader();
}

void TfOperOffset::enterSum() {
    enterSumInto("PriceOper");
}

void TfOperOffset::pasteSum() {
    pasteSumInto("PriceOper");
}

ModelCheck TfOperOffset::distributionAllowed() const {
    return m_model->text("ReprName").isEmpty()
               ? ModelCheck::fail(F::CapChooseRepr, OperTexts::TxtNoRepr, C::Recipient)
               : ModelCheck::ok();
}

#include "moc_TfOperOffset.cpp"
