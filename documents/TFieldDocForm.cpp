#include "documents/TFieldDocForm.h"

#include "core/Openers.h"
#include "core/model/BankCode.h"
#include "documents/model/DocModel.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/OptionalDateEdit.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ravel;

namespace {

// Bank codes are whole numbers shown with their leading zeros.
bool fieldDocIsBankCode(const QString& field) {
    return field.endsWith(QLatin1String("BIK"));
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

QWidget* TFieldDocForm::addChooser(const QString& field, const char* name,
                                   const std::function<void()>& choose) {
    auto* button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, this, choose);
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(addText(nullptr, {}, field, 255), 1);
    h->addWidget(button);
    return w;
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

QFormLayout* TFieldDocForm::groupForm(QGridLayout* grid, const QString& title, int row, int col) {
    auto* box = new QGroupBox(title);
    auto* form = new QFormLayout(box);
    grid->addWidget(box, row, col);
    return form;
}

DataGridColumn TFieldDocForm::column(const char* field, const QString& title, int width,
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

DataGridColumn TFieldDocForm::numberColumn() {
    DataGridColumn numb;
    numb.title = QStringLiteral("№№");
    numb.rowNumber = true;
    numb.readOnly = true;
    numb.width = 40;
    return numb;
}

void TFieldDocForm::showFields() {
    ClientDataSet& h = docModel().header();
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const Value v = h.fieldByName(it.key())->value();
        it.value()->setText(fieldDocIsBankCode(it.key()) ? BankCodeText(v) : v.toString());
        // A long name is read from its start, not from where a typist's cursor would be.
        it.value()->setCursorPosition(0);
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const Value v = h.fieldByName(it.key())->value();
        if (v.isNull())
            it.value()->clear();
        else
            it.value()->setOptionalDate(v.toDateTime().date());
    }
}

void TFieldDocForm::storeFields() {
    ClientDataSet& h = docModel().header();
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
    if (h.state() == DataSetState::Edit || h.state() == DataSetState::Insert)
        h.post();
}

QWidget* TFieldDocForm::editorOf(const QString& field) {
    if (QWidget* d = m_dates.value(field))
        return d;
    return m_texts.value(field);
}

#include "moc_TFieldDocForm.cpp"
