/*
 * Edits one ware category: its parent, name, short name and disabled flag. Init loads the model
 * and fills the controls from it; typed text stays in the controls until ConfirmChanges copies it
 * into the model, while a picked parent goes to the model at once. Save stores the model only, so
 * ConfirmChanges has to run and return true before it, or the last typing is not saved.
 */
#include "catalogs/wares/TfWareCtgProp.h"

#include "catalogs/base/ConfirmChanges.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using ravel::connectGuarded;
using ravel::Value;

TfWareCtgProp::TfWareCtgProp(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fWareCtgProp"));
    edParent = new QLineEdit(this);
    edParent->setObjectName(QStringLiteral("edParent"));
    edParent->setReadOnly(true);
    btnParent = new QPushButton(QStringLiteral("..."), this);
    btnParent->setObjectName(QStringLiteral("btnParent"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    // The filter sees a key before the edit does, which is what lets eventFilter drop it.
    edName->installEventFilter(this);
    edShortName = new QLineEdit(this);
    edShortName->setObjectName(QStringLiteral("edShortName"));
    edShortName->setMaxLength(100);
    chDisabled = new QCheckBox(QStringLiteral("Заблокировать"), this);
    chDisabled->setObjectName(QStringLiteral("chDisabled"));
    // Though hidden, the box is still filled by Init and read by writeControls, so the stored flag
    // survives a save.
    chDisabled->setVisible(false);
    auto* parentRow = new QWidget(this);
    auto* pl = new QHBoxLayout(parentRow);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(edParent, 1);
    pl->addWidget(btnParent);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Родительская категория"), parentRow);
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Короткое название"), edShortName);
    form->addRow(QString(), chDisabled);
    connectGuarded(btnParent, &QPushButton::clicked, this, &TfWareCtgProp::btnParentClick);
}

// Stops a slash as it is typed into the name. Text that arrives without such a key press, for
// example from the edit's context menu, is left to the check in ConfirmChanges.
bool TfWareCtgProp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edName && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text().contains(CtgNameSlash)) {
        QApplication::beep();
        ravel::DialogService::show(ravel::MessageKind::Error, CapSlashInName, TxtSlashInName,
                                   ravel::MessageButton::Ok);
        // Returning true ends the event here, so the character never reaches the edit.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfWareCtgProp::Init(qint64 id, qint64 business, const Value& parent) {
    m_model.load(id, business, parent);
    chDisabled->setEnabled(m_model.isStored());
    edParent->setText(m_model.parentName());
    edName->setText(m_model.name());
    edShortName->setText(m_model.shortName());
    chDisabled->setChecked(m_model.disabled());
}

// The parent is not written here because btnParentClick has already given it to the model.
void TfWareCtgProp::writeControls() {
    m_model.setValues(edName->text(), edShortName->text(), chDisabled->isChecked());
}

// Returns false when the check fails; otherwise the answer of ConfirmCatalogChanges decides.
bool TfWareCtgProp::ConfirmChanges() {
    writeControls();
    const ModelCheck check = m_model.check();
    if (!check.passed()) {
        ravel::DialogService::show(ravel::MessageKind::Error, check.caption, check.text,
                                   ravel::MessageButton::Ok);
        edName->setFocus();
        // Selects the one offending character, so that the next key replaces it: position 3 in
        // "Tea/Coffee" marks the slash. A negative position means that the fault lies elsewhere.
        if (m_model.slashPosition() >= 0)
            edName->setSelection(m_model.slashPosition(), 1);
        return false;
    }
    return ConfirmCatalogChanges(m_model.changeList());
}

bool TfWareCtgProp::Save() {
    ravel::WaitCursor wait;
    return m_model.save();
}

// Model and edit change together, and only when a category was chosen; a cancelled choice leaves
// both as they were.
void TfWareCtgProp::btnParentClick() {
    Value id;
    QString name;
    if (!SelectWareCtg(Value(m_model.business()), id, name, true, false, m_model.id(), false))
        return;
    m_model.setParent(id, name);
    edParent->setText(name);
}

QString TfWareCtgProp::categoryName() const {
    return edName->text();
}

void TfWareCtgProp::focusName() {
    edName->setFocus();
}

#include "moc_TfWareCtgProp.cpp"
