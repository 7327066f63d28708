#pragma once

#include "budgets/model/BJTreeModel.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;
namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

/// One budget as a tree of sections and lines with their plan and fact: the list window shows the budget
/// of its current row in it, the node picker lets the user choose a section or an item in it. A view over
/// BJTreeModel; its commands edit the structure through the section, line, order and adding dialogs.
class TfBJTree : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aNewBaseIn = nullptr;
        QAction* aNewBaseOut = nullptr;
        QAction* aNewGroup = nullptr;
        QAction* aMarkDirect = nullptr;
        QAction* aMarkState = nullptr;
        QAction* aAddDebtors = nullptr;
        QAction* aAddCreditors = nullptr;
        QAction* aAddCash = nullptr;
        QAction* aAddItem = nullptr;
        QAction* aAddAccounts = nullptr;
        QAction* aAddCounterparties = nullptr;
        QAction* aDelete = nullptr;
        QAction* aExpandBranch = nullptr;
        QAction* aCollapseBranch = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
        QAction* aDetail = nullptr;
        QAction* aAccCard = nullptr;
        QAction* aSettlements = nullptr;
        QAction* aExportBranch = nullptr;
        QAction* aClear = nullptr;
        QAction* aProperty = nullptr;
        QAction* aRefreshe = nullptr;
        QAction* aExcel = nullptr;
        QAction* aSort = nullptr;
    };

    explicit TfBJTree(QWidget* parent = nullptr);
    ~TfBJTree() override;

    const Actions& actions() const { return m_actions; }
    BJTreeModel& model() { return m_model; }
    ravel::TreeList& tree() const { return *dxDBTreeList1; }

    /// Loads the budget and focuses a node: above 0 a section, -1 nothing, else minus a line id.
    void Init(const ravel::Value& focus, int mode, qint64 budget, bool hideToolbar, const ravel::Value& side,
              const ravel::Value& business);
    /// Reloads both sides, keeping the focused node and whether it was expanded.
    void Refresh();

    ravel::Value GetSelectedTreeId() const;
    ravel::Value GetSelectedItemId() const;
    QString GetSelectedName() const;
    int GetSelectedKind() const;
    bool GetSelectedIsDeb() const;
    BJRow selectedRow() const;
    BJRow rowOf(const ravel::TreeListNode* node) const;

    /// Hides the fact columns (the pickers) and the operation box.
    void setFactColumnsVisible(bool visible);
    void setOperBoxVisible(bool visible);
    /// The report date: ticked and its day, else unticked.
    void setReportDate(const QDate& day, bool ticked);

    /// Finds a node by line id or section id (-13: none) and focuses it.
    void LocateNode(qint64 itemKey, qint64 treeKey);

    /// The node as the user would delete it: asked, refused with an error, taken out of the tree.
    void DeleteCurrent();

Q_SIGNALS:
    void nodeChanged();

private:
    QAction* addAction(QAction* Actions::*member, const char* name, const QString& text);
    void buildMenus();
    void updateActions();
    void updateMenuActions();
    BJTreeRequest request(const ravel::Value& side) const;
    void focusKeys(qint64& itemKey, qint64& treeKey) const;
    void newSection(const ravel::Value& parent, bool side);
    void editCurrent();
    void editLine(qint64 id, int kind);
    void addObjects(BJTreeModel::Shape shape);
    void addBalance(int mode);
    void clearSection();
    void markNested(bool direct);
    void sortLevel();
    void showDetail();
    void showCard(bool settlements);
    void reportFailures(const QString& prefix, const BJOutcome& outcome);

    QToolBar* ToolBar1 = nullptr;
    QToolButton* btnServiceType = nullptr;
    QCheckBox* chkDate = nullptr;
    QDateEdit* dtTo = nullptr;
    QLabel* Label32 = nullptr;
    QAction* ToolButton10 = nullptr;
    QAction* m_operBox = nullptr;
    QAction* m_operLabel = nullptr;
    QLineEdit* ceOper = nullptr;
    ravel::TreeList* dxDBTreeList1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* pmServiceType = nullptr;
    Actions m_actions;
    BJTreeModel m_model;
    bool m_hideToolbar = false;
    bool m_locating = false;
    bool m_keepLayout = false;
};
