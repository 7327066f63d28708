/*
 * Gives a tree one set of actions, all created in the constructor, hung on the owner widget and
 * wired to the tree. Menus filled by addTo share these same action objects, so an enabled state
 * set by updateForMenu or updateForRecord shows wherever the action appears. Those two run only
 * when the window calls them; nothing here follows the tree's focus or rows. Export and preview
 * ask their title function at the moment they are triggered, and an unset function gives an empty
 * title.
 */
#include "core/export/TreeCommands.h"

#include "core/export/ExcelExport.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/TreeList.h"

#include <QAction>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QWidget>
#include <memory>

using namespace ravel;

TreeCommands::TreeCommands(QWidget* owner, TreeList* tree, Title exportTitle, Title previewTitle,
                           const Names& names)
    : QObject(owner), m_owner(owner), m_tree(tree), m_exportTitle(std::move(exportTitle)),
      m_previewTitle(std::move(previewTitle)) {
    // Each action has to be made before the connections below, which use the pointers stored here.
    // The captions hold Cyrillic and are read as UTF-8, while object names are read as Latin-1.
    const auto make = [&](QAction*& member, const char* name, const char* text) {
        member = new QAction(QString::fromUtf8(text), owner);
        member->setObjectName(QString::fromLatin1(name));
        owner->addAction(member);
    };
    make(m_actions.aPreview, "aPreview", "Просмотр");
    make(m_actions.aExport, names.exportTree, "В Excel");
    make(m_actions.aExpandNode, "aExpandNode", "Открыть ветку");
    make(m_actions.aCollapseNode, "aCollapseNode", "Закрыть ветку");
    make(m_actions.aExpandAll, "aExpandAll", "Открыть все");
    make(m_actions.aCollapseAll, "aCollapseAll", "Закрыть все");
    make(m_actions.aExportBranch, names.exportBranch, "Экспортировать ветку");
    // The focused node is looked up when the action fires, so the connection holds no node that
    // could go stale.
    connectGuarded(m_actions.aExpandNode, &QAction::triggered, this,
                   [this] { m_tree->setBranchExpanded(m_tree->currentNode(), true); });
    connectGuarded(m_actions.aCollapseNode, &QAction::triggered, this,
                   [this] { m_tree->setBranchExpanded(m_tree->currentNode(), false); });
    connectGuarded(m_actions.aExpandAll, &QAction::triggered, this, [this] { m_tree->expandAll(); });
    connectGuarded(m_actions.aCollapseAll, &QAction::triggered, this, [this] { m_tree->collapseAll(); });
    connectGuarded(m_actions.aExport, &QAction::triggered, this, [this] { exportTree(false); });
    connectGuarded(m_actions.aExportBranch, &QAction::triggered, this, [this] { exportTree(true); });
    connectGuarded(m_actions.aPreview, &QAction::triggered, this, &TreeCommands::preview);
}

void TreeCommands::addTo(QMenu* menu, bool withExport) const {
    menu->addAction(m_actions.aExpandNode);
    menu->addAction(m_actions.aCollapseNode);
    menu->addSeparator();
    menu->addAction(m_actions.aExpandAll);
    menu->addAction(m_actions.aCollapseAll);
    menu->addSeparator();
    if (withExport)
        menu->addAction(m_actions.aExport);
    menu->addAction(m_actions.aExportBranch);
}

// Expanding stays enabled on a branch that is already open; collapsing also needs it to be open.
// Without a focused node all three actions are disabled, and isExpanded is not reached with a null
// node.
void TreeCommands::updateForMenu() {
    TreeListNode* node = m_tree->currentNode();
    const bool children = node && node->childCount() > 0;
    m_actions.aExpandNode->setEnabled(children);
    m_actions.aCollapseNode->setEnabled(children && m_tree->isExpanded(node));
    m_actions.aExportBranch->setEnabled(node != nullptr);
}

void TreeCommands::updateForRecord() {
    const bool any = m_tree->topNodeCount() > 0;
    m_actions.aExpandAll->setEnabled(any);
    m_actions.aCollapseAll->setEnabled(any);
}

void TreeCommands::exportTree(bool branch) {
    TreeListNode* node = branch ? m_tree->currentNode() : nullptr;
    // A null node means the whole tree to the export below, so a branch export without focus must
    // stop here or it would write everything.
    if (branch && !node)
        return;
    try {
        // The check comes before the title is made, so a refusal costs no title work.
        CheckExcel();
        ExportDxTreeToExcel(*m_tree, m_exportTitle ? m_exportTitle() : QString(), node);
    } catch (const SilentAbort&) {
        // The refusal has said why.
    } catch (const Error&) {
        GuardedApplication::reportCurrentException(m_owner);
    }
}

void TreeCommands::preview() {
    // The title is set before the preview is created, and it is set even when empty, which clears
    // the one left by an earlier preview.
    m_tree->printSettings().title = m_previewTitle ? m_previewTitle() : QString();
    std::unique_ptr<QPrintPreviewDialog> dlg(m_tree->createPrintPreview(m_owner));
    runModal(*dlg);
}

#include "moc_TreeCommands.cpp"
