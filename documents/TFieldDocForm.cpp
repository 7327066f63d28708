#include "documents/TFieldDocForm.h"

#include "core/Openers.h"
#include "core/model/BankCode.h"
#include "documents/model/DocModel.h"
#include "documents/model/DocNames.h"
#include "documents/model/PricedDocModel.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/OptionalDateEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace ravel;

namespace {

bool fieldDocIsCode(const Field* f) {
    return f && f->isNumeric();
}

bool fieldDocIsBankCode(const QString& field) {
    return field.endsWith(QLatin1String("BIK"), Qt::CaseInsensitive);
}

} // namespace

TFieldDocForm::TFieldDocForm(QWidget* notify, DocModel& model) : TDocForm(notify, model) {}

TFieldDocForm::~TFieldDocForm() = default;

QLineEdit* TFieldDocForm::addText(QFormLayout* form, const QString& label, const QString& field, int size) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QStringLiteral("ed") + field);
    e->setMaxLength(size);
    m_texts.insert(field, e);
    if (form)
        form->addRow(label, e);
    return e;
}

OptionalDateEdit* TFieldDocForm::addDate(QFormLayout* form, const QString& label, const QString& field) {
    auto* e = new OptionalDateEdit(this);
    e->setObjectName(QStringLiteral("ed") + field);
    m_dates.insert(field, e);
    form->addRow(label, e);
    return e;
}

QPushButton* TFieldDocForm::addChoice(QFormLayout* form, const QString& label, const QString& field,
                                      const char* name) {
    auto* button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(QString::fromLatin1(name));
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(addText(nullptr, QString(), field, 255), 1);
    h->addWidget(button);
    form->addRow(label, row);
    return button;
}

void TFieldDocForm::addCurrencyAndRate(QFormLayout* form, PricedDocModel& model) {
    m_priced = &model;
    cbDocCur = new QComboBox(this);
    cbDocCur->setObjectName(QStringLiteral("cbDocCur"));
    form->addRow(QStringLiteral("Валюта"), cbDocCur);
    cbVAT = new QComboBox(this);
    cbVAT->setObjectName(QStringLiteral("cbVAT"));
    cbVAT->setEditable(true);
    form->addRow(QStringLiteral("НДС (%)"), cbVAT);
    connect(cbVAT, &QComboBox::currentTextChanged, this, &TFieldDocForm::rateChosen);
}

DataGridColumn TFieldDocForm::lineColumn(const QString& field, const QString& title, int width,
                                         const QString& format, bool readOnly, bool sum) {
    DataGridColumn c;
    c.fieldName = field;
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

DataGridColumn TFieldDocForm::numbColumn() {
    DataGridColumn numb;
    numb.title = QStringLiteral("№№");
    numb.rowNumber = true;
    numb.readOnly = true;
    numb.width = 40;
    return numb;
}

bool TFieldDocForm::chooseOrg(const Value& current, DocOrgChoice& choice) {
    auto& select = Openers::get().SelectDocOrg;
    if (!select.isSet())
        return false;
    storeFields();
    choice.id = current;
    return select(this, docModel().header().fieldByName(docfield::Business)->value().toInt(), choice);
}

bool TFieldDocForm::chooseBank(const Value& org, DocOrgBankChoice& bank) {
    auto& select = Openers::get().SelectDocOrgBank;
    if (!select.isSet() || org.isNull())
        return false;
    storeFields();
    return select(this, org.toInt(), bank);
}

void TFieldDocForm::fillRates() {
    const QSignalBlocker quiet(cbVAT);
    cbVAT->clear();
    cbVAT->addItems(m_priced->vatRates());
    const Value rate = m_priced->header().fieldByName(pricedfield::VAT)->value();
    cbVAT->setEditText(rate.isNull() ? QString()
                                     : DisplayFormat::formatValue(Value(rate.toDouble()), QString()));
}

void TFieldDocForm::rateChosen(const QString& text) {
    if (m_showing || !m_priced->header().active() || m_priced->readOnly())
        return;
    double rate = 0;
    const bool ok = NumberParser().readDouble(text, &rate) == NumberParser::Status::Number;
    if (!ok && !text.trimmed().isEmpty())
        return;
    m_priced->setVAT(ok ? Value(rate) : Value());
}

void TFieldDocForm::showFields() {
    m_showing = true;
    const ClientDataSet& h = docModel().header();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const Field* f = h.fieldByName(it.key());
        const Value v = f->value();
        if (fieldDocIsBankCode(it.key()))
            it.value()->setText(BankCodeText(v));
        else
            it.value()->setText(fieldDocIsCode(f) ? DisplayFormat::formatValue(v, QString()) : v.toString());
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const Value v = h.fieldByName(it.key())->value();
        if (v.isNull())
            it.value()->clear();
        else
            it.value()->setOptionalDate(v.toDateTime().date());
    }
    if (m_priced) {
        cbDocCur->clear();
        ClientDataSet& cur = m_priced->currencies();
        if (cur.active()) {
            const int idCol = cur.fieldByName(pricedfield::DocCur)->index();
            const int nameCol = cur.fieldByName(pricedfield::DocCurName)->index();
            const Value id = h.fieldByName(pricedfield::DocCur)->value();
            int found = -1;
            for (int i = 0; i < cur.recordCount(); ++i) {
                cbDocCur->addItem(cur.valueAt(i, nameCol).toString(), cur.valueAt(i, idCol).toInt());
                if (cur.valueAt(i, idCol) == id)
                    found = i;
            }
            // A currency the list no longer holds stays the document's until the user picks another.
            cbDocCur->setCurrentIndex(found);
        }
        fillRates();
    }
    m_showing = false;
}

void TFieldDocForm::storeFields() {
    ClientDataSet& h = docModel().header();
    if (!h.active() || h.isEmpty())
        return;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QString text = it.value()->text().trimmed();
        if (fieldDocIsCode(h.fieldByName(it.key()))) {
            qint64 code = 0;
            const bool ok = NumberParser().readInteger(text, &code) == NumberParser::Status::Number;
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
    if (m_priced && cbDocCur->currentIndex() >= 0) {
        const Value id(cbDocCur->currentData().toInt());
        storeHeaderValue(h, pricedfield::DocCur, id);
        ClientDataSet& cur = m_priced->currencies();
        if (cur.locate(pricedfield::DocCur, id)) {
            // Printing names the chosen currency.
            for (const QString& name : {pricedfield::DocCurName, pricedfield::DocCurPartName})
                storeHeaderValue(h, name, cur.fieldByName(name)->value());
        }
    }
    if (h.state() == DataSetState::Edit || h.state() == DataSetState::Insert)
        h.post();
}

QWidget* TFieldDocForm::editorOf(const QString& field) {
    if (field == pricedfield::DocCur)
        return cbDocCur;
    if (QWidget* d = m_dates.value(field))
        return d;
    return m_texts.value(field);
}

#include "moc_TFieldDocForm.cpp"
