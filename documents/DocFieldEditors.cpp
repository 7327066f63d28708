#include "documents/DocFieldEditors.h"

#include "core/model/BankCode.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/editors/NumberSpinBox.h"
#include "platform/ui/editors/OptionalDateEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

using namespace ravel;

namespace {

const QString DocCurId = QStringLiteral("id_DocCur");
const QString DocCurNameField = QStringLiteral("DocCurName");
const QString DocCurPartNameField = QStringLiteral("DocCurPartName");

// Bank codes are whole numbers shown with their leading zeros.
bool docFieldIsBankCode(const QString& field) {
    return field.endsWith(QLatin1String("BIK"));
}

template <class Editor>
Editor* placedEditor(Editor* e, QFormLayout* form, const QString& label, const QString& field) {
    e->setObjectName(QStringLiteral("ed") + field);
    if (form)
        form->addRow(label, e);
    return e;
}

// A name or an address editor is as wide as its text (a long address stops at twice the width every such
// field has), so that the window at its own size shows the name whole.
int docTextMinimum(const QLineEdit& e) {
    const QFontMetrics fm = e.fontMetrics();
    const int least = fm.averageCharWidth() * 32;
    // The frame and margins around the text, as the editor's own size hint counts them.
    const int frame = e.sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17;
    return qBound(least, fm.horizontalAdvance(e.text()) + frame + 2, least * 2);
}

} // namespace

QLineEdit* DocFieldEditors::addText(QFormLayout* form, const QString& label, const QString& field, int size) {
    auto* e = placedEditor(new QLineEdit(m_owner), form, label, field);
    e->setMaxLength(size);
    // Names and addresses must be readable without scrolling through the field.
    if (size >= 100)
        e->setMinimumWidth(docTextMinimum(*e));
    m_texts.insert(field, e);
    return e;
}

OptionalDateEdit* DocFieldEditors::addDate(QFormLayout* form, const QString& label, const QString& field) {
    auto* e = placedEditor(new OptionalDateEdit(m_owner), form, label, field);
    m_dates.insert(field, e);
    return e;
}

NumberSpinBox* DocFieldEditors::addMoney(QFormLayout* form, const QString& label, const QString& field) {
    auto* e = placedEditor(new NumberSpinBox(m_owner), form, label, field);
    e->setDecimals(2);
    e->setRange(-1e12, 1e12);
    // Sums read as the printed forms and the lists write them, grouped by thousands.
    e->setGroupSeparatorShown(true);
    m_sums.insert(field, e);
    return e;
}

QComboBox* DocFieldEditors::addCurrency(QFormLayout* form, const QString& label, ClientDataSet& list) {
    m_currency = new QComboBox(m_owner);
    m_currency->setObjectName(QStringLiteral("cbDocCur"));
    m_currencies = &list;
    if (form)
        form->addRow(label, m_currency);
    return m_currency;
}

void DocFieldEditors::show(const ClientDataSet& header) {
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const Value v = header.fieldByName(it.key())->value();
        it.value()->setText(docFieldIsBankCode(it.key()) ? BankCodeText(v) : v.toString());
        it.value()->setCursorPosition(0); // a long name is read from its start
        if (it.value()->maxLength() >= 100)
            it.value()->setMinimumWidth(docTextMinimum(*it.value()));
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const Value v = header.fieldByName(it.key())->value();
        if (v.isNull())
            it.value()->clear();
        else
            it.value()->setOptionalDate(v.toDateTime().date());
    }
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it)
        it.value()->setValue(header.fieldByName(it.key())->value().toDouble());
    if (!m_currency)
        return;
    m_currency->clear();
    if (!m_currencies->active())
        return;
    const Value id = header.fieldByName(DocCurId)->value();
    const int idCol = m_currencies->fieldByName(DocCurId)->index();
    const int nameCol = m_currencies->fieldByName(DocCurNameField)->index();
    int found = -1;
    for (int i = 0; i < m_currencies->visibleRowCount(); ++i) {
        const Value rowId = m_currencies->valueAt(i, idCol);
        m_currency->addItem(m_currencies->valueAt(i, nameCol).toString(), rowId.toInt());
        if (rowId == id)
            found = i;
    }
    // A currency the list no longer holds stays the document's until the user picks another.
    m_currency->setCurrentIndex(found);
}

void DocFieldEditors::store(const ClientDataSet& header,
                            const std::function<void(const QString&, const Value&)>& store) const {
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        const QString text = it.value()->text();
        // Bank codes, taxpayer numbers and registration codes are kept as whole numbers.
        if (header.fieldByName(it.key())->dataType() == FieldType::Integer) {
            bool ok = false;
            const qint64 code = text.trimmed().toLongLong(&ok);
            store(it.key(), ok ? Value(code) : Value());
        } else {
            store(it.key(), text.isEmpty() ? Value() : Value(text));
        }
    }
    for (auto it = m_dates.cbegin(); it != m_dates.cend(); ++it) {
        const OptionalDateEdit* e = it.value();
        const Value date = e->isEmpty() ? Value() : Value(DateTime::fromQDate(e->optionalDate()));
        const Value old = header.fieldByName(it.key())->value();
        if (date.isNull() || old.isNull() || old.toDateTime().date() != date.toDateTime().date())
            store(it.key(), date);
    }
    for (auto it = m_sums.cbegin(); it != m_sums.cend(); ++it) {
        const Currency sum = Currency::fromDouble(it.value()->value());
        if (sum.units == 0 && header.fieldByName(it.key())->value().isNull())
            continue;
        store(it.key(), Value(sum));
    }
    if (!m_currency || m_currency->currentIndex() < 0)
        return;
    const Value id(m_currency->currentData().toInt());
    store(DocCurId, id);
    if (m_currencies->locate(DocCurId, id))
        for (const QString& name : {DocCurNameField, DocCurPartNameField})
            store(name, m_currencies->fieldByName(name)->value());
}

QWidget* DocFieldEditors::editorOf(const QString& field) const {
    if (QWidget* d = m_dates.value(field))
        return d;
    if (QWidget* s = m_sums.value(field))
        return s;
    if (field == DocCurId)
        return m_currency;
    return m_texts.value(field);
}
