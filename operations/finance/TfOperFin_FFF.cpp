/*
 * Editor for a money operation with a single object and one currency, without the recipient and
 * offset controls of TfOperFin. The base frame does the loading, the shared controls and the sum
 * line; the code here lays out the page and adds the object. Choosing an object copies the edits
 * into the header, lets the model apply the choice, then repaints through showHeader. As in
 * TfOperFin, m_showing is up only while controls are being filled, and RefreshState follows once
 * it is down.
 */
#include "operations/finance/TfOperFin_FFF.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "catalogs/explorer/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/MoneyEdit.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/GuardedSlot.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;
namespace C = MoneyControl;
namespace F = FinTexts;

TfOperFin_FFF::TfOperFin_FFF(QWidget* parent)
    : MoneyOperFrame(parent), m_model(std::make_unique<FinFFFModel>(*DM)) {
    QVBoxLayout* dl = addDataPage();
    QWidget* data = dl->parentWidget();
    pnlObject = new QWidget(data);
    auto* ol = new QGridLayout(pnlObject);
    ol->setContentsMargins(0, 0, 0, 0);
    makeTypeBox(pnlObject);
    edCorrect = EditorChrome::readOnlyEdit(pnlObject);
    lblObject = new QLabel(F::LblObject, pnlObject);
    edObject = EditorChrome::readOnlyEdit(pnlObject);
    btnObject = new QToolButton(pnlObject);
    btnObject->setText(QStringLiteral("..."));
    edCounterparty = EditorChrome::readOnlyEdit(pnlObject);
    edBusiness = EditorChrome::readOnlyEdit(pnlObject);
    ol->addWidget(new QLabel(OperTexts::LblOperType, pnlObject), 0, 0);
    ol->addWidget(cbType, 0, 1);
    ol->addWidget(new QLabel(OperTexts::LblCorrective, pnlObject), 0, 2);
    ol->addWidget(edCorrect, 0, 3);
    ol->addWidget(lblObject, 1, 0);
    ol->addWidget(edObject, 1, 1, 1, 2);
    ol->addWidget(btnObject, 1, 3);
    ol->addWidget(new QLabel(OperTexts::LblCA, pnlObject), 2, 0);
    ol->addWidget(edCounterparty, 2, 1);
    ol->addWidget(new QLabel(OperTexts::LblBusiness, pnlObject), 2, 2);
    ol->addWidget(edBusiness, 2, 3);
    dl->addWidget(pnlObject);
    // Must precede the selector, which uses pnlSum as its parent and joins the returned layout.
    QHBoxLayout* sl = addSumPanel(data, dl);
    fCurSelector1 = new TfCurSelector(pnlSum);
    sl->addWidget(fCurSelector1, 1);
    auto* comment = new QGroupBox(OperTexts::GrpComment, data);
    auto* cl = new QVBoxLayout(comment);
    memComment = new QPlainTextEdit(comment);
    cl->addWidget(memComment);
    dl->addWidget(comment, 1);
    auto* info = new QWidget;
    auto* il = new QGridLayout(info);
    edCreator = EditorChrome::readOnlyEdit(info);
    edDateLocal = EditorChrome::readOnlyEdit(info);
    edChecker = EditorChrome::readOnlyEdit(info);
    edCheckDate = EditorChrome::readOnlyEdit(info);
    il->addWidget(new QLabel(OperTexts::LblEnteredBy, info), 0, 0);
    il->addWidget(edCreator, 0, 1);
    il->addWidget(new QLabel(OperTexts::LblDateLocal, info), 1, 0);
    il->addWidget(edDateLocal, 1, 1);
    il->addWidget(new QLabel(OperTexts::LblChecker, info), 2, 0);
    il->addWidget(edChecker, 2, 1);
    il->addWidget(new QLabel(OperTexts::LblCheckDate, info), 3, 0);
    il->addWidget(edCheckDate, 3, 1);
    // Row 4 is empty and takes the spare height, which keeps the four rows above together at the
    // top.
    il->setRowStretch(4, 1);
    pages->addTab(info, OperTexts::TabComment);
    EditorChrome::name({{pnlObject, "pnlObject"},
                        {edCorrect, "edCorrect"},
                        {lblObject, "lblObject"},
                        {edObject, "edObject"},
                        {btnObject, "btnObject"},
                        {edCounterparty, "edCounterparty"},
                        {edBusiness, "edBusiness"},
                        {fCurSelector1, "fCurSelector1"},
                        {memComment, "memComment"},
                        {edCreator, "edCreator"},
                        {edDateLocal, "edDateLocal"},
                        {edChecker, "edChecker"},
                        {edCheckDate, "edCheckDate"}});

    setModel(m_model.get());
    wireCommonControls();
    connectGuarded(btnObject, &QToolButton::clicked, this, &TfOperFin_FFF::chooseObject);
}

TfOperFin_FFF::~TfOperFin_FFF() = default;

void TfOperFin_FFF::LoadOper(const TOperParamz& params) {
    loadOneCurrency(params, true);
}

// Disabling pnlObject also covers the type box and the object button inside it. memComment lies
// outside both panels, so its state is not changed here.
void TfOperFin_FFF::setReadOnly(bool on) {
    pnlObject->setEnabled(!on);
    pnlSum->setEnabled(!on);
}

void TfOperFin_FFF::showHeader() {
    m_showing = true;
    showCommon();
    // The model composes this text; the box is read-only, so it is never copied back.
    edObject->setText(m_model->objectText());
    m_showing = false;
    RefreshState();
}

// The model's checks know the object under the name C::Account, so a refusal about the account
// leads to edObject; other names go to the base class.
QWidget* TfOperFin_FFF::control(const QString& name) const {
    if (name == C::Account)
        return edObject;
    return MoneyOperFrame::control(name);
}

void TfOperFin_FFF::MarkUnlinkedObjects() {
    // The name label is marked when the header has no main id for the object, even if a text is
    // shown beside it.
    if (m_model->value("SrcID_Main").isNull())
        markUnlinked(lblObject);
}

void TfOperFin_FFF::chooseObject() {
    TSelectedObj obj;
    // The model fills obj with the current choice before the chooser opens; obj is applied only if
    // the chooser returns true, so cancelling changes nothing.
    m_model->recipientPreselection(obj);
    if (SelectUnivObjectEx(this, Value(func::FinanceOps), obj, Value(false), 132))
        applyObject(obj);
}

void TfOperFin_FFF::applyObject(const TSelectedObj& obj) {
    // Typed values go into the header first, because both the normal path and the failure path
    // below repaint from it.
    syncEdits();
    try {
        m_model->chooseObject(obj);
    } catch (...) {
        // Brings the controls back in line with the header after a failed choice; the rethrow
        // leaves reporting to the caller, and the currency selector keeps its business.
        showHeader();
        throw;
    }
    // Reached only after a successful choice. The object can bring another business, so the
    // selector is given the model's current one before the repaint.
    fCurSelector1->SetBusiness(static_cast<int>(m_model->businessId()), true, false);
    showHeader();
}

#include "moc_TfOperFin_FFF.cpp"
