/*
 * Keeps the controls of a money operation in step with its model. The sum and the texts are copied
 * in by syncEdits(), a distribution as soon as it is chosen, while type and currency are handed
 * over as a snapshot from controls(). In the other direction showCommon() and fillDistributions()
 * fill the widgets from the model. m_showing is up during loading so that signals raised by the
 * filling do not recolour half-filled fields. The model is set and the widgets are built before
 * loading; saving goes through CheckData() and then the change confirmation.
 */
#include "operations/finance/MoneyOperFrame.h"

#include "catalogs/currencies/TfCurSelector.h"
#include "core/IOper.h"
#include "core/input/InputBoxes.h"
#include "core/qdMyFunc.h"
#include "operations/TfExtDataVal.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/MoneyEdit.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/finance/model/MoneyFormModel.h"
#include "operations/model/OperTexts.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/NumberField.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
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

MoneyOperFrame::MoneyOperFrame(QWidget* parent) : QWidget(parent), pages(EditorChrome::addPages(this)) {
    pages->setObjectName(QStringLiteral("pages"));
}

MoneyOperFrame::~MoneyOperFrame() = default;

void MoneyOperFrame::setModel(MoneyFormModel* model) {
    m_model = model;
    // A post of the header repaints the required fields without the caller asking. The callback
    // holds this frame, so the frame has to be alive whenever the dataset posts.
    m_model->cdsOperFin.afterPost = [this](ClientDataSet&) { RefreshState(); };
}

QVBoxLayout* MoneyOperFrame::addDataPage() {
    auto* data = new QWidget;
    auto* layout = new QVBoxLayout(data);
    pages->addTab(data, OperTexts::TabData);
    return layout;
}

void MoneyOperFrame::makeTypeBox(QWidget* parent) {
    cbType = new QComboBox(parent);
    cbType->addItems({OperTexts::TypeIn, OperTexts::TypeOut});
    // addItems() selects the first row of an empty box; -1 takes that back, so the box starts with
    // no type chosen.
    cbType->setCurrentIndex(-1);
    cbType->setObjectName(QStringLiteral("cbType"));
}

QHBoxLayout* MoneyOperFrame::addSumPanel(QWidget* page, QVBoxLayout* layout) {
    pnlSum = new QWidget(page);
    auto* row = new QHBoxLayout(pnlSum);
    row->setContentsMargins(0, 0, 0, 0);
    edSum = new MoneyEdit(OperTexts::LblSumm, pnlSum);
    row->addWidget(new QLabel(OperTexts::LblSumm, pnlSum));
    row->addWidget(edSum, 1);
    layout->addWidget(pnlSum);
    EditorChrome::name({{pnlSum, "pnlSum"}, {edSum, "edSum"}});
    return row;
}

