#include "documents/TTradeDocForm.h"

#include "core/Openers.h"
#include "core/model/BankCode.h"
#include "documents/model/DocNames.h"
#include "documents/model/TradeDocModel.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/OptionalDateEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace ravel;

namespace {

// Bank codes are whole numbers shown with their leading zeros.
bool tradeIsBankCode(const QString& field) {
    return field.endsWith(QLatin1String("BIK"));
}

QWidget* tradeWithButton(QLineEdit* edit, QPushButton* button) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit, 1);
    h->addWidget(button);
    return w;
}

} // namespace

TTradeDocForm::TTradeDocForm(QWidget* notify, TradeDocModel& model)
    : TDocForm(notify, model), m_trade(model) {}

TTradeDocForm::~TTradeDocForm() = default;

QLineEdit* TTradeDocForm::addText(QFormLayout* form, const QString& label, const QString& field, int size) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("ed") + field);
    e->setMaxLength(size);
    m_texts.insert(field, e);
    if (form)
        form->addRow(label, e);
    return e;
}

OptionalDateEdit* TTradeDocForm::addDate(QFormLayout* form, const QString& label, const QString& field) {
    auto* e = new OptionalDateEdit(this);
    e->setObjectName(QStringLiteral("ed") + field);
    m_dates.insert(field, e);
    form->addRow(label, e);
    return e;
}

void TTradeDocForm::addCurrency(QFormLayout* form) {
    cbDocCur = new QComboBox(this);
    cbDocCur->setObjectName(QStringLiteral("cbDocCur"));
    form->addRow(QStringLiteral("Валюта"), cbDocCur);
}

void TTradeDocForm::addVATChoice(QFormLayout* form) {
    cbVAT = new QComboBox(this);
    cbVAT->setObjectName(QStringLiteral("cbVAT"));
    cbVAT->setEditable(true);
    form->addRow(QStringLiteral("НДС (%)"), cbVAT);
    connect(cbVAT, &QComboBox::currentTextChanged, this, &TTradeDocForm::rateChosen);
}

QWidget* TTradeDocForm::addOrgChooser(const QString& nameField) {
    BitBtn3 = new QPushButton(QStringLiteral("..."), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    connect(BitBtn3, &QPushButton::clicked, this, &TTradeDocForm::chooseOrg);
    return tradeWithButton(addText(nullptr, {}, nameField, 255), BitBtn3);
}

QWidget* TTradeDocForm::addBankChooser(const QString& bankField) {
    BitBtn1 = new QPushButton(QStringLiteral("..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &TTradeDocForm::chooseBank);
    return tradeWithButton(addText(nullptr, {}, bankField, 255), BitBtn1);
}

QFormLayout* TTradeDocForm::addHeadline(QGridLayout* grid, bool rate) {
    auto* top = new QFormLayout;
    addDate(top, QStringLiteral("Дата составления"), docfield::DocDate);
    addText(top, QStringLiteral("Номер"), docfield::DocNum, 50);
    addCurrency(top);
    if (rate)
        addVATChoice(top);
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
        QFormLayout* f = groupForm(grid, title, 1, col++);
        addText(f, QStringLiteral("Название"), prefix + QStringLiteral("Name"), 255);
        addText(f, QStringLiteral("Адрес"), prefix + QStringLiteral("Address"), 255);
        addText(f, QStringLiteral("Банк"), prefix + QStringLiteral("Bank"), 255);
        addText(f, QStringLiteral("БИК"), prefix + QStringLiteral("BIK"), 9);
        addText(f, QStringLiteral("Р/счет"), prefix + QStringLiteral("Acc"), 255);
        addText(f, QStringLiteral("Кор/с"), prefix + QStringLiteral("CorAcc"), 255);
    }
}

QFormLayout* TTradeDocForm::groupForm(QGridLayout* grid, const QString& title, int row, int col) {
    auto* box = new QGroupBox(title);
    auto* form = new QFormLayout(box);
    grid->addWidget(box, row, col);
    return form;
}

DataGridColumn TTradeDocForm::column(const char* field, const QString& title, int width,
                                     const QString& format, bool readOnly, bool sum) {
    DataGridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.displayFormat = format;
    c.readOnly = readOnly;
    if (sum) {
        DataGridFooterCell f;
        f.kind = DataGridFooterCell::Kind::Sum;
        f.displayFormat = QStringLiteral("0.00");
        c.footers = {f};
    }
    return c;
}

DataGridColumn TTradeDocForm::numberColumn() {
    DataGridColumn numb;
    numb.title = QStringLiteral("№№");
    numb.rowNumber = true;
    numb.readOnly = true;
    numb.width = 40;
    return numb;
}

void TTradeDocForm::fillRates() {
    if (!cbVAT)
        return;
    const QSignalBlocker quiet(cbVAT);
    cbVAT->clear();
    cbVAT->addItems(m_trade.vatRates());
    const Value rate = m_trade.header().fieldByName(tradefield::VAT)->value();
    cbVAT->setEditText(rate.isNull() ? QString() : QString::number(rate.toDouble()));
}

void TTradeDocForm::rateChosen(const QString& text) {
    if (m_showing || !m_trade.header().active() || m_trade.readOnly())
        return;
    bool ok = false;
    const double rate = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok && !text.trimmed().isEmpty())
        return;
    m_trade.setVAT(ok ? Value(rate) : Value());
}

void TTradeDocForm::showFields() {
    m_showing = true;
    ClientDataSet& h = m_trade.header();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const Value v = h.fieldByName(it.key())->value();
        it.value()->setText(tradeIsBankCode(it.key()) ? BankCodeText(v) : v.toString());
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const Value v = h.fieldByName(it.key())->value();
        if (v.isNull())
            it.value()->clear();
        else
            it.value()->setOptionalDate(v.toDateTime().date());
    }
    if (cbDocCur) {
        cbDocCur->clear();
        ClientDataSet& cur = m_trade.currencies();
        if (cur.active()) {
            int found = -1;
            const Value id = h.fieldByName(tradefield::DocCur)->value();
            const int idCol = cur.fieldByName(tradefield::DocCur)->index();
            const int nameCol = cur.fieldByName(tradefield::DocCurName)->index();
            for (int i = 0; i < cur.recordCount(); ++i) {
                cbDocCur->addItem(cur.valueAt(i, nameCol).toString(), cur.valueAt(i, idCol).toInt());
                if (cur.valueAt(i, idCol) == id)
                    found = i;
            }
            // A currency the list no longer holds stays the document's until the user picks another.
            cbDocCur->setCurrentIndex(found);
        }
    }
    fillRates();
    m_showing = false;
}

