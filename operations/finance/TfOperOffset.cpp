#include "operations/finance/TfOperOffset.h"

#include "catalogs/TfCurSelector.h"
#include "catalogs/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "core/InputBoxes.h"
#include "core/qdMyFunc.h"
#include "operations/OperSelectors.h"
#include "operations/TfBJByOper.h"
#include "operations/TfExtDataVal.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/FinTexts.h"
#include "operations/finance/MoneyEdit.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"

#include <QApplication>
#include <QClipboard>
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

TfOperOffset::TfOperOffset(QWidget* parent) : QWidget(parent) {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    pages = new QTabWidget(this);
    top->addWidget(pages);
    auto* data = new QWidget;
    auto* dl = new QVBoxLayout(data);
    pnlRepr = new QWidget(data);
    auto* hl = new QGridLayout(pnlRepr);
    hl->setContentsMargins(0, 0, 0, 0);
    lblRepr = new QLabel(F::LblRepr, pnlRepr);
    edRepr = EditorChrome::readOnlyEdit(pnlRepr);
    btnRepr = EditorChrome::toolButton(QStringLiteral("..."), pnlRepr);
    cbType = new QComboBox(pnlRepr);
    cbType->addItems({F::TypeIn, F::TypeOut});
    cbType->setCurrentIndex(-1);
    edCounterparty = EditorChrome::readOnlyEdit(pnlRepr);
    edCorrect = EditorChrome::readOnlyEdit(pnlRepr);
    edBusiness = EditorChrome::readOnlyEdit(pnlRepr);
    hl->addWidget(lblRepr, 0, 0);
    hl->addWidget(edRepr, 0, 1, 1, 2);
    hl->addWidget(btnRepr, 0, 3);
    hl->addWidget(new QLabel(F::LblType, pnlRepr), 1, 0);
    hl->addWidget(cbType, 1, 1);
    hl->addWidget(new QLabel(F::LblCorrect, pnlRepr), 1, 2);
    hl->addWidget(edCorrect, 1, 3);
    hl->addWidget(new QLabel(F::LblCounterparty, pnlRepr), 2, 0);
    hl->addWidget(edCounterparty, 2, 1);
    hl->addWidget(new QLabel(F::LblBusiness, pnlRepr), 2, 2);
    hl->addWidget(edBusiness, 2, 3);
    dl->addWidget(pnlRepr);
    pnlSum = new QWidget(data);
    auto* sl = new QHBoxLayout(pnlSum);
    sl->setContentsMargins(0, 0, 0, 0);
    edSum = new MoneyEdit(pnlSum);
    auto* btnSumBox = EditorChrome::toolButton(QStringLiteral("..."), pnlSum);
    btnSumFromDebt = EditorChrome::toolButton(QStringLiteral("="), pnlSum, F::HintOffsetSum);
    auto* btnPasteSum = EditorChrome::toolButton(F::BtnPasteSum, pnlSum);
    fCurSelector1 = new TfCurSelector(pnlSum);
    sl->addWidget(new QLabel(F::LblSum, pnlSum));
    sl->addWidget(edSum, 1);
    sl->addWidget(btnSumBox);
    sl->addWidget(btnSumFromDebt);
    sl->addWidget(btnPasteSum);
    sl->addWidget(fCurSelector1, 1);
    dl->addWidget(pnlSum);
    auto* kl = new QHBoxLayout;
    cbFormal = new QComboBox(data);
    cbFunc = new QComboBox(data);
    btnAddFormal = EditorChrome::toolButton(QStringLiteral("+"), data, F::HintAddFormal);
    btnAddFunc = EditorChrome::toolButton(QStringLiteral("+"), data, F::HintAddFunc);
    kl->addWidget(new QLabel(F::LblFormalLong, data));
    kl->addWidget(cbFormal, 1);
    kl->addWidget(btnAddFormal);
    kl->addWidget(new QLabel(F::LblFuncLong, data));
    kl->addWidget(cbFunc, 1);
    kl->addWidget(btnAddFunc);
    dl->addLayout(kl);
    const EditorChrome::DocumentGroup doc =
        EditorChrome::addDocumentGroup(this, data, dl, [this](int i) { pasteDocText(i); });
    edPayBasic = doc.payBasic;
    edPayAssignment = doc.payAssignment;
    edContract = doc.contract;
    const EditorChrome::CommentSplit comment = EditorChrome::addCommentSplit(this, data, dl);
    memComment = comment.comment;
    fExtDataVal1 = comment.extData;
    pages->addTab(data, F::PageData);
    const EditorChrome::InfoPage info = EditorChrome::addInfoPage(pages);
    edCreator = info.creator;
    edDateLocal = info.dateLocal;
    edChecker = info.checker;
    edCheckDate = info.checkDate;
    fBJByOper1 = info.budget;
    btnShowGenerated = EditorChrome::addGeneratedPage(pages, [this] { return GetOperID(); });

    model = std::make_unique<OffsetModel>(&fExtDataVal1->model, &fBJByOper1->model);
    model->cdsOperFin.afterPost = [this](ClientDataSet&) {
        if (!m_showing)
            RefreshState();
    };
    connect(btnRepr, &QToolButton::clicked, this, &TfOperOffset::chooseRepr);
    connect(btnSumBox, &QToolButton::clicked, this, &TfOperOffset::enterSum);
    connect(btnSumFromDebt, &QToolButton::clicked, this, &TfOperOffset::SumFromDebt);
    connect(btnPasteSum, &QToolButton::clicked, this, &TfOperOffset::pasteSum);
    connect(btnAddFormal, &QToolButton::clicked, this, [this] { addDistribution(true); });
    connect(btnAddFunc, &QToolButton::clicked, this, [this] { addDistribution(false); });
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { RefreshState(); });
    connect(fCurSelector1, &TfCurSelector::currencyChanged, this, [this] { RefreshState(); });
    connect(edSum, &QLineEdit::editingFinished, this, [this] { syncEdits(); });
    for (QComboBox* cb : {cbFormal, cbFunc})
        connect(cb, &QComboBox::activated, this, [this, cb] {
            if (m_showing || !model->cdsOperFin.active())
                return;
            const QVariant id = cb->currentData();
            model->set({{cb == cbFormal ? "id_FormalDistrib" : "id_FuncDistrib",
                         id.isValid() ? Value(id.toLongLong()) : Value()}});
        });
}

