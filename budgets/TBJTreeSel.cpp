/*
 * Lets the user pick a node of a budget tree, or detach from the present one. SelectBJTreeNode
 * sets up the dialog, runs it and turns the way it was closed into a node and a name. The mode
 * given to Setup decides what confirm accepts and which id is returned.
 */
#include "budgets/TBJTreeSel.h"

#include "budgets/TfBJTree.h"
#include "budgets/model/BudgetTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

TBJTreeSel::TBJTreeSel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TBJTreeSel"));
    setWindowTitle(bjtext::SelCaption);
    auto* layout = new QVBoxLayout(this);
    fBJTree1 = new TfBJTree(this);
    layout->addWidget(fBJTree1, 1);
    btnDel = new QPushButton(QStringLiteral("Отцепить"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, layout, [this] { confirm(); });
    strip.layout->insertWidget(0, btnDel);
    btnOk = strip.ok;
    btnCancel = strip.cancel;
    resize(973, 522);
    // Closes without going through confirm, since detaching needs no chosen row; the flag tells it
    // apart from Cancel.
    connectGuarded(btnDel, &QPushButton::clicked, this, [this] {
        m_detached = true;
        done(QDialog::Rejected);
    });
}

void TBJTreeSel::Setup(const Value& node, int mode, qint64 budget, const Value& side, const Value& business,
                       bool showDetach) {
    btnDel->setVisible(showDetach);
    fBJTree1->setFactColumnsVisible(false);
    fBJTree1->Init(node, mode, budget, false, side, business);
    fBJTree1->setOperBoxVisible(false);
    m_mode = mode;
}

// With a mode other than 0 the chosen row must be an item, else the dialog stays open. Mode 0
// takes the selection as it is.
void TBJTreeSel::confirm() {
    if (m_mode != 0 && fBJTree1->GetSelectedKind() != BJRow::Item) {
        DialogService::error(bjtext::NoItemChosen, QString(), this);
        return;
    }
    accept();
}

bool SelectBJTreeNode(Value& node, QString& name, qint64 budget, const Value& side, const Value& business,
                      bool showDetach, int mode) {
    TBJTreeSel picker(QApplication::activeWindow());
    picker.Setup(node, mode, budget, side, business, showDetach);
    const int result = runModal(picker);
    // Must come before the result is tested, because detaching also ends as Rejected.
    if (picker.detached()) {
        node = Value();
        name.clear();
        return true;
    }
    // Cancel leaves node and name as the caller gave them.
    if (result != QDialog::Accepted)
        return false;
    node = mode != 0 ? picker.tree().GetSelectedItemId() : picker.tree().GetSelectedTreeId();
    name = picker.tree().GetSelectedName();
    return true;
}

#include "moc_TBJTreeSel.cpp"
