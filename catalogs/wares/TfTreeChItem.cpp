/*
 * Shows the direct children of one tree node as a flat list and turns a double click there into a
 * move of the current item in the source tree. ShowChildren copies the nodes in order, so a row's
 * index here equals the child's index under the node; tvChildDblClick depends on that match. The
 * list keeps no node pointers, only copies and a guarded pointer to the source tree.
 */
#include "catalogs/wares/TfTreeChItem.h"

#include "catalogs/wares/TfWareCtgTree.h"
#include "platform/ui/GuardedSlot.h"

#include <QTreeWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

TfTreeChItem::TfTreeChItem(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fTreeChItem"));
    tvChild = new QTreeWidget(this);
    tvChild->setObjectName(QStringLiteral("tvChild"));
    tvChild->setHeaderHidden(true);
    tvChild->setRootIsDecorated(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tvChild);
    connectGuarded(tvChild, &QTreeWidget::itemDoubleClicked, this,
                   [this](QTreeWidgetItem*, int) { tvChildDblClick(); });
    connect(tvChild, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { Q_EMIT selectionChanged(item != nullptr); });
}

void TfTreeChItem::ShowChildren(QTreeWidgetItem* node) {
    tvChild->setUpdatesEnabled(false);
    tvChild->clear();
    if (node) {
        m_source = node->treeWidget();
        for (int i = 0; i < node->childCount(); ++i) {
            const QTreeWidgetItem* child = node->child(i);
            auto* item = new QTreeWidgetItem(tvChild);
            item->setText(0, child->text(0));
            // The copy carries the same data role as the source node, which lets GetItemID read
            // the category with TfWareCtgTree::categoryData.
            item->setData(0, TfWareCtgTree::DataRole, child->data(0, TfWareCtgTree::DataRole));
            item->setIcon(0, child->icon(0));
            item->setFont(0, child->font(0));
            item->setForeground(0, child->foreground(0));
        }
    }
    tvChild->setUpdatesEnabled(true);
}

QString TfTreeChItem::GetSelText() const {
    const QTreeWidgetItem* item = tvChild->currentItem();
    return item ? item->text(0) : QString();
}

Value TfTreeChItem::GetSelID() const {
    // With nothing selected the index is -1, for which topLevelItem returns nullptr.
    return GetItemID(tvChild->indexOfTopLevelItem(tvChild->currentItem()));
}

Value TfTreeChItem::GetItemID(int index) const {
    if (const TDBObjectParented* c = TfWareCtgTree::categoryData(tvChild->topLevelItem(index)))
        return c->id;
    return Value(QString());
}

int TfTreeChItem::childCount() const {
    return tvChild->topLevelItemCount();
}

bool TfTreeChItem::hasSelection() const {
    return tvChild->currentItem() != nullptr;
}

void TfTreeChItem::tvChildDblClick() {
    // The index is taken before the source tree moves, because its change handling may refill this
    // list and delete the clicked item.
    const int index = tvChild->indexOfTopLevelItem(tvChild->currentItem());
    if (index < 0 || !m_source)
        return;
    QTreeWidgetItem* parent = m_source->currentItem();
    // The index counts from the source tree's current node, so that must still be the node last
    // passed to ShowChildren; the bound covers a node that has since lost children.
    if (parent && index < parent->childCount())
        m_source->setCurrentItem(parent->child(index));
}

#include "moc_TfTreeChItem.cpp"
