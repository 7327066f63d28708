#include "operations/finance/TfOperFin.h"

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
#include <QCheckBox>
#include <QClipboard>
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

TfOperFin::TfOperFin(QWidget* parent) : QWidget(parent) {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    pages = new QTabWidget(this);
    top->addWidget(pages);

    auto* data = new QWidget;
    auto* dl = new QVBoxLayout(data);
    pnlHeader = new QWidget(data);
    auto* hl = new QGridLayout(pnlHeader);
    hl->setContentsMargins(0, 0, 0, 0);
    cbType = new QComboBox(pnlHeader);
    cbType->addItems({F::TypeIn, F::TypeOut});
    cbType->setCurrentIndex(-1);
    chkVatIn = new QCheckBox(F::LblVatIn, pnlHeader);
    edCorrect = EditorChrome::readOnlyEdit(pnlHeader);
    hl->addWidget(new QLabel(F::LblType, pnlHeader), 0, 0);
    hl->addWidget(cbType, 0, 1);
    hl->addWidget(chkVatIn, 0, 2);
    hl->addWidget(new QLabel(F::LblCorrect, pnlHeader), 0, 3);
    hl->addWidget(edCorrect, 0, 4);
    lblAccount = new QLabel(F::LblAccount, pnlHeader);
    edAccount = EditorChrome::readOnlyEdit(pnlHeader);
    btnAccount = EditorChrome::toolButton(QStringLiteral("..."), pnlHeader);
    hl->addWidget(lblAccount, 1, 0);
    hl->addWidget(edAccount, 1, 1, 1, 3);
    hl->addWidget(btnAccount, 1, 4);
    lblRecipient = new QLabel(F::LblRecipient, pnlHeader);
    edRecipient = EditorChrome::readOnlyEdit(pnlHeader);
    btnRecipient = EditorChrome::toolButton(QStringLiteral("..."), pnlHeader);
    hl->addWidget(lblRecipient, 2, 0);
    hl->addWidget(edRecipient, 2, 1, 1, 3);
    hl->addWidget(btnRecipient, 2, 4);
    edCounterparty = EditorChrome::readOnlyEdit(pnlHeader);
    edBusiness = EditorChrome::readOnlyEdit(pnlHeader);
    hl->addWidget(new QLabel(F::LblCounterparty, pnlHeader), 3, 0);
    hl->addWidget(edCounterparty, 3, 1);
    hl->addWidget(new QLabel(F::LblBusiness, pnlHeader), 3, 2);
    hl->addWidget(edBusiness, 3, 3, 1, 2);
    dl->addWidget(pnlHeader);

    pnlSum = new QWidget(data);
    auto* sl = new QHBoxLayout(pnlSum);
    sl->setContentsMargins(0, 0, 0, 0);
    edSum = new MoneyEdit(pnlSum);
    auto* btnSumBox = EditorChrome::toolButton(QStringLiteral("..."), pnlSum);
    fCurSelector1 = new TfCurSelector(pnlSum);
    auto* btnConvertSum = EditorChrome::toolButton(QStringLiteral("="), pnlSum, F::HintOperSum);
    auto* btnPasteSum = EditorChrome::toolButton(F::BtnPasteSum, pnlSum);
    sl->addWidget(new QLabel(F::LblSum, pnlSum));
    sl->addWidget(edSum, 1);
    sl->addWidget(btnSumBox);
    sl->addWidget(fCurSelector1, 1);
    sl->addWidget(btnConvertSum);
    sl->addWidget(btnPasteSum);
    dl->addWidget(pnlSum);

    grpOffset = new QGroupBox(F::GrpOffset, data);
    auto* ol = new QHBoxLayout(grpOffset);
    chkOtherCurrency = new QCheckBox(F::LblOtherCurrency, grpOffset);
    pnlOffset = new QWidget(grpOffset);
    auto* pl = new QHBoxLayout(pnlOffset);
    pl->setContentsMargins(0, 0, 0, 0);
    edSysSum = new MoneyEdit(pnlOffset);
    auto* btnSysBox = EditorChrome::toolButton(QStringLiteral("..."), pnlOffset);
    auto* btnConvertSys = EditorChrome::toolButton(QStringLiteral("="), pnlOffset, F::HintOffsetSum);
    auto* btnPasteSys = EditorChrome::toolButton(F::BtnPasteSum, pnlOffset);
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
    cbKoeff->addItems({F::KoeffSettle, F::KoeffProfit, F::KoeffCost});
    cbFormal = new QComboBox(data);
    cbFunc = new QComboBox(data);
    btnAddFormal = EditorChrome::toolButton(QStringLiteral("+"), data, F::HintAddFormal);
    btnAddFunc = EditorChrome::toolButton(QStringLiteral("+"), data, F::HintAddFunc);
    kl->addWidget(new QLabel(F::LblKoeff, data));
    kl->addWidget(cbKoeff);
    kl->addWidget(new QLabel(F::LblFormal, data));
    kl->addWidget(cbFormal, 1);
    kl->addWidget(btnAddFormal);
    kl->addWidget(new QLabel(F::LblFunc, data));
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

    model = std::make_unique<FinOperModel>(&fExtDataVal1->model, &fBJByOper1->model);
    model->cdsOperFin.afterPost = [this](ClientDataSet&) {
        if (!m_showing)
            RefreshState();
    };

    connect(btnAccount, &QToolButton::clicked, this, &TfOperFin::chooseAccount);
    connect(btnRecipient, &QToolButton::clicked, this, &TfOperFin::chooseRecipient);
    connect(btnSumBox, &QToolButton::clicked, this, [this] { enterSum(false); });
    connect(btnSysBox, &QToolButton::clicked, this, [this] { enterSum(true); });
    connect(btnPasteSum, &QToolButton::clicked, this, [this] { pasteSum(false); });
    connect(btnPasteSys, &QToolButton::clicked, this, [this] { pasteSum(true); });
    connect(btnConvertSum, &QToolButton::clicked, this, [this] { ConvertSums(1); });
    connect(btnConvertSys, &QToolButton::clicked, this, [this] { ConvertSums(0); });
    connect(btnAddFormal, &QToolButton::clicked, this, [this] { addDistribution(true); });
    connect(btnAddFunc, &QToolButton::clicked, this, [this] { addDistribution(false); });
    connect(chkOtherCurrency, &QCheckBox::toggled, this, [this] { applyOtherCurrency(); });
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { RefreshState(); });
    connect(cbKoeff, &QComboBox::currentIndexChanged, this, [this] { RefreshState(); });
    connect(fCurSelector1, &TfCurSelector::currencyChanged, this, [this] { RefreshState(); });
    connect(fCurSelector2, &TfCurSelector::currencyChanged, this, [this] { RefreshState(); });
    for (QComboBox* cb : {cbFormal, cbFunc})
        connect(cb, &QComboBox::activated, this, [this, cb] {
            if (m_showing || !model->cdsOperFin.active())
                return;
            model->set({{cb == cbFormal ? "id_FormalDistrib" : "id_FuncDistrib",
                         cb->currentData().isValid() ? Value(cb->currentData().toLongLong()) : Value()}});
        });
    for (MoneyEdit* e : {edSum, edSysSum})
        connect(e, &QLineEdit::editingFinished, this, [this] { syncEdits(); });
}

