/*
 * Supplies the common part of document windows whose header is edited field by field. Derived
 * constructors call the add functions, which register editors in m_editors; showFields,
 * storeFields and editorOf then work over that whole set, so a plain field needs no further code.
 * Editors built outside m_editors must be handled by overrides of those three methods. The
 * organisation and bank choosers store the form before they open their selectors, and static
 * helpers build group boxes and grid columns.
 */
#include "documents/TFieldDocForm.h"

#include "core/Openers.h"
#include "documents/model/DocModel.h"
#include "documents/model/DocNames.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ravel;

TFieldDocForm::TFieldDocForm(QWidget* notify, DocModel& model) : TDocForm(notify, model), m_editors(this) {}

TFieldDocForm::~TFieldDocForm() = default;

QLineEdit* TFieldDocForm::addText(QFormLayout* form, const QString& label, const QString& field, int size) {
    return m_editors.addText(form, label, field, size);
}

OptionalDateEdit* TFieldDocForm::addDate(QFormLayout* form, const QString& label, const QString& field) {
    return m_editors.addDate(form, label, field);
}

NumberSpinBox* TFieldDocForm::addMoney(QFormLayout* form, const QString& label, const QString& field) {
    return m_editors.addMoney(form, label, field);
}

QComboBox* TFieldDocForm::addCurrency(QFormLayout* form, const QString& label, ClientDataSet& list) {
    return m_editors.addCurrency(form, label, list);
}

// Returns a row widget without a parent, so the caller must put it into a layout or otherwise take
// ownership. The editor is created with no form and no label because the row places it itself,
// giving it all the spare width.
QWidget* TFieldDocForm::addChooser(const QString& field, const char* name,
                                   const std::function<void()>& choose) {
    auto* button = new QPushButton(QStringLiteral("..."), this);
    button->setObjectName(QString::fromLatin1(name));
    // The chooser button takes no more room than its dots: the name beside it is what is read.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) * 3);
    connectGuarded(button, &QPushButton::clicked, this, choose);
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(addText(nullptr, {}, field, 255), 1);
    h->addWidget(button);
    return w;
}

// With no selector registered this returns false before anything is stored. Otherwise the typed
// values go into the header first, since a caller that redraws the form after a choice would lose
// them. The call is virtual, so an override's own editors are stored too, and they stay stored if
// the user cancels.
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
    // Banks are looked up by organisation, so a Null organisation ends here, before the form is
    // stored and before toInt is applied to it.
    if (!select.isSet() || org.isNull())
        return false;
    storeFields();
    return select(this, org.toInt(), bank);
}

// The box has no parent here; it gets one when the grid becomes part of a window's layout. The
// returned form belongs to the box.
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
    // The footer total uses moneyFormat whatever format the cells have, so a column shown with
    // unitFormat would still be totalled to two decimals.
    if (sum) {
        DataGridFooterCell f;
        f.kind = DataGridFooterCell::Kind::Sum;
        f.displayFormat = moneyFormat();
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
    m_editors.show(docModel().header());
}

void TFieldDocForm::storeFields() {
    ClientDataSet& h = docModel().header();
    if (!h.active() || h.isEmpty())
        return;
    // The editors hand over a field and a value, and the lambda routes each write through
    // storeHeaderValue, the same path the derived windows use for their own editors.
    m_editors.store(h, [&h](const QString& field, const Value& v) { storeHeaderValue(h, field, v); });
    if (h.state() == DataSetState::Edit || h.state() == DataSetState::Insert)
        h.post();
}

QWidget* TFieldDocForm::editorOf(const QString& field) {
    return m_editors.editorOf(field);
}

#include "moc_TFieldDocForm.cpp"
