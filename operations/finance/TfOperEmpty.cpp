/*
 * Editor with two tabs: the business, document texts and description on the first, the operations
 * created under this one on the second. LoadOper fills the controls from the model; after that
 * typed values live in the widgets until syncEdits or StoreControls copies them back into the
 * header. SaveWithConfirm runs the check, makes that copy and asks about the changes, but the
 * writing is left to StoreOper. The business is handed to the model's check, change list and store
 * straight from the selector.
 */
#include "operations/finance/TfOperEmpty.h"

#include "core/IOper.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/finance/model/MoneyControls.h"
#include "operations/finance/model/MoneyOperModel.h"
#include "operations/model/OperTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace ravel;
namespace F = FinTexts;

TfOperEmpty::TfOperEmpty(QWidget* parent) : QWidget(parent), m_model(std::make_unique<EmptyOperModel>(*DM)) {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    pages = new QTabWidget(this);
    top->addWidget(pages);
    // Created without a parent; addTab below gives the page to the tab widget, which then owns it.
    auto* source = new QWidget;
    auto* sl = new QVBoxLayout(source);
    fBsnSelector1 = new TfBsnSelector(source);
    sl->addWidget(fBsnSelector1);
    auto* who = new QGridLayout;
    edCreator = new QLineEdit(source);
    edCreator->setReadOnly(true);
    edDateLocal = new QLineEdit(source);
    edDateLocal->setReadOnly(true);
    who->addWidget(new QLabel(OperTexts::LblEnteredBy, source), 0, 0);
    who->addWidget(edCreator, 0, 1);
    who->addWidget(new QLabel(OperTexts::LblDateLocal, source), 0, 2);
    who->addWidget(edDateLocal, 0, 3);
    sl->addLayout(who);
    auto* doc = new QGroupBox(OperTexts::GrpDocument, source);
    auto* dl = new QGridLayout(doc);
    edPayBasic = new QLineEdit(doc);
    edPayAssignment = new QLineEdit(doc);
    edContract = new QLineEdit(doc);
    dl->addWidget(new QLabel(OperTexts::LblPayBasicOrInvoice, doc), 0, 0);
    dl->addWidget(edPayBasic, 0, 1);
    dl->addWidget(new QLabel(OperTexts::ChgPayAssignment, doc), 1, 0);
    dl->addWidget(edPayAssignment, 1, 1);
    dl->addWidget(new QLabel(OperTexts::LblContract, doc), 2, 0);
    dl->addWidget(edContract, 2, 1);
    sl->addWidget(doc);
    auto* desc = new QGroupBox(F::GrpDescription, source);
    auto* ml = new QVBoxLayout(desc);
    memDescription = new QPlainTextEdit(desc);
    ml->addWidget(memDescription);
    sl->addWidget(desc, 1);
    pages->addTab(source, OperTexts::TabSource);
    m_childrenPage = new QWidget;
    auto* cl = new QVBoxLayout(m_childrenPage);
    cl->setContentsMargins(0, 0, 0, 0);
    // Decided once, at construction: with an opener registered the page stays empty until
    // showChildren fills it, and grdChildren stays null. The naming call below then receives that
    // null entry.
    if (!Openers::get().ShowRelatedOpers.isSet()) {
        grdChildren = new DataGrid(m_childrenPage);
        grdChildren->setDataSet(&m_model->cdsEOpArc);
        cl->addWidget(grdChildren);
    }
    pages->addTab(m_childrenPage, F::PageChildren);
    EditorChrome::name({{pages, "pages"},
                        {fBsnSelector1, "fBsnSelector1"},
                        {edCreator, "edCreator"},
                        {edDateLocal, "edDateLocal"},
                        {edPayBasic, "edPayBasic"},
                        {edPayAssignment, "edPayAssignment"},
                        {edContract, "edContract"},
                        {memDescription, "memDescription"},
                        {grdChildren, "grdChildren"}});
}

// Runs at the end of each load. fArc1 starts null and is set nowhere else, so a frame can come
// only from the opener through this argument; on a later load the frame from the earlier one is
// passed in again.
void TfOperEmpty::showChildren() {
    const auto& show = Openers::get().ShowRelatedOpers;
    if (!show.isSet())
        return;
    RelatedOpers what;
    what.parent = m_model->GetOperID();
    what.rows = &m_model->cdsEOpArc;
    what.canCreate = true;
    show(m_childrenPage, fArc1, what);
    if (fArc1)
        fArc1->setObjectName(QStringLiteral("fArc1"));
}