TfOperOffset::~TfOperOffset() = default;

void TfOperOffset::setReadOnly(bool on) {
    pnlRepr->setEnabled(!on);
    pnlSum->setEnabled(!on);
}

void TfOperOffset::LoadOper(const TOperParamz& params) {
    m_showing = true;
    setReadOnly(params.ReadOnly);
    model->LoadOper(params);
    const MoneyControls c = model->loadedControls();
    if (!model->business().isNull()) {
        fCurSelector1->SetBusiness(static_cast<int>(model->businessId()), true, false);
        fCurSelector1->SetCurID(c.currency);
    }
    cbType->setCurrentIndex(c.typeIndex);
    m_showing = false;
    showHeader();
    pages->setCurrentIndex(0);
    if (!model->isNew())
        MarkUnlinkedObjects();
}

void TfOperOffset::showHeader() {
    m_showing = true;
    const OffsetModel& m = *model;
    edRepr->setText(m.text("ReprName"));
    edCounterparty->setText(m.text("ContrAgentName"));
    edCorrect->setText(m.value("Correct").toBool() ? F::YesText : F::NoText);
    edBusiness->setText(m.text("BusinessName"));
    edSum->setValue(m.value("PriceOper"));
    edPayBasic->setText(m.text("Imp_PayBasic"));
    edPayAssignment->setText(m.text("AccInv_PayAssignment"));
    edContract->setText(m.text("Contract"));
    memComment->setPlainText(m.text("OpComment"));
    edCreator->setText(m.text("CreatorFIO"));
    edDateLocal->setText(EditorChrome::dateText(m.value("DateLocal")));
    edChecker->setText(m.text("CheckerFIO"));
    edCheckDate->setText(EditorChrome::dateText(m.value("CheckDate")));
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
        cb->setCurrentIndex(id.isNull() ? 0 : qMax(0, cb->findData(QVariant(id.toInt()))));
    }
    btnAddFormal->setEnabled(m.mayAddDistribution());
    btnAddFunc->setEnabled(m.mayAddDistribution());
    m_showing = false;
    RefreshState();
}

bool TfOperOffset::syncEdits() {
    if (!model->cdsOperFin.active())
        return true;
    Value v;
    if (!edSum->readValue(v)) {
        DialogService::show(MessageKind::Error, QString(),
                            NumberParser::message(NumberParser::Status::NotANumber, edSum->text()),
                            MessageButton::Ok, MessageButton::None, this);
        edSum->setValue(model->value("PriceOper"));
        edSum->setFocus();
        return false;
    }
    if (!Value::sameValue(v, model->value("PriceOper")))
        model->set({{"PriceOper", v}});
    const std::pair<QString, const char*> texts[] = {{edPayBasic->text(), "Imp_PayBasic"},
                                                     {edPayAssignment->text(), "AccInv_PayAssignment"},
                                                     {edContract->text(), "Contract"},
                                                     {memComment->toPlainText(), "OpComment"}};
    for (const auto& [t, field] : texts)
        if (t != model->text(field))
            model->set({{field, t.isEmpty() && model->value(field).isNull() ? Value() : Value(t)}});
    return true;
}

