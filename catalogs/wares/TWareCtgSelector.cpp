/*
 * Lets the user pick a category from a tree under rules set by the caller. One test, accepts(),
 * decides three things: whether OK is enabled, whether a double click closes the dialog, and which
 * nodes are grayed. setRules belongs before Init, so that the tree is built with the rules known.
 * After acceptance the caller asks detached() first, because the category getters simply forward
 * to the tree and take no account of it.
 */
#include "catalogs/wares/TWareCtgSelector.h"

#include "catalogs/wares/TfWareCtgTree.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

TWareCtgSelector::TWareCtgSelector(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Выбор категории"));
    fWareCtgTree1 = new TfWareCtgTree(this);
    fWareCtgTree1->setObjectName(QStringLiteral("fWareCtgTree1"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // Stays disabled until nodeChanged reports a node that passes the rules.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnDetach = new QPushButton(QStringLiteral("Отцепить"), this);
    btnDetach->setObjectName(QStringLiteral("btnDetach"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnDetach);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fWareCtgTree1, 1);
    layout->addLayout(buttons);
    resize(360, 480);

    connectGuarded(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(btnDetach, &QPushButton::clicked, this, [this] {
        // Set before accept(), so the flag is in place when the modal call returns. This way out
        // skips accepts(), as no category is being chosen.
        m_detached = true;
        accept();
    });
    connectGuarded(fWareCtgTree1, &TfWareCtgTree::nodeChanged, this,
                   [this](QTreeWidgetItem* node) { btnOK->setEnabled(accepts(node)); });
    connectGuarded(fWareCtgTree1, &TfWareCtgTree::nodeDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (m_dblClick && accepts(node))
            accept();
    });
    // Graying changes only the color; a refused node can still be selected, and it is the OK and
    // double-click checks that keep it from being chosen.
    fWareCtgTree1->decorateNode = [this](QTreeWidgetItem* node) {
        if (!accepts(node))
            node->setForeground(0, QBrush(Qt::gray));
    };
}

void TWareCtgSelector::setRules(const Value& current, bool onlyWithoutWares, bool onlyWithoutChildren,
                                const Value& excluded, bool dblClickChooses) {
    m_current = current;
    m_onlyWithoutWares = onlyWithoutWares;
    m_onlyWithoutChildren = onlyWithoutChildren;
    m_dblClick = dblClickChooses;
    fWareCtgTree1->SetExcluded(excluded);
}

// With onlyWithoutChildren set, category 12 with two children is refused, and the same category
// with none goes on to the next check.
bool TWareCtgSelector::accepts(const QTreeWidgetItem* node) const {
    // Drops nodes without category data and the special ones: the Null id (all wares) and negative
    // ids such as -13 (wares awaiting approval).
    const TDBObjectParented* c = TfWareCtgTree::categoryData(node);
    if (!c || c->id.isNull() || c->id.toInt() < 0)
        return false;
    // The current category is no valid answer. A Null current skips the comparison, so that no
    // real id is matched against a converted Null.
    if (!m_current.isNull() && c->id.toInt() == m_current.toInt())
        return false;
    if (m_onlyWithoutChildren && c->ChildCount > 0)
        return false;
    if (m_onlyWithoutWares && c->WareCount > 0)
        return false;
    return !c->Excluded;
}

void TWareCtgSelector::Init(const Value& category, const Value& business) {
    fWareCtgTree1->Init(category, business, Value(false));
}

Value TWareCtgSelector::GetCategoryID() const {
    return fWareCtgTree1->GetCategoryID();
}

QString TWareCtgSelector::GetCategoryName() const {
    return fWareCtgTree1->GetCategoryName();
}

#include "moc_TWareCtgSelector.cpp"
