/*
 * Lets the user pick one counterparty group from a tree. The constructor builds the tree and
 * connects it, start fills it, and takeChoice reads the selection straight from the tree, so the
 * dialog holds no copy of the choice. OK follows the tree through selectionChanged.
 */
#include "catalogs/explorer/TCAGroupSelect.h"

#include "catalogs/counterparties/TfCAGroupList.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

TCAGroupSelect::TCAGroupSelect(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAGroupSelect"));
    setWindowTitle(QStringLiteral("Выбор категории"));
    auto* root = new QVBoxLayout(this);
    fCAGroupList1 = new TfCAGroupList(this, 0);
    fCAGroupList1->setObjectName(QStringLiteral("fCAGroupList1"));
    root->addWidget(fCAGroupList1, 1);
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, root);
    btnOk = strip.ok;
    btnCancel = strip.cancel;
    btnOk->setEnabled(false);
    connectGuarded(fCAGroupList1, &TfCAGroupList::selectionChanged, this, [this] { selectionChanged(); });
    // Activating a node goes through the OK button, so it ends the dialog the same way as a click
    // and does nothing while OK is disabled.
    connectGuarded(fCAGroupList1, &TfCAGroupList::nodeActivated, this, [this] {
        if (btnOk->isEnabled())
            btnOk->click();
    });
    resize(360, 440);
}

void TCAGroupSelect::start(const ravel::Value& group, const ravel::Value& bsn, bool showFullList,
                           bool showNoGroup, bool showUndefined) {
    fCAGroupList1->Init(group, bsn, ravel::Value(), false, true, showFullList, showNoGroup, showUndefined, -1,
                        true);
    // Sets OK from the tree as Init left it, without relying on Init to signal a selection.
    selectionChanged();
}

void TCAGroupSelect::takeChoice(ravel::Value& group, QString& name) const {
    group = fCAGroupList1->GetSelectedGroupId();
    name = fCAGroupList1->GetSelectedGroupName();
}

void TCAGroupSelect::selectionChanged() {
    btnOk->setEnabled(fCAGroupList1->selectedItem() != nullptr);
}

#include "moc_TCAGroupSelect.cpp"
