/*
 * Edits the name and parent of a budget section. EditBJTreeSection checks the right and runs the
 * dialog; Setup loads the model before filling the boxes. The parent goes into the model as soon
 * as it is picked, while the name is taken over in confirm, which checks it, asks about the
 * changes and saves.
 */
#include "budgets/TBJTreeProp1.h"

#include "budgets/SaveAndAccept.h"
#include "budgets/TBJTreeSel.h"
#include "budgets/model/BudgetTexts.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ravel;

TBJTreeProp1::TBJTreeProp1(QWidget* parent) : QDialog(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TBJTreeProp1"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* parentRow = new QHBoxLayout;
    DBEdit5 = new QLineEdit(this);
    DBEdit5->setObjectName(QStringLiteral("DBEdit5"));
    // The parent is changed through the picker alone, because typed text would carry no section
    // id.
    DBEdit5->setReadOnly(true);
    parentRow->addWidget(DBEdit5, 1);
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("..."));
    parentRow->addWidget(BitBtn1);
    form->addRow(QStringLiteral("Родительская категория"), parentRow);
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(255);
    form->addRow(QStringLiteral("Название"), DBEdit1);
    layout->addLayout(form);
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, layout, [this] { confirm(); });
    btnOk = strip.ok;
    btnCancel = strip.cancel;
    resize(440, 133);
    connectGuarded(BitBtn1, &QToolButton::clicked, this, &TBJTreeProp1::chooseParent);
}

// The business is kept for the picker opened by chooseParent. The caption is asked after load,
// when the model knows which section it holds.
void TBJTreeProp1::Setup(qint64 id, qint64 budget, const Value& parent, bool side, const Value& business) {
    m_business = business;
    m_model.load(id, budget, parent, side);
    DBEdit1->setText(m_model.name);
    DBEdit5->setText(m_model.pName);
    setWindowTitle(m_model.caption());
    DBEdit1->setFocus();
}

// Mode 0 makes the picker return a section id, and the tree is limited to the section's own side.
// Detaching also returns true, with a null node and an empty name, so the section is then left
// without a parent.
void TBJTreeProp1::chooseParent() {
    // The picker is given -1 where the model has a null parent.
    Value node = m_model.pid.isNull() ? Value(qint64(-1)) : m_model.pid;
    QString name;
    if (!SelectBJTreeNode(node, name, m_model.budget(), Value(m_model.isDeb()), m_business, true, 0))
        return;
    m_model.setParent(node, name);
    DBEdit5->setText(m_model.pName);
}

void TBJTreeProp1::confirm() {
    m_model.name = DBEdit1->text();
    const ModelCheck c = m_model.check();
    if (!c.passed()) {
        DialogService::error(c.text, c.caption, this);
        DBEdit1->setFocus();
        return;
    }
    // Asked after the check, so the user isn't made to confirm a name that is then refused. An
    // empty list skips the question, and any answer but Yes returns to the dialog with the input
    // kept.
    if (const QStringList changes = m_model.changes(); !changes.isEmpty())
        if (DialogService::show(MessageKind::Confirmation, bjtext::CapConfirmChanges,
                                bjtext::ChangedData + QLatin1Char('\n') + changes.join(QLatin1Char('\n')),
                                MessageButton::Yes | MessageButton::No, MessageButton::None,
                                this) != MessageButton::Yes)
            return;
    SaveAndAccept(*this, m_model);
}

bool EditBJTreeSection(qint64& id, qint64 budget, const Value& parent, bool side, const Value& business) {
    // A new section is a change of structure (104), a renamed or moved one an edit (102), as the server asks.
    DM->CheckRight(id == -1 ? ravel::func::BudgetStructure : ravel::func::BudgetEdit, business);
    TBJTreeProp1 dialog(QApplication::activeWindow());
    dialog.Setup(id, budget, parent, side, business);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    // Gives the caller the saved section's id; after Cancel id keeps its old value.
    id = dialog.model().id();
    return true;
}

#include "moc_TBJTreeProp1.cpp"
