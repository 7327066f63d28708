#pragma once

#include "filter/model/UFResultTree.h"
#include "filter/model/UniverseFilterUnit2.h"

#include <QWidget>
#include <functional>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class TfArc;

namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

/// The result page: the grouping search's tree with its totals above, the operations found below. From a
/// node the user asks for the operations of its branch, which the window searches again.
class TfFltTree : public QWidget {
    Q_OBJECT

public:
    explicit TfFltTree(QWidget* parent = nullptr);
    ~TfFltTree() override;

    /// Builds the columns and nodes of a grouping result: its first fields the groups in `groups` order,
    /// then the aggregates with their codes and captions.
    void ShowResult(const ravel::DataPacket& result, const QVector<UniverseFilterUnit2::TFltField>& groups,
                    const QVector<int>& aggCodes, const QStringList& aggCaptions);
    /// Hides the tree and its tool bar: a search without grouping or aggregates lists operations only.
    void SetTreeVisible(bool visible);
    /// The drill-down records of the current node's path; none without a node or on "Все операции".
    QVector<UniverseFilterUnit2::TFltField> NodeConditions() const;
    /// The current node of the result tree; -1 for none.
    int CurrentNode() const;

    /// Runs the window's search narrowed to the current node ("Операции").
    std::function<void()> OnGetArc;

    TfArc* arc() const { return fArc1; }
    const UFResultTree& result() const { return m_tree; }

    struct Actions {
        QAction* aExport = nullptr;
        QAction* aGetArc = nullptr;
        QAction* aExpandNode = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseNode = nullptr;
        QAction* aCollapseAll = nullptr;
        QAction* aNodeExp = nullptr;
    };
    const Actions& actions() const { return m_actions; }

private:
    void setBranchExpanded(ravel::TreeListNode* node, bool expanded);
    void updatePopup();

    QToolBar* ToolBar1 = nullptr;
    ravel::TreeList* dxTreeList = nullptr;
    TfArc* fArc1 = nullptr;
    QSplitter* m_splitter = nullptr;
    QMenu* PopupMenu = nullptr;
    Actions m_actions;
    UFResultTree m_tree;
    QVector<UniverseFilterUnit2::TFltField> m_groups;
};
