/*
 * Lets the user pick a group from a tree whose class depends on the kind given to the constructor.
 * All the trees are driven through TfGroupTree, so start, takeChoice and treeChanged need no
 * further switch. Kind 10 alone takes an excluded group into account.
 */
#include "catalogs/explorer/TUnGroupSelect.h"

#include "catalogs/counterparties/TfReprGroup.h"
#include "catalogs/places/TfAccGroup.h"
#include "catalogs/places/TfMNGroup.h"
#include "catalogs/places/TfWHGroup.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

TUnGroupSelect::TUnGroupSelect(quint8 kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    setObjectName(QStringLiteral("UnGroupSelect"));
    setWindowTitle(QStringLiteral("Выбор группы"));
    auto* root = new QVBoxLayout(this);
    switch (kind) {
    case 10:
        tree = new TfAccGroup(this);
        break;
    case 11:
        tree = new TfWHGroup(this);
        break;
    case 12:
        tree = new TfMNGroup(this);
        break;
    case 13:
        tree = new TfReprGroup(this);
        break;
    // Other kinds leave tree null, which the methods below test before using it.
    default:
        break;
    }
    if (tree) {
        tree->setObjectName(QStringLiteral("tree"));
        root->addWidget(tree, 1);
    } else
        root->addStretch(1);
    // btnOk has to be set before the tree is connected, since treeChanged uses it without a check.
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, root);
    btnOk = strip.ok;
    btnCancel = strip.cancel;
    // The tree keeps its own change handling; the dialog's state follows it.
    if (tree)
        connectGuarded(tree, &TfGroupTree::changed, this, [this] { treeChanged(); });
    resize(360, 440);
}

void TUnGroupSelect::start(const ravel::Value& group, const ravel::Value& bsn, bool showFullList,
                           bool showNoGroup, int excludedGroup) {
    // Without a tree treeChanged is not called, so OK keeps the state the button row gave it.
    if (!tree)
        return;
    // Excluding group 5 passes 5 to the account tree but -1 to the tree of kind 11, 12 or 13.
    tree->Init(nullptr, group, bsn, true, showFullList, showNoGroup, m_kind == 10 ? excludedGroup : -1);
    treeChanged();
}

void TUnGroupSelect::takeChoice(ravel::Value& group, QString& name) const {
    if (!tree) {
        group = ravel::Value(0);
        name.clear();
        return;
    }
    group = tree->GetSelectedGroupId();
    name = tree->GetSelectedGroupName();
}

void TUnGroupSelect::treeChanged() {
    bool ok = tree && tree->currentItem() != nullptr;
    // The excluded group can be selected in the tree, but OK stays disabled on it.
    if (ok && m_kind == 10 && tree->IsSelectedExcluded())
        ok = false;
    btnOk->setEnabled(ok);
}

#include "moc_TUnGroupSelect.cpp"