void MoneyOperFrame::addDistributionBoxes(QWidget* parent, QHBoxLayout* row, const QString& formalLabel,
                                          const QString& funcLabel) {
    cbFormal = new QComboBox(parent);
    cbFunc = new QComboBox(parent);
    btnAddFormal = EditorChrome::toolButton(QStringLiteral("+"), parent, OperTexts::HintAddFormal);
    btnAddFunc = EditorChrome::toolButton(QStringLiteral("+"), parent, OperTexts::HintAddFunc);
    EditorChrome::name({{cbFormal, "cbFormal"},
                        {cbFunc, "cbFunc"},
                        {btnAddFormal, "btnAddFormal"},
                        {btnAddFunc, "btnAddFunc"}});
    // Wide enough for a distribution's name: empty, they shrank to their arrows beside the kind's combo.
    for (QComboBox* cb : {cbFormal, cbFunc}) {
        cb->setMinimumContentsLength(14);
        cb->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    row->addWidget(new QLabel(formalLabel, parent));
    row->addWidget(cbFormal, 1);
    row->addWidget(btnAddFormal);
    row->addWidget(new QLabel(funcLabel, parent));
    row->addWidget(cbFunc, 1);
    row->addWidget(btnAddFunc);
    connectGuarded(btnAddFormal, &QToolButton::clicked, this, [this] { addDistribution(true); });
    connectGuarded(btnAddFunc, &QToolButton::clicked, this, [this] { addDistribution(false); });
    // activated comes only from the user's choice, so refilling the boxes in fillDistributions()
    // does not write to the model.
    for (QComboBox* cb : {cbFormal, cbFunc})
        connectGuarded(cb, &QComboBox::activated, this, [this, cb] {
            if (m_showing || !m_model->cdsOperFin.active())
                return;
            // The blank first entry has no data, which makes the id invalid and stores Null: the
            // distribution is taken off.
            const QVariant id = cb->currentData();
            m_model->set({{cb == cbFormal ? "id_FormalDistrib" : "id_FuncDistrib",
                           id.isValid() ? Value(id.toLongLong()) : Value()}});
        });
}

void MoneyOperFrame::addDocumentsAndPages(QWidget* data, QVBoxLayout* layout) {
    const EditorChrome::DocumentGroup doc =
        EditorChrome::addDocumentGroup(this, data, layout, [this](int i) { pasteDocText(i); });
    edPayBasic = doc.payBasic;
    edPayAssignment = doc.payAssignment;
    edContract = doc.contract;
    const EditorChrome::CommentSplit comment = EditorChrome::addCommentSplit(this, data, layout);
    memComment = comment.comment;
    const EditorChrome::InfoPage info = EditorChrome::addInfoPage(pages);
    edCreator = info.creator;
    edDateLocal = info.dateLocal;
    edChecker = info.checker;
    edCheckDate = info.checkDate;
    EditorChrome::name({{edPayBasic, "edPayBasic"},
                        {edPayAssignment, "edPayAssignment"},
                        {edContract, "edContract"},
                        {memComment, "memComment"},
                        {edCreator, "edCreator"},
                        {edDateLocal, "edDateLocal"},
                        {edChecker, "edChecker"},
                        {edCheckDate, "edCheckDate"}});
    fExtDataVal1 = comment.extData;
    fBJByOper1 = info.budget;
    // The number is read when the lambda is called, not now: a new operation gets one only after
    // it is stored.
    btnShowGenerated = EditorChrome::addGeneratedPage(pages, [this] { return GetOperID(); });
    btnShowGenerated->setObjectName(QStringLiteral("btnShowGenerated"));
}

void MoneyOperFrame::wireCommonControls() {
    // These need cbType, the currency selector and edSum to exist already. Type and currency only
    // repaint, since they reach the model through controls(); the sum is taken into it when
    // editing ends.
    connectGuarded(cbType, &QComboBox::currentIndexChanged, this, [this] { RefreshState(); });
    connectGuarded(fCurSelector1, &TfCurSelector::currencyChanged, this, [this] { RefreshState(); });
    connectGuarded(edSum, &QLineEdit::editingFinished, this, [this] { syncEdits(); });
}

void MoneyOperFrame::loadOneCurrency(const TOperParamz& params, bool withCurrency) {
    // Setting the type and currency below can raise change signals; the flag makes RefreshState()
    // return at once until both hold the loaded values.
    m_showing = true;
    setReadOnly(params.ReadOnly);
    m_model->LoadOper(params);
    const MoneyControls c = m_model->loadedControls();
    // With neither a currency to show nor a business, the selector is left alone. A business is
    // enough even when withCurrency is false.
    if ((withCurrency && !c.currency.isNull()) || !m_model->business().isNull()) {
        fCurSelector1->SetBusiness(static_cast<int>(m_model->businessId()), true, false);
        fCurSelector1->SetCurID(c.currency);
    }
    cbType->setCurrentIndex(c.typeIndex);
    m_showing = false;
    showHeader();
    pages->setCurrentIndex(0);
    if (!m_model->isNew())
        MarkUnlinkedObjects();
}

void MoneyOperFrame::showCommon() {
    const MoneyFormModel& m = *m_model;
    edCorrect->setText(m.value("Correct").toBool() ? OperTexts::Yes : OperTexts::No);
    edCounterparty->setText(m.text("ContrAgentName"));
    edBusiness->setText(m.text("BusinessName"));
    edSum->setValue(m.value("PriceOper"));
    // A frame without the document edits has edPayBasic null; that pointer answers for the three
    // of them, as in takeTexts().
    if (edPayBasic) {
        edPayBasic->setText(m.text("Imp_PayBasic"));
        edPayAssignment->setText(m.text("AccInv_PayAssignment"));
        edContract->setText(m.text("Contract"));
    }
    memComment->setPlainText(m.text("OpComment"));
    edCreator->setText(m.text("CreatorFIO"));
    edDateLocal->setText(EditorChrome::dateText(m.value("DateLocal")));
    edChecker->setText(m.text("CheckerFIO"));
    edCheckDate->setText(EditorChrome::dateText(m.value("CheckDate")));
}

void MoneyOperFrame::fillDistributions() {
    const MoneyFormModel& m = *m_model;
    const QPair<QComboBox*, const ClientDataSet*> lists[] = {{cbFormal, &m.cdsFormal}, {cbFunc, &m.cdsFunc}};
    for (const auto& [cb, ds] : lists) {
        const char* key = cb == cbFormal ? "id_FormalDistrib" : "id_FuncDistrib";
        cb->clear();
        cb->addItem(QString());
        if (ds->active())
            for (int row = 0; row < ds->recordCount(); ++row)
                cb->addItem(ds->valueAt(row, ds->fieldIndex(QStringLiteral("Name"))).toString(),
                            QVariant(ds->valueAt(row, ds->fieldIndex(QString::fromLatin1(key))).toInt()));
        const Value id = m.value(key);
        // The blank shifts the entries by one: the id in the second dataset row selects index 2. A
        // Null field, or an id missing from the list, where findData() gives -1, shows the blank;
        // the model's own value is not changed by this.
        cb->setCurrentIndex(id.isNull() ? 0 : qMax(0, cb->findData(QVariant(id.toInt()))));
    }
    btnAddFormal->setEnabled(m.mayAddDistribution());
    btnAddFunc->setEnabled(m.mayAddDistribution());
}

// Takes one sum edit into the named header field. Text that is no number gets a message, the focus
// and a false result; blank text passes as Null.
bool MoneyOperFrame::takeSum(MoneyEdit* edit, const char* field) {
    Value v;
    if (!edit->readValue(v)) {
        // The text stays to be mended: put back, what was typed would be lost without a trace.
        DialogService::show(MessageKind::Error, QString(),
                            NumberParser::message(NumberParser().readDouble(edit->text(), nullptr),
                                                  edit->text(), edit->fieldName()),
                            MessageButton::Ok, MessageButton::None, this);
        edit->setFocus();
        return false;
    }
    // An equal value is not written, so leaving the edit without a change does not touch the
    // header.
    if (!Value::sameValue(v, m_model->value(field)))
        m_model->set({{field, v}});
    return true;
}

void MoneyOperFrame::takeTexts() {
    std::vector<std::pair<QString, const char*>> texts;
    if (edPayBasic)
        texts = {{edPayBasic->text(), "Imp_PayBasic"},
                 {edPayAssignment->text(), "AccInv_PayAssignment"},
                 {edContract->text(), "Contract"}};
    texts.emplace_back(memComment->toPlainText(), "OpComment");
    // Only texts that differ are written. Clearing a comment that held "paid" writes the emptied
    // text, while a Null field with an empty edit stays Null.
    for (const auto& [t, field] : texts)
        if (t != m_model->text(field))
            m_model->set({{field, t.isEmpty() && m_model->value(field).isNull() ? Value() : Value(t)}});
}

bool MoneyOperFrame::syncEdits() {
    // With the dataset closed there is nothing to write into, which counts as success. Further
    // down, a refused sum returns before the texts are taken.
    if (!m_model->cdsOperFin.active())
        return true;
    if (!takeSum(edSum, "PriceOper"))
        return false;
    takeTexts();
    return true;
}

int MoneyOperFrame::GetOperID() const {
    return m_model->GetOperID();
}

ClientDataSet* MoneyOperFrame::operCDS() {
    return &m_model->cdsOperFin;
}

const MoneyOperModel& MoneyOperFrame::moneyModel() const {
    return *m_model;
}

MoneyControls MoneyOperFrame::controls() const {
    MoneyControls c;
    c.typeIndex = cbType->currentIndex();
    c.currency = fCurSelector1->GetCurID();
    c.currencyText = fCurSelector1->GetCurName().toString();
    return c;
}

void MoneyOperFrame::StoreControls() {
    syncEdits();
    m_model->StoreControls(controls());
}

bool MoneyOperFrame::IsModified() {
    // editingFinished comes with Enter or loss of focus, so a figure still being typed has to be
    // fetched here before the model is asked; untouched() does the same.
    syncEdits();
    return m_model->IsModified();
}

void MoneyOperFrame::markLoaded() {
    // What the copying itself changes in the rows must be in before the mark, or a freshly opened
    // operation could count as touched.
    syncEdits();
    m_model->markLoaded();
}

bool MoneyOperFrame::untouched() {
    syncEdits();
    return m_model->untouched();
}

QWidget* MoneyOperFrame::control(const QString& name) const {
    if (name == C::Type)
        return cbType;
    if (name == C::Sum)
        return edSum;
    if (name == C::Currency)
        return fCurSelector1;
    if (name == C::Formal)
        return cbFormal;
    if (name == C::Func)
        return cbFunc;
    return nullptr;
}

void MoneyOperFrame::focusControl(const QString& name) {
    if (QWidget* w = control(name))
        w->setFocus();
}

void MoneyOperFrame::showCheck(const ModelCheck& check) {
    // When keepRefusal() returns true no dialog opens here; the focus goes to the named field
    // either way.
    if (!IOper::keepRefusal(this, check.caption, check.text))
        DialogService::show(MessageKind::Error, check.caption, check.text, MessageButton::Ok,
                            MessageButton::None, this);
    focusControl(check.field);
}

void MoneyOperFrame::setExtDataEditable(bool on) {
    if (fExtDataVal1)
        fExtDataVal1->setEditable(on);
}

void MoneyOperFrame::RefreshState() {
    if (m_showing || !m_model->cdsOperFin.active())
        return;
    const QSet<QString> missing = m_model->requiredMissing(controls());
    // Goes through the whole list, not just the missing names, because a field filled since the
    // last pass has to get its normal colour back.
    for (const QString& name : {C::Type, C::Account, C::Recipient, C::Sum, C::Currency, C::SysSum,
                                C::SysCurrency, C::Formal, C::Func})
        if (QWidget* w = control(name))
            paintRequired(w, missing.contains(name));
}

void MoneyOperFrame::markUnlinked(QLabel* label) {
    label->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
}

bool MoneyOperFrame::CheckData() {
    if (!syncEdits())
        return false;
    const ModelCheck check = m_model->CheckData(controls());
    // Both calls run on success too; RefreshState() then clears the colours left by an earlier
    // failure.
    MarkUnlinkedObjects();
    RefreshState();
    if (check.passed())
        return true;
    showCheck(check);
    return false;
}

bool MoneyOperFrame::SaveWithConfirm() {
    if (!CheckData())
        return false;
    QWidget* form = window();
    // A window not on screen has nobody to confirm: passing the checks is enough.
    if (form && !form->isVisible())
        return true;
    return EditorChrome::confirmChanges(this, m_model->changeList(controls()));
}

void MoneyOperFrame::addDistribution(bool formal) {
    const ModelCheck allowed = distributionAllowed();
    if (!allowed.passed()) {
        showCheck(allowed);
        return;
    }
    QString name;
    if (!InputBoxEx(formal ? OperTexts::CapNewFormal : OperTexts::CapNewFunc, OperTexts::PromptName, name,
                    QString(), false, window()))
        return;
    // Typed text enters the model before the redraw, since showCommon() fills the edits from the
    // model and would put older values back.
    syncEdits();
    if (m_model->addDistribution(formal, name))
        showHeader();
}

void MoneyOperFrame::enterSumInto(const char* field) {
    syncEdits();
    Value v = m_model->value(field);
    // v goes in as the current sum and comes back as the new one; a cancelled box leaves the field
    // as it was.
    if (!InputBoxDigit(window(), OperTexts::LblSumm, OperTexts::LblSumm, v, F::SumFormat))
        return;
    m_model->set({{field, v}});
    showHeader();
}

void MoneyOperFrame::pasteSumInto(const char* field) {
    const double v = ClipboardAsFloat();
    // Zero stands for nothing usable on the clipboard, so a copied 0 is not pasted either.
    if (v == 0)
        return;
    syncEdits();
    m_model->set({{field, v}});
    showHeader();
}

void MoneyOperFrame::pasteDocText(int which) {
    // The index runs from 0 to 2 in this order, so 1 pastes into AccInv_PayAssignment. It comes
    // from the buttons of addDocumentGroup(), and the two orders have to agree.
    const char* fields[] = {"Imp_PayBasic", "AccInv_PayAssignment", "Contract"};
    syncEdits();
    m_model->pasteDocText(fields[which], QApplication::clipboard()->text());
    showHeader();
}

#include "moc_MoneyOperFrame.cpp"
