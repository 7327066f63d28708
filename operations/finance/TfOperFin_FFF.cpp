#include "operations/finance/TfOperFin_FFF.h"

#include "catalogs/TfCurSelector.h"
#include "catalogs/uFormApi_Obj.h"
#include "common/Funcs.h"
#include "operations/finance/EditorChrome.h"
#include "operations/finance/FinTexts.h"
#include "operations/finance/MoneyEdit.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DialogService.h"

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

TfOperFin_FFF::TfOperFin_FFF(QWidget* parent) : QWidget(parent), model(std::make_unique<FinFFFModel>()) {
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    pages = new QTabWidget(this);
    top->addWidget(pages);
    auto* data = new QWidget;
    auto* dl = new QVBoxLayout(data);
    pnlObject = new QWidget(data);
    auto* ol = new QGridLayout(pnlObject);
    ol->setContentsMargins(0, 0, 0, 0);
    cbType = new QComboBox(pnlObject);
    cbType->addItems({F::TypeIn, F::TypeOut});
    cbType->setCurrentIndex(-1);
    edCorrect = EditorChrome::readOnlyEdit(pnlObject);
    lblObject = new QLabel(F::LblObject, pnlObject);
    edObject = EditorChrome::readOnlyEdit(pnlObject);
    btnObject = new QToolButton(pnlObject);
    btnObject->setText(QStringLiteral("..."));
    edCounterparty = EditorChrome::readOnlyEdit(pnlObject);
    edBusiness = EditorChrome::readOnlyEdit(pnlObject);
    ol->addWidget(new QLabel(F::LblType, pnlObject), 0, 0);
    ol->addWidget(cbType, 0, 1);
    ol->addWidget(new QLabel(F::LblCorrect, pnlObject), 0, 2);
    ol->addWidget(edCorrect, 0, 3);
    ol->addWidget(lblObject, 1, 0);
    ol->addWidget(edObject, 1, 1, 1, 2);
    ol->addWidget(btnObject, 1, 3);
    ol->addWidget(new QLabel(F::LblCounterparty, pnlObject), 2, 0);
    ol->addWidget(edCounterparty, 2, 1);
    ol->addWidget(new QLabel(F::LblBusiness, pnlObject), 2, 2);
    ol->addWidget(edBusiness, 2, 3);
    dl->addWidget(pnlObject);
    pnlSum = new QWidget(data);
    auto* sl = new QHBoxLayout(pnlSum);
    sl->setContentsMargins(0, 0, 0, 0);
    edSum = new MoneyEdit(pnlSum);
    fCurSelector1 = new TfCurSelector(pnlSum);
    sl->addWidget(new QLabel(F::LblSum, pnlSum));
    sl->addWidget(edSum, 1);
    sl->addWidget(fCurSelector1, 1);
    dl->addWidget(pnlSum);
    auto* comment = new QGroupBox(F::GrpComment, data);
    auto* cl = new QVBoxLayout(comment);
    memComment = new QPlainTextEdit(comment);
    cl->addWidget(memComment);
    dl->addWidget(comment, 1);
    pages->addTab(data, F::PageData);
    auto* info = new QWidget;
    auto* il = new QGridLayout(info);
    edCreator = EditorChrome::readOnlyEdit(info);
    edDateLocal = EditorChrome::readOnlyEdit(info);
    edChecker = EditorChrome::readOnlyEdit(info);
    edCheckDate = EditorChrome::readOnlyEdit(info);
    il->addWidget(new QLabel(F::LblCreator, info), 0, 0);
    il->addWidget(edCreator, 0, 1);
    il->addWidget(new QLabel(F::LblDateLocal, info), 1, 0);
    il->addWidget(edDateLocal, 1, 1);
    il->addWidget(new QLabel(F::LblChecker, info), 2, 0);
    il->addWidget(edChecker, 2, 1);
    il->addWidget(new QLabel(F::LblCheckDate, info), 3, 0);
    il->addWidget(edCheckDate, 3, 1);
    il->setRowStretch(4, 1);
    pages->addTab(info, F::PageInfo);

    model->cdsOperFin.afterPost = [this](ClientDataSet&) { RefreshState(); };
    connect(btnObject, &QToolButton::clicked, this, &TfOperFin_FFF::chooseObject);
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { RefreshState(); });
    connect(fCurSelector1, &TfCurSelector::currencyChanged, this, [this] { RefreshState(); });
    connect(edSum, &QLineEdit::editingFinished, this, [this] { syncEdits(); });
}