MoneyControls TfOperOffset::controls() const {
    MoneyControls c;
    c.typeIndex = cbType->currentIndex();
    c.currency = fCurSelector1->GetCurID();
    c.currencyText = fCurSelector1->GetCurName().toString();
    return c;
}

void TfOperOffset::StoreControls() {
    syncEdits();
    model->StoreControls(controls());
}

bool TfOperOffset::IsModified() {
    syncEdits();
    return model->IsModified();
}

QWidget* TfOperOffset::control(const QString& name) const {
    if (name == C::Type)
        return cbType;
    if (name == C::Recipient)
        return edRepr;
    if (name == C::Sum)
        return edSum;
    if (name == C::Currency)
        return fCurSelector1->cbCur;
    if (name == C::Formal)
        return cbFormal;
    if (name == C::Func)
        return cbFunc;
    return nullptr;
}

void TfOperOffset::showCheck(const ModelCheck& check) {
    DialogService::show(MessageKind::Error, check.caption, check.text, MessageButton::Ok, MessageButton::None,
                        this);
    if (QWidget* w = control(check.field))
        w->setFocus();
}

void TfOperOffset::RefreshState() {
    if (m_showing || !model->cdsOperFin.active())
        return;
    const QSet<QString> missing = model->requiredMissing(controls());
    for (const QString& name : {C::Type, C::Recipient, C::Sum, C::Currency, C::Formal, C::Func})
        paintRequired(control(name), missing.contains(name));
}

void TfOperOffset::MarkUnlinkedObjects() {
    if (model->value("ReprID_Main").isNull())
        lblRepr->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
}

bool TfOperOffset::CheckData() {
    if (!syncEdits())
        return false;
    const ModelCheck check = model->CheckData(controls());
    MarkUnlinkedObjects();
    RefreshState();
    if (check.passed())
        return true;
    showCheck(check);
    return false;
}

bool TfOperOffset::SaveWithConfirm() {
    if (!CheckData())
        return false;
    if (window() && !window()->isVisible())
        return true;
    const QStringList lines = model->changeList(controls());
    if (lines.isEmpty())
        return true;
    return DialogService::show(MessageKind::Confirmation, F::CapConfirmChanges,
                               MoneyOperModel::changeQuestion(lines), MessageButton::Yes | MessageButton::No,
                               MessageButton::None, this) == MessageButton::Yes;
}

void TfOperOffset::chooseRepr() {
    TSelectedObj obj;
    model->reprPreselection(obj);
    const bool chosen = model->reprThroughReprSelector()
                            ? SelectRepr(this, obj.ID, model->business(), obj, Value(false), 128, obj.ID)
                            : SelectUnivObjectEx(this, Value(func::OffsetOps), obj, Value(false), 128);
    if (chosen)
        applyRepr(obj);
}

void TfOperOffset::applyRepr(const TSelectedObj& obj) {
    syncEdits();
    model->chooseRepr(obj);
    fCurSelector1->SetBusiness(static_cast<int>(model->businessId()), true, false);
    showHeader();
}

void TfOperOffset::SumFromDebt() {
    if (!syncEdits())
        return;
    const ModelCheck check = model->SumFromDebt(controls());
    if (!check.passed())
        showCheck(check);
    showHeader();
}

void TfOperOffset::enterSum() {
    syncEdits();
    Value v = model->value("PriceOper");
    if (!InputBoxDigit(window(), F::LblSum, F::LblSum, v, F::SumFormat))
        return;
    model->set({{"PriceOper", v}});
    showHeader();
}

void TfOperOffset::pasteSum() {
    const double v = ClipboardAsFloat();
    if (v == 0)
        return;
    syncEdits();
    model->set({{"PriceOper", v}});
    showHeader();
}

void TfOperOffset::addDistribution(bool formal) {
    if (model->text("ReprName").isEmpty()) {
        showCheck(ModelCheck::fail(F::CapChooseRepr, F::TxtNoRepr, C::Recipient));
        return;
    }
    QString name;
    if (!InputBoxEx(formal ? F::CapNewFormal : F::CapNewFunc, F::PromptName, name, QString(), false,
                    window()))
        return;
    syncEdits();
    if (model->addDistribution(formal, name))
        showHeader();
}

void TfOperOffset::pasteDocText(int which) {
    const char* fields[] = {"Imp_PayBasic", "AccInv_PayAssignment", "Contract"};
    syncEdits();
    model->pasteDocText(fields[which], QApplication::clipboard()->text());
    showHeader();
}
