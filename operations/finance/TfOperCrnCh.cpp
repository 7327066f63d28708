/*
 * Shows one saved rate difference and lets the user change its comment and extra data. The
 * constructor builds two pages and then the model, which works directly on the models of the extra
 * data and budget line frames. LoadOper fills the controls from the header, and StoreControls
 * takes back the comment alone. Each post to the header recolours the required controls through
 * RefreshState. SaveWithConfirm joins storing, checking and the question about the changes.
 */
#include "operations/finance/TfOperCrnCh.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "core/TDM.h"
#include "operations/TfBJByOper.h"
#include "operations/TfExtDataVal.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/MoneyEdit.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/finance/model/MoneyControls.h"
#include "operations/model/OperTexts.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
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

TfOperCrnCh::TfOperCrnCh(QWidget* parent) : QWidget(parent), pages(EditorChrome::addPages(this)) {
    // Created without a parent: addTab hands the page over to the tab widget, which then owns it.
    auto* data = new QWidget;
    auto* dl = new QVBoxLayout(data);
    pnlHeader = new QWidget(data);
    auto* hl = new QGridLayout(pnlHeader);
    hl->setContentsMargins(0, 0, 0, 0);
    cbType = new QComboBox(pnlHeader);
    // The order is fixed: LoadOper selects index 0 for an incoming operation and 1 for an outgoing
    // one.
    cbType->addItems({OperTexts::TypeIn, OperTexts::TypeOut});
    lblObject = new QLabel(OperTexts::LblCA, pnlHeader);
    edObject = new QLineEdit(pnlHeader);
    edObject->setReadOnly(true);
    edBusiness = new QLineEdit(pnlHeader);
    edBusiness->setReadOnly(true);
    hl->addWidget(new QLabel(OperTexts::LblOperType, pnlHeader), 0, 0);
    hl->addWidget(cbType, 0, 1);
    hl->addWidget(lblObject, 1, 0);
    hl->addWidget(edObject, 1, 1);
    hl->addWidget(new QLabel(OperTexts::LblBusiness, pnlHeader), 2, 0);
    hl->addWidget(edBusiness, 2, 1);
    dl->addWidget(pnlHeader);
    pnlSum = new QWidget(data);
    auto* sl = new QHBoxLayout(pnlSum);
    sl->setContentsMargins(0, 0, 0, 0);
    edSum = new MoneyEdit(OperTexts::LblSumm, pnlSum);
    fCurSelector1 = new TfCurSelector(pnlSum);
    sl->addWidget(new QLabel(OperTexts::LblSumm, pnlSum));
    sl->addWidget(edSum, 1);
    sl->addWidget(fCurSelector1, 1);
    dl->addWidget(pnlSum);
    // The distributions of a rate difference are never shown.
    pnlDistrib = new QWidget(data);
    // Hiding the panel also hides whatever is placed in it, and the layout gives it no room.
    pnlDistrib->setVisible(false);
    dl->addWidget(pnlDistrib);
    auto* comment = new QGroupBox(OperTexts::GrpComment, data);
    auto* cl = new QVBoxLayout(comment);
    memComment = new QPlainTextEdit(comment);
    cl->addWidget(memComment);
    // The stretch of 1 gives the comment the spare height of the page; the rows above have none.
    dl->addWidget(comment, 1);
    pages->addTab(data, OperTexts::TabData);
    auto* info = new QWidget;
    auto* il = new QVBoxLayout(info);
    auto* dateRow = new QHBoxLayout;
    edDateLocal = new QLineEdit(info);
    edDateLocal->setReadOnly(true);
    dateRow->addWidget(new QLabel(OperTexts::LblDateLocal, info));
    dateRow->addWidget(edDateLocal, 1);
    il->addLayout(dateRow);
    fExtDataVal1 = new TfExtDataVal(info);
    il->addWidget(fExtDataVal1, 1);
    fBJByOper1 = new TfBJByOper(info);
    il->addWidget(fBJByOper1, 1);
    pages->addTab(info, OperTexts::TabComment);
    EditorChrome::name({{pages, "pages"},
                        {pnlHeader, "pnlHeader"},
                        {cbType, "cbType"},
                        {lblObject, "lblObject"},
                        {edObject, "edObject"},
                        {edBusiness, "edBusiness"},
                        {pnlSum, "pnlSum"},
                        {edSum, "edSum"},
                        {fCurSelector1, "fCurSelector1"},
                        {pnlDistrib, "pnlDistrib"},
                        {memComment, "memComment"},
                        {edDateLocal, "edDateLocal"}});
    // The model is made last because it takes pointers to the models inside fExtDataVal1 and
    // fBJByOper1, so both frames must exist by now.
    m_model = std::make_unique<CrnChModel>(*DM, &fExtDataVal1->model(), &fBJByOper1->model());
    // The handler captures this frame, so the colours follow a post from any source, not only from
    // the controls here.
    m_model->cdsOperFin.afterPost = [this](ClientDataSet&) { RefreshState(); };
}

