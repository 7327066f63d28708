#include "budgets/BudgetOpeners.h"

#include "budgets/TBJList.h"
#include "budgets/TBJTreeSel.h"
#include "budgets/TBJdet.h"
#include "core/Openers.h"

void RegisterBudgetOpeners() {
    Openers& o = Openers::get();
    o.command(MainCommand::aBJList).set([](QWidget*) { ShowBJList(); });
    // The operations' editors and the archive pick an item of either side, "Отцепить" shown.
    o.SelectBJTreeNode.set(
        [](ravel::Value& node, QString& name, qint64 budget, const ravel::Value& business) {
            return SelectBJTreeNode(node, name, budget, ravel::Value(), business, true, 10);
        });
    o.ShowBJdetForInv.set([](const QString& caption, const QString& orderNumber, qint64 business, int mode) {
        ShowBJdetForInv(caption, orderNumber, business, mode);
    });
    // The budgets' openers are the balances subsystem's.
    o.markLinked(Subsystem::Balances);
}
