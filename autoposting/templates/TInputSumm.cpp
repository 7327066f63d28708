/*
 * Edits one sum formula: a list picks the kind and a stack of pages holds the values for it. load
 * spreads a record over the pages by way of SummEntry, entry gathers them back into one, and
 * accept runs its checks before closing. The two percentage pages share one constant, kept in
 * m_cnstItem, so a choice made on either shows on both. EditAPSumFormula ties these steps together
 * and touches the caller's record only after OK.
 */
#include "autoposting/templates/TInputSumm.h"

#include "autoposting/constants/TCnstItemSelector.h"
#include "autoposting/model/ApTexts.h"
#include "autoposting/model/CnstItemModel.h"
#include "autoposting/templates/FormulaNumberBox.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/NumberSpinBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace ravel;

namespace {

// The pages of the kinds, in the stack's order.
enum SummPage { PageEmpty, PageValue, PagePercent, PageReverse, PageLinear, PageQuantity, PageRate };

QComboBox* choiceBox(QWidget* parent, const QString& name, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    return box;
}

const QStringList BaseItems{QStringLiteral("Операции"), QStringLiteral("Зачета")};
const QStringList ModeItems{QStringLiteral("Задать значение вручную"), QStringLiteral("Указать параметр")};

} // namespace

TInputSumm::TInputSumm(QWidget* parent, const QString& caption, bool offsetSum) : QDialog(parent) {
    setObjectName(QStringLiteral("InputSumm"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    cbKind = new QComboBox(this);
    cbKind->setObjectName(summfield::Kind);
    // The stored kind travels as item data, so nothing depends on the list position: the quantity
    // formula sits at index 4, carries kind 10 and opens page 5.
    for (const SummKindItem& k : SummKinds(offsetSum))
        cbKind->addItem(k.caption, k.kind);
    // A combo box selects its first entry as soon as one is added; -1 returns it to no kind
    // chosen, in step with the blank first page.
    cbKind->setCurrentIndex(-1);
    top->addRow(QStringLiteral("Вид рассчета"), cbKind);
    layout->addLayout(top);

    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    // Pages must be added in the order of SummPage, because showKindPage uses those values as
    // stack indexes. This blank one is PageEmpty.
    pages->addWidget(new QWidget(pages));
    auto* valuePage = new QWidget(pages);
    auto* vf = new QFormLayout(valuePage);
    edValue = new FormulaNumberBox(valuePage, QStringLiteral("edValue"));
    vf->addRow(QStringLiteral("Значение"), edValue);
    pages->addWidget(valuePage);
    pages->addWidget(percentPage(m_percent, QStringLiteral("2")));
    pages->addWidget(percentPage(m_reverse, QStringLiteral("3")));

    auto* linear = new QWidget(pages);
    auto* lf = new QGridLayout(linear);
    cbLinBase = choiceBox(linear, QStringLiteral("cbLinBase"), BaseItems);
    lf->addWidget(new QLabel(QStringLiteral("Сумма"), linear), 0, 0);
    lf->addWidget(cbLinBase, 0, 1, 1, 2);
    const QString labels[3] = {QStringLiteral("Сумма"), QStringLiteral("+ Сумма"), QStringLiteral("+ Сумма")};
    // The boxes take the object names that the checks use, which is how accept finds the one to
    // focus.
    const QString koeffNames[3] = {summfield::Koeff1, summfield::Koeff2, summfield::Koeff3};
    for (int i = 0; i < 3; ++i) {
        cbLinZnak[i] = choiceBox(linear, QStringLiteral("cbLinZnak%1").arg(i + 1),
                                 {QString(), QStringLiteral("*"), QStringLiteral("/")});
        edLinKoeff[i] = new FormulaNumberBox(linear, koeffNames[i]);
        edLinKoeff[i]->setFieldName(aptext::FldKoeff + QStringLiteral(" %1").arg(i + 1));
        lf->addWidget(new QLabel(labels[i], linear), i + 1, 0);
        lf->addWidget(cbLinZnak[i], i + 1, 1);
        lf->addWidget(edLinKoeff[i], i + 1, 2);
        // The operator list is filled before this connection, so its initial selection cannot call
        // enableLinear while later boxes in the array are still null.
        connectGuarded(cbLinZnak[i], &QComboBox::currentIndexChanged, this, [this] { enableLinear(); });
    }
    edAddend = new FormulaNumberBox(linear, QStringLiteral("edAddend"));
    edAddend->setFieldName(aptext::FldAddend);
    lf->addWidget(new QLabel(QStringLiteral("+"), linear), 4, 0);
    lf->addWidget(edAddend, 4, 2);
    chkInPercent = new QCheckBox(QStringLiteral("Коэффициенты указаны в процентах"), linear);
    chkInPercent->setObjectName(QStringLiteral("chkInPercent"));
    lf->addWidget(chkInPercent, 5, 0, 1, 3);
    pages->addWidget(linear);

    auto* qty = new QWidget(pages);
    auto* qf = new QFormLayout(qty);
    edQtyKoeff = new FormulaNumberBox(qty, QStringLiteral("edQtyKoeff"));
    qf->addRow(QStringLiteral("Коэффициент"), edQtyKoeff);
    pages->addWidget(qty);
    pages->addWidget(new QLabel(QStringLiteral("Зачесть по действующему курсу"), pages));
    layout->addWidget(pages, 1);

    OkCancelRow::add(this, layout);
    connectGuarded(cbKind, &QComboBox::currentIndexChanged, this, [this] { showKindPage(); });
    enableLinear();
}

// Builds one percentage page and stores its controls in c. The suffix keeps the object names of
// the two pages apart, as in cbBase2 and cbBase3, so a lookup by name is not ambiguous. The stack
// must exist already, since it becomes the page's parent.
QWidget* TInputSumm::percentPage(PercentControls& c, const QString& suffix) {
    auto* page = new QWidget(pages);
    auto* form = new QFormLayout(page);
    c.base = choiceBox(page, QStringLiteral("cbBase") + suffix, BaseItems);
    form->addRow(QStringLiteral("Сумма"), c.base);
    c.mode = choiceBox(page, QStringLiteral("cbMode") + suffix, ModeItems);
    form->addRow(c.mode);
    c.modePages = new QStackedWidget(page);
    auto* manual = new QWidget(c.modePages);
    auto* mf = new QFormLayout(manual);
    c.koeff = new FormulaNumberBox(manual, QStringLiteral("edKoeff") + suffix);
    mf->addRow(QStringLiteral("Коэффициент (%)"), c.koeff);
    // The mode's index goes straight to this inner stack, so its pages must follow ModeItems: 0 is
    // the manual coefficient, 1 the constant.
    c.modePages->addWidget(manual);
    auto* byCnst = new QWidget(c.modePages);
    auto* cf = new QGridLayout(byCnst);
    c.cnstName = new QLineEdit(byCnst);
    c.cnstName->setObjectName(QStringLiteral("edCnst") + suffix);
    c.cnstName->setReadOnly(true);
    c.cnstButton = new QToolButton(byCnst);
    c.cnstButton->setObjectName(QStringLiteral("btnCnst") + suffix);
    c.cnstButton->setText(QStringLiteral("..."));
    c.znak = choiceBox(byCnst, QStringLiteral("cbZnak") + suffix, {QStringLiteral("+"), QStringLiteral("-")});
    c.k = new FormulaNumberBox(byCnst, QStringLiteral("edK") + suffix);
    c.k->setFieldName(aptext::FldKoeff);
    cf->addWidget(new QLabel(QStringLiteral("Параметр"), byCnst), 0, 0);
    cf->addWidget(c.cnstName, 0, 1);
    cf->addWidget(c.cnstButton, 0, 2);
    cf->addWidget(c.znak, 1, 1);
    cf->addWidget(c.k, 1, 2);
    c.modePages->addWidget(byCnst);
    form->addRow(c.modePages);
    connect(c.mode, &QComboBox::currentIndexChanged, c.modePages, &QStackedWidget::setCurrentIndex);
    connectGuarded(c.cnstButton, &QToolButton::clicked, this, [this] { chooseConstant(); });
    return page;
}

void TInputSumm::showKindPage() {
    const int kind = cbKind->currentIndex() < 0 ? 0 : cbKind->currentData().toInt();
    switch (kind) {
    case summkind::Constant:
        pages->setCurrentIndex(PageValue);
        break;
    case summkind::Percent:
        pages->setCurrentIndex(PagePercent);
        break;
    case summkind::ReversePercent:
        pages->setCurrentIndex(PageReverse);
        break;
    case summkind::Linear:
        pages->setCurrentIndex(PageLinear);
        break;
    case summkind::ByQuantity:
        pages->setCurrentIndex(PageQuantity);
        break;
    case summkind::OffsetByRate:
        pages->setCurrentIndex(PageRate);
        break;
    // Kind 0, meaning nothing is selected, ends up here.
    default:
        pages->setCurrentIndex(PageEmpty);
    }
}

// A box that is switched off keeps its number: entry still reads it, and choosing an operator
// again makes it editable as it was.
void TInputSumm::enableLinear() {
    for (int i = 0; i < 3; ++i)
        edLinKoeff[i]->setEnabled(!cbLinZnak[i]->currentText().isEmpty());
}

void TInputSumm::showConstant(const QString& name) {
    m_percent.cnstName->setText(name);
    m_reverse.cnstName->setText(name);
}

void TInputSumm::chooseConstant() {
    // An id that is not above 0 is passed on as -1. Only a confirmed selection replaces
    // m_cnstItem, so the id and the name shown on both pages change together.
    qint64 id = m_cnstItem > 0 ? m_cnstItem : -1;
    QString name;
    double value = 0;
    if (!SelectCnstItem(m_business, id, name, value))
        return;
    m_cnstItem = id;
    showConstant(name);
}

void TInputSumm::load(const TSummData& data) {
    const SummEntry e = SummEntry::from(data);
    // findData gives -1 for a kind the list does not hold, such as 0, or the offset by rate when
    // offsetSum was false; the dialog then opens with no kind chosen.
    cbKind->setCurrentIndex(cbKind->findData(data.formType));
    m_business = data.business;
    m_cnstItem = e.cnstItem;
    if (m_cnstItem > 0) {
        QString name;
        double value = 0;
        CnstItemModel(*DM).prop(m_cnstItem, name, value);
        showConstant(name);
    }
    const std::pair<PercentControls*, const SummEntry::PercentPage*> pp[] = {{&m_percent, &e.percent},
                                                                             {&m_reverse, &e.reverse}};
    for (const auto& [c, p] : pp) {
        c->base->setCurrentIndex(p->useSys ? 1 : 0);
        // Changing the mode also turns the inner page, through the connection made in percentPage.
        c->mode->setCurrentIndex(p->byConstant ? 1 : 0);
        c->koeff->setValue(p->koeff);
        c->znak->setCurrentIndex(p->znak == QLatin1String("-") ? 1 : 0);
        c->k->setValue(p->k);
    }
    cbLinBase->setCurrentIndex(e.linearUseSys ? 1 : 0);
    chkInPercent->setChecked(e.inPercent);
    for (int i = 0; i < 3; ++i) {
        // An operator missing from the list makes findText answer -1; qMax turns that into entry
        // 0, the empty one, and the term loads as switched off.
        cbLinZnak[i]->setCurrentIndex(qMax(0, cbLinZnak[i]->findText(e.znak[i])));
        edLinKoeff[i]->setValue(e.koeff[i]);
    }
    edAddend->setValue(e.addend);
    edValue->setValue(e.value);
    edQtyKoeff->setValue(e.quantityKoeff);
    // The combo boxes signal only when their index really changes, so the enabled state and the
    // visible page are set here for the cases where it did not.
    enableLinear();
    showKindPage();
}

// Reads all pages, not just the visible one, so values typed under another kind are in the result
// too; kind tells which page was chosen.
SummEntry TInputSumm::entry() const {
    SummEntry e;
    e.kind = cbKind->currentIndex() < 0 ? 0 : cbKind->currentData().toInt();
    e.value = edValue->value();
    const std::pair<const PercentControls*, SummEntry::PercentPage*> pp[] = {{&m_percent, &e.percent},
                                                                             {&m_reverse, &e.reverse}};
    for (const auto& [c, p] : pp) {
        p->useSys = c->base->currentIndex() == 1;
        p->byConstant = c->mode->currentIndex() == 1;
        p->koeff = c->koeff->value();
        p->znak = c->znak->currentText();
        p->k = c->k->value();
    }
    e.cnstItem = m_cnstItem;
    e.linearUseSys = cbLinBase->currentIndex() == 1;
    e.inPercent = chkInPercent->isChecked();
    for (int i = 0; i < 3; ++i) {
        e.znak[i] = cbLinZnak[i]->currentText();
        e.koeff[i] = edLinKoeff[i]->value();
    }
    e.addend = edAddend->value();
    e.quantityKoeff = edQtyKoeff->value();
    return e;
}

// Number boxes are checked before entry reads them. Each failed check then shows its own message
// in turn and moves the focus to its control, if one is found, so after several failures the focus
// rests on the last control found. The dialog closes only when the list of failures is empty.
void TInputSumm::accept() {
    if (!NumberField::checkAll(this))
        return;
    const QVector<ModelCheck> failed = entry().check();
    for (const ModelCheck& c : failed) {
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::Ok,
                            this);
        if (auto* w = findChild<QWidget*>(c.field))
            w->setFocus();
    }
    if (failed.isEmpty())
        QDialog::accept();
}

bool EditAPSumFormula(const QString& caption, TSummData& data, bool offsetSum) {
    auto dialog = std::make_unique<TInputSumm>(QApplication::activeWindow(), caption, offsetSum);
    dialog->load(data);
    if (runModal(*dialog) != QDialog::Accepted)
        return false;
    // The record is rewritten in place, so whatever writeTo does not set keeps the value it came
    // with.
    dialog->entry().writeTo(data);
    return true;
}

#include "moc_TInputSumm.cpp"