TfOperFin_FFF::~TfOperFin_FFF() = default;

void TfOperFin_FFF::LoadOper(const TOperParamz& params) {
    m_showing = true;
    pnlObject->setEnabled(!params.ReadOnly);
    pnlSum->setEnabled(!params.ReadOnly);
    model->LoadOper(params);
    const MoneyControls c = model->loadedControls();
    if (!c.currency.isNull() || !model->business().isNull()) {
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

void TfOperFin_FFF::showHeader() {
    m_showing = true;
    edCorrect->setText(model->value("Correct").toBool() ? F::YesText : F::NoText);
    edObject->setText(model->objectText());
    edCounterparty->setText(model->text("ContrAgentName"));
    edBusiness->setText(model->text("BusinessName"));
    edSum->setValue(model->value("PriceOper"));
    memComment->setPlainText(model->text("OpComment"));
    edCreator->setText(model->text("CreatorFIO"));
    edDateLocal->setText(EditorChrome::dateText(model->value("DateLocal")));
    edChecker->setText(model->text("CheckerFIO"));
    edCheckDate->setText(EditorChrome::dateText(model->value("CheckDate")));
    m_showing = false;
    RefreshState();
}

bool TfOperFin_FFF::syncEdits() {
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
    const QString comment = memComment->toPlainText();
    if (comment != model->text("OpComment"))
        model->set({{"OpComment", comment}});
    return true;
}

MoneyControls TfOperFin_FFF::controls() const {
    MoneyControls c;
    c.typeIndex = cbType->currentIndex();
    c.currency = fCurSelector1->GetCurID();
    c.currencyText = fCurSelector1->GetCurName().toString();
    return c;
}

void TfOperFin_FFF::StoreControls() {
    syncEdits();
    model->StoreControls(controls());
}

QWidget* TfOperFin_FFF::control(const QString& name) const {
    if (name == C::Type)
        return cbType;
    if (name == C::Account)
        return edObject;
    if (name == C::Sum)
        return edSum;
    if (name == C::Currency)
        return fCurSelector1->cbCur;
    return nullptr;
}

void TfOperFin_FFF::RefreshState() {
    if (m_showing || !model->cdsOperFin.active())
        return;
    const QSet<QString> missing = model->requiredMissing(controls());
    for (const QString& name : {C::Type, C::Account, C::Sum, C::Currency})
        paintRequired(control(name), missing.contains(name));
}

void TfOperFin_FFF::MarkUnlinkedObjects() {
    if (model->value("SrcID_Main").isNull())
        lblObject->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
}

bool TfOperFin_FFF::CheckData() {
    if (!syncEdits())
        return false;
    const ModelCheck check = model->CheckData(controls());
    MarkUnlinkedObjects();
    RefreshState();
    if (check.passed())
        return true;
    DialogService::show(MessageKind::Error, check.caption, check.text, MessageButton::Ok, MessageButton::None,
                        this);
    if (QWidget* w = control(check.field))
        w->setFocus();
    return false;
}

bool TfOperFin_FFF::SaveWithConfirm() {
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

void TfOperFin_FFF::chooseObject() {
    TSelectedObj obj;
    model->recipientPreselection(obj);
    if (SelectUnivObjectEx(this, Value(func::FinanceOps), obj, Value(false), 132))
        applyObject(obj);
}

void TfOperFin_FFF::applyObject(const TSelectedObj& obj) {
    syncEdits();
    try {
        model->chooseObject(obj);
    } catch (...) {
        showHeader();
        throw;
    }
    fCurSelector1->SetBusiness(static_cast<int>(model->businessId()), true, false);
    showHeader();
}
