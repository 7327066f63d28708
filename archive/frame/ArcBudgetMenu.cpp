/*
 * Ties one menu item to the budgets of a business and carries a chosen budget item through to the
 * operations. rebuild stores the business and decides between a direct click and a submenu. Both
 * routes end in choose, which reads that stored business, so rebuild has to run first.
 */
#include "archive/frame/ArcBudgetMenu.h"

#include "archive/model/ArcTexts.h"
#include "core/Openers.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QMenu>

using namespace ravel;

ArcBudgetMenu::ArcBudgetMenu(DataModule& dm, QAction* item, DataGrid* grid, QWidget* owner)
    : QObject(owner), m_items(dm), m_item(item), m_menu(new QMenu(owner)), m_grid(grid), m_owner(owner) {
    m_menu->setObjectName(QStringLiteral("miSetBJItem"));
    // Connected once; the budget is read at click time, so rebuild can change it without
    // reconnecting. While it is 0 a click does nothing.
    connectGuarded(m_item, &QAction::triggered, this, [this] {
        if (m_single != 0)
            choose(m_single);
    });
}

void ArcBudgetMenu::rebuild(const Value& business) {
    m_business = business;
    m_menu->clear();
    m_single = 0;
    const QVector<ArcBudgetItems::Budget> budgets = m_items.budgetsOf(business);
    m_count = static_cast<int>(budgets.size());
    if (budgets.size() == 1) {
        // hasBudgets recognises this case by the non-zero id, since its count test needs more than
        // one budget.
        m_single = budgets.first().id;
        m_item->setMenu(nullptr);
        return;
    }
    for (const ArcBudgetItems::Budget& b : budgets)
        connectGuarded(m_menu->addAction(b.name), &QAction::triggered, this,
                       [this, id = b.id] { choose(id); });
    m_item->setMenu(budgets.isEmpty() ? nullptr : m_menu);
}

void ArcBudgetMenu::choose(qint64 budget) {
    // The chooser belongs to the budgets; a program without them has nothing to choose with.
    const auto& chooser = Openers::get().SelectBJTreeNode;
    if (!chooser)
        return;
    // A node left at -1, or returned null, is passed to assign as a null Value.
    Value node(qint64(-1));
    QString name;
    if (!chooser(node, name, budget, m_business))
        return;
    if (DialogService::confirm(TxtAssignBudgetItem + QStringLiteral(" \"") + name + QStringLiteral("\"?"),
                               MessageButton::Yes | MessageButton::No, MessageButton::No, CapConfirmAction,
                               m_owner) != MessageButton::Yes)
        return;
    ClientDataSet* ds = m_grid->dataSet();
    if (!ds)
        return;
    // Rows are collected after both dialogs, so they reflect the grid at the moment of the Yes.
    const QVector<qint64> opers =
        ArcBudgetItems::financeOpers(*ds, m_grid->currentRow(), m_grid->selectedRows());
    WaitCursor wait;
    m_items.assign(opers, budget, node.isNull() || node.toInt() < 0 ? Value() : node, name);
}

#include "moc_ArcBudgetMenu.cpp"
