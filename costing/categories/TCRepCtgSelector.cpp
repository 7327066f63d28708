/*
 * Lets the user pick a category from a variant's tree, or detach from the present one, in a modal
 * dialog. SelectCRepCategory turns the dialog's result into its answer: the chosen node, a null
 * category with an empty name for unhooking, or false with the caller's values untouched. A single
 * test, choosable, decides both whether OK is enabled and which nodes are grey, so the two agree.
 */
#include "costing/categories/TCRepCtgSelector.h"

#include "costing/categories/TfCRepTree.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

using namespace ravel;
using namespace crep;

namespace {

// The picker's answer for "Отцепить".
constexpr int UnhookResult = 7;

} // namespace

TCRepCtgSelector::TCRepCtgSelector(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TCRepCtgSelector"));
    setWindowTitle(PickerCaption);
    auto* layout = new QVBoxLayout(this);
    fCRepTree = new TfCRepTree(this);
    fCRepTree->setObjectName(QStringLiteral("fCRepTree"));
    layout->addWidget(fCRepTree, 1);
    auto* bottom = new QHBoxLayout;
    btnDel = new QPushButton(QStringLiteral("Отцепить"), this);
    btnDel->setObjectName(QStringLiteral("btnDel"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    // Stays disabled until selectionChanged finds a current node that may be chosen.
    btnOk->setEnabled(false);
    auto* btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnDel);
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    resize(420, 480);
    // Closes with 7, distinct from QDialog's Accepted (1) and Rejected (0), so the caller can tell
    // unhooking from both.
    connectGuarded(btnDel, &QPushButton::clicked, this, [this] { done(UnhookResult); });
    connectGuarded(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(fCRepTree, &TfCRepTree::selectionChanged, this, &TCRepCtgSelector::selectionChanged);
    // A paint pass colours just the items present at that moment, so it is repeated after each
    // expansion.
    connectGuarded(fCRepTree->tree(), &QTreeWidget::itemExpanded, this, [this] { paintNodes(); });
}

void TCRepCtgSelector::openFor(qint64 variant, const Value& current, const Value& excluded) {
    // Must be set before LoadTree: the selection signal raised by the load leads to choosable,
    // which reads it.
    m_current = current;
    fCRepTree->setExcluded(excluded);
    fCRepTree->LoadTree(current, variant); // the frame then tells the selection, greying the nodes
}

bool TCRepCtgSelector::choosable(const QTreeWidgetItem* item) const {
    const CRepNode* n = fCRepTree->nodeOf(item);
    return n && CRepTreeModel::selectable(*n, m_current);
}

void TCRepCtgSelector::selectionChanged() {
    btnOk->setEnabled(choosable(fCRepTree->tree()->currentItem()));
    paintNodes();
}

void TCRepCtgSelector::paintNodes() {
    const QColor grey = palette().color(QPalette::Disabled, QPalette::Text);
    // A std::function, because the lambda calls itself to go down the whole subtree.
    std::function<void(QTreeWidgetItem*)> paint = [&](QTreeWidgetItem* item) {
        // An empty brush restores the default text colour, so a node greyed earlier can become
        // normal again.
        item->setForeground(0, choosable(item) ? QBrush() : QBrush(grey));
        for (int i = 0; i < item->childCount(); ++i)
            paint(item->child(i));
    };
    QTreeWidget* tree = fCRepTree->tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        paint(tree->topLevelItem(i));
}

bool SelectCRepCategory(qint64 variant, Value& category, QString& name, const Value& excluded) {
    TCRepCtgSelector dlg(QApplication::activeWindow());
    dlg.openFor(variant, category, excluded);
    const int result = runModal(dlg);
    if (result == QDialog::Accepted) {
        category = dlg.frame().GetSelectedID();
        name = dlg.frame().GetSelectedName();
        return true;
    }
    if (result == UnhookResult) {
        // Unhooking counts as success: true with a null category tells the caller to store no
        // parent.
        category = Value();
        name.clear();
        return true;
    }
    return false;
}

#include "moc_TCRepCtgSelector.cpp"
