#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class QWidget;
namespace ravel {
class TreeList;
}

/// The object names of a tree's two exports, which the windows name apart.
struct TreeCommandNames {
    const char* exportTree = "aExport";
    const char* exportBranch = "aNodeExp";
};

/// The commands report trees share: the focused branch or the whole tree opened or closed, the tree or the
/// focused branch written to a workbook, and the tree's print preview, titled afresh each time.
class TreeCommands : public QObject {
    Q_OBJECT
public:
    struct Actions {
        QAction* aPreview = nullptr;
        QAction* aExport = nullptr;
        QAction* aExpandNode = nullptr;
        QAction* aCollapseNode = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
        QAction* aExportBranch = nullptr;
    };
    using Names = TreeCommandNames;
    /// What a title is made of when it is needed.
    using Title = std::function<QString()>;

    /// The actions belong to owner, which shows errors over itself.
    TreeCommands(QWidget* owner, ravel::TreeList* tree, Title exportTitle, Title previewTitle,
                 const Names& names = {});

    const Actions& actions() const { return m_actions; }
    /// The menu's tree part: the branch, a separator, the whole tree, a separator, then the exports
    /// (withExport false leaves out the whole tree's).
    void addTo(QMenu* menu, bool withExport) const;
    /// What the focused node allows, as a menu opens or the focus moves.
    void updateForMenu();
    /// Opening or closing the whole tree while it has rows.
    void updateForRecord();

private:
    void exportTree(bool branch);
    void preview();

    QWidget* m_owner;
    ravel::TreeList* m_tree;
    Title m_exportTitle;
    Title m_previewTitle;
    Actions m_actions;
};