TfOperEmpty::~TfOperEmpty() = default;

void TfOperEmpty::LoadOper(const TOperParamz& params) {
    m_model->LoadOper(params);
    memDescription->setReadOnly(false);
    // A default palette has no colours of its own, so the box returns to the inherited ones
    // whatever was set on it before.
    memDescription->setPalette(QPalette());
    // The id -1 opens the first tab with the cursor in the description. Another id opens tab 1,
    // the children, which relies on the order of the addTab calls, and sets the selector only if
    // the header has a business.
    if (params.id_Oper != -1) {
        pages->setCurrentIndex(1);
        if (!m_model->value("id_business").isNull())
            fBsnSelector1->SetID_Bsn(m_model->value("id_business"));
    } else {
        pages->setCurrentIndex(0);
        memDescription->setFocus();
    }
    edCreator->setText(m_model->text("CreatorFIO"));
    const Value local = m_model->value("DateLocal");
    edDateLocal->setText(local.isNull() ? QString()
                                        : DisplayFormat::formatDateTime(local.toDateTime(),
                                                                        QStringLiteral("dd.mm.yyyy hh:nn")));
    edPayBasic->setText(m_model->text("Imp_PayBasic"));
    edPayAssignment->setText(m_model->text("AccInv_PayAssignment"));
    edContract->setText(m_model->text("Contract"));
    memDescription->setPlainText(m_model->text("OpComment"));
    // Comes after the model's load because it passes on the loaded id and the child rows.
    showChildren();
}

// Sets a field only where the box and the header differ. With "A-1" in both, Contract is left
// alone; after typing "A-2" that one field is set and the other three are not touched.
void TfOperEmpty::syncEdits() {
    const std::pair<QString, const char*> texts[] = {{edPayBasic->text(), "Imp_PayBasic"},
                                                     {edPayAssignment->text(), "AccInv_PayAssignment"},
                                                     {edContract->text(), "Contract"},
                                                     {memDescription->toPlainText(), "OpComment"}};
    for (const auto& [t, field] : texts)
        if (t != m_model->text(field))
            m_model->set({{field, t}});
}

void TfOperEmpty::StoreControls() {
    syncEdits();
    const Value bsn = fBsnSelector1->GetID_Bsn();
    // The selector can answer "no business" as null or as -1; both reach the header as null, while
    // an id such as 7 goes through unchanged.
    m_model->StoreControls(bsn.isNull() || bsn.toInt() == -1 ? Value() : bsn, fBsnSelector1->GetBsnName());
}

// Copies just the texts, not the business, which the model gets as an argument, so a refused check
// leaves the header's business as it was.
bool TfOperEmpty::CheckData() {
    syncEdits();
    const ModelCheck check = m_model->CheckData(fBsnSelector1->GetID_Bsn(), fBsnSelector1->GetBsnName());
    if (check.passed())
        return true;
    // The message box appears only when keepRefusal returns false; the focus moves in either case.
    if (!IOper::keepRefusal(this, check.caption, check.text))
        DialogService::show(MessageKind::Error, check.caption, check.text, MessageButton::Ok,
                            MessageButton::None, this);
    if (check.field == MoneyControl::Business)
        fBsnSelector1->setFocus();
    else
        memDescription->setFocus();
    return false;
}

// True means the caller may go on to store. An empty change list passes without a question, and
// answering No returns false but does not undo the copy into the header.
bool TfOperEmpty::SaveWithConfirm() {
    if (!CheckData())
        return false;
    StoreControls();
    const QStringList lines = m_model->changeList(fBsnSelector1->GetID_Bsn(), fBsnSelector1->GetBsnName());
    if (lines.isEmpty())
        return true;
    return DialogService::show(MessageKind::Confirmation, OperTexts::CapConfirm,
                               MoneyOperModel::changeQuestion(lines), MessageButton::Yes | MessageButton::No,
                               MessageButton::None, this) == MessageButton::Yes;
}

bool TfOperEmpty::StoreOper() {
    // Copied again here, so storing does not depend on SaveWithConfirm having run just before.
    StoreControls();
    return m_model->StoreOper(fBsnSelector1->GetID_Bsn());
}

// An id of 15 gives 15; 0 or a negative id gives null, so a child never gets an unsaved parent's
// placeholder id.
Value TfOperEmpty::parentForChildren() const {
    return m_model->GetOperID() > 0 ? Value(m_model->GetOperID()) : Value();
}

#include "moc_TfOperEmpty.cpp"
