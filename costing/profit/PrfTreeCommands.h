#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QWidget;
namespace ravel {
class TreeList;
}

/// The tree commands the report windows share: branches and the whole tree opened or closed, the tree or a
/// branch to Excel under the business's name, the tree's print preview.
class PrfTreeCommands : public QObject {
    Q_OBJECT
public:
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aExcel = nullptr;
        QAction* aExpandNode = nullptr;
        QAction* aCollapseNode = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
        QAction* aExportBranch = nullptr;
    };

    /// title: the export's and the print's title (the chosen business's name).
    PrfTreeCommands(QWidget* owner, ravel::TreeList* tree, std::function<QString()> title);

    const Actions& actions() const { return m_actions; }
    /// The menu's tree part: the branch, a separator, the whole tree, a separator, then the exports
    /// (withExcel false leaves out the whole tree's).
    void addTo(QMenu* menu, bool withExcel) const;
    /// What the menu offers for the current node, as it opens.
    void updateForMenu();
    /// What the current record allows.
    void updateForRecord();

private:
    void exportTree(bool branch);
    void preview();

    QWidget* m_owner;
    ravel::TreeList* m_tree;
    std::function<QString()> m_title;
    Actions m_actions;
};