TfOperFin::~TfOperFin() = default;

void TfOperFin::LoadOper(const TOperParamz& params) {
    m_showing = true;
    model->LoadOper(params);
    const int bsn = static_cast<int>(model->businessId());
    fCurSelector1->SetBusiness(bsn, true, false);
    fCurSelector2->SetBusiness(bsn, true, false);
    const MoneyControls c = model->loadedControls();
    if (!model->isNew() || params.Correct || params.IsCopy || params.MakePay) {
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
    if (!model->isNew())
        MarkUnlinkedObjects();
}

void TfOperFin::setReadOnly(bool on) {
    for (QWidget* w : {pnlHeader, pnlSum, static_cast<QWidget*>(grpOffset), static_cast<QWidget*>(cbKoeff)})
        w->setEnabled(!on);
}

void TfOperFin::fillDistributions() {
    const QPair<QComboBox*, ClientDataSet*> lists[] = {{cbFormal, &model->cdsFormal},
                                                       {cbFunc, &model->cdsFunc}};
    for (const auto& [cb, ds] : lists) {
        const char* key = cb == cbFormal ? "id_FormalDistrib" : "id_FuncDistrib";
        cb->clear();
        cb->addItem(QString());
        if (ds->active())
            for (ds->first(); !ds->eof(); ds->next())
                cb->addItem(ds->fieldByName(QStringLiteral("Name"))->asString(),
                            QVariant(ds->fieldByName(QString::fromLatin1(key))->asInteger()));
        const Value id = model->value(key);
        cb->setCurrentIndex(id.isNull() ? 0 : qMax(0, cb->findData(QVariant(id.toInt()))));
    }
    btnAddFormal->setEnabled(model->mayAddDistribution());
    btnAddFunc->setEnabled(model->mayAddDistribution());
}

void TfOperFin::showHeader() {
    m_showing = true;
    FinOperModel& m = *model;
    chkVatIn->setChecked(m.value("VatIn").toBool());
    edCorrect->setText(m.value("Correct").toBool() ? F::YesText : F::NoText);
    edAccount->setText(m.text("SrcName"));
    edRecipient->setText(m.text("ReprName"));
    edCounterparty->setText(m.text("ContrAgentName"));
    edBusiness->setText(m.text("BusinessName"));
    edSum->setValue(m.value("PriceOper"));
    edSysSum->setValue(m.value("SummSys"));
    edPayBasic->setText(m.text("Imp_PayBasic"));
    edPayAssignment->setText(m.text("AccInv_PayAssignment"));
    edContract->setText(m.text("Contract"));
    memComment->setPlainText(m.text("OpComment"));
    edCreator->setText(m.text("CreatorFIO"));
    edDateLocal->setText(EditorChrome::dateText(m.value("DateLocal")));
    edChecker->setText(m.text("CheckerFIO"));
    edCheckDate->setText(EditorChrome::dateText(m.value("CheckDate")));
    fillDistributions();
    m_showing = false;
    RefreshState();
}

bool TfOperFin::syncEdits() {
    if (!model->cdsOperFin.active())
        return true;
    for (auto [edit, field] :
         {std::pair<MoneyEdit*, const char*>{edSum, "PriceOper"}, {edSysSum, "SummSys"}}) {
        Value v;
        if (!edit->readValue(v)) {
            DialogService::show(MessageKind::Error, QString(),
                                NumberParser::message(NumberParser::Status::NotANumber, edit->text()),
                                MessageButton::Ok, MessageButton::None, this);
            edit->setValue(model->value(field));
            edit->setFocus();
            return false;
        }
        if (!Value::sameValue(v, model->value(field)))
            model->set({{field, v}});
    }
    const std::pair<QString, const char*> texts[] = {{edPayBasic->text(), "Imp_PayBasic"},
                                                     {edPayAssignment->text(), "AccInv_PayAssignment"},
                                                     {edContract->text(), "Contract"},
                                                     {memComment->toPlainText(), "OpComment"}};
    for (const auto& [t, field] : texts)
        if (t != model->text(field))
            model->set({{field, t.isEmpty() && model->value(field).isNull() ? Value() : Value(t)}});
    if (chkVatIn->isChecked() != model->value("VatIn").toBool())
        model->set({{"VatIn", chkVatIn->isChecked()}});
    return true;
}

MoneyControls TfOperFin::controls() const {
    MoneyControls c;
    c.typeIndex = cbType->currentIndex();
    c.currency = fCurSelector1->GetCurID();
    c.currencyText = fCurSelector1->GetCurName().toString();
    c.otherCurrency = chkOtherCurrency->isChecked();
    c.sysCurrency = fCurSelector2->GetCurID();
    c.sysCurrencyText = fCurSelector2->GetCurName().toString();
    c.koeffIndex = qMax(0, cbKoeff->currentIndex());
    return c;
}

void TfOperFin::StoreControls() {
    syncEdits();
    model->StoreControls(controls());
}

QWidget* TfOperFin::control(const QString& name) const {
    if (name == C::Type)
        return cbType;
    if (name == C::Account)
        return edAccount;
    if (name == C::Recipient)
        return edRecipient;
    if (name == C::Sum)
        return edSum;
    if (name == C::Currency)
        return fCurSelector1->cbCur;
    if (name == C::OtherCurrency)
        return chkOtherCurrency;
    if (name == C::SysSum)
        return edSysSum;
    if (name == C::SysCurrency)
        return fCurSelector2->cbCur;
    if (name == C::Koeff)
        return cbKoeff;
    if (name == C::Formal)
        return cbFormal;
    if (name == C::Func)
        return cbFunc;
    return nullptr;
}

void TfOperFin::focusControl(const QString& name) {
    if (QWidget* w = control(name))
        w->setFocus();
}

void TfOperFin::showCheck(const ModelCheck& check) {
    DialogService::show(MessageKind::Error, check.caption, check.text, MessageButton::Ok, MessageButton::None,
                        this);
    focusControl(check.field);
}

void TfOperFin::RefreshState() {
    if (m_showing || !model->cdsOperFin.active())
        return;
    const QSet<QString> missing = model->requiredMissing(controls());
    for (const QString& name : {C::Type, C::Account, C::Recipient, C::Sum, C::Currency, C::SysSum,
                                C::SysCurrency, C::Formal, C::Func})
        if (QWidget* w = control(name))
            paintRequired(w, missing.contains(name));
}

void TfOperFin::MarkUnlinkedObjects() {
    const QString marked = QStringLiteral("QLabel { color: red; font-weight: bold; }");
    if (model->value("SrcID_Main").isNull())
        lblAccount->setStyleSheet(marked);
    if (model->value("ReprID_Main").isNull())
        lblRecipient->setStyleSheet(marked);
}

bool TfOperFin::CheckData() {
    if (!syncEdits())
        return false;
    const ModelCheck check = model->CheckData(controls());
    MarkUnlinkedObjects();
    RefreshState();
    if (!check.passed()) {
        showCheck(check);
        return false;
    }
    return true;
}

bool TfOperFin::SaveWithConfirm() {
    if (!CheckData())
        return false;
    QWidget* form = window();
    if (form && !form->isVisible())
        return true;
    const QStringList lines = model->changeList(controls());
    if (lines.isEmpty())
        return true;
    return DialogService::show(MessageKind::Confirmation, F::CapConfirmChanges,
                               MoneyOperModel::changeQuestion(lines), MessageButton::Yes | MessageButton::No,
                               MessageButton::None, this) == MessageButton::Yes;
}

bool TfOperFin::CheckAmount(double& balance) {
    return model->CheckAmount(fCurSelector1->GetCurID(), balance);
}

void TfOperFin::applyOtherCurrency() {
    const bool on = chkOtherCurrency->isChecked();
    pnlOffset->setEnabled(on);
    fCurSelector2->setEnabled(on);
    fCurSelector2->SetCurEnabled(on);
    RefreshState();
}

void TfOperFin::chooseAccount() {
    TSelectedObj obj;
    obj.ID = model->value("id_Acc");
    obj.ObjType = 2;
    if (SelectUnivObjectEx(this, Value(func::FinanceOps), obj, Value(false), 4))
        applyAccount(obj);
}

void TfOperFin::applyAccount(const TSelectedObj& obj) {
    syncEdits();
    model->chooseAccount(obj);
    const int bsn = static_cast<int>(model->businessId());
    fCurSelector1->SetBusiness(bsn, true, false);
    fCurSelector2->SetBusiness(bsn, true, false);
    showHeader();
}

void TfOperFin::chooseRecipient() {
    const ModelCheck allowed = model->recipientAllowed(cbType->currentIndex());
    if (!allowed.passed()) {
        showCheck(allowed);
        return;
    }
    TSelectedObj obj;
    model->recipientPreselection(obj);
    const bool chosen =
        model->recipientThroughReprSelector()
            ? SelectRepr(this, obj.ID, model->business(), obj, Value(false), 132, obj.ID)
            : SelectUnivObject(this, static_cast<int>(model->businessId()), obj, Value(false), 132);
    if (chosen)
        applyRecipient(obj);
}

void TfOperFin::applyRecipient(const TSelectedObj& obj) {
    syncEdits();
    try {
        model->chooseRecipient(obj);
    } catch (...) {
        showHeader();
        throw;
    }
    showHeader();
}

void TfOperFin::enterSum(bool offset) {
    syncEdits();
    const char* field = offset ? "SummSys" : "PriceOper";
    Value v = model->value(field);
    if (!InputBoxDigit(window(), F::LblSum, F::LblSum, v, F::SumFormat))
        return;
    model->set({{field, v}});
    showHeader();
}

void TfOperFin::pasteSum(bool offset) {
    const double v = ClipboardAsFloat();
    if (v == 0)
        return;
    syncEdits();
    model->set({{offset ? "SummSys" : "PriceOper", v}});
    showHeader();
}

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
    if (!SelectCrnRates(model->business(), c.currency, c.sysCurrency, operRate, sysRate))
        return;
    model->convertSums(direction, operRate, sysRate);
    showHeader();
}

void TfOperFin::addDistribution(bool formal) {
    if (model->text("SrcName").isEmpty()) {
        showCheck(ModelCheck::fail(F::CapChooseAccount, F::TxtNoAccount, C::Account));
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

void TfOperFin::pasteDocText(int which) {
    const char* fields[] = {"Imp_PayBasic", "AccInv_PayAssignment", "Contract"};
    syncEdits();
    model->pasteDocText(fields[which], QApplication::clipboard()->text());
    showHeader();
}
