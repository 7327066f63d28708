#pragma once

#include "costing/categories/model/CRepModel.h"

#include <QWidget>

class QAction;
class QDateEdit;
class QMenu;
class QPushButton;
class QToolBar;
namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

/// What both cost-category report windows share: the period and "Перечитать", the tree over the report's
/// rows with its footers, the category actions, the expanding and exporting actions, opening an operation
/// and "Закрыть". A top-level window with a taskbar button of its own that frees itself when closed.
class CRepWindow : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aOpenOper = nullptr;
        QAction* aDetail = nullptr;
        QAction* aUndefOpers = nullptr;
        QAction* aAddCat = nullptr;
        QAction* aAddSubCat = nullptr;
        QAction* aEditCat = nullptr;
        QAction* aDelCat = nullptr;
        QAction* aExpandNode = nullptr;
        QAction* aCollapseNode = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
        QAction* aToExcel = nullptr;
        QAction* aExportNode = nullptr;
        QAction* aPreview = nullptr;
    };
    const Actions& actions() const { return m_actions; }
    CRepModel& model() { return m_model; }
    /// Sets the report and takes its name as the caption.
    void setReport(qint64 report);
    /// "Перечитать": reads again and makes the node that was current current again.
    void reread();
    /// The "ID" of the current node, -13 when there is none.
    qint64 currentId() const;
    /// Brings the enabling of the popup's node actions up to date, as opening the popup does.
    void updatePopupActions();
    /// The name of the current row: the second version's "Name", the first's "LS".
    QString currentName() const;

protected:
    CRepWindow(CRepModel::Version version, const QString& className, const QString& treeKeySuffix);
    ~CRepWindow() override;
    void showEvent(QShowEvent* e) override;

    /// The category editor of the version: -1 for a new one under parent (-1: none); true when saved.
    virtual bool editCategory(qint64 category, qint64 parent) = 0;

    ravel::TreeList* dxDBTreeList1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* pmTree = nullptr;
    Actions m_actions;

private:
    void loadReport();
    void locateNode(qint64 id);
    void updateActions();
    void openOperation();
    void deleteCategory();
    void changed(qint64 category, qint64 parent);
    QString treeKey() const;
    QString placementKey() const;

    CRepModel m_model;
    QString m_className;
    QString m_treeKeySuffix;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_placed = false;
};
