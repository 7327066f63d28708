/*
 * Builds the editors that sale document windows share and ties the organisation, bank and VAT
 * choices to the trade model. A derived window calls the builders from its constructor and places
 * what they return. Data goes out to the editors through showFields(), which lets the base fill
 * them and then refills the rate list. A user's choice goes the other way, into the model first;
 * the two choosers then call showFields() so that the window follows the model.
 */
#include "documents/TTradeDocForm.h"

#include "documents/model/DocNames.h"
#include "documents/model/TradeDocModel.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/NumberField.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QSignalBlocker>

using namespace ravel;

// Binds references and reads nothing: a derived window may pass its own member as the model, and
// that member is not constructed until this constructor has returned.
TTradeDocForm::TTradeDocForm(QWidget* notify, TradeDocModel& model)
    : TFieldDocForm(notify, model), m_trade(model) {}

TTradeDocForm::~TTradeDocForm() = default;

void TTradeDocForm::addVATChoice(QFormLayout* form) {
    cbVAT = new QComboBox(this);
    cbVAT->setObjectName(QStringLiteral("cbVAT"));
    cbVAT->setEditable(true);
    form->addRow(QStringLiteral("НДС (%)"), cbVAT);
    NumberField::attach(cbVAT->lineEdit(), QStringLiteral("НДС (%)"));
    // The signal comes for a pick from the list and for each keystroke alike: typing 18 sends "1"
    // and then "18", and both reach the model as rates.
    connectGuarded(cbVAT, &QComboBox::currentTextChanged, this, &TTradeDocForm::rateChosen);
}

QWidget* TTradeDocForm::addOrgChooser(const QString& nameField) {
    return addChooser(nameField, "BitBtn3", [this] {
        DocOrgChoice choice;
        // A cancelled choice leaves both the model and the editors as they were.
        if (!chooseOrg(m_trade.header().fieldByName(tradefield::OrgId)->value(), choice))
            return;
        m_trade.applyOrg(choice);
        showFields();
    });
}

QWidget* TTradeDocForm::addBankChooser(const QString& bankField) {
    return addChooser(bankField, "BitBtn1", [this] {
        DocOrgBankChoice bank;
        if (!chooseBank(m_trade.header().fieldByName(tradefield::OrgId)->value(), bank))
            return;
        m_trade.applyBank(bank);
        showFields();
    });
}

QFormLayout* TTradeDocForm::headlineForm(bool rate) {
    auto* top = new QFormLayout;
    addDate(top, QStringLiteral("Дата составления"), docfield::DocDate);
    addText(top, QStringLiteral("Номер"), docfield::DocNum, 50);
    addCurrency(top, QStringLiteral("Валюта"), m_trade.currencies());
    if (rate)
        addVATChoice(top);
    return top;
}

QFormLayout* TTradeDocForm::addHeadline(QGridLayout* grid, bool rate) {
    QFormLayout* top = headlineForm(rate);
    grid->addLayout(top, 0, 0);
    return top;
}

QFormLayout* TTradeDocForm::addConsignor(QGridLayout* grid, const QString& title) {
    QFormLayout* sender = groupForm(grid, title, 1, 0);
    sender->addRow(QStringLiteral("Название"), addOrgChooser(tradefield::OrgName));
    addText(sender, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    addText(sender, QStringLiteral("ОКПО"), QStringLiteral("OKPO"), 20);
    sender->addRow(QStringLiteral("Банк"), addBankChooser(QStringLiteral("Bank")));
    addText(sender, QStringLiteral("БИК"), QStringLiteral("BIK"), 9);
    addText(sender, QStringLiteral("Р/счет"), QStringLiteral("Acc"), 255);
    addText(sender, QStringLiteral("Кор/с"), QStringLiteral("CorAcc"), 255);
    return sender;
}

void TTradeDocForm::addConsigneeAndPayer(QGridLayout* grid) {
    const std::pair<QString, QString> sides[] = {{TradeTexts::GrpReceiver, QStringLiteral("RC_")},
                                                 {TradeTexts::GrpPayer, QStringLiteral("Payer_")}};
    int col = 1;
    for (const auto& [title, prefix] : sides) {
        // The consignor holds column 0 of row 1, so the receiver lands in column 1 and the payer
        // in column 2. The prefix picks the header fields, "RC_Name" for one and "Payer_Name" for
        // the other.
        QFormLayout* f = groupForm(grid, title, 1, col++);
        addText(f, QStringLiteral("Название"), prefix + QStringLiteral("Name"), 255);
        addText(f, QStringLiteral("Адрес"), prefix + QStringLiteral("Address"), 255);
        addText(f, QStringLiteral("Банк"), prefix + QStringLiteral("Bank"), 255);
        addText(f, QStringLiteral("БИК"), prefix + QStringLiteral("BIK"), 9);
        addText(f, QStringLiteral("Р/счет"), prefix + QStringLiteral("Acc"), 255);
        addText(f, QStringLiteral("Кор/с"), prefix + QStringLiteral("CorAcc"), 255);
    }
}

void TTradeDocForm::fillRates() {
    // A window built without the rate has no box to fill.
    if (!cbVAT)
        return;
    // addItems() on an emptied box makes the first rate current and would signal it as if the user
    // had chosen it.
    const QSignalBlocker quiet(cbVAT);
    cbVAT->clear();
    cbVAT->addItems(m_trade.vatRates());
    const Value rate = m_trade.header().fieldByName(tradefield::VAT)->value();
    // Puts the stored rate over the one addItems() selected; a Null rate shows as an empty box,
    // not as the first of the list.
    cbVAT->setEditText(rate.isNull() ? QString() : QString::number(rate.toDouble()));
}

void TTradeDocForm::rateChosen(const QString& text) {
    if (m_showing || !m_trade.header().active() || m_trade.readOnly())
        return;
    double rate = 0;
    const NumberParser::Status read = NumberParser().readDouble(text, &rate);
    // A rate half typed ("1 2") is named when the field is left and at OK or print.
    if (read != NumberParser::Status::Number && read != NumberParser::Status::Empty)
        return;
    // An emptied box stores Null, which stays distinct from a typed 0.
    m_trade.setVAT(read == NumberParser::Status::Number ? Value(rate) : Value());
}

void TTradeDocForm::showFields() {
    // Raised around the base's filling as well, so that rateChosen() ignores a text change made by
    // the program and writes nothing back.
    m_showing = true;
    TFieldDocForm::showFields();
    fillRates();
    m_showing = false;
}

#include "moc_TTradeDocForm.cpp"