TfOperCrnCh::~TfOperCrnCh() = default;

void TfOperCrnCh::LoadOper(const TOperParamz& params) {
    // Disabling a panel disables the controls in it, so type, sum and currency cannot be changed.
    // The comment and the info page lie outside these panels and stay usable.
    for (QWidget* w : {pnlHeader, pnlSum, pnlDistrib})
        w->setEnabled(false);
    m_model->LoadOper(params);
    fCurSelector1->SetBusiness(static_cast<int>(m_model->businessId()), true, false);
    fCurSelector1->SetCurID(m_model->value("Id_CurrencyOper"));
    // The label was created with the counterparty text, so only an operation on an account needs
    // another one.
    if (m_model->onAccount())
        lblObject->setText(OperTexts::LblAccount);
    edObject->setText(m_model->objectText());
    edBusiness->setText(m_model->text("BusinessName"));
    edSum->setValue(m_model->value("PriceOper"));
    memComment->setPlainText(m_model->text("OpComment"));
    edDateLocal->setText(EditorChrome::dateText(m_model->value("DateLocal")));
    // OperTypeIn true gives index 0, the incoming type; false gives 1.
    cbType->setCurrentIndex(m_model->value("OperTypeIn").toBool() ? 0 : 1);
    pages->setCurrentIndex(0);
    // The colours are set here for the loaded header, without waiting for a later post.
    RefreshState();
}

OperBudgetLinesModel& TfOperCrnCh::budgetLines() {
    // The same object the model was given in the constructor, so callers and the model see the
    // same budget lines.
    return fBJByOper1->model();
}

void TfOperCrnCh::StoreControls() {
    // Before a load, or with no row in the header, there is nothing to compare with or write to.
    if (!m_model->cdsOperFin.active() || m_model->cdsOperFin.isEmpty())
        return;
    const QString comment = memComment->toPlainText();
    // An unchanged comment is not written, so storing the controls repeatedly does not touch the
    // header.
    if (comment != m_model->text("OpComment"))
        m_model->set({{"OpComment", comment}});
}

void TfOperCrnCh::RefreshState() {
    // The rate difference's required fields show red, not the pale yellow of the other editors.
    const QSet<QString> missing = m_model->requiredMissing();
    // Each control is paired with the name under which requiredMissing reports it; a control
    // missing from this table is never coloured.
    const std::pair<QWidget*, QString> controls[] = {{edSum, MoneyControl::Sum},
                                                     {fCurSelector1, MoneyControl::Currency}};
    for (const auto& [w, name] : controls) {
        QPalette p = w->palette();
        // Setting the role without a colour group covers the disabled state too, so the red shows
        // even though the sum panel is disabled. A filled field returns to the application's
        // default: with only the sum missing, edSum turns red and the currency selector gets the
        // normal base colour.
        p.setColor(QPalette::Base,
                   missing.contains(name) ? QColor(Qt::red) : QPalette().color(QPalette::Base));
        // palette() gave a copy, so the change takes effect only when it is set back.
        w->setPalette(p);
    }
}

bool TfOperCrnCh::SaveWithConfirm() {
    // The comment must be in the header before the check and the list of changes are made, or both
    // would miss the latest typing.
    StoreControls();
    m_model->CheckData();
    // The user is asked about the changes the model lists; the answer decides whether the caller
    // goes on.
    return EditorChrome::confirmChanges(this, m_model->changeList());
}

#include "moc_TfOperCrnCh.cpp"
