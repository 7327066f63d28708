/*
 * Shows a grouping result as a tree with one column per aggregate, above an operations frame that
 * the owner fills. ShowResult builds m_tree from the packet and mirrors it into the widget, giving
 * each widget node its index in m_tree. That index is the only link back: CurrentNode reads it,
 * and NodeConditions combines it with the groups of the same result to describe the branch.
 * Running the narrowed search is left to the owner through OnGetArc. The pane height is kept in
 * the user's store between windows, and failures there are swallowed.
 */
#include "filter/TfFltTree.h"

#include "archive/frame/TfArc.h"
#include "core/export/ExcelExport.h"
#include "core/model/RegKeyPath.h"
#include "platform/data/Error.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/TreeList.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

using ravel::connectGuarded;
using ravel::TreeListNode;
using ravel::Value;

namespace {

const QString fltTreeHeightValue = QStringLiteral("dxTreeListHeight");

QString fltTreeKey() {
    return RegKeyPath() + QStringLiteral("\\TfFltTree");
}

} // namespace

TfFltTree::TfFltTree(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fFltTree1"));
    m_actions.aExport = ravel::namedAction(this, "aExport", QStringLiteral("В Excel"));
    m_actions.aGetArc = ravel::namedAction(this, "aGetArc", QStringLiteral("Операции"));
    m_actions.aExpandNode = ravel::namedAction(this, "aExpandNode", QStringLiteral("Открыть ветку"));
    m_actions.aExpandAll = ravel::namedAction(this, "aExpandAll", QStringLiteral("Открыть все"));
    m_actions.aCollapseNode = ravel::namedAction(this, "aCollapseNode", QStringLiteral("Закрыть ветку"));
    m_actions.aCollapseAll = ravel::namedAction(this, "aCollapseAll", QStringLiteral("Закрыть все"));
    m_actions.aNodeExp = ravel::namedAction(this, "aNodeExp", QStringLiteral("Экспортировать ветку"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addAction(m_actions.aExport);
    ToolBar1->addAction(m_actions.aGetArc);

    dxTreeList = new ravel::TreeList(this);
    dxTreeList->setObjectName(QStringLiteral("dxTreeList"));
    fArc1 = new TfArc(this);
    fArc1->setObjectName(QStringLiteral("fArc1"));
    // It shows the window's result rows, never a period of its own.
    fArc1->model().FReopenEnabled = false;
    fArc1->setDatePanelVisible(false);
    fArc1->actions().aRefreshe->setVisible(false);

    // Tool bar and tree share one widget so that they form the splitter's first pane, which
    // SetTreeVisible shows or hides as a whole.
    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(ToolBar1);
    topLayout->addWidget(dxTreeList, 1);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(top);
    m_splitter->addWidget(fArc1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    PopupMenu = new QMenu(this);
    PopupMenu->addActions({m_actions.aExpandAll, m_actions.aExpandNode});
    PopupMenu->addSeparator();
    PopupMenu->addActions({m_actions.aCollapseAll, m_actions.aCollapseNode});
    PopupMenu->addSeparator();
    PopupMenu->addActions({m_actions.aExport, m_actions.aNodeExp});
    dxTreeList->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(dxTreeList->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The actions are brought up to date before the menu opens on them.
        updatePopup();
        PopupMenu->popup(dxTreeList->view()->viewport()->mapToGlobal(p));
    });

    connectGuarded(m_actions.aGetArc, &QAction::triggered, this, [this] {
        // The callback is optional, and calling an empty std::function would throw.
        if (OnGetArc)
            OnGetArc();
    });
    connectGuarded(m_actions.aExpandAll, &QAction::triggered, dxTreeList, &ravel::TreeList::expandAll);
    connectGuarded(m_actions.aCollapseAll, &QAction::triggered, dxTreeList, &ravel::TreeList::collapseAll);
    connectGuarded(m_actions.aExpandNode, &QAction::triggered, this,
                   [this] { setBranchExpanded(dxTreeList->currentNode(), true); });
    connectGuarded(m_actions.aCollapseNode, &QAction::triggered, this,
                   [this] { setBranchExpanded(dxTreeList->currentNode(), false); });
    // A null branch exports the whole tree, a node only its own branch. The lambda is copied into
    // both connections and captures nothing but this, so it outlives the constructor.
    auto exportTree = [this](TreeListNode* branch) {
        try {
            ravel::CheckExcel();
            ravel::ExportDxTreeToExcel(*dxTreeList, windowTitle(), branch);
        } catch (const ravel::SilentAbort&) {
            // The refusal has said why.
        } catch (const ravel::Error&) {
            ravel::GuardedApplication::reportCurrentException(this);
        }
    };
    connectGuarded(m_actions.aExport, &QAction::triggered, this, [exportTree] { exportTree(nullptr); });
    connectGuarded(m_actions.aNodeExp, &QAction::triggered, this, [this, exportTree] {
        // Without this check a missing current node would pass null and export the whole tree
        // instead of a branch.
        if (TreeListNode* node = dxTreeList->currentNode())
            exportTree(node);
    });
    connectGuarded(dxTreeList, &ravel::TreeList::currentNodeChanged, this, &TfFltTree::updatePopup);
    // Opening or closing a node leaves the current node as it is, yet changes whether it can be
    // collapsed, so these signals are needed beside currentNodeChanged.
    connectGuarded(dxTreeList->view(), &QTreeWidget::itemExpanded, this, &TfFltTree::updatePopup);
    connectGuarded(dxTreeList->view(), &QTreeWidget::itemCollapsed, this, &TfFltTree::updatePopup);

    try {
        ravel::RegistryKey key(fltTreeKey(), false);
        if (key.isOpen() && key.valueExists(fltTreeHeightValue)) {
            const int height = static_cast<int>(key.readInteger(fltTreeHeightValue));
            // The lower pane gets the rest of 540 but at least 100: a stored 300 gives 300 and
            // 240, a stored 500 gives 500 and 100. The splitter treats the sizes as proportions of
            // the room it really has.
            m_splitter->setSizes({height, qMax(100, 540 - height)});
        }
    } catch (...) {
        // A layout that cannot be read leaves the default.
    }
    updatePopup();
}

TfFltTree::~TfFltTree() {
    try {
        ravel::RegistryKey key(fltTreeKey(), true);
        key.writeInteger(fltTreeHeightValue, dxTreeList->height());
        key.closeKey();
    } catch (...) {
        // The layout is a convenience: a store that cannot be written costs nothing else.
    }
}

// The groups are stored with the tree because NodeConditions reads both later; they must come from
// the same result, or a node's level would be matched to the wrong field.
void TfFltTree::ShowResult(const ravel::DataPacket& result,
                           const QVector<UniverseFilterUnit2::TFltField>& groups,
                           const QVector<int>& aggCodes, const QStringList& aggCaptions) {
    ravel::WaitCursor wait;
    dxTreeList->clearColumns();
    m_groups = groups;
    m_tree.Build(result, static_cast<int>(groups.size()), aggCodes, UFResultTree::KindLevels(groups));
    dxTreeList->addColumn(QString(), QStringLiteral("F"));
    // The first column, F, holds the node texts, and the aggregates follow as F0, F1 and so on.
    // Two aggregates make three columns. value(a) gives an empty title where a caption is missing,
    // instead of reading past the list.
    for (int a = 0; a < aggCodes.size(); ++a)
        dxTreeList->addColumn(aggCaptions.value(a), QStringLiteral("F%1").arg(a));
    const int needed = dxTreeList->columnCount();

    const QVector<UFTreeNode>& nodes = m_tree.Nodes();
    // Held in a std::function and captured by reference so that it can call itself. A parent is
    // added before its children, since addNode needs the parent's widget node.
    std::function<void(TreeListNode*, int)> add = [&](TreeListNode* parent, int index) {
        const UFTreeNode& n = nodes[index];
        // The text comes first and the cells after it, in the order in which the columns were
        // added.
        QVector<Value> values{Value(n.text)};
        for (const Value& cell : n.cells)
            values << Value(UFResultTree::CellText(cell));
        // The index passed here is the user data that CurrentNode returns.
        TreeListNode* node = dxTreeList->addNode(parent, values, index);
        for (int child : n.children)
            add(node, child);
    };
    for (int top : m_tree.TopLevel())
        add(nullptr, top);
    // The names are read whole; only the figures' columns are held to 180 pixels.
    for (int c = 0; c < needed; ++c) {
        dxTreeList->view()->resizeColumnToContents(c);
        // A figure column fitted to 240 pixels is cut to 180 and one of 120 stays; column 0 is
        // left at its fitted width.
        if (c > 0 && dxTreeList->columnWidth(c) > 180)
            dxTreeList->setColumnWidth(c, 180);
    }
    updatePopup();
}

void TfFltTree::SetTreeVisible(bool visible) {
    m_splitter->widget(0)->setVisible(visible);
}

int TfFltTree::CurrentNode() const {
    const TreeListNode* node = dxTreeList->currentNode();
    // Index 0 is a valid node, so none has to be -1.
    return node ? node->userData().toInt() : -1;
}

QVector<UniverseFilterUnit2::TFltField> TfFltTree::NodeConditions() const {
    return DrillDownRecords(m_tree, CurrentNode(), m_groups);
}

// The children are visited when collapsing too: they are closed as well, so reopening the branch
// shows only its next level. A null node, from an action run with nothing current, does nothing.
void TfFltTree::setBranchExpanded(TreeListNode* node, bool expanded) {
    if (!node)
        return;
    dxTreeList->setExpanded(node, expanded);
    for (int i = 0; i < node->childCount(); ++i)
        setBranchExpanded(node->childNode(i), expanded);
}

void TfFltTree::updatePopup() {
    TreeListNode* node = dxTreeList->currentNode();
    const bool children = node && node->childCount() > 0;
    m_actions.aExpandNode->setEnabled(children);
    // Collapse needs an open node, whereas expand stays enabled on an open one, because nodes
    // deeper in its branch may still be closed.
    m_actions.aCollapseNode->setEnabled(children && dxTreeList->isExpanded(node));
    m_actions.aNodeExp->setEnabled(node != nullptr);
}
