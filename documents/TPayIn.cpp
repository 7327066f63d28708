/*
 * Edits a cash receipt, adding to the plain field editors two combo boxes, for the VAT rate and
 * the cashier, and a read-only VAT amount. Those three are outside the base class's editor set, so
 * the overrides of showFields, storeFields and editorOf serve them alongside the inherited work.
 * Changing the rate or the sum stores the whole form and then redraws the VAT amount from the
 * header. m_showing keeps that reaction from running while showFields is filling the editors.
 */
#include "documents/TPayIn.h"

#include "core/TDM.h"
#include "documents/model/DocNames.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/NumberField.h"
#include "platform/ui/editors/NumberSpinBox.h"

#include <QComboBox>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace ravel;
namespace PF = payinfield;

namespace {

// Editable, so a value outside the list can be typed. The list stays empty until showFields fills
// it from the model.
QComboBox* payInCombo(QWidget* owner, const char* name) {
    auto* c = new QComboBox(owner);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    return c;
}

} // namespace

TPayIn::TPayIn(QWidget* notify) : TFieldDocForm(notify, m_model), m_model(*DM) {
    // Set before the window shows any record, because showFields takes the combo boxes' lists from
    // the model.
    m_model.setPresetTexts(DM->settings.PIN);
    auto* form = new QFormLayout;
    addDate(form, QStringLiteral("Дата составления"), docfield::DocDate);
    addText(form, QStringLiteral("Номер"), docfield::DocNum, 50);
    // Created without a form, since the editor shares its row with the button and the row is added
    // below.
    QLineEdit* org = addText(nullptr, QString(), PF::OrgName, 255);
    BitBtn3 = new QPushButton(QStringLiteral("..."), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    QFont bold = BitBtn3->font();
    bold.setBold(true);
    BitBtn3->setFont(bold);
    auto* orgRow = new QHBoxLayout;
    orgRow->addWidget(org, 1);
    orgRow->addWidget(BitBtn3);
    form->addRow(QStringLiteral("Организация"), orgRow);
    addText(form, QStringLiteral("ОКПО"), PF::OKPO, 20);
    NumberSpinBox* summ = addMoney(form, QStringLiteral("Сумма"), PF::Summ);
    addCurrency(form, QStringLiteral("Валюта"), m_model.currencies())->setMaxVisibleItems(8);
    cbVAT = payInCombo(this, "cbVAT");
    form->addRow(QStringLiteral("НДС (%)"), cbVAT);
    NumberField::attach(cbVAT->lineEdit(), QStringLiteral("НДС (%)"));
    edVatVal = new QLineEdit(this);
    edVatVal->setObjectName(QStringLiteral("edVatVal"));
    edVatVal->setReadOnly(true);
    edVatVal->setBackgroundRole(QPalette::Window);
    form->addRow(QStringLiteral("Сумма НДС"), edVatVal);
    addText(form, QStringLiteral("Основание платежа"), PF::BasePM, 255);
    addText(form, QStringLiteral("Принято от"), PF::Payer, 255);
    addText(form, QStringLiteral("Главный бухгалтер"), PF::Buh, 255);
    cbCasser = payInCombo(this, "cbCasser");
    form->addRow(QStringLiteral("Кассир"), cbCasser);
    addText(form, QStringLiteral("Приложение:"), PF::ExtInfo, 255);
    body()->addLayout(form);
    body()->addStretch(1);
    connectGuarded(BitBtn3, &QPushButton::clicked, this, &TPayIn::BitBtn3Click);
    // The VAT in the sum follows what is typed.
    const auto typed = [this] {
        // While showFields runs, setting the sum can fire this handler with the rate and cashier
        // boxes still holding the previous contents; storing then would write those into the
        // header. A read-only document or a closed header is left untouched as well.
        if (m_showing || !m_model.header().active() || m_model.readOnly())
            return;
        // showVatValue reads the header, not the editors, so the typed values have to be stored
        // first. Only the VAT amount is redrawn, which leaves the cursor in the editor being typed
        // in undisturbed.
        storeFields();
        showVatValue();
    };
    connectGuarded(cbVAT, &QComboBox::currentTextChanged, this, typed);
    connectGuarded(summ, &NumberSpinBox::valueChanged, this, typed);
    resize(520, 480);
}

TPayIn::~TPayIn() = default;

void TPayIn::showVatValue() {
    const Value v = m_model.header().fieldByName(PF::VatVal)->value();
    // A Null amount shows as blank, distinct from a formatted zero.
    edVatVal->setText(v.isNull() ? QString()
                                 : DisplayFormat::formatCurrency(v.toCurrency(), DisplayFormat::MoneyShape));
}

void TPayIn::showFields() {
    m_showing = true;
    TFieldDocForm::showFields();
    const ClientDataSet& h = m_model.header();
    {
        const QSignalBlocker quiet(cbVAT);
        cbVAT->clear();
        cbVAT->addItems(m_model.vatRates());
        const Value rate = h.fieldByName(PF::VAT)->value();
        // The text is set after the items because filling an empty QComboBox selects its first
        // item. Without this line, a receipt with no rate would appear to have the first one in
        // the list, and storing would save it.
        cbVAT->setEditText(rate.isNull() ? QString() : DisplayFormat::formatValue(rate, QString()));
    }
    {
        const QSignalBlocker quiet(cbCasser);
        cbCasser->clear();
        cbCasser->addItems(m_model.cashiers());
        cbCasser->setEditText(h.fieldByName(PF::Casser)->value().toString());
    }
    showVatValue();
    m_showing = false;
}

void TPayIn::storeFields() {
    // The base stores and posts its own editors first, so the two combo boxes are written in a
    // second edit, which needs the post at the end.
    TFieldDocForm::storeFields();
    ClientDataSet& h = m_model.header();
    if (!h.active() || h.isEmpty())
        return;
    const QString rateText = cbVAT->currentText().trimmed();
    Currency rate;
    // A blank rate stores Null and "20" stores 20. Text that does not parse stores nothing, so a
    // half-typed entry leaves the last valid rate in the header.
    if (rateText.isEmpty())
        storeHeaderValue(h, PF::VAT, Value());
    else if (Currency::parse(rateText, &rate))
        storeHeaderValue(h, PF::VAT, Value(rate));
    storeHeaderValue(h, PF::Casser, headerText(cbCasser->currentText()));
    if (h.state() == DataSetState::Edit || h.state() == DataSetState::Insert)
        h.post();
}

QWidget* TPayIn::editorOf(const QString& field) {
    // The base knows only the editors it created, so these two fields are answered here before it
    // is asked.
    if (field == PF::VAT)
        return cbVAT;
    if (field == PF::Casser)
        return cbCasser;
    return TFieldDocForm::editorOf(field);
}

void TPayIn::BitBtn3Click() {
    DocOrgChoice choice;
    // chooseOrg has already stored the typed values through this class's storeFields, so the
    // redraw after applyOrg brings them back together with the chosen organisation's data. On a
    // cancel the editors are not redrawn.
    if (!chooseOrg(m_model.header().fieldByName(PF::OrgId)->value(), choice))
        return;
    m_model.applyOrg(choice);
    showFields();
}

void ShowPayIn(QWidget* notify, const TDocPrintParams& params, ClientDataSet* header, ClientDataSet* lines) {
    ShowDocWindow<TPayIn>(notify, params, header, lines);
}

#include "moc_TPayIn.cpp"
