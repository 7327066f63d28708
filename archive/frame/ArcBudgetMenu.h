#pragma once

#include "archive/model/ArcBudgetItems.h"
#include "platform/data/Value.h"

#include <QObject>

class QAction;
class QMenu;
class QWidget;
namespace ravel {
class DataGrid;
}

/// "Выбрать статью бюджета" of the archive frame's grid menu: the item itself when the business has one
/// budget, else a sub-item per budget. Choosing lets the user pick an item of that budget, asks, and gives
/// it to the finance operations of the current and the selected rows. Nothing is read again.
class ArcBudgetMenu : public QObject {
    Q_OBJECT
public:
    /// dm: the session the budgets are read and the items written through.
    ArcBudgetMenu(DataModule& dm, QAction* item, ravel::DataGrid* grid, QWidget* owner);

    /// Reads the business's budgets and rebuilds the sub-items.
    void rebuild(const ravel::Value& business);
    bool hasBudgets() const { return m_single != 0 || m_count > 1; }
    /// The budget of the single item (0 with sub-items or none).
    qint64 singleBudget() const { return m_single; }
    QMenu* subMenu() const { return m_menu; }
    void choose(qint64 budget);

private:
    ArcBudgetItems m_items;
    QAction* m_item;
    QMenu* m_menu;
    ravel::DataGrid* m_grid;
    QWidget* m_owner;
    ravel::Value m_business;
    qint64 m_single = 0;
    int m_count = 0;
};