void TTradeDocForm::storeFields() {
    ClientDataSet& h = m_trade.header();
    if (!h.active() || h.isEmpty())
        return;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QString text = it.value()->text().trimmed();
        // Bank codes, taxpayer numbers and registration codes are kept as whole numbers.
        if (h.fieldByName(it.key())->dataType() == FieldType::Integer) {
            bool ok = false;
            const qint64 code = text.toLongLong(&ok);
            storeHeaderValue(h, it.key(), ok ? Value(code) : Value());
        } else {
            storeHeaderValue(h, it.key(), headerText(it.value()->text()));
        }
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const OptionalDateEdit* e = it.value();
        const Value date = e->isEmpty() ? Value() : Value(DateTime::fromQDate(e->optionalDate()));
        // The stored time of day stays when the day is the same.
        const Value old = h.fieldByName(it.key())->value();
        if (date.isNull() || old.isNull() || old.toDateTime().date() != date.toDateTime().date())
            storeHeaderValue(h, it.key(), date);
    }
    if (cbDocCur && cbDocCur->currentIndex() >= 0) {
        const Value id(cbDocCur->currentData().toInt());
        storeHeaderValue(h, tradefield::DocCur, id);
        ClientDataSet& cur = m_trade.currencies();
        if (cur.locate(tradefield::DocCur, id)) {
            // Printing names the chosen currency.
            for (const QString& name : {tradefield::DocCurName, tradefield::DocCurPartName})
                storeHeaderValue(h, name, cur.fieldByName(name)->value());
        }
    }
    if (h.state() == DataSetState::Edit || h.state() == DataSetState::Insert)
        h.post();
}

QWidget* TTradeDocForm::editorOf(const QString& field) {
    if (QWidget* d = m_dates.value(field))
        return d;
    if (field == tradefield::DocCur)
        return cbDocCur;
    return m_texts.value(field);
}

void TTradeDocForm::chooseOrg() {
    auto& select = Openers::get().SelectDocOrg;
    if (!select.isSet())
        return;
    storeFields();
    DocOrgChoice choice;
    choice.id = m_trade.header().fieldByName(tradefield::OrgId)->value();
    const qint64 business = m_trade.header().fieldByName(docfield::Business)->value().toInt();
    if (!select(this, business, choice))
        return;
    m_trade.applyOrg(choice);
    showFields();
}

void TTradeDocForm::chooseBank() {
    auto& select = Openers::get().SelectDocOrgBank;
    const Value org = m_trade.header().fieldByName(tradefield::OrgId)->value();
    if (!select.isSet() || org.isNull())
        return;
    storeFields();
    DocOrgBankChoice bank;
    if (!select(this, org.toInt(), bank))
        return;
    m_trade.applyBank(bank);
    showFields();
}

#include "moc_TTradeDocForm.cpp"
