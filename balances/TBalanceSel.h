#pragma once

#include "balances/model/BalanceSelModel.h"
#include "core/Openers.h"

#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

/// "Баланс" of the budgets' picker: the balance of one kind of object at a moment, rows the user removes,
/// and on "OK" the objects of the rows kept handed to the caller. A view over BalanceSelModel.
class TBalanceSel : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        QAction* aDelete = nullptr;
        QAction* aAccCard = nullptr;
        QAction* aAccCardOld = nullptr;
        QAction* aAccGroupCard = nullptr;
        QAction* aSettlements = nullptr;
        QAction* aSettlementsOld = nullptr;
        QAction* aExpandBranch = nullptr;
        QAction* aCollapseBranch = nullptr;
        QAction* aExpandAll = nullptr;
        QAction* aCollapseAll = nullptr;
    };
    explicit TBalanceSel(QWidget* parent = nullptr);
    ~TBalanceSel() override;

    const Actions& actions() const { return m_actions; }
    BalanceSelModel& model() { return m_model; }
    void Load(qint64 business, const ravel::Value& moment, int mode);
    /// Hands every kept object to add, in tree order, under the progress window.
    void AddObjects(const Openers::BalanceObjectAdder& add);
    /// Asks, then takes the focused row and its branch out of the tree.
    void DeleteCurrent();
    BalanceRow rowOf(const ravel::TreeListNode* node) const;

private:
    void updateActions();
    TParamBlnc cardParams() const;

    ravel::TreeList* dxDBTreeList1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QMenu* pmTree = nullptr;
    Actions m_actions;
    BalanceSelModel m_model;
};

/// Checks right 15, shows the picker over the business's balance at the moment and, on "OK", adds each
/// kept object; true on "OK", also when nothing was added.
bool SelectBalanceObjects(qint64 business, const ravel::Value& moment, int mode,
                          const Openers::BalanceObjectAdder& add);
