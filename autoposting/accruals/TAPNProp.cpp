/*
 * Edits the name and monthly day of one accrual group in a modal dialog. The constructor fills the
 * fields from the stored group, accept() checks and saves them, and EditAPNProp returns the stored
 * id to its caller.
 */
#include "autoposting/accruals/TAPNProp.h"

#include "autoposting/model/ApTexts.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/editors/NumberField.h"

#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <memory>

using namespace ravel;

TAPNProp::TAPNProp(QWidget* parent, const Value& id, qint64 business)
    : QDialog(parent), m_model(*DM), m_id(id), m_business(business) {
    setObjectName(QStringLiteral("APNProp"));
    setWindowTitle(aptext::ApnPropCaption);
    auto* form = new QFormLayout(this);
    edName = new QLineEdit(this);
    edName->setObjectName(apnctl::Name);
    edName->setMaxLength(255);
    edDayNum = new QLineEdit(this);
    edDayNum->setObjectName(apnctl::Day);
    // A day of the month: a key no whole number takes is refused aloud; the range is the check's at OK.
    NumberField::attach(edDayNum, {}, NumberField::Kind::Whole);
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Число, когда начислять"), edDayNum);
    form->addRow(OkCancelRow::add(this, nullptr).layout);
    // A Null id, an id of 0 or below, or a group that fails to load leaves both fields empty.
    // TfAPNList passes -1 for a new group.
    if (ApnGroup group; !id.isNull() && id.toInt() > 0 && m_model.loadGroup(id, group)) {
        edName->setText(group.name);
        edDayNum->setText(group.day);
    }
}

void TAPNProp::accept() {
    if (!NumberField::checkAll(this))
        return;
    if (const ModelCheck c = ApnListModel::checkGroup(edName->text(), edDayNum->text()); !c.passed()) {
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::Ok,
                            this);
        // The check answers with an object name, so the names given to the edits in the
        // constructor must match the ones it uses.
        if (auto* w = findChild<QWidget*>(c.field))
            w->setFocus();
        return;
    }
    const Value saved =
        m_model.saveGroup(m_id, m_business, edDayNum->text().trimmed().toInt(), edName->text());
    // On Null the dialog stays open with the input intact, and m_id keeps its old value because it
    // is replaced only after a successful save.
    if (saved.isNull()) {
        DialogService::warning(aptext::GroupNotSaved, {}, this);
        return;
    }
    m_id = saved;
    QDialog::accept();
}

bool EditAPNProp(Value& id, qint64 business) {
    auto dialog = std::make_unique<TAPNProp>(QApplication::activeWindow(), id, business);
    if (runModal(*dialog) != QDialog::Accepted)
        return false;
    id = dialog->id();
    return true;
}

#include "moc_TAPNProp.cpp"
