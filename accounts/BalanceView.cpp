/*
 * Supplies the parts that the settlements windows share: the grouping box with its stored state,
 * the grid's pop-up menu and the counterparty chooser. The box is made first, because the menu
 * takes its initial state from it and then follows its toggling.
 */
#include "accounts/BalanceView.h"

#include "core/Openers.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/grid/StringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QTableView>

using namespace ravel;

namespace balanceview {

QCheckBox* newGroupBox(QWidget& w, const QString& optionsKey) {
    auto* box = new QCheckBox(QStringLiteral("По группам"), &w);
    box->setObjectName(QStringLiteral("cbGrp"));
    Value grp;
    ReadRegVariant(grp, optionsKey, QStringLiteral("Grp"));
    // With nothing stored the box stays unchecked.
    if (!grp.isNull())
        box->setChecked(grp.toBool());
    return box;
}

void saveGroupBox(const QCheckBox& box, const QString& optionsKey) {
    WriteRegVariant(Value(box.isChecked()), optionsKey, QStringLiteral("Grp"));
}

void addGridMenu(StringGrid& grid, QAction* prop, QCheckBox& groups, QAction*& expandAll,
                 QAction*& collapseAll) {
    QTableView* view = grid.view();
    expandAll = new QAction(QStringLiteral("Открыть все"), &grid);
    collapseAll = new QAction(QStringLiteral("Закрыть все"), &grid);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(prop);
    view->addAction(expandAll);
    view->addAction(collapseAll);
    connectGuarded(expandAll, &QAction::triggered, &grid, [&grid] {
        grid.setAllGroupsExpanded(true);
        if (grid.rowCount() > 0)
            grid.view()->resizeRowToContents(grid.rowCount() - 1);
    });
    connectGuarded(collapseAll, &QAction::triggered, &grid, [&grid] { grid.setAllGroupsExpanded(false); });
    // Copies the two action pointers, since the reference parameters must not be used after this
    // function returns.
    const auto follow = [expandAll, collapseAll](bool on) {
        expandAll->setEnabled(on);
        collapseAll->setEnabled(on);
    };
    // Called once by hand, because the signal comes only when the box changes.
    follow(groups.isChecked());
    connectGuarded(&groups, &QCheckBox::toggled, &grid, follow);
}

bool chooseCounterparty(Value& id, QString& name) {
    Openers& o = Openers::get();
    // With no chooser registered the answer is the same as for a cancelled choice, and `id` and
    // `name` stay untouched.
    if (!o.SelectCA)
        return false;
    // No business (not 0, which names none): the chooser then offers every business the user sees.
    return o.SelectCA(id, name, Value(), Value(), func::Settlements);
}

} // namespace balanceview
